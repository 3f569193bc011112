// Deleting one texture, tip form, brush icon or category icon, deleting a
// whole folder of them, and importing the two kinds of icon. A deleted
// resource keeps its slot, marked not present, until the next full reload;
// the brushes, their own lists and the form packs that used it are pointed
// at the first resource still present.
#include <algorithm>
#include <string>
#include <vector>

#include "app/resource_imports.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "files/image_files.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/library_globals.h"
#include "library/library_records.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/wnd.h"

namespace {

// Window numbers, used both as indices into `wnd` and as the first argument of `sheetOf`.
constexpr int kFormsWnd = 12, kTexturesWnd = 14, kBrushesWnd = 11, kIconsWnd = 19, kGroupIconsWnd = 48;
const wchar_t* const kApp = L"Application";

// The values index `kTexts`, so the order here and the order of its three rows must stay the same.
// The helpers below treat `kIcon` as their default case; a new kind needs its own case in them.
enum _kind { kForm, kTexture, kIcon };

// Wording and root folder for one kind of resource. `root` ends with a slash because a record's
// relative path or a folder name is appended to it directly.
struct _kindtext {
  const wchar_t* root;      // under the user data folder
  const wchar_t* users;     // the list's heading
  const wchar_t* question;  // after the list
  const wchar_t* last;      // the refusal of the last present one
  const wchar_t* folderQuestion;
};
const _kindtext kTexts[3] = {
    {L"Brush/Brforms/", L"List of brushes using this form:\n\n", L"\nAre you sure you want to delete this form?\n",
     L"You can not delete the last form", L"Are you sure? All brushes links to this folder forms will be lost"},
    {L"Brush/Textures/", L"List of brushes using this texture:\n\n",
     L"\nAre you sure you want to delete this texture?\n", L"You can not delete the last texture",
     L"Are you sure? All brushes links to this folder textures will be lost"},
    {L"Brush/Brprevs/", L"List of brushes using this icon:\n\n", L"\nAre you sure you want to delete this icon?\n",
     L"You can not delete the last icon", L"Are you sure? All brushes links to this folder icons will be lost"},
};

// `appPath` leaves its result in the shared `strPath`, so it is copied out at once. An empty
// string means the path could not be made, and callers that create files or folders test for it.
std::wstring userPath(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

// Takes the smaller of the counter and the vector's size, so loops up to this value stay inside
// the vector even if the two disagree.
int count(_kind k) {
  switch (k) {
    case kForm: return std::min(numberOfBrforms, int(brformf.size()));
    case kTexture: return std::min(numberOfTextures, int(texturef.size()));
    default: return std::min(brprev.count, int(brprev.icons.size()));
  }
}
bool present(_kind k, int i) {
  switch (k) {
    case kForm: return brformf[size_t(i)].present != 0;
    case kTexture: return texturef[size_t(i)].present != 0;
    default: return brprev.icons[size_t(i)].present != 0;
  }
}
const std::wstring& pathOf(_kind k, int i) {
  switch (k) {
    case kForm: return brformf[size_t(i)].relPath;
    case kTexture: return texturef[size_t(i)].relPath;
    default: return brprev.icons[size_t(i)].path;
  }
}
// Returns a reference because the delete functions assign the new choice through it. Without an
// interface there is no current texture, and the static `none` takes its place for reads and
// writes.
int32_t& current(_kind k) {
  static int32_t none = 0;
  switch (k) {
    case kForm: return resourceView.currentBrform;
    case kTexture: return irf ? irf->currentTexture : none;
    default: return resourceView.currentBrprev;
  }
}
// Returns -1 when nothing is present. `deleteCurrent` uses the result as an index without a test,
// which holds because it has already counted at least one other present resource.
int firstPresent(_kind k) {
  for (int i = 0; i < count(k); ++i)
    if (present(k, i)) return i;
  return -1;
}

// The brushes of the list proper: no free slots, folders or separators.
bool isBrush(const _brush& b) { return b.group != -1 && !b.isFolder && !b.isSeparator; }

// A form can be used in two ways: as the brush's own form, compared by index, or through the
// brush's pack, whose names are compared with the record's relative path. The pack is consulted
// when `formPackRes` is set.
bool uses(_kind k, _brush& b, int i) {
  switch (k) {
    case kForm:
      if (b.formIndex == i) return true;
      if (b.formPackRes == -1) return false;
      return std::find(b.formsPack.names.begin(), b.formsPack.names.end(), brformf[size_t(i)].relPath) !=
             b.formsPack.names.end();
    case kTexture: return b.textureIndex == i;
    default: return b.iconIndex == i;
  }
}

// Refills the panel's list from the records after a change. The texture folds are remembered
// before the items are replaced. A panel without a sheet is skipped.
void rebuildList(_kind k) {
  if (k == kForm) {
    if (_sheet* s = sheetOf(kFormsWnd, 0)) s->initForBrforms(true);
  } else if (k == kTexture) {
    saveFolderNames.rememberTexturesFolds();
    if (_sheet* s = sheetOf(kTexturesWnd, 0)) s->initForTextures();
  } else if (_sheet* s = sheetOf(kIconsWnd, 0)) {
    s->initForBrprevs();
  }
}

// Runs in a fixed order: checks and question first, then the mark, the file, the references and
// the saves. A false return comes before the first change, so a refusal leaves records and files
// as they were.
bool deleteCurrent(_kind k) {
  const int i = current(k);
  if (i < 0 || i >= count(k) || !present(k, i)) return false;
  // Adds 1 for a present resource other than `i` and 0 otherwise, so the one about to go is not
  // counted.
  int others = 0;
  for (int j = 0; j < count(k); ++j) others += j != i && present(k, j);
  // Brushes always need one resource of each kind to point at.
  if (others == 0) {
    MessageBoxW(0, kTexts[k].last, L"Warning", 0);
    return false;
  }
  std::wstring text = kTexts[k].users;
  int users = 0;
  // Builds the list for the question. Stopping at eleven is enough, since afterwards `users` is
  // tested just for being above zero.
  for (int b = 0; b < numberOfBrushes && b < int(brushf.size()); ++b) {
    _brush& br = brushf[size_t(b)];
    if (!isBrush(br) || !uses(k, br, i)) continue;
    text += br.name + L"\n";
    if (++users == 11) {
      text += L"and etc.\n";
      break;
    }
  }
  // Type 1 shows OK and Cancel, and 1 is the answer OK. A resource without users is deleted
  // without a question.
  if (users > 0) {
    text += kTexts[k].question;
    if (MessageBoxW(0, text.c_str(), L"Warning", 1) != 1) return false;
  }
  // Brush packs refer to resources by path, while brushes and form packs use indices, so both `i`
  // and this path are needed for the replacements below.
  const std::wstring deletedPath = pathOf(k, i);
  // The mark must be cleared before `firstPresent` runs, or the deleted resource could be chosen
  // as its own replacement. With 0, 1 and 2 present, deleting 0 gives `next` = 1, and deleting 2
  // gives `next` = 0.
  if (k == kForm) brformf[size_t(i)].present = 0;
  else if (k == kTexture) texturef[size_t(i)].present = 0;
  else brprev.icons[size_t(i)].present = 0;
  myDeleteFile(userPath(std::wstring(kTexts[k].root) + deletedPath));
  const int next = firstPresent(k);
  current(k) = next;
  bool changed = false;
  // Wider than the loop for the question: only free slots are skipped, so folders and separators
  // that carry the index are repointed too.
  for (int b = 0; b < numberOfBrushes && b < int(brushf.size()); ++b) {
    _brush& br = brushf[size_t(b)];
    if (br.group == -1) continue;
    bool was = false;
    if (k == kForm) {
      // The comma keeps both assignments under the `if`; splitting them without braces would set
      // `was` for every brush.
      if (br.formIndex == i) br.formIndex = next, was = true;
      // Names are replaced in place, so the pack keeps its length and order, and a name that
      // occurs twice is replaced twice.
      for (std::wstring& n : br.formsPack.names)
        if (n == deletedPath) n = brformf[size_t(next)].relPath, was = true;
    } else if (k == kTexture) {
      if (br.textureIndex == i) br.textureIndex = next, was = true;
      for (std::wstring& n : br.texPack.names)
        if (n == deletedPath) n = texturef[size_t(next)].relPath, was = true;
    } else if (br.iconIndex == i) {
      br.iconIndex = next, was = true;
    }
    // The brush's files name the resource: they are written again.
    if (was) br.savePending = 1, changed = true;
  }
  if (k == kForm) {
    bool packs = false;
    // These packs hold form indices, not paths. The loop starts at 1, leaving pack 0 alone, and
    // `kPackForms` bounds the inner index whatever `count` says. The packs are saved only if one
    // changed.
    for (size_t p = 1; p < bfp.packs.size(); ++p)
      for (int f = 0; f < bfp.packs[p].count && f < kPackForms; ++f)
        if (bfp.packs[p].forms[f] == i) bfp.packs[p].forms[f] = next, packs = true;
    if (packs) bfp.save();
  }
  // Comes after the loop that sets `savePending`, so one call covers the brushes changed there.
  if (changed) saveBrushes();
  rebuildList(k);
  if (k == kForm) brformsarr.saveList();
  else if (k == kTexture) texarr.saveList();
  // For a brush icon the brushes window is marked for redrawing, not the icon window; forms and
  // textures mark their own panel.
  if (wnd) wnd[k == kIcon ? kBrushesWnd : k == kForm ? kFormsWnd : kTexturesWnd].dirty = 1;
  return true;
}

const std::vector<std::wstring>& folderNames(_kind k) {
  return k == kForm ? brformFolders : k == kTexture ? textureFolders : brprev.folders;
}

// Removes the folder on disk and lets a full reload rebuild the records, instead of repointing
// brushes one by one as `deleteCurrent` does.
bool deleteFolder(_kind k) {
  const std::vector<std::wstring>& names = folderNames(k);
  // Forms and icons have a separate folder counter, limited here by the vector's size; textures go
  // by the vector alone.
  const int folders = k == kForm ? std::min(int(brformFolderCount), int(names.size()))
                      : k == kTexture ? int(names.size())
                                      : std::min(int(brprev.folderCount), int(names.size()));
  if (folders < 2) {
    MessageBoxW(0, L"You can not delete last folder", L"Warning", 0);
    return false;
  }
  // The folder in use is checked against this kind's folders: one value
  // serves the three lists.
  const int f = listState.currentFolder;
  if (f < 0 || f >= folders) return false;
  const std::wstring name = names[size_t(f)];
  // The name becomes the end of a path that is deleted with its contents, so one that fails the
  // check stops here, before the question.
  if (!isGoodLibraryName(name)) return false;
  const std::wstring question = std::wstring(kTexts[k].folderQuestion) + L"\n\n\"" + name + L"\"";
  if (MessageBoxW(0, question.c_str(), L"Delete folder", 1) != 1) return false;
  // The open and closed state of the form folders is noted before the reload and applied to the
  // sheet again at the end, also when the deletion failed.
  if (k == kForm) saveFolderNames.rememberBrformsFolds();
  const std::wstring path = userPath(std::wstring(kTexts[k].root) + name);
  // An empty path means `userPath` failed; the test keeps it from reaching the recursive delete.
  const bool deleted = !path.empty() && DeleteFolderFULL(path);
  if (deleted) {
    // Saving comes before the reload, so that changes still waiting in memory are written before
    // the library is read again. The choice and the folder then go back to 0, because the old
    // indices belonged to the lists before the reload.
    saveBrushes();
    reloadAllbr();
    current(k) = 0;
    listState.currentFolder = 0;
    if (k == kIcon && wnd && irf) wnd[kIconsWnd].shown = 0, irf->modalOpen = 0;
  }
  if (k == kForm) {
    if (_sheet* s = sheetOf(kFormsWnd, 0)) _saveFolderNames::apply(saveFolderNames.forms, s);
  }
  return deleted;
}

// A decoded picture; reported when the file could not be read.
struct _picture {
  int w = 0, h = 0, channels = 0;
  uint8_t* px = nullptr;
  // Frees the pixels on each early return of the importers. The struct must not be copied, since
  // both copies would free the same buffer; it is passed by reference.
  ~_picture() { delete[] px; }
};

// The pixels stay in `p` even when the picture is refused, and its destructor frees them. The
// caller supplies the size message because the wording differs.
bool decodeIcon(const std::wstring& path, _picture& p, const wchar_t* sizeMessage) {
  p.px = loadRastorToBuffer(path, &p.w, &p.h, &p.channels);
  if (!p.px || p.channels < 1 || p.channels > 4) {
    MessageBoxW(0, L"Error reading this file", kApp, 0);
    return false;
  }
  if (p.w != p.h) {
    MessageBoxW(0, L"Error: icon must be foursquare", kApp, 0);
    return false;
  }
  // Width alone is enough here, as unequal sides were refused just above.
  if (p.w != 64 && p.w != 128 && p.w != 256) {
    MessageBoxW(0, sizeMessage, kApp, 0);
    return false;
  }
  return true;
}

}  // namespace

bool deleteCurrentBrform() {
  _trail trail("deleteCurrentBrform");
  return deleteCurrent(kForm);
}
bool deleteCurrentTexture() {
  _trail trail("deleteCurrentTexture");
  return deleteCurrent(kTexture);
}
bool deleteCurrentPrev() {
  _trail trail("deleteCurrentPrev");
  return deleteCurrent(kIcon);
}

// Category icons live outside the three kinds, so the steps are repeated here in a shorter form:
// categories refer to them by index, and no question is asked.
bool deleteCurrentGroupicon() {
  const int i = resourceView.currentGroupicon;
  if (i < 0 || i >= numberOfGroupicons || i >= int(groupiconf.size()) || !groupiconf[size_t(i)].present)
    return false;
  int others = 0;
  for (int j = 0; j < numberOfGroupicons && j < int(groupiconf.size()); ++j)
    others += j != i && groupiconf[size_t(j)].present;
  if (others == 0) {
    MessageBoxW(0, L"You can not delete the last icon", L"Warning", 0);
    return false;
  }
  _groupicon& g = groupiconf[size_t(i)];
  // The file is removed only under an acceptable name; the slot is marked not present either way.
  if (isGoodLibraryName(g.fileName)) myDeleteFile(userPath(L"Brush/Groupicons/" + g.fileName));
  g.present = 0;
  for (_brushgroup& c : brgroups.groups)
    if (c.icon == i) c.icon = 0;
  resourceView.currentGroupicon = 0;
  // The item is hidden rather than removed, so the positions of the others still match their icon
  // indices.
  if (_sheet* s = sheetOf(kGroupIconsWnd, 0))
    if (i < s->itemCount) s->items[i].visible = 0;
  brgroups.saveIconsForBrushgroups();
  if (wnd) wnd[kBrushesWnd].dirty = wnd[kGroupIconsWnd].dirty = 1;
  return true;
}

bool deleteBrformFolder() { return deleteFolder(kForm); }
bool deleteTexturesFolder() { return deleteFolder(kTexture); }
bool deletePrevsFolder() { return deleteFolder(kIcon); }

// The folder is made on disk before the list changes, so a failure leaves the list as it was. With
// three folders listed, the new one gets index 3 and the count becomes 4.
int createFolderForPrevs(const std::wstring& name) {
  if (!isGoodLibraryName(name)) return -1;
  for (const std::wstring& n : brprev.folders)
    if (n == name) return -1;
  const std::wstring path = userPath(L"Brush/Brprevs/" + name);
  if (path.empty() || !myCreateFolder(path)) return -1;
  brprev.folders.push_back(name);
  brprev.folderCount = int32_t(brprev.folders.size());
  if (_sheet* s = sheetOf(kIconsWnd, 0)) s->initForBrprevs();
  return brprev.folderCount - 1;
}

bool importNewGroupIcon() {
  _trail trail("importNewGroupIcon");
  const std::wstring path = myOpenDialog(L"Png", 0);
  if (path.empty()) return false;
  _picture p;
  if (!decodeIcon(path, p, L"Error: Image size must be 256x256 or 128x128 or 64x64 ")) return false;
  const std::wstring file = createRandomName(L".png");
  const std::wstring full = userPath(L"Brush/Groupicons/" + file);
  // The record is added only once the PNG is written, so a failed write adds no icon.
  if (full.empty() || !writePng(full, p.px, p.w, p.h, p.channels)) return false;
  const int n = numberOfGroupicons;
  // Grows the vector only when slot `n` does not exist yet. The reference is taken after this,
  // because a resize may move the elements, and the slot is then reset to clear old contents.
  if (int(groupiconf.size()) <= n) groupiconf.resize(size_t(n) + 1);
  _groupicon& g = groupiconf[size_t(n)];
  g = _groupicon();
  g.fileName = file;
  g.loadData(full);
  g.getWri();
  g.present = 1;
  numberOfGroupicons = n + 1;
  // One item per icon, shown while the icon is present.
  if (_sheet* s = sheetOf(kGroupIconsWnd, 0)) {
    // Absent icons get an item too, so item `i` stands for icon `i`; `deleteCurrentGroupicon`
    // depends on that match.
    _item* a = new _item[size_t(numberOfGroupicons)];
    for (int i = 0; i < numberOfGroupicons; ++i) {
      a[i].owner = s->owner, a[i].listIndex = s->listIndex;
      a[i].visible = groupiconf[size_t(i)].present;
    }
    s->setItems(a, numberOfGroupicons);
  }
  return true;
}

bool importNewPrev() {
  _trail trail("importNewPrev");
  const std::wstring path = myOpenDialog(L"Png", 0);
  if (path.empty()) return false;
  const int folder = listState.currentFolder;
  if (folder < 0 || folder >= int(brprev.folders.size()) || folder >= brprev.folderCount) return false;
  _picture p;
  if (!decodeIcon(path, p, L"Error: Image size must be 256x256 or 128x128 or 64x64")) return false;
  // The record keeps this path relative to the icon root, and `deleteCurrent` later joins it to
  // the same root to find the file.
  const std::wstring rel = brprev.folders[size_t(folder)] + L"/" + createRandomName(L".png");
  const std::wstring full = userPath(L"Brush/Brprevs/" + rel);
  if (full.empty() || !writePng(full, p.px, p.w, p.h, p.channels)) return false;
  const int n = brprev.count;
  if (int(brprev.icons.size()) <= n) brprev.icons.resize(size_t(n) + 1);
  _brprevbuf& b = brprev.icons[size_t(n)];
  b = _brprevbuf();
  b.path = rel;
  b.folder = folder;
  brprev.loadTexture(full, n);
  brprev.getWri(n);
  b.present = 1;
  // Raised after the record is complete and before the list is rebuilt, so that the new icon is
  // within the count by then.
  brprev.count = n + 1;
  if (_sheet* s = sheetOf(kIconsWnd, 0)) s->initForBrprevs();
  return true;
}
