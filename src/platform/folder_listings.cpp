// Listings of a folder's files and sub-folders by pattern, written into a
// list the caller sized, never past the capacity it gives.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/user_folders.h"

namespace {

constexpr size_t kPathBytes = 259;

struct Pattern {
  std::string folder;  // in the system's encoding
  std::wstring mask;   // the text names must contain; empty: every name
};

bool parsePattern(std::wstring_view pattern, Pattern& out) {
  const size_t star = pattern.rfind(L'*');
  std::wstring folder;
  if (star == std::wstring_view::npos) {
    folder = std::wstring(pattern);
  } else {
    folder = deleteFilenameFromPath(pattern);
    // The mask comes from the text after the "*" alone: a dot in a folder
    // name ("/home/u.v/...") must not become part of it.
    const std::wstring tail(pattern.substr(star + 1));
    const size_t dot = tail.rfind(L'.');
    out.mask = dot == std::wstring::npos ? tail : tail.substr(dot);
  }
  return wideToLocale(folder, kPathBytes, out.folder);
}

// The entry's name as a wide string, when it is listed at all: hidden names
// never are, nor names that do not convert (they could not be opened back).
bool listedName(const char* raw, const std::wstring& mask, std::wstring& name) {
  if (raw[0] == '.') return false;
  if (!localeToWide(raw, name)) return false;
  return mask.empty() || name.find(mask) != std::wstring::npos;
}

// The folder's entry names in alphabetical order, or in directory order when
// the sorted listing fails; empty when the folder cannot be read.
std::vector<std::string> sortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  dirent** list = nullptr;
  const int n = scandir(folder.c_str(), &list, nullptr, alphasort);
  if (n >= 0) {
    for (int i = 0; i < n; ++i) {
      names.push_back(list[i]->d_name);
      std::free(list[i]);
    }
    std::free(list);
    return names;
  }
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

}  // namespace

std::wstring getExtensionFromPath(std::wstring_view path) {
  for (size_t i = path.size(); i-- > 1;)
    if (path[i] == L'.') return std::wstring(path.substr(i));
  return std::wstring(path);
}

int32_t countupFilesInFolder(std::wstring_view pattern) {
  Pattern p;
  if (!parsePattern(pattern, p)) return 0;
  DIR* d = opendir(p.folder.c_str());
  if (!d) return 0;
  int32_t count = 0;
  std::wstring name;
  while (dirent* e = readdir(d))
    if (listedName(e->d_name, p.mask, name)) ++count;
  closedir(d);
  return count;
}

int32_t createFileList(std::wstring_view pattern, _filelist* list, int32_t capacity) {
  Pattern p;
  if (!list || !list->items || capacity <= 0 || !parsePattern(pattern, p)) return 0;
  int32_t written = 0;
  std::wstring name;
  for (const std::string& raw : sortedEntries(p.folder)) {
    if (written == capacity) break;  // the folder gained entries since it was counted
    if (listedName(raw.c_str(), p.mask, name)) list->items[written++] = name;
  }
  return written;
}

void createFolderList(std::wstring_view pattern, _filelist* list, int32_t& count,
                      int32_t capacity) {
  count = 0;
  std::string folder;
  if (!list || !list->items || capacity <= 0 ||
      !wideToLocale(deleteFilenameFromPath(pattern), kPathBytes, folder))
    return;
  std::wstring name;
  for (const std::string& raw : sortedEntries(folder)) {
    if (count == capacity) break;
    if (!listedName(raw.c_str(), std::wstring(), name)) continue;
    struct stat st;
    const std::string joined = folder + raw;
    if (stat(joined.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) list->items[count++] = name;
  }
}
