// The new form and texture records of the library.
#include "library/library_records.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "files/image_files.h"
#include "foundation/strings.h"
#include "library/arrangement_lists.h"
#include "library/background_loader.h"
#include "library/library_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "platform/safe_save.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// Returns null when the folder has no order entry; the callers then add the record without a place
// in the order. The pointer holds only until list.folders grows.
_foldarrange* arranged(_arrlist& list, const std::wstring& folder) {
  for (_foldarrange& f : list.folders)
    if (f.name == folder) return &f;
  return nullptr;
}

}  // namespace

// Refusing a leading dot also shuts out "." and "..", and with both separators refused the name
// stays a single path component.
bool isGoodLibraryName(const std::wstring& n) {
  if (n.empty() || n[0] == L'.') return false;
  for (wchar_t c : n)
    if (c == L'*' || c == L'\\' || c == L'/' || c < 32 || c == 127) return false;
  return true;
}

bool writePng(const std::wstring& full, const uint8_t* px, int w, int h, int channels) {
  std::vector<uint8_t> png;
  if (pngEncode(px, w, h, channels, png) && writeFileThroughTemporary(full, png)) return true;
  MessageBoxW(0, (L"Can not write file " + full).c_str(), L"Error", 0);
  return false;
}

int addBrformRecord(const std::wstring& rel, const std::wstring& full, int folder) {
  const int n = numberOfBrforms;
  {
    // The pause covers the resize and the filling: growing the vector can move the records, and
    // the loader's decode holds references into it. Its scope ends before the textures are made.
    _loaderpause pause;
    if (int(brformf.size()) <= n) brformf.resize(size_t(n) + 1);
    _brform& f = brformf[size_t(n)];
    f = _brform();
    f.relPath = rel;
    f.fullPath = full;
    // Takes the part after the first slash: "Ink/dot.png" gives "dot". With no slash, npos + 1
    // wraps to 0 and the whole of rel is used.
    f.name = deleteExtensionFromPath(rel.substr(rel.find(L'/') + 1));
    f.loadData(full);
    f.getWri();
    f.present = 1;
    f.folderIndex = folder;
    // Raised only once the record is filled, so the count never covers a half-made form.
    numberOfBrforms = n + 1;
    // The resize may have moved the records, so the pointer is set anew, to the first form and not
    // to the added one.
    brform = &brformf[0];
  }
  brformf[size_t(n)].makeTexture(n);
  shad.createBrformTexture(n);
  // The new entry's position is the list's size before the push: after three files it gets 3. The
  // order is changed in memory only and is not saved here.
  if (folder >= 0 && folder < int(brformFolders.size()))
    if (_foldarrange* a = arranged(brformsarr, brformFolders[size_t(folder)]))
      a->files.push_back({int32_t(a->files.size()), n, rel});
  return n;
}

std::wstring freeTexturePath(const std::wstring& folder, const std::wstring& stem) {
  // A file on disk that no record names yet is never overwritten either.
  const std::wstring root = appPath(L"Brush/Textures/") ? std::wstring(strPath) : L"";
  // A name is taken if a record or a file on disk has it; without a user folder only the records
  // are asked.
  auto taken = [&](const std::wstring& rel) {
    for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i)
      if (texturef[size_t(i)].relPath == rel) return true;
    std::error_code ec;
    return !root.empty() && std::filesystem::exists(std::filesystem::path(root + rel), ec);
  };
  std::wstring rel = folder + L"/" + stem + L".png";
  // The plain name is tried first, then the numbers from 0: with "dot.png" and "dot (0).png"
  // taken, the result ends in "dot (1).png".
  for (int k = 0; taken(rel); ++k) rel = folder + L"/" + stem + L" (" + std::to_wstring(k) + L").png";
  return rel;
}

// Follows the same steps as addBrformRecord, but has no current-item pointer to set again and
// makes no shader texture.
int addTextureRecord(const std::wstring& rel, const std::wstring& full, int folder) {
  const int n = numberOfTextures;
  {
    _loaderpause pause;
    if (int(texturef.size()) <= n) texturef.resize(size_t(n) + 1);
    _texture& t = texturef[size_t(n)];
    t = _texture();
    t.relPath = rel;
    t.fullPath = full;
    t.name = deleteExtensionFromPath(rel.substr(rel.find(L'/') + 1));
    t.loadData(full);
    t.getWri();
    t.present = 1;
    t.folderIndex = folder;
    numberOfTextures = n + 1;
  }
  texturef[size_t(n)].makeTexture(n);
  if (folder >= 0 && folder < int(textureFolders.size()))
    if (_foldarrange* a = arranged(texarr, textureFolders[size_t(folder)]))
      a->files.push_back({int32_t(a->files.size()), n, rel});
  return n;
}

int createLibraryFolder(bool textures, const std::wstring& name) {
  if (!isGoodLibraryName(name)) return -1;
  std::vector<std::wstring>& names = textures ? textureFolders : brformFolders;
  for (const std::wstring& n : names)
    if (n == name) return -1;
  if (!appPath(std::wstring(textures ? L"Brush/Textures/" : L"Brush/Brforms/") + name)) return -1;
  const std::filesystem::path dir{std::wstring(strPath)};
  std::error_code ec;
  // The folder is made on disk before any list changes, so each return of -1 leaves the lists as
  // they were.
  if (std::filesystem::exists(dir, ec) || !std::filesystem::create_directories(dir, ec)) return -1;
  names.push_back(name);
  if (!textures) brformFolderCount = int32_t(brformFolders.size());
  _arrlist& order = textures ? static_cast<_arrlist&>(texarr) : static_cast<_arrlist&>(brformsarr);
  _foldarrange f;
  // Places the folder last: the position is the number of folders already in the order.
  f.arrange = int32_t(order.folders.size());
  f.name = name;
  order.folders.push_back(f);
  order.saveList();
  return int(names.size()) - 1;
}
