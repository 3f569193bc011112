/*
 * Answers questions about the shared brush list by scanning it, edits the multi-selection, deletes
 * its members, and rewrites or loads single entries. The bundle, folder links and selection fields
 * hold list indices, while `arrange` is a position that findBrushByArrange turns into an index. A
 * deleted entry stays in `brushf` with group -1, so the other indices stay valid. Deletion picks
 * the replacement brush first, renumbers the survivors, frees the members, saves what moved and
 * switches last.
 */
#include "library/brush_list_state.h"

#include <algorithm>

#include "brush/brush_globals.h"
#include "library/background_loader.h"
#include "library/brush_library.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

bool plainBrush(int i) {
  return validEntry(i) && !brushf[size_t(i)].isFolder && !brushf[size_t(i)].isSeparator;
}

// A neighbour a deletion may switch to: an entry of the current category
// at position p that is a plain brush.
int usableAt(int p) {
  const int n = findBrushByArrange(p, currentGroup);
  return plainBrush(n) ? n : kNoBrush;
}

// Inserts before the first member with a higher position, or at the end when there is none: a new
// one at 3 goes between members at 2 and 5.
void insertByArrange(std::vector<int32_t>& b, int i) {
  const int a = brushf[size_t(i)].arrange;
  auto at = std::find_if(b.begin(), b.end(),
                         [a](int32_t m) { return brushf[size_t(m)].arrange > a; });
  b.insert(at, i);
}

}  // namespace

int howMuchBrushesInGroup(int g) {
  int n = 0;
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i)
    if (brushf[size_t(i)].group == g) ++n;
  return n;
}

int findBrushByArrange(int p, int g) {
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i)
    if (brushf[size_t(i)].group == g && brushf[size_t(i)].arrange == p) return i;
  return kNoBrush;
}

void pointCurrentBrushAt(int n) {
  if (brushf.empty()) return;
  const int last = std::min(numberOfBrushes, int(brushf.size())) - 1;
  // With numberOfBrushes at 0, `last` is -1; the inner max raises the upper bound to 0, since
  // clamp needs its bounds in order.
  currentBrush = std::clamp(n, 0, std::max(last, 0));
  brush = &brushf[size_t(currentBrush)];
}

void selectCurrentBrush(int n) {
  if (brtool.brushChange) {
    brtool.brushChange(n);
    return;
  }
  pointCurrentBrushAt(n);
  brtool.brbundle_reset();
}

// ---- Queries ------------------------------------------------------------------

int _brushtool::howMuchBrushesInFolder(int f) const {
  if (!validEntry(f)) return 0;
  int n = 0;
  const int g = brushf[size_t(f)].group;
  for (int i = 0; i < numberOfBrushes; ++i)
    if (brushf[size_t(i)].group == g && brushf[size_t(i)].folder == f) ++n;
  return n;
}

int _brushtool::getFoldIdByBrushId(int i) const {
  if (!validEntry(i)) return -1;
  const _brush& b = brushf[size_t(i)];
  if (b.isFolder && b.folderOpen) return i;
  if (b.isFolder) return -1;
  return b.folder;
}

bool _brushtool::isBrushInClosedFolder(int i) const {
  if (!validEntry(i)) return false;
  const int f = brushf[size_t(i)].folder;
  if (!validEntry(f) || !brushf[size_t(f)].isFolder) return false;
  return !brushf[size_t(f)].folderOpen;
}

int _brushtool::getFs() const { return selFolder != -1 ? selFolder : selSeparator; }

int _brushtool::getCbfs() const {
  if (selFolder != -1) return selFolder;
  if (selSeparator != -1) return selSeparator;
  return currentBrush;
}

bool _brushtool::brbundle_isBrushInBundle(int i) const {
  return std::find(brbundle.begin(), brbundle.end(), i) != brbundle.end();
}

bool _brushtool::brbundle_containFolder() const {
  for (int32_t m : brbundle)
    if (validEntry(m) && brushf[size_t(m)].isFolder) return true;
  return false;
}

int _brushtool::brbundle_getMinArrangeId() const {
  int best = -1, low = kArrangeScanLow;
  // The index expression stores m in `best` while reading its position, so index and bound change
  // together. With equal positions the earlier member stays.
  for (int32_t m : brbundle)
    if (validEntry(m) && brushf[size_t(m)].arrange < low) low = brushf[size_t(best = m)].arrange;
  return best;
}

int _brushtool::brbundle_getMaxArrangeId() const {
  int best = -1, high = kArrangeScanHigh;
  for (int32_t m : brbundle)
    if (validEntry(m) && brushf[size_t(m)].arrange > high) high = brushf[size_t(best = m)].arrange;
  return best;
}

// ---- Multi-selection ------------------------------------------------------------

void _brushtool::brbundle_add(int i) {
  if (!validEntry(i)) return;
  if (!brbundle.empty() && brbundle_isBrushInBundle(i)) return;
  selFolder = selSeparator = -1;
  const _brush& b = brushf[size_t(i)];
  if (!b.isFolder) {
    // The first plain item added also brings in the current brush when that belongs to the shown
    // category, so a selection begun from one brush holds both.
    if (brbundle.empty() && i != currentBrush && validEntry(currentBrush) &&
        brushf[size_t(currentBrush)].group == currentGroup)
      insertByArrange(brbundle, currentBrush);
    if (!brbundle_isBrushInBundle(i)) insertByArrange(brbundle, i);
    return;
  }
  // Members selected one by one are taken out first, then inserted again right behind the folder.
  // A folder at position 4 with two members adds positions 4, 5 and 6 in that order.
  for (int m = 0; m < numberOfBrushes; ++m)
    if (brushf[size_t(m)].group == b.group && brushf[size_t(m)].folder == i) brbundle_remove(m);
  insertByArrange(brbundle, i);
  auto at = std::find(brbundle.begin(), brbundle.end(), i) + 1;
  const int members = howMuchBrushesInFolder(i);
  for (int k = 1; k <= members; ++k) {
    const int m = findBrushByArrange(b.arrange + k, currentGroup);
    if (m == kNoBrush || brbundle_isBrushInBundle(m)) continue;
    // insert may reallocate the vector, so the next place is taken from its result.
    at = brbundle.insert(at, m) + 1;
  }
}

void _brushtool::brbundle_remove(int i) {
  if (!validEntry(i)) return;
  auto drop = [this](int m) {
    auto it = std::find(brbundle.begin(), brbundle.end(), m);
    if (it != brbundle.end()) brbundle.erase(it);
  };
  const _brush& b = brushf[size_t(i)];
  if (brbundle_isBrushInBundle(i)) {
    drop(i);
    // Taking out one member takes out its folder too, while the other members stay selected.
    if (validEntry(b.folder) && brbundle_isBrushInBundle(b.folder)) drop(b.folder);
  }
  if (b.isFolder)
    for (int m = 0; m < numberOfBrushes; ++m)
      if (brushf[size_t(m)].group == b.group && brushf[size_t(m)].folder == i) drop(m);
}

void _brushtool::brbundle_shift(int i) {
  if (!validEntry(i)) return;
  if (brbundle.empty()) {
    if (validEntry(currentBrush) && brushf[size_t(currentBrush)].group == currentGroup)
      brbundle_add(currentBrush);
    else
      brbundle_add(i);
  }
  const int lowId = brbundle_getMinArrangeId(), highId = brbundle_getMaxArrangeId();
  if (lowId < 0) return;
  const int lo = brushf[size_t(lowId)].arrange, hi = brushf[size_t(highId)].arrange;
  const int s = brushf[size_t(i)].arrange;
  // Outside the selected range only the part beyond its edge is added: with 3 to 5 selected,
  // position 8 adds 6 to 8 and position 1 adds 1 and 2. For a place inside it, the span from the
  // low end up to that place is filled.
  int from = lo, to = s;
  if (s < lo) from = s, to = lo - 1;
  else if (s > hi) from = hi + 1, to = s;
  for (int p = from; p <= to; ++p) {
    const int m = findBrushByArrange(p, currentGroup);
    if (m != kNoBrush) brbundle_add(m);
  }
}

int _brushtool::returnBrushToSwitchAfterDelete(int x) const {
  auto firstPlain = [](auto excluded, bool sameCategory) {
    for (int i = 0; i < numberOfBrushes; ++i) {
      const _brush& b = brushf[size_t(i)];
      if (!plainBrush(i) || b.group < 0 || excluded(i)) continue;
      if (sameCategory && b.group != currentGroup) continue;
      return i;
    }
    return int(kNoBrush);
  };
  // The bundle takes precedence over x. The place after its highest member is tried first, then
  // the one before its lowest, then the shown category, then any other.
  if (!brbundle.empty()) {
    const int hiId = brbundle_getMaxArrangeId(), loId = brbundle_getMinArrangeId();
    auto member = [this](int i) { return brbundle_isBrushInBundle(i); };
    int n = usableAt(brushf[size_t(hiId)].arrange + 1);
    if (n != kNoBrush && !member(n)) return n;
    n = usableAt(brushf[size_t(loId)].arrange - 1);
    if (n != kNoBrush && !member(n)) return n;
    n = firstPlain(member, true);
    return n != kNoBrush ? n : firstPlain(member, false);
  }
  if (x == currentBrush && validEntry(x)) {
    auto self = [x](int i) { return i == x; };
    int n = usableAt(brushf[size_t(x)].arrange + 1);
    if (n != kNoBrush && n != x) return n;
    n = usableAt(brushf[size_t(x)].arrange - 1);
    if (n != kNoBrush && n != x) return n;
    n = firstPlain(self, true);
    return n != kNoBrush ? n : firstPlain(self, false);
  }
  if (x != -1 && x == selFolder && validEntry(x)) {
    if (validEntry(currentBrush) && brushf[size_t(currentBrush)].group != currentGroup)
      return currentBrush;
    // The members count as going with the folder, so none of them may be chosen.
    auto inside = [x](int i) { return i == x || brushf[size_t(i)].folder == x; };
    const _brush& f = brushf[size_t(x)];
    int n = usableAt(f.arrange - 1);
    if (n != kNoBrush && !inside(n)) return n;
    // The members follow the folder directly: for a folder at 4 with three members, the first
    // place behind the group is 4 + 3 + 1 = 8.
    n = usableAt(f.arrange + howMuchBrushesInFolder(x) + 1);
    if (n != kNoBrush && !inside(n)) return n;
    n = firstPlain(inside, true);
    return n != kNoBrush ? n : firstPlain(inside, false);
  }
  return kNoBrush;
}

void _brushtool::brbundle_deleteBrushes() {
  // The replacement is looked up while positions and files are untouched. Without one nothing is
  // deleted, so a plain brush is always left to switch to.
  const int a = returnBrushToSwitchAfterDelete(-1);
  if (a == kNoBrush || brbundle.empty()) return;
  std::vector<int> marked;
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group != currentGroup || brbundle_isBrushInBundle(i)) continue;
    // Each survivor moves down by the number of members below it: with members at 1 and 3, the
    // entries at 2, 4 and 5 go to 1, 2 and 3. Member positions stay unchanged here, so list order
    // does not affect the counts.
    int lower = 0;
    for (int32_t m : brbundle)
      if (brushf[size_t(m)].arrange < b.arrange) ++lower;
    if (lower) {
      b.arrange -= lower;
      marked.push_back(i);
    }
  }
  for (int32_t m : brbundle) {
    _brush& b = brushf[size_t(m)];
    b.deleteBrushFiles();
    b.hotkey.clear();
    b.group = -1;
  }
  for (int i : marked) saveSingleBrushSoft(i);
  selFolder = selSeparator = -1;
  brbundle.clear();
  selectCurrentBrush(a);
}

// ---- Writing and loading ----------------------------------------------------------

void _brushtool::saveSingleBrushSoft(int i) {
  if (!validEntry(i)) return;
  const uint8_t kept = brushf[size_t(i)].savePending;
  // saveSingleBrush skips an item without pending changes, so the flag is forced on for the call.
  // Putting the old value back keeps unsaved settings waiting for a full save.
  brushf[size_t(i)].savePending = 1;
  datOnly = 1;
  saveSingleBrush(i);
  datOnly = 0;
  brushf[size_t(i)].savePending = kept;
}

void _brushtool::brushesArrangeSdvig(int from, int amount) {
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group != -1 && b.group == currentGroup && b.arrange >= from) {
      b.arrange += amount;
      saveSingleBrushSoft(i);
    }
  }
}

void _brushtool::initAndLoadBrush(int g, int i, const std::wstring& relName) {
  if (i < 0 || i >= int(brushf.size())) return;
  _brush& b = brushf[size_t(i)];
  if (!appPath(L"Brush/Settings/")) return;
  const std::wstring root = strPath;
  b.relPath = relName;
  b.init();
  b.loadBrush((root + relName + L".dat").c_str());
  b.initTextures();
  b.loadBrushCtrl((root + relName + L".cdat").c_str());
  b.fullPath = root + relName;
  // The background loader reads the previews when it will run.
  if (!bgloader.deferDecoding) {
    // Both reads run before the test, so one missing file does not keep the other preview from
    // being used.
    const bool preview = b.loadBrushPreview((b.fullPath + L".pdat").c_str());
    const bool icon = b.loadBrushCirclefadePreview((b.fullPath + L".idat").c_str());
    if (preview || icon) b.putPreviewDataToTextures();
    b.previewLoaded = 1;
  }
  // Assigned after the settings are read, so the caller's category replaces any value that init or
  // the file left.
  b.group = g;
  b.getWri();
  b.uniqueId = b.resId;
}
