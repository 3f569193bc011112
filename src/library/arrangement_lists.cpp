/*
 * Keeps a display order for textures or tip forms beside the order in which the library was
 * scanned. folders[u] stands for folder name u, so a resource's folder number indexes it directly,
 * while the `arrange` values carry the display positions. init builds the plain scan order, and
 * loadList and proverka fall back to it when the stored or current list cannot be matched. The
 * lookups translate between display positions and indices. The list's path passes through the
 * shared strPath, which appPath sets just before it is used.
 */
#include "library/arrangement_lists.h"

#include <algorithm>
#include <cstdio>

#include "brush/brush_globals.h"
#include "library/library_globals.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// Counts above these are damage, whatever the file's size.
constexpr int32_t kMaxStoredFolders = 100000;
constexpr int32_t kMaxStoredFiles = 1000000;

// Writes the integer as it lies in memory; readI32 takes it back the same way.
bool writeI32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

// Reads an integer; past the end of the file it reads as 0.
int32_t readI32(FILE* f) {
  int32_t v = 0;
  if (std::fread(&v, 4, 1, f) != 1) v = 0;
  return v;
}

// Puts the read position back, so it can be called between two records.
long bytesLeft(FILE* f) {
  const long at = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end - at;
}

// Gives the entries positions 0 .. q-1 in the order of their stored
// positions; entries with equal positions keep their order in the vector.
template <class T>
void closeGaps(std::vector<T>& v) {
  // Sorts indices and leaves the entries where they are. Positions 5, 2, 2 give the order 1, 2, 0,
  // and the entries end up with 2, 0, 1.
  std::vector<size_t> order(v.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&v](size_t a, size_t b) { return v[a].arrange < v[b].arrange; });
  for (size_t r = 0; r < order.size(); ++r) v[order[r]].arrange = int32_t(r);
}

std::wstring untilNul(const std::wstring& s) { return s.substr(0, s.find(L'\0')); }

}  // namespace

const std::vector<std::wstring>& _arrlist::folderNames() const {
  return forms ? brformFolders : textureFolders;
}

// The smaller of the counter and the vector's size, so an index below it is valid for the vector
// even when the two differ.
int _arrlist::resourceCount() const {
  return forms ? std::min(numberOfBrforms, int(brformf.size()))
               : std::min(numberOfTextures, int(texturef.size()));
}

const std::wstring& _arrlist::resourcePath(int i) const {
  return forms ? brformf[size_t(i)].relPath : texturef[size_t(i)].relPath;
}

int _arrlist::resourceFolder(int i) const {
  return forms ? brformf[size_t(i)].folderIndex : texturef[size_t(i)].folderIndex;
}

const wchar_t* _arrlist::fileName() const { return forms ? L"Data/brformsarr.dat" : L"Data/texarr.dat"; }

void _arrlist::init() {
  folders.clear();
  const auto& names = folderNames();
  if (names.empty()) return;
  folders.resize(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    folders[k].arrange = int32_t(k);
    folders[k].name = untilNul(names[k]);
  }
  for (int i = 0; i < resourceCount(); ++i) {
    const int k = resourceFolder(i);
    // A resource whose folder number has no entry is left out of the list.
    if (k < 0 || k >= int(folders.size())) continue;
    auto& files = folders[size_t(k)].files;
    // The size before the push is the next position: the third file gets 2.
    files.push_back({int32_t(files.size()), i, resourcePath(i)});
  }
}

void _arrlist::loadList() {
  if (!appPath(fileName())) return init();
  FILE* f = _wfopen(strPath, L"rb");
  if (!f) return init();
  // Records collect here, and `folders` stays untouched until the whole file has been accepted.
  std::vector<_foldarrange> read;
  bool damaged = false;
  readI32(f);  // version
  const int32_t n = readI32(f);
  // A folder record takes at least 12 bytes and a file record 12, so a
  // count the rest of the file cannot hold is damage, never an allocation.
  if (n < 0 || n > kMaxStoredFolders || long(n) * 12 > bytesLeft(f)) damaged = true;
  for (int32_t k = 0; !damaged && k < n; ++k) {
    _foldarrange fold;
    fold.arrange = readI32(f);
    freadWstringFromFile(fold.name, f);
    const int32_t m = readI32(f);
    // The cap is tested before the multiplication, which then stays at 12,000,000 or less and fits
    // a 32-bit long.
    if (m < 0 || m > kMaxStoredFiles || long(m) * 12 > bytesLeft(f)) {
      damaged = true;
      break;
    }
    fold.files.resize(size_t(m));
    for (_farrange& e : fold.files) {
      e.arrange = readI32(f);
      e.index = readI32(f);
      freadWstringFromFile(e.name, f);
    }
    read.push_back(std::move(fold));
  }
  std::fclose(f);
  if (damaged) return init();
  folders = std::move(read);

  const auto& names = folderNames();
  auto known = [&names](const std::wstring& s) {
    return std::find(names.begin(), names.end(), s) != names.end();
  };
  // A folder the library no longer has goes together with its file positions.
  folders.erase(std::remove_if(folders.begin(), folders.end(),
                               [&](const _foldarrange& e) { return !known(e.name); }),
                folders.end());
  if (!folders.empty()) {
    closeGaps(folders);
    for (_foldarrange& fold : folders) {
      std::vector<_farrange> kept;
      for (_farrange& e : fold.files) {
        // The stored index is not relied on, since a new scan may number the resources
        // differently; the path decides. Files without a match are dropped, and closeGaps then
        // renumbers the rest.
        int found = -1;
        for (int i = 0; i < resourceCount() && found < 0; ++i)
          if (resourcePath(i) == e.name) found = i;
        if (found < 0) continue;
        e.index = found;
        kept.push_back(std::move(e));
      }
      fold.files = std::move(kept);
      closeGaps(fold.files);
    }
  }
  for (size_t u = 0; u < names.size(); ++u) {
    const bool present = std::any_of(folders.begin(), folders.end(),
                                     [&](const _foldarrange& e) { return e.name == names[u]; });
    if (!present) {
      _foldarrange fresh;
      // A new folder is displayed last, wherever it lands in the vector: with two folders at 0 and
      // 1 it gets 2.
      fresh.arrange = int32_t(folders.size());
      fresh.name = names[u];
      folders.insert(folders.begin() + long(std::min(u, folders.size())), std::move(fresh));
    }
  }
  // Every name is present by now, so a different size means a name occurs more than once, and the
  // stored order cannot be assigned clearly.
  if (folders.size() != names.size()) return init();
  // Place u of the list describes folder name u.
  std::vector<_foldarrange> ordered;
  // Marks entries already moved out, whose names must not be compared again.
  std::vector<uint8_t> taken(folders.size(), 0);
  for (const std::wstring& name : names) {
    size_t k = 0;
    while (k < folders.size() && (taken[k] || folders[k].name != name)) ++k;
    if (k == folders.size()) return init();
    taken[k] = 1;
    ordered.push_back(std::move(folders[k]));
  }
  folders = std::move(ordered);
  // Resources the stored list did not mention go to the end of their folder. Positions there run
  // from 0 without gaps, so the size is the next free one.
  for (int i = 0; i < resourceCount(); ++i) {
    const int u = resourceFolder(i);
    if (u < 0 || u >= int(folders.size())) continue;
    auto& files = folders[size_t(u)].files;
    const std::wstring& p = resourcePath(i);
    if (std::none_of(files.begin(), files.end(), [&](const _farrange& e) { return e.name == p; }))
      files.push_back({int32_t(files.size()), i, p});
  }
}

void _arrlist::saveList() const {
  if (!appPath(fileName())) return;
  saveThroughTemporary(strPath, [this](FILE* f) {
    // The order of the fields must stay that of loadList. After a failed write `ok` skips the
    // remaining ones, and the false result reaches saveThroughTemporary.
    bool ok = writeI32(f, kArrangeListVersion) && writeI32(f, int32_t(folders.size()));
    for (const _foldarrange& fold : folders) {
      ok = ok && writeI32(f, fold.arrange) && fwriteWstringToFile(fold.name, f) &&
           writeI32(f, int32_t(fold.files.size()));
      for (const _farrange& e : fold.files)
        ok = ok && writeI32(f, e.arrange) && writeI32(f, e.index) &&
             fwriteWstringToFile(e.name, f);
    }
    return ok;
  });
}

// Compares folder count, entries and totals, but not the display positions. A rebuilt list loses
// the user's order in memory; it is not saved here.
void _arrlist::proverka() {
  bool rebuild = folders.size() != folderNames().size();
  const int n = resourceCount();
  if (!rebuild && n > 0) {
    if (folders.empty()) rebuild = true;
    // Each resource must have an entry in its own folder that agrees in both index and path.
    for (int i = 0; i < n && !rebuild; ++i) {
      const int k = resourceFolder(i);
      bool ok = false;
      if (k >= 0 && k < int(folders.size()))
        for (const _farrange& e : folders[size_t(k)].files)
          if (e.index == i && e.name == resourcePath(i)) ok = true;
      if (!ok) rebuild = true;
    }
  }
  // The loop above cannot see surplus entries, so the totals are compared too: 3 resources with 4
  // entries cause a rebuild.
  if (!rebuild && (n > 0 || !folders.empty())) {
    size_t files = 0;
    for (const _foldarrange& fold : folders) files += fold.files.size();
    rebuild = files != size_t(n);
  }
  if (!rebuild) return;
  std::fputs(forms ? "reset brformsarr" : "reset texarr", stdout);
  init();
}

// Searches because the vector is not in display order: with positions 2, 0, 1, asking for 0
// returns 1. The lookups return -3 when nothing fits.
int _arrlist::findFoldIdByArrange(int arrange) const {
  for (size_t k = 0; k < folders.size(); ++k)
    if (folders[k].arrange == arrange) return int(k);
  return -3;
}

// Returns the place in the folder's `files`, whereas findFiles_id_ByArrange goes on to the
// resource index stored there.
int _arrlist::findFiles_i_ByArrange(int folder, int arrange) const {
  if (folder < 0 || folder >= int(folders.size())) return -3;
  const auto& files = folders[size_t(folder)].files;
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].arrange == arrange) return int(i);
  return -3;
}

int _arrlist::findFiles_id_ByArrange(int folder, int arrange) const {
  const int i = findFiles_i_ByArrange(folder, arrange);
  return i < 0 ? -3 : folders[size_t(folder)].files[size_t(i)].index;
}

// The reverse lookup: from a resource index to its display position inside its folder.
int _arrlist::getTextureArrange(int index) const {
  if (index < 0 || index >= resourceCount()) return -3;
  const int k = resourceFolder(index);
  if (k < 0 || k >= int(folders.size())) return -3;
  for (const _farrange& e : folders[size_t(k)].files)
    if (e.index == index) return e.arrange;
  return -3;
}

// renameTexture calls this after changing the resource's path, so the entry is found by index; its
// name is still the old one. Without the update proverka would see a mismatch and reset the order.
void _arrlist::changePathstring(int index) {
  if (index < 0 || index >= resourceCount()) return;
  for (_foldarrange& fold : folders)
    for (_farrange& e : fold.files)
      if (e.index == index) {
        e.name = resourcePath(index);
        return;
      }
}
