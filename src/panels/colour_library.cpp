// The colour library's tree operations: adding, deleting, ungrouping and
// moving entries, and picking an entry's colour.
//
//   Queries ........ findId, depth and folder membership
//   Moving ......... the one block move every move goes through
//   Adding ......... newColor
//   Deleting ....... deleteColor, deleteFolder, deleteCLC, ungroup
//   Picking ........ pickColorFromCol and the bytes it gives
#include "panels/colour_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "ui/colour_state.h"
#include "ui/redraw.h"
#include "ui/widgets/list_control.h"

namespace {

// Caps every walk up the parent links, so a loop of parents in a damaged tree ends after 100 steps
// instead of hanging.
constexpr int kMaxDepth = 100;

// v[p] = the entry at display position p.
std::vector<int> bottomUp(const std::vector<_colorlib_color>& items) {
  // Inverts the position fields into a lookup from position to array index. A slot no entry claims
  // stays -1, and the callers index `items` with the result unchecked, so positions must be
  // exactly 0..n-1 before a move, an insertion or a removal.
  std::vector<int> v(items.size(), -1);
  for (size_t i = 0; i < items.size(); i++) {
    const int p = items[i].position;
    if (p >= 0 && size_t(p) < v.size()) v[size_t(p)] = int(i);
  }
  return v;
}

// Modes 1 and 2 both store Lab numbers, so they count as the same kind of colour when an entry is
// compared with a document.
bool isLab(int mode) { return mode == 1 || mode == 2; }

void clearDropFolder() {
  // -2 means that no drop has named a folder, which `applyCollibDrop` tells apart from -1, the top
  // level.
  if (_sheet* l = sheetOf(62, 0)) l->dragItem = -2;
}

}  // namespace

_collib::_collib() {
  for (int i = 0; i < 3; i++) {
    _colorlib_color e;
    e.index = e.position = i;
    e.name = L"Color " + std::to_wstring(i);
    items.push_back(e);
  }
}

void _collib::changed() {
  // The sheet holds one row per entry, so the rows are rebuilt before the redraw is asked for.
  reinitSheet();
  markWndDirty(62);
}

// ---- Queries -------------------------------------------------------------------------

int _collib::findId(int position) const {
  // -3 fails `valid`, so callers can pass the answer on and test it once.
  if (position < 0) return -3;
  for (int i = 0; i < getSize(); i++)
    if (items[size_t(i)].position == position) return i;
  return -3;
}

int _collib::layerInNumFolder(int index, int start) const {
  if (!valid(index)) return start;
  // An entry in a folder that itself lies in a top-level folder gets start + 2; an invalid index
  // gets start unchanged.
  int depth = start;
  for (int p = items[size_t(index)].parent; valid(p) && depth < start + kMaxDepth; p = items[size_t(p)].parent)
    depth++;
  return depth;
}

bool _collib::layerInFolder(int index, int folder) const {
  if (!valid(index)) return false;
  // The walk begins at the parent, so a folder is not inside itself. Nested folders count at any
  // depth up to the cap.
  int p = items[size_t(index)].parent;
  for (int n = 0; valid(p) && n < kMaxDepth; n++, p = items[size_t(p)].parent)
    if (p == folder) return true;
  return false;
}

int _collib::numLayersInFolder(int folder) const {
  // Counts nested entries too but not the folder itself, which is why a folder moves as a block of
  // this number plus one.
  int n = 0;
  for (int i = 0; i < getSize(); i++) n += layerInFolder(i, folder);
  return n;
}

bool _collib::inClosedFolder(int index) const {
  if (!valid(index)) return false;
  // Only the folders around the entry are asked: a closed folder still shows its own row while its
  // contents are hidden.
  int p = items[size_t(index)].parent;
  for (int n = 0; valid(p) && n < kMaxDepth; n++, p = items[size_t(p)].parent)
    if (!items[size_t(p)].isOpen) return true;
  return false;
}

// ---- Moving --------------------------------------------------------------------------

void _collib::moveBlock(int from, int to, int count, bool downPastClosed) {
  const int n = getSize();
  // Positions grow upwards, so a folder's contents sit at lower positions than the folder and the
  // whole block is one contiguous run. Callers must have checked both positions and that the
  // target lies outside the block.
  std::vector<int> v = bottomUp(items);
  const int top = v[size_t(from)];
  const int oldParent = items[size_t(top)].parent;
  const bool down = to < from;
  bool stepped = false;
  if (down && downPastClosed) {
    const int t = v[size_t(to)];
    if (items[size_t(t)].isFolder && !items[size_t(t)].isOpen) {
      // The hidden contents of a closed folder are stepped over as well. Moving one entry from 5
      // onto a closed folder at 4 with two members turns the target into 2, so the folder and its
      // members shift up to 5, 4 and 3 unbroken.
      to -= numLayersInFolder(t);
      stepped = true;
    }
  }
  // The block lies at from - count + 1 .. from; its top ends at to.
  const std::vector<int> block(v.begin() + (from - count + 1), v.begin() + from + 1);
  v.erase(v.begin() + (from - count + 1), v.begin() + from + 1);
  // The slot is counted in the list without the block, which gives the final position for moves
  // both ways. A block of 3 sent to 1 would start at -1, so it starts at 0 and its top ends at 2.
  const int lowest = std::clamp(to - count + 1, 0, n - count);
  v.insert(v.begin() + lowest, block.begin(), block.end());
  for (int p = 0; p < n; p++) items[size_t(v[size_t(p)])].position = p;
  const int at = lowest + count - 1;
  const int above = at + 1 < n ? v[size_t(at + 1)] : -1;
  const int below = lowest > 0 ? v[size_t(lowest - 1)] : -1;
  const int belowParent = below >= 0 ? items[size_t(below)].parent : -1;
  const bool aboveFolder = above >= 0 && items[size_t(above)].isFolder;
  const bool aboveOpen = aboveFolder && items[size_t(above)].isOpen;
  // The first guess follows the entry above: its contents when it is a folder, otherwise its
  // siblings.
  int parent = above < 0 ? -1 : aboveFolder ? above : items[size_t(above)].parent;
  if (down && aboveFolder && !aboveOpen) parent = belowParent;
  // When that guess would change the folder, the entry below decides. An entry arriving just under
  // a folder's last member therefore stays outside, while one landing between two members joins
  // them.
  if (parent != oldParent || stepped) parent = belowParent;
  if (aboveOpen) parent = above;
  if (at == 0) parent = -1;
  // Only the top entry gets a new parent; the others in the block keep their links, which point
  // inside the block. Array indices do not change in a move, so `top` can be selected afterwards.
  items[size_t(top)].parent = parent;
  repairCollibTree(items);
  selected = top;
}

void _collib::swapLayersArrange(int from, int to) {
  _trail trail("swapLayersArrange");
  const int n = getSize();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  // This is a move, not an exchange: the entries between the two places shift by one.
  moveBlock(from, to, 1, true);
  changed();
}

void _collib::swapFoldersArrange(int from, int to) {
  _trail trail("swapFoldersArrange");
  const int n = getSize();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  const int f = findId(from), t = findId(to);
  // A folder can't go to a position held by itself or by its own contents, since the block would
  // have to land inside itself.
  if (!valid(f) || !valid(t) || t == f || layerInFolder(t, f)) return;
  if (!items[size_t(f)].isFolder) {
    swapLayersArrange(from, to);
    return;
  }
  moveBlock(from, to, numLayersInFolder(f) + 1, true);
  changed();
}

void _collib::moveLayerAbove() {
  _trail trail("moveLayerAbove");
  if (!valid(selected) || items[size_t(selected)].isFolder) return;
  const int p = items[size_t(selected)].position;
  // When the entry above is hidden, one step up would put the colour inside a closed folder and
  // out of sight, so it stays where it is.
  if (p + 1 >= getSize() || inClosedFolder(findId(p + 1))) return;
  clearDropFolder();
  swapLayersArrange(p, p + 1);
}

void _collib::moveLayerBelow() {
  _trail trail("moveLayerBelow");
  if (!valid(selected) || items[size_t(selected)].isFolder) return;
  const int p = items[size_t(selected)].position;
  if (p <= 0) return;
  const int b = findId(p - 1);
  // A closed folder directly below stops the step, though `moveBlock` itself could pass it.
  if (items[size_t(b)].isFolder && !items[size_t(b)].isOpen) return;
  clearDropFolder();
  swapLayersArrange(p, p - 1);
}

// ---- Adding --------------------------------------------------------------------------

void _collib::newColor(int kind) {
  _trail trail("newColor");
  const int n = getSize();
  _colorlib_color e;
  e.index = e.position = n;
  e.isFolder = kind == 1;
  const _rgbaf c = setColorRGBAFnoGl(uint8_t(maincolor.r), uint8_t(maincolor.g), uint8_t(maincolor.b), 255);
  e.color[0] = c.r, e.color[1] = c.g, e.color[2] = c.b, e.color[3] = 1;
  // The mode is kept with the numbers because the same three values mean different colours in Lab
  // and RGB.
  e.colorMode = currentDocColourMode();
  e.name = (kind == 1 ? L"Folder " : L"Color ") + std::to_wstring(n);
  items.push_back(e);
  // With nothing selected the entry stays at the top, outside every folder.
  if (valid(selected) && selected != n) {
    const _colorlib_color s = items[size_t(selected)];
    const bool into = s.isFolder && s.isOpen;
    std::vector<int> v = bottomUp(items);
    // An open folder at 4 gives the new entry position 4 and rises to 5, making it the folder's
    // first child. A colour or closed folder at 4 stays there, and the new entry becomes its
    // sibling at 5.
    const int to = into ? s.position : s.position + 1;
    // The appended entry has position n, so it is the last slot of `v`; it is taken out there and
    // put back at its real place.
    v.erase(v.begin() + n);
    v.insert(v.begin() + to, n);
    for (int p = 0; p <= n; p++) items[size_t(v[size_t(p)])].position = p;
    items[size_t(n)].parent = into ? selected : s.parent;
    repairCollibTree(items);
  }
  selected = n;
  changed();
}

// ---- Deleting ------------------------------------------------------------------------

void _collib::removeEntries(const std::vector<uint8_t>& gone) {
  const int n = getSize();
  int lowest = n;
  // Maps old array indices to new ones, with -1 for removed entries; the parent links are
  // translated through it.
  std::vector<int> map(size_t(n), -1);
  int kept = 0;
  for (int i = 0; i < n; i++) {
    if (gone[size_t(i)]) lowest = std::min(lowest, items[size_t(i)].position);
    else map[size_t(i)] = kept++;
  }
  if (kept == n) return;
  const std::vector<int> v = bottomUp(items);
  // Removing positions 3 and 4 selects the survivor at 2. If nothing survives below, the bottom
  // entry is taken after the repair, or -3 when the library is empty.
  int next = -3;  // the entry just below the removed ones, else the bottom one
  for (int p = lowest - 1; p >= 0 && next < 0; p--)
    if (!gone[size_t(v[size_t(p)])]) next = map[size_t(v[size_t(p)])];
  std::vector<_colorlib_color> rest;
  rest.reserve(size_t(kept));
  for (int i = 0; i < n; i++) {
    if (gone[size_t(i)]) continue;
    _colorlib_color e = items[size_t(i)];
    // A child of a removed folder falls to the top level. Both the check and the map speak of old
    // indices, so `items` may be replaced only after this loop.
    e.parent = valid(e.parent) ? map[size_t(e.parent)] : -1;
    rest.push_back(std::move(e));
  }
  items = std::move(rest);
  repairCollibTree(items);
  if (next < 0) next = findId(0);
  selected = next;
}

void _collib::deleteColor() {
  _trail trail("deleteColor");
  if (!valid(selected)) return;
  std::vector<uint8_t> gone(items.size(), 0);
  gone[size_t(selected)] = 1;
  removeEntries(gone);
  changed();
}

void _collib::deleteFolder() {
  _trail trail("deleteFolder");
  if (!valid(selected)) return;
  const int f = selected;
  std::vector<uint8_t> gone(items.size(), 0);
  // The folder goes with everything nested in it, so no orphans are left for `removeEntries` to
  // lift out.
  for (int i = 0; i < getSize(); i++) gone[size_t(i)] = i == f || layerInFolder(i, f);
  removeEntries(gone);
  changed();
}

void _collib::deleteCLC() {
  _trail trail("deleteCLC");
  // The last entry can't be deleted this way.
  if (getSize() <= 1 || !valid(selected)) return;
  if (!items[size_t(selected)].isFolder) {
    deleteColor();
    return;
  }
  // A folder goes only when a colour stays outside it.
  for (int i = 0; i < getSize(); i++)
    if (!items[size_t(i)].isFolder && !layerInFolder(i, selected)) {
      deleteFolder();
      return;
    }
}

void _collib::ungroup() {
  if (!valid(selected) || !items[size_t(selected)].isFolder) return;
  // The direct children move to the folder's own parent first; otherwise `removeEntries` would
  // send them to the top level. Deeper entries keep their folders.
  const int f = selected;
  for (_colorlib_color& e : items)
    if (e.parent == f) e.parent = items[size_t(f)].parent;
  std::vector<uint8_t> gone(items.size(), 0);
  gone[size_t(f)] = 1;
  removeEntries(gone);
  changed();
}

// ---- Picking -------------------------------------------------------------------------

void collibPickBytes(const _colorlib_color& e, int docColorMode, uint8_t out[3]) {
  // The two conversions differ by up to one step: 0.5 gives 128 rounded and 127 truncated.
  // Rounding serves the case where entry and document are of the same kind.
  auto rounded = [](float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  auto truncated = [](float c) { return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255); };
  if (isLab(e.colorMode) == isLab(docColorMode)) {
    for (int i = 0; i < 3; i++) out[i] = rounded(e.color[i]);
  } else if (isLab(docColorMode)) {
    _mlab::RGB2LAB_table(truncated(e.color[0]), truncated(e.color[1]), truncated(e.color[2]), &out[0], &out[1],
                         &out[2]);
  } else {
    for (int i = 0; i < 3; i++) out[i] = truncated(e.color[i]);
  }
}

void _collib::pickColorFromCol(int index) {
  if (!valid(index) || items[size_t(index)].isFolder) return;
  uint8_t b[3];
  collibPickBytes(items[size_t(index)], currentDocColourMode(), b);
  colorDop(b[0], b[1], b[2]);
}

std::wstring collibFileStem(const std::wstring& path) {
  return deleteExtensionFromPath(getFilenameFromPath(path));
}
