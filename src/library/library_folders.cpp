#include "library/library_folders.h"

#include "colourcorrection/fraw_files.h"

#include "library/background_loader.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/picture_file.h"
#include "foundation/strings.h"
#include "library/arrangement_lists.h"
#include "library/brush_icons.h"
#include "library/brush_packages.h"
#include "library/gradient_packages.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

std::wstring userPath(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

void makeFolder(std::wstring_view rel) {
  const std::wstring p = userPath(rel);
  if (!p.empty()) myCreateFolder(p);
}

void reportTooManyFolders(size_t n) {
  if (n > size_t(kFolderWarningCount)) MessageBoxW(0, L"Error 100", L"Error", 0);
}

void writeLanguageFile() {
  const std::wstring path = userPath(L"language.txt");
  if (path.empty() || FileExistsWchar(path)) return;
  const bool ok = saveThroughTemporary(path, [](FILE* f) {
    return std::fwrite("English", 1, 7, f) == 7;
  });
  if (!ok) MessageBoxW(0, path.c_str(), L"Can not create language.txt", 0);
}

}  // namespace

void unpackDefaultLayout(int n) {
  static const wchar_t* const kFiles[6] = {L"customwnds.dat", L"irf.dat", L"irfcolors.dat",
                                           L"swatches.dat", L"wndcolors.dat", L"wnds.dat"};
  const std::wstring source = getExePath(L"/Defaults/" + intToWstringMy(n) + L".cvnui");
  std::vector<uint8_t> bytes;
  if (!readWholeFile(source, bytes)) {
    MessageBoxW(0, L"Error read ui file", L"Error", 0);
    return;
  }
  getWorkSpaceFolder(n - 1);
  const std::wstring folder = strPath;
  size_t at = 4;  // the version is not checked
  while (at + 8 <= bytes.size()) {
    int32_t kind = 0, m = 0;
    std::memcpy(&kind, &bytes[at], 4);
    std::memcpy(&m, &bytes[at + 4], 4);
    at += 8;
    // A length past the end leaves nothing readable after it.
    if (m < 0 || size_t(m) > bytes.size() - at) break;
    const size_t from = at;
    at += size_t(m);
    // The kind is checked before any arithmetic on it.
    const int slot = kind >= 10 && kind < 16 ? int(kind - 10) : -1;
    const std::wstring target = slot >= 0 && slot < 6 ? folder + kFiles[slot] : folder;
    const bool ok = slot >= 0 && slot < 6 && writeFileThroughTemporary(target, bytes.data() + from, size_t(m));
    if (!ok) MessageBoxW(0, target.c_str(), L"Error save file", 0);
  }
}

namespace {

// Shared shape of the form and texture scans: folders, then their ".png"
// files; fill(l, folder index, folder name, file name) makes record l.
template <class Fill>
int scanTwoLevels(const std::wstring& root, std::vector<std::wstring>& folderNames, Fill fill,
                  int& total) {
  folderNames = libraryFolders(root);
  reportTooManyFolders(folderNames.size());
  total = 0;
  for (const std::wstring& f : folderNames) total += countupFilesInFolder(root + f + L"/*.png");
  if (total <= 0 || folderNames.empty()) return 0;
  int l = 0;
  for (size_t i = 0; i < folderNames.size(); ++i)
    for (const std::wstring& file : libraryFiles(root + folderNames[i] + L"/", L".png")) {
      if (l >= total) break;  // the folder gained files since it was counted
      fill(l++, int(i), folderNames[i], file);
    }
  total = l;
  return l;
}

}  // namespace

std::vector<std::wstring> libraryFolders(const std::wstring& root) {
  std::vector<std::wstring> names(static_cast<size_t>(kScanFolderCapacity));
  _filelist list{names.data()};
  int32_t count = 0;
  createFolderList(root, &list, count, kScanFolderCapacity);
  names.resize(size_t(count));
  return names;
}

std::vector<std::wstring> libraryFiles(const std::wstring& folder, const std::wstring& ext) {
  const std::wstring pattern = folder + L"*" + ext;
  const int32_t n = countupFilesInFolder(pattern);
  if (n <= 0) return {};
  std::vector<std::wstring> names(static_cast<size_t>(n));
  _filelist list{names.data()};
  names.resize(size_t(createFileList(pattern, &list, n)));
  return names;
}

// ---- Folder tree and first run -----------------------------------------------------

void createCorvendaleFolders(int mode) {
  std::wstring root = userPath(L"");
  while (!root.empty() && (root.back() == L'/' || root.back() == L'\\')) root.pop_back();
  if (!root.empty()) myCreateFolder(root);
  static const wchar_t* const kData[] = {L"Autosaves", L"Drawing steps", L"Gradients", L"Data",
                                         L"Logs"};
  static const wchar_t* const kWorkspace[] = {
      L"Data/Workspace", L"Data/Workspace/1", L"Data/Workspace/2", L"Data/Workspace/3",
      L"Data/Workspace/4", L"Data/Workspace/5", L"Data/Workspace/6"};
  static const wchar_t* const kBrush[] = {L"Brush", L"Brush/Settings", L"Brush/Brforms",
                                          L"Brush/Packs", L"Brush/Textures", L"Brush/Brprevs",
                                          L"Brush/Groupicons"};
  static const wchar_t* const kColors[] = {L"Colors", L"Colors/Cmask", L"Colors/Presets"};
  if (mode == 0 || mode == 1)
    for (const wchar_t* f : kData) makeFolder(f);
  if (mode == 0 || mode == 2)
    for (const wchar_t* f : kWorkspace) makeFolder(f);
  if (mode == 0)
    for (const wchar_t* f : kBrush) makeFolder(f);
  if (mode == 0 || mode == 1)
    for (const wchar_t* f : kColors) makeFolder(f);
}

bool myCopyFile(const std::wstring& source, const std::wstring& target) {
  std::vector<uint8_t> bytes;
  bool read = false;
  // Read in pieces to the end: a source that is no regular file (a folder
  // reports a size it does not have) fails on the first read.
  if (FILE* f = _wfopen(source, L"rb")) {
    uint8_t piece[65536];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, f)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    read = !std::ferror(f);
    std::fclose(f);
  }
  if (!read) {
    MessageBoxW(0, source.c_str(), L"Error read file", 0);
    return false;
  }
  const bool ok = writeFileThroughTemporary(target, bytes);
  if (!ok) MessageBoxW(0, target.c_str(), L"Error write file", 0);
  return ok;
}

void createCorvendaleDefaults() {
  // A first start writes the whole default library: one sync at the end.
  _syncbatch batch;
  createCorvendaleFolders(1);
  static const wchar_t* const kCopies[3] = {L"mixer0.cvd", L"mixer1.cvd", L"graph.dat"};
  for (const wchar_t* name : kCopies) {
    const std::wstring target = userPath(std::wstring(L"Data/") + name);
    const std::wstring source = getExePath(std::wstring(L"/Defaults/") + name);
    // The mixing-pad documents are optional installation data: a missing
    // one leaves the pads empty instead of stopping the first start.
    const bool optional = name[0] == L'm';
    if (target.empty() || FileExistsWchar(target)) continue;
    if (optional && !FileExistsWchar(source)) continue;
    myCopyFile(source, target);
  }
  if (appPath(L"Gradients/*.dat") && countupFilesInFolder(strPath) == 0) importGradients(3);
  writeLanguageFile();
  if (!isDirectoryExists(userPath(L"Data/Workspace"))) {
    createCorvendaleFolders(2);
    for (int n = 1; n <= 6; ++n) unpackDefaultLayout(n);
  }
  if (!isDirectoryExists(userPath(L"Brush"))) {
    createCorvendaleFolders(0);
    importBrushes(3, 0);
  }
  createCorvendaleFolders(0);
  // The colour-correction masks and presets of the installed bundles, when
  // the user has none (the bundles are optional installation data).
  if (ccfiles::datFiles(ccfiles::masksFolder()).empty() && FileExistsWchar(getExePath(L"/Defaults/ccorm.cvnccm")))
    importColormaskrecPresets(0);
  if (ccfiles::datFiles(ccfiles::presetsFolder()).empty() && FileExistsWchar(getExePath(L"/Defaults/ccor.cvncc")))
    importFrawPresets(0);
}

// ---- Scans -----------------------------------------------------------------------------

void scanWithDefaults(int part, const std::function<bool()>& scan) {
  if (scan()) return;
  importBrushes(3, part);
  scan();
}

namespace {

// A program-wide list of library resources made from one picture each,
// filled from the folders of its root: tip forms and textures.
template <class Resource>
struct _resourcelist {
  const wchar_t* root;  // under the user data folder, ending in "/"
  int defaultsPart;     // the part of the default library that restores it
  std::vector<Resource>& items;
  int32_t& count;
  std::vector<std::wstring>& folders;
};

// Scans the list's folders; a scan that finds pictures replaces the list
// and its folder names, one that finds none empties the folder names and
// keeps the list. True when the list was replaced.
template <class Resource>
bool scanResourceList(const _resourcelist<Resource>& kind) {
  const std::wstring root = userPath(kind.root);
  bool replaced = false;
  scanWithDefaults(kind.defaultsPart, [&] {
    int total = 0;
    std::vector<std::wstring> names;
    std::vector<Resource> fresh;
    auto fill = [&](int, int i, const std::wstring& folder, const std::wstring& file) {
      Resource& r = fresh.emplace_back();
      r.relPath = folder + L"/" + file;
      r.fullPath = root + r.relPath;
      if (!bgloader.deferDecoding) r.loadData(r.fullPath);
      r.folderIndex = i;
      r.getWri();
      r.present = 1;
      r.name = deleteExtensionFromPath(file);
    };
    if (scanTwoLevels(root, names, fill, total) <= 0) {
      kind.folders.clear();
      return false;
    }
    for (Resource& old : kind.items) old.destructor();
    kind.items = std::move(fresh);
    kind.count = int32_t(kind.items.size());
    kind.folders = std::move(names);
    replaced = true;
    return true;
  });
  return replaced;
}

}  // namespace

void prepareBrforms() {
  const bool replaced =
      scanResourceList<_brform>({L"Brush/Brforms/", 1, brformf, numberOfBrforms, brformFolders});
  brformFolderCount = int32_t(brformFolders.size());
  if (!replaced) return;
  brform = &brformf[0];
  brformsarr.loadList();
}

void prepareTextures() {
  const _resourcelist<_texture> kind{L"Brush/Textures/", 2, texturef, numberOfTextures, textureFolders};
  if (!scanResourceList<_texture>(kind)) return;
  // The user's order is read before an older library's numbered files get
  // their names, and saved with the new names, so the scan again keeps it.
  texarr.loadList();
  if (cobton.convertTextures200to230() && scanResourceList<_texture>(kind)) texarr.loadList();
}

void prepareBrprev() {
  const std::wstring root = userPath(L"Brush/Brprevs/");
  scanWithDefaults(3, [&] {
    brprev.destructor();
    int total = 0;
    auto fill = [&](int l, int i, const std::wstring& folder, const std::wstring& file) {
      _brprevbuf icon;
      icon.path = folder + L"/" + file;
      icon.folder = int32_t(i);
      icon.present = 1;
      brprev.icons.push_back(icon);
      brprev.loadTexture(root + icon.path, l);
      brprev.getWri(l);
      for (int k = 0; k < l; ++k)
        if (brprev.icons[size_t(k)].wri == brprev.icons[size_t(l)].wri)
          MessageBoxW(0, L"Brprevss same names", L"error", 0);
    };
    const bool found = scanTwoLevels(root, brprev.folders, fill, total) > 0;
    brprev.folderCount = int32_t(brprev.folders.size());
    brprev.count = int32_t(brprev.icons.size());
    return found;
  });
}

void prepareGroupicons() {
  const std::wstring root = userPath(L"Brush/Groupicons/");
  scanWithDefaults(4, [&] {
    for (_groupicon& g : groupiconf) g.destructor();
    groupiconf.clear();
    for (const std::wstring& file : libraryFiles(root, L".png")) {
      _groupicon g;
      g.fileName = file;
      g.loadData(root + file);
      g.getWri();
      g.present = 1;
      for (const _groupicon& before : groupiconf)
        if (before.wri == g.wri) MessageBoxW(0, L"Groupicons same names", L"error", 0);
      groupiconf.push_back(g);
    }
    numberOfGroupicons = int32_t(groupiconf.size());
    return numberOfGroupicons > 0;
  });
}

void prepareBfpacks() {
  const std::wstring root = userPath(L"Brush/Packs/");
  bfp.packFolders.clear();
  bfp.packs.assign(1, _pack{});
  bfp.packs[0].folder = 0;
  const std::vector<std::wstring> names = libraryFolders(root);
  reportTooManyFolders(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    _packsgroup g;
    g.name = names[i];
    g.exists = 1;
    const std::vector<std::wstring> files = libraryFiles(root + names[i] + L"/", L".dat");
    if (files.empty()) {
      // An empty pack folder is removed; its slot stays so indices hold.
      DeleteFolderFULL(root + names[i]);
      g.exists = 0;
    }
    bfp.packFolders.push_back(g);
    for (const std::wstring& file : files) {
      bfp.packs.push_back(_pack{});
      const int slot = int(bfp.packs.size()) - 1;
      bfp.packs[size_t(slot)].path = names[i] + L"/" + file;
      bfp.packs[size_t(slot)].folder = int32_t(i);
      bfp.load(root + names[i] + L"/" + file, slot);
    }
  }
  bfp.packFolderCount = int32_t(bfp.packFolders.size());
  bfp.packCount = int32_t(bfp.packs.size());
}

void makeTexturesForBrforms() {
  if (!brush) return;
  const float keptSize = brush->size.val, keptSize2 = brush->size.val2;
  const int32_t keptForm = brush->formIndex;
  for (int j = 0; j < numberOfBrforms && j < int(brformf.size()); ++j) brformf[size_t(j)].makeTexture(j);
  brush->size.val = keptSize;
  brush->size.val2 = keptSize2;
  brush->formIndex = keptForm;
  if (keptForm >= 0 && keptForm < int(brformf.size())) brform = &brformf[size_t(keptForm)];
}

void makeTexturesForTexturef() {
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i) texturef[size_t(i)].makeTexture(i);
}
