// Folders and separators of the brush list: making a folder from the
// selection, the group key over the Brushes panel, deleting a folder with
// its members, adding and deleting a separator, and checking folder links
// after loading.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "foundation/colours.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"

namespace {

// numberOfBrushes and the vector's size are separate values, so an index has to pass both; -1
// fails here too.
bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// A partner being current hands over to its main brush.
void leavePartner() {
  if (!validEntry(currentBrush)) return;
  const int m = brushf[size_t(currentBrush)].mainBrush;
  if (validEntry(m)) pointCurrentBrushAt(m);
}

void backTo(int m) {
  if (validEntry(m)) pointCurrentBrushAt(m);
}

}  // namespace

std::wstring folderName(int number) {
  // Pads to two digits: 7 becomes "07", 12 stays "12".
  const std::wstring n = std::to_wstring(number);
  return std::wstring(locText(840)) + L" " + (number < 10 ? L"0" : L"") + n;
}

void _brushtool::createNewFolder() {
  if (!brbundle.empty()) {
    // Folders do not nest, so one selected folder or one entry already inside a folder refuses the
    // whole selection.
    for (int32_t m : brbundle)
      if (!validEntry(m) || brushf[size_t(m)].isFolder || brushf[size_t(m)].folder != -1) return;
    const int lo = brushf[size_t(brbundle_getMinArrangeId())].arrange;
    const int hi = brushf[size_t(brbundle_getMaxArrangeId())].arrange;
    // The selection must be an unbroken run. Entries at 3, 4 and 6 give the range 3 to 6, and
    // position 5, not being selected, ends the call.
    for (int p = lo; p <= hi; ++p)
      if (!brbundle_isBrushInBundle(findBrushByArrange(p, currentGroup))) return;
  }
  int number = 1;
  for (int i = 0; i < numberOfBrushes; ++i) {
    const _brush& b = brushf[size_t(i)];
    if (b.group == currentGroup && b.isFolder && isWstringContainSubstr(b.name, locText(840))) ++number;
  }
  leavePartner();
  // Taken after leavePartner, so that backTo returns to the main brush and not to its partner.
  const int m = currentBrush;
  const int n = createNewBrush1(true);
  selSeparator = -1;
  selFolder = n;
  // Taken only after createNewBrush1, since a reference into brushf would not survive growth of
  // the vector.
  _brush& f = brushf[size_t(n)];
  f.isFolder = 1;
  f.name = folderName(number);
  if (randomFolderColors) {
    _rgba c;
    HSV2RGB(c, _hsb{float(std::rand() % 360), 1, 1});
    f.labelColor = _rgbaf{float(c.r), float(c.g), float(c.b), 255};
  }
  // saveSingleBrush writes nothing for an entry without this flag.
  f.savePending = 1;
  saveSingleBrush(n);
  backTo(m);
}

bool _brushtool::onGroupLayersHotkey() {
  if (!overBrushesPanel || !overBrushesPanel()) return false;
  if (!brbundle.empty()) {
    createNewFolder();
  } else if (validEntry(currentBrush) && brushf[size_t(currentBrush)].group == currentGroup &&
             brushf[size_t(currentBrush)].folder == -1 && !brushf[size_t(currentBrush)].isFolder) {
    // The folder is built from the bundle, so a lone current brush becomes a selection of one
    // first.
    brbundle_add(currentBrush);
    createNewFolder();
  }
  return true;
}

void _brushtool::deleteFolder() {
  const int f = selFolder != -1 ? selFolder : currentBrush;
  if (!validEntry(f) || !brushf[size_t(f)].isFolder) return;
  // Found before anything is changed; if there is no brush to switch to, the folder and its
  // members stay.
  const int a = returnBrushToSwitchAfterDelete(f);
  if (a == kNoBrush) return;
  const bool currentInside = validEntry(currentBrush) && brushf[size_t(currentBrush)].folder == f;
  const int g = brushf[size_t(f)].group;
  std::vector<int> block{f};
  for (int i = 0; i < numberOfBrushes; ++i)
    if (i != f && brushf[size_t(i)].group == g && brushf[size_t(i)].folder == f) block.push_back(i);
  const int k = int(block.size());
  // Relies on the members lying directly below the folder. A folder at 4 with three members gives
  // k = 4 and from = 8, so the entry at 8 moves up to 4.
  const int from = brushf[size_t(f)].arrange + k;
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group != g || b.arrange < from || std::find(block.begin(), block.end(), i) != block.end()) continue;
    b.arrange -= k;
    saveSingleBrushSoft(i);
  }
  // The slots are marked free with group -1 and not erased, so the indices other entries and
  // currentBrush hold stay valid.
  for (int i : block) {
    _brush& b = brushf[size_t(i)];
    b.deleteBrushFiles();
    b.group = -1;
    b.hotkey.clear();
    b.isFolder = 0;
    b.folder = -1;
  }
  selFolder = -1;
  if (currentInside) selectCurrentBrush(a);
}

void _brushtool::addSeparator() {
  leavePartner();
  const int m = currentBrush;
  const int n = createNewBrush1(false);
  selFolder = -1;
  selSeparator = n;
  brushf[size_t(n)].isSeparator = 1;
  brushf[size_t(n)].savePending = 1;
  saveSingleBrush(n);
  backTo(m);
}

void _brushtool::deleteSeparator() {
  const int s = selSeparator;
  if (!validEntry(s)) return;
  const int b0 = brushf[size_t(s)].arrange, g = brushf[size_t(s)].group;
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    // The separator itself passes this test and is saved with the entries below it, so its files
    // are deleted only after the loop. Free slots are left out.
    if (b.group == -1 || b.group != g || b.arrange < b0) continue;
    --b.arrange;
    saveSingleBrushSoft(i);
  }
  _brush& sep = brushf[size_t(s)];
  sep.deleteBrushFiles();
  sep.group = -1;
  sep.isFolder = 0;
  sep.folder = -1;
  selSeparator = -1;
}

void _brushtool::checkWrongFolders() {
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    const int f = b.folder;
    if (f == -1) continue;
    // Drops links that point outside the list, to the entry itself, to something that is no folder
    // or into another category, and links held by a folder.
    if (!validEntry(f) || f == i || b.isFolder || !brushf[size_t(f)].isFolder || brushf[size_t(f)].group != b.group) {
      b.folder = -1;
      continue;
    }
    // A member lies directly below its folder or another member.
    const int above = findBrushByArrange(b.arrange - 1, b.group);
    // deleteFolder counts on this unbroken block. With a folder at 5 and a member at 6, an entry
    // at 8 below an unrelated one at 7 loses its link; if nothing is found above, the link stays.
    if (above != kNoBrush && above != f && brushf[size_t(above)].folder != f) b.folder = -1;
  }
}
