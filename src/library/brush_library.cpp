/*
 * Loads the brush library from disk, writes changed entries back and rebuilds everything in
 * memory. Loading sizes brushf from a file count, fills the slots, and only then turns stored
 * folder ids into indices, since a folder may come after its members. Saving goes by savePending,
 * skips free slots (group -1) and leaves partners to their main brush. reloadAllbr stops the
 * background loader before it empties the lists, and resetBrushesCategory restores a category's
 * files and ends with that reload.
 */
#include "library/brush_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/double_brush.h"
#include "brush/form_packs.h"
#include "foundation/strings.h"
#include "library/arrangement_lists.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// Returns a copy, because strPath is shared and the next appPath call changes it.
std::wstring settingsRoot() { return appPath(L"Brush/Settings/") ? std::wstring(strPath) : L""; }

// One pass of loading; false when the library is too small to be used.
bool loadBrushesOnce() {
  const std::wstring root = settingsRoot();
  const std::vector<std::wstring> folders = libraryFolders(root);
  brgroups.groups.assign(folders.size(), _brushgroup{});
  // Set before the separators are read below, which are checked against this count.
  brgroups.count = int32_t(folders.size());
  brgroups.remakeGroupsBtns();
  std::vector<int> counts(folders.size(), 0);
  int total = 0;
  for (size_t i = 0; i < folders.size(); ++i) {
    brgroups.groups[i].folder = folders[i];
    brgroups.groups[i].icon = 0;
    brgroups.loadIconsForBrushgroups(int(i), root + folders[i] + L"/");
    counts[i] = countupFilesInFolder(root + folders[i] + L"/*.dat");
    total += counts[i];
  }
  brgroups.loadBrushGroupsSeparators();
  // destructor() is an ordinary method here, so it is called on each brush before the vector drops
  // them.
  for (_brush& b : brushf) b.destructor();
  brushf.clear();
  brushf.resize(size_t(total));
  numberOfBrushes = total;
  // Replacing the contents of brushf leaves the old pointer stale, so it is set again at once.
  brush = brushf.empty() ? nullptr : &brushf[0];
  brgroups.correctArrange();
  if (total < kMinLibraryItems || folders.empty()) return false;

  int b = 0;
  for (size_t i = 0; i < folders.size(); ++i)
    for (const std::wstring& file : libraryFiles(root + folders[i] + L"/", L".dat")) {
      // Files that appeared after the counting find no slot and are left out of this pass.
      if (b >= numberOfBrushes) break;
      brtool.initAndLoadBrush(int(i), b, folders[i] + L"/" + deleteExtensionFromPath(file));
      ++b;
    }
  // Files that vanished between counting and listing leave free slots.
  for (int k = b; k < numberOfBrushes; ++k) brushf[size_t(k)].group = -1;

  // Links are resolved by unique id within the same category first. This match does not ask
  // whether the target is a folder; checkWrongFolders drops such a link later.
  for (int r = 0; r < numberOfBrushes; ++r) {
    _brush& item = brushf[size_t(r)];
    item.folder = -1;
    if (item.folderIdRead == -1 || item.isFolder) continue;
    for (int n = 0; n < numberOfBrushes; ++n)
      if (brushf[size_t(n)].uniqueId == item.folderIdRead && brushf[size_t(n)].group == item.group) {
        item.folder = n;
        break;
      }
    // With no matching id, the stored position is tried, but only if a folder of the stored name
    // lies there.
    if (item.folder == -1 && item.folderSlotRead != -1) {
      const int t = findBrushByArrange(item.folderSlotRead, item.group);
      if (t != kNoBrush && brushf[size_t(t)].isFolder && brushf[size_t(t)].name == item.folderNameRead)
        item.folder = t;
    }
  }
  dblb.onLoadBrushes();
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& item = brushf[size_t(i)];
    if (item.partnerCopy < 0 || item.partnerCopy >= numberOfBrushes) item.partnerCopy = 0;
  }
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& item = brushf[size_t(i)];
    if (item.group < 0 || item.isFolder || item.isSeparator) continue;
    const std::wstring copy =
        root + deleteFilenameFromPath(item.relPath) + L"Default/" + getFilenameFromPath(item.relPath) + L".dat";
    // An existing default copy is not overwritten here, so a brush edited since keeps its earlier
    // defaults.
    if (!FileExistsWchar(copy)) item.SaveDefaultBrush();
  }
  // Has to come before checkWrongFolders, which looks for the entry at the position just above
  // each member.
  correctBrushesArrange();
  brtool.checkWrongFolders();
  return true;
}

void writeItemFiles(_brush& b) {
  const std::wstring stem = settingsRoot() + b.relPath;
  b.saveBrush((stem + L".dat").c_str());
  // Folders and separators consist of the .dat file alone.
  if (b.isFolder || b.isSeparator) return;
  b.saveBrushCtrl((stem + L".cdat").c_str());
  b.saveBrushPreview((stem + L".pdat").c_str());
  b.saveBrushCirclefadePreview((stem + L".idat").c_str());
}

}  // namespace

void loadBrushes() {
  scanWithDefaults(6, loadBrushesOnce);
}

void saveSingleBrush(int i) {
  if (i < 0 || i >= numberOfBrushes || i >= int(brushf.size())) return;
  _brush& b = brushf[size_t(i)];
  // Partners, whose mainBrush is set, are not written on their own; their main brush saves them
  // through saveDoubleBrush.
  if (b.group == -1 || b.mainBrush != -1 || !b.savePending) return;
  const std::wstring stem = settingsRoot() + b.relPath;
  b.saveBrush((stem + L".dat").c_str());
  // Leaving here keeps savePending set, so a later saveBrushes still writes the item.
  if (brtool.datOnly || b.isFolder || b.isSeparator) return;
  b.saveBrushCtrl((stem + L".cdat").c_str());
  b.saveBrushPreview((stem + L".pdat").c_str());
  b.saveBrushCirclefadePreview((stem + L".idat").c_str());
  b.savePending = 0;
  // Reached only when the main brush itself was pending; a change in the partner alone is picked
  // up by saveBrushes.
  if (b.partner >= 0 && b.partner < numberOfBrushes && brushf[size_t(b.partner)].savePending) {
    dblb.saveDoubleBrush(i);
    brushf[size_t(b.partner)].savePending = 0;
  }
}

void saveBrushes() {
  brgroups.saveIconsForBrushgroups();
  brgroups.saveBrushGroupsSeparators();
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  for (int i = 0; i < n; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group == -1 || b.mainBrush != -1 || !b.savePending) continue;
    writeItemFiles(b);
    b.savePending = 0;
  }
  // A separate pass, so a changed partner is saved even when its main brush had nothing to write.
  for (int i = 0; i < n; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group == -1 || b.mainBrush != -1 || b.partner < 0 || b.partner >= n || b.isFolder ||
        b.isSeparator || !brushf[size_t(b.partner)].savePending)
      continue;
    dblb.saveDoubleBrush(i);
    brushf[size_t(b.partner)].savePending = 0;
  }
}

_brushreloadhooks brushReloadHooks;

void reloadAllbr() {
  // The loader works on the lists cleared below, so it has to have ended before the first of them
  // is touched.
  bgloader.killLoadFunc();
  if (brushReloadHooks.before) brushReloadHooks.before();
  // Saved while the texture and form lists are still filled; further down they are emptied and
  // scanned again.
  texarr.saveList();
  brformsarr.saveList();
  std::wstring paperPath;
  // Indices do not survive the reload, so the category is remembered by its display position and
  // the brush by its unique id.
  const int keptArrange = currentGroup >= 0 && currentGroup < int(brgroups.groups.size())
                              ? brgroups.groups[size_t(currentGroup)].arrange : -1;
  const int32_t keptBrush = currentBrush >= 0 && currentBrush < int(brushf.size())
                                ? brushf[size_t(currentBrush)].uniqueId : -1;
  // Clearing the vector alone would leave the GL textures allocated, as _groupicon frees its
  // texture only in destructor().
  for (_groupicon& g : groupiconf) g.destructor();
  groupiconf.clear();
  for (_brush& b : brushf) b.destructor();
  brushf.clear();
  brgroups.groups.clear();
  brgroups.count = 0;
  for (_brform& f : brformf) f.destructor();
  brformf.clear();
  numberOfBrforms = 0;
  brformFolders.clear();
  bfp.packs.clear();
  bfp.packFolders.clear();
  for (_texture& t : texturef) t.destructor();
  texturef.clear();
  numberOfTextures = 0;
  textureFolders.clear();
  brprev.destructor();

  // The category icons must be there before loadBrushes, which looks up each category's stored
  // icon id in groupiconf.
  prepareGroupicons();
  prepareBrforms();
  prepareBfpacks();
  prepareTextures();
  prepareBrprev();
  currentBrush = 0;
  brushf.resize(kDefaultBrushItems);
  numberOfBrushes = kDefaultBrushItems;
  loadBrushes();
  currentBrush = 0;
  for (int i = 0; i < numberOfBrushes; ++i)
    if (brushf[size_t(i)].uniqueId == keptBrush && brushf[size_t(i)].group >= 0) {
      currentBrush = i;
      break;
    }
  selectCurrentBrush(currentBrush);
  // A position that no longer exists gives -1, which becomes category 0.
  currentGroup = std::max(0, brgroups.findIdByArrange(keptArrange));
  if (brushReloadHooks.after) brushReloadHooks.after();
  if (bgloader.deferDecoding) {
    // A completed run leaves pending at 0, and Start would then return without loading anything.
    bgloader.pending = 1;
    bgloader.Start();
  } else {
    // The scans decoded everything: the list previews are made here.
    makeTexturesForBrforms();
    makeTexturesForTexturef();
  }
}

void createNewBrushCategory() {
  const std::wstring folder = createRandomName(L"");
  if (appPath(L"Brush/Settings/" + folder)) myCreateFolder(strPath);
  _brushgroup g;
  // The count before the insertion is the last position: with three categories at 0 to 2 the new
  // one gets 3. Only its folder is made here; its ico.dtt is written by the next save of the
  // categories.
  g.arrange = brgroups.count;
  g.icon = 0;
  g.folder = folder;
  brgroups.groups.push_back(g);
  brgroups.count = int32_t(brgroups.groups.size());
  currentGroup = brgroups.count - 1;
  brgroups.remakeGroupsBtns();
}

void resetBrushesCategory() {
  if (currentGroup < 0 || currentGroup >= int(brgroups.groups.size())) return;
  const std::wstring folder = brgroups.groups[size_t(currentGroup)].folder;
  std::vector<uint8_t> bytes;
  const std::wstring source = getExePath(L"/Defaults/brushes.cvnbrushes");
  FILE* f = _wfopen(source, L"rb");
  if (!f) {
    MessageBoxW(0, source.c_str(), L"Can not load default brush file", 0);
    return;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size > 0) {
    bytes.resize(size_t(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  }
  std::fclose(f);
  // Only a category the default package holds can be reset.
  if (!cobton.findCategoryInDefaultBrushes()) {
    MessageBoxW(0, L"Current category is not default. Can not be reset!", L"Warning", 0);
    return;
  }
  // reloadAllbr reads everything from disk again, so unsaved changes in the other categories would
  // be lost without this.
  saveBrushes();
  const std::wstring categoryPath = settingsRoot() + folder;
  if (!DeleteFolderFULL(categoryPath)) {
    MessageBoxW(0, categoryPath.c_str(), L"Can not delete folder", 0);
    return;
  }
  myCreateFolder(categoryPath);
  _packagereader r(bytes);
  _packageelement e;
  r.skip(8);
  while (readPackageElement(r, e) == 1) {
    // The path comes from the package and is joined to a folder on disk below, so one that fails
    // the check is skipped.
    if (!isSafePackagePath(e.kind, e.path)) continue;
    // Kinds in this range are written whatever category they came with; other elements only when
    // their folder is the one being reset.
    const bool resource = e.kind >= kElemForm && e.kind <= kElemPack;
    const bool ours = getFolderFromPathstring(e.path) == folder;
    if (!appPath(packageKindFolder(e.kind))) continue;
    const std::wstring root = strPath;
    if (e.kind != kElemCategoryIcon) myCreateFolder(root + getFolderFromPathstring(e.path));
    // Such files lie one folder deeper, and the call above made only the first level.
    if (e.path.find(L"/Dbl/") != std::wstring::npos)
      myCreateFolder(root + deleteFilenameFromPath_withSlash(e.path));
    if (!resource && !ours) continue;
    const std::wstring target = root + e.path;
    const bool ok = writeFileThroughTemporary(target, e.bytes);
    // A failed file is reported and the loop goes on, so the remaining elements are still
    // restored.
    if (!ok) MessageBoxW(0, target.c_str(), L"Error save file", 0);
  }
  reloadAllbr();
}
