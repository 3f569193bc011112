// File and folder operations by wide path. Each converts its path whole to
// the locale's multibyte encoding and refuses one that does not convert or
// is too long.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"

namespace {

constexpr size_t kOpenBytes = 255;  // path and mode of _wfopen
constexpr size_t kPathBytes = 259;  // every other operation

bool sysPath(std::wstring_view path, std::string& out) {
  return wideToLocale(path, kPathBytes, out);
}

// Removes the tree below folder (already in the system's encoding). Works
// on the system's bytes throughout, so entries whose names are not valid in
// the locale are removed too.
bool deleteTree(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  for (const std::string& name : names) {
    const std::string child = folder + "/" + name;
    struct stat st;
    // lstat, not stat: a link to a folder is removed as the link itself and
    // never followed into a tree outside the one being deleted.
    if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      deleteTree(child);
    else
      std::remove(child.c_str());
  }
  if (rmdir(folder.c_str()) == 0) return true;
  MessageBoxW(0, stringToWstring(folder).c_str(), L"Can not delete folder at:", 0);
  return false;
}

}  // namespace

FILE* _wfopen(std::wstring_view path, std::wstring_view mode) {
  std::string p, m;
  if (!wideToLocale(path, kOpenBytes, p) || !wideToLocale(mode, kOpenBytes, m)) return nullptr;
  return std::fopen(p.c_str(), m.c_str());
}

bool myDeleteFile(std::wstring_view path) {
  std::string p;
  return sysPath(path, p) && std::remove(p.c_str()) == 0;
}

bool myCreateFolder(std::wstring_view path) {
  std::string p;
  return sysPath(path, p) && mkdir(p.c_str(), 0777) == 0;
}

bool myRenameFile(std::wstring_view oldPath, std::wstring_view newPath) {
  std::string o, n;
  return sysPath(oldPath, o) && sysPath(newPath, n) && std::rename(o.c_str(), n.c_str()) == 0;
}

bool isDirectoryExists(std::wstring_view path) {
  std::string p;
  struct stat st;
  return sysPath(path, p) && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t getFileDateTime(std::wstring_view path) {
  std::string p;
  struct stat st;
  if (!sysPath(path, p) || stat(p.c_str(), &st) != 0) return 0;
  return int32_t(uint32_t(uint64_t(st.st_mtime)));
}

bool DeleteFolderFULL(std::wstring_view path) {
  std::string p;
  if (!sysPath(path, p)) {
    MessageBoxW(0, std::wstring(path).c_str(), L"Can not delete folder at:", 0);
    return false;
  }
  // With a trailing slash lstat would resolve a link; look at the name itself.
  std::string bare = p;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  struct stat st;
  if (lstat(bare.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return std::remove(bare.c_str()) == 0;
  return deleteTree(p);
}
