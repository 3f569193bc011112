// Quarter turns and mirrors of the whole image, and flips of the selected
// layers. Both move whole 128 x 128 tiles to their new place in the grid and
// rearrange the pixels inside each tile, so nothing is ever resampled.
//
// Contents: tile helpers | image rotation | its undo | flip | its undo
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/image_geometry_internal.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "ui/redraw.h"

using namespace tilegrid;

// ---- Tile helpers ------------------------------------------------------------

namespace {

// Turns or mirrors a document by giving tiles new grid slots, rearranging the pixels inside them
// and adjusting the layer offsets. A rotation puts the document's layers in the bundle, snapshots
// them before and after the move, and swaps the canvas sides for a quarter turn; its undo puts the
// snapshots back. A flip works on the bundled layers and records only their slots and the
// direction, since running it again undoes it. Both borrow the bundle, so _bundlekeep copies it
// first and gives it back afterwards.
constexpr int kOriginTile = gridMargin / tileSize;  // 80

// The pixels of one tile rearranged for a rotation kind into `to`.
void rotateTilePixels(const uint8_t* from, uint8_t* to, int kind) {
  // A pixel moves as one 32-bit unit, so its byte order survives. The two buffers must not
  // overlap: within one tile, a write would destroy pixels not yet read.
  const uint32_t* s = reinterpret_cast<const uint32_t*>(from);
  uint32_t* t = reinterpret_cast<uint32_t*>(to);
  constexpr int M = tileSize - 1;
  for (int y = 0; y < tileSize; ++y) {
    const uint32_t* row = s + y * tileSize;
    switch (kind) {
      case 0:
        // Source (x, y) lands at (127 - y, x), a clockwise quarter turn: the top left pixel (0, 0)
        // goes to the top right corner (127, 0).
        for (int x = 0; x < tileSize; ++x) t[x * tileSize + (M - y)] = row[x];
        break;
      case 1:
        // Source (x, y) lands at (y, 127 - x), a counterclockwise quarter turn: (0, 0) goes to the
        // bottom left corner (0, 127).
        for (int x = 0; x < tileSize; ++x) t[(M - x) * tileSize + y] = row[x];
        break;
      case 2:
        for (int x = 0; x < tileSize; ++x) t[(M - y) * tileSize + (M - x)] = row[x];
        break;
      case 3:
        for (int x = 0; x < tileSize; ++x) t[y * tileSize + (M - x)] = row[x];
        break;
      default:
        std::memcpy(t + (M - y) * tileSize, row, tileSize * 4);
        break;
    }
  }
}

void mirrorTileX(uint8_t* tile) {
  uint32_t* p = reinterpret_cast<uint32_t*>(tile);
  for (int y = 0; y < tileSize; ++y) std::reverse(p + y * tileSize, p + (y + 1) * tileSize);
}

void mirrorTileY(uint8_t* tile) {
  uint32_t* p = reinterpret_cast<uint32_t*>(tile);
  // Only the upper 64 rows are walked, each exchanged with its partner below, such as row 0 with
  // row 127. Walking all 128 would swap each pair twice and change nothing.
  for (int y = 0; y < tileSize / 2; ++y)
    std::swap_ranges(p + y * tileSize, p + (y + 1) * tileSize, p + (tileSize - 1 - y) * tileSize);
}

// Saves the bundle around an operation that lists other layers in it.
struct _bundlekeep {
  std::vector<int32_t> slots;
  uint8_t lock = 0;
  int32_t grabbed = 0;
  int32_t current = 0;
  explicit _bundlekeep(const _DOCUMENT& d)
      : slots(d.bundle.slots), lock(d.bundle.lock), grabbed(d.bundle.grabbed), current(d.currentLayer) {}
  void giveBack(_DOCUMENT& d, bool withCurrent) const {
    d.bundle.slots = slots;
    d.bundle.lock = lock;
    d.bundle.grabbed = grabbed;
    if (withCurrent) d.currentLayer = current;
  }
};

// The image has changed everywhere: recomposite and show it.
void showWholeImage(_DOCUMENT& d) {
  d.remakeUnderlayerInstant();
  d.refresh();
  d.needUpload.store(1);
  markWndDirty(9);
  markWndDirty(8);
}

}  // namespace

// ---- Image rotation ----------------------------------------------------------

namespace {

// Moves every tile of a plain layer to its rotated place and sets the
// offsets that put each canvas pixel where the kind sends it. A tile whose
// place falls outside the grid is left out (the step still holds it).
void rotateLayerTiles(_layer& l, int kind, int W, int H) {
  l.calculateMinmaxtileAll();
  const _tilebox b = l.minmaxtile;
  if (b.empty()) return;
  const int P = W / tileSize, Q = H / tileSize, G = kOriginTile;
  // The first pass unhooks the tiles and clears their slots, the second fills the new slots. In a
  // single pass a tile could land in a slot whose own tile has not been picked up yet.
  std::vector<std::pair<int, uint8_t*>> moved;  // source slot, pixels
  for (int row = b.minY; row <= b.maxY; ++row)
    for (int column = b.minX; column <= b.maxX; ++column) {
      _layertile& t = l.tiles[column + (row << gridShift)];
      if (!t.pixels) continue;
      moved.emplace_back(column + (row << gridShift), t.pixels);
      t = _layertile();
    }
  for (auto [slot, pixels] : moved) {
    const int c = slot & (gridTiles - 1), r = slot >> gridShift;
    int dc = c, dr = r;
    // Columns and rows change the way x and y do inside a tile. For kind 0 on a 1000 x 600 canvas
    // Q is 4, so tile (80, 80) goes to column 4 + 160 - 80 = 84, row 80.
    switch (kind) {
      case 0: dc = Q + 2 * G - r, dr = c; break;
      case 1: dc = r, dr = P + 2 * G - c; break;
      case 2: dc = P + 2 * G - c, dr = Q + 2 * G - r; break;
      case 3: dc = P + 2 * G - c; break;
      default: dr = Q + 2 * G - r; break;
    }
    if (dc >= 0 && dc < gridTiles && dr >= 0 && dr < gridTiles) {
      _layertile& dest = l.tiles[dc + (dr << gridShift)];
      // rotateTilePixels writes the whole tile, so a fresh one needs no clearing. The full flag
      // stays 0 until imageRotate runs optSetFullBox.
      dest.pixels = newTile(l.tilePool, false);
      dest.full = 0;
      rotateTilePixels(pixels, dest.pixels, kind);
    }
    freeTile(l.tilePool, pixels);
  }
  const int64_t M = tileSize, w = W % tileSize, h = H % tileSize, O = gridMargin;
  const int64_t ox = l.offsetX, oy = l.offsetY;
  switch (kind) {
    case 0: l.offsetY = ox, l.offsetX = M - h + 2 * O - oy; break;
    case 1: l.offsetX = oy, l.offsetY = M - w + 2 * O - ox; break;
    case 2: l.offsetX = 2 * O + M - w - ox, l.offsetY = 2 * O + M - h - oy; break;
    case 3: l.offsetX = M - w + 2 * O - ox; break;
    default: l.offsetY = M - h + 2 * O - oy; break;
  }
}

// A text layer keeps its letters: its frame moves to the rotated place and
// the text is laid out there again.
void rotateTextLayer(_DOCUMENT& d, _layer& l, int kind, int W, int H) {
  l.offsetX = l.offsetY = gridMargin;
  l.text.layoutOffX = l.text.layoutOffY = gridMargin;
  _cut& c = d.cut;
  // The free transform's corner arrays serve as scratch here and lose their former content.
  // cornerLift keeps the old frame while corner receives the new one; confirmTransform takes both.
  for (int i = 0; i < 4; ++i) c.corner[i] = c.cornerGrab[i] = c.cornerLift[i] = l.text.corners[i];
  const _vec2d c0 = l.text.corners[0], c1 = l.text.corners[1], c3 = l.text.corners[3];
  const double w = std::hypot(c1.x - c0.x, c1.y - c0.y), h = std::hypot(c3.x - c0.x, c3.y - c0.y);
  const double a = std::atan2(c1.y - c0.y, c1.x - c0.x);
  constexpr double pi = 3.14159265358979323846;
  _vec2d n0;
  double turn = 0;
  // The first corner goes where its canvas point goes: with H = 600 and kind 0, (100.5, 50)
  // becomes (550, 100). The mirrors only move the frame and add no turn: a level frame 300 wide at
  // x = 100 on a 1000 wide canvas starts at 600.
  switch (kind) {
    case 0: n0 = {H - c0.y, double(int(c0.x))}, turn = pi / 2; break;
    case 1: n0 = {c0.y, double(W - int(c0.x))}, turn = -pi / 2; break;
    case 2: n0 = {W - c0.x, H - c0.y}, turn = pi; break;
    case 3: n0 = {W - c0.x - int(w), c0.y}; break;
    default: n0 = {c0.x, H - c0.y - int(h)}; break;
  }
  const double t = a + turn;
  const _vec2d e{std::cos(t), std::sin(t)}, nrm{std::cos(t + pi / 2), std::sin(t + pi / 2)};
  // Sides are cut to whole pixels, so a width of 200.7 becomes 200. The other corners are then
  // built from n0 along the text direction and its perpendicular.
  const double Wp = double(int(w)), Hp = double(int(h));
  c.corner[0] = n0;
  c.corner[1] = {n0.x + Wp * e.x, n0.y + Wp * e.y};
  c.corner[2] = {c.corner[1].x + Hp * nrm.x, c.corner[1].y + Hp * nrm.y};
  c.corner[3] = {n0.x + Hp * nrm.x, n0.y + Hp * nrm.y};
  l.text.confirmTransform(c.cornerLift, c.corner);
}

// The whole-layer snapshots of a rotation step.
void snapshotAll(_ctrlzbuf& b, _DOCUMENT& d, bool before) {
  // The entries must already hold their slots. The same lists are walked before and after the
  // rotation, so one entry ends up with both states of its layer.
  for (_layerbuf& s : b.layerCopies)
    if (undoint::openLayer(d, s.slot)) geomint::snapshotLayer(d.layers[s.slot], s, before);
  for (_mtextbuf& t : b.texts)
    if (undoint::openLayer(d, t.slot)) (before ? t.before : t.after) = d.layers[t.slot].text;
}

}  // namespace

void imageRotate(_DOCUMENT& d, int kind) {
  if (!d.layers || !d.ctrlz.bufs || kind < 0 || kind > 4 || d.quickMask.on) return;
  if (changeRefused()) return;
  _trail trail("imageRotate");
  mthr.saver.waitForFileSaving();
  d.selectDisable();
  const _bundlekeep kept(d);
  d.bundle.slots = geomint::layersInOrder(d);
  const int W = d.canvas.width, H = d.canvas.height;

  _ctrlz& h = d.ctrlz;
  _ctrlzbuf* record = nullptr;
  // When standart refuses, record stays null and the rotation still runs, only without an undo
  // step.
  if (h.standart()) {
    record = &h.bufs[h.pos];
    record->kind = kUndoImageRotate;
    record->v[2] = 0;
    for (int32_t s : d.bundle.slots) {
      record->layerCopies.emplace_back();
      record->layerCopies.back().slot = s;
      if (d.layers[s].isText) {
        record->texts.emplace_back();
        record->texts.back().slot = s;
      }
    }
    // Must come before the first tile moves, because rotateLayerTiles frees the old tiles and text
    // is laid out anew.
    snapshotAll(*record, d, true);
  }

  for (int32_t s : d.bundle.slots) {
    _layer& l = d.layers[s];
    if (l.isFolder) continue;
    l.calculateMinmaxtileAll();
    if (l.minmaxtile.empty()) continue;
    if (l.isText)
      rotateTextLayer(d, l, kind, W, H);
    else
      rotateLayerTiles(l, kind, W, H);
    // optSetFullBox looks only inside the tile box, so the box has to be measured at the new
    // places first. calculateOpt comes last because its rectangles depend on the full flags and
    // the new offsets.
    l.calculateMinmaxtileAll();
    l.optSetFullBox();
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    geomint::thumbnail(l);
  }

  if (record) {
    snapshotAll(*record, d, false);
    // Undo reads the kind from v[2] to learn whether the canvas sides were swapped. Moving pos on
    // comes last, when both snapshots are in the step.
    record->v[2] = kind;
    ++h.pos;
  }
  kept.giveBack(d, false);
  if (kind <= 1) canvasResize(d, H, W, 0, 0);
  showWholeImage(d);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

// ---- Its undo --------------------------------------------------------------

void geomint::restoreImageRotate(_DOCUMENT& d, const _ctrlzbuf& b, bool back) {
  for (const _layerbuf& s : b.layerCopies) {
    if (!undoint::openLayer(d, s.slot) || d.layers[s.slot].isFolder) continue;
    _layer& l = d.layers[s.slot];
    // Pixels come from the stored snapshot and not from a reverse turn, so on undo the tiles that
    // fell outside the grid come back too.
    restoreSnapshot(l, s, back);
    l.calculateOpt();
  }
  for (const _mtextbuf& t : b.texts) undoint::restoreText(d, t.slot, back ? t.before : t.after);
  // Swapping the sides is its own inverse, so undo and redo make the same call. For the other
  // kinds the size stays and the thumbnails are remade here.
  if (b.v[2] <= 1) {
    canvasResize(d, d.canvas.height, d.canvas.width, 0, 0);
  } else {
    for (const _layerbuf& s : b.layerCopies)
      if (undoint::openLayer(d, s.slot)) thumbnail(d.layers[s.slot]);
  }
  showWholeImage(d);
}

// ---- Flip ------------------------------------------------------------------

namespace {

// The visible content's margins inside the first and last tile column (or
// row) of a layer: a pixel is visible when its alpha is not 0, in a mask
// when its grey differs from the mask's empty value.
struct _margins {
  int low = 129, high = 127;
};

bool visible(const _layer& l, const uint8_t* p) {
  if (!l.isMask) return p[3] != 0;
  const uint8_t empty = l.maskBlack ? 0 : 255;
  return p[0] != empty || p[1] != empty || p[2] != empty;
}

_margins marginsOf(const _layer& l, bool horizontal) {
  // Only the outermost tile lines of the box are read. low counts the pixels before the first
  // visible one, high those after the last: with the last visible pixel at 50, high is 127 - 50 =
  // 77.
  const _tilebox b = l.minmaxtile;
  int lowest = 129, highest = -1;
  const int lines = horizontal ? b.maxY - b.minY + 1 : b.maxX - b.minX + 1;
  for (int k = 0; k < lines; ++k) {
    const int firstSlot = horizontal ? b.minX + ((b.minY + k) << gridShift) : (b.minX + k) + (b.minY << gridShift);
    const int lastSlot = horizontal ? b.maxX + ((b.minY + k) << gridShift) : (b.minX + k) + (b.maxY << gridShift);
    if (const uint8_t* t = l.tiles[firstSlot].pixels)
      for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
          const int along = horizontal ? x : y;
          if (along < lowest && visible(l, t + (y * tileSize + x) * 4)) lowest = along;
        }
    if (const uint8_t* t = l.tiles[lastSlot].pixels)
      for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
          const int along = horizontal ? x : y;
          if (along > highest && visible(l, t + (y * tileSize + x) * 4)) highest = along;
        }
  }
  _margins m;
  m.low = lowest;
  m.high = highest < 0 ? 127 : 127 - highest;
  return m;
}

// Mirrors the layers about the centre of their combined visible content.
void flipBundle(_DOCUMENT& d, bool horizontal) {
  if (d.bundle.slots.empty()) d.bundle.slots.assign(1, d.currentLayer);
  std::vector<int32_t> slots;
  for (int32_t s : d.bundle.slots)
    if (undoint::openLayer(d, s) && !d.layers[s].isFolder) slots.push_back(s);
  // The limits start inverted so that the first layer with tiles sets both. The layers share them,
  // so the group mirrors about one axis and does not turn layer by layer in place.
  int64_t lo = 1000000, hi = -1000000;
  for (int32_t s : slots) {
    _layer& l = d.layers[s];
    l.calculateMinmaxtileAll();
    if (l.minmaxtile.empty()) continue;
    const _margins m = marginsOf(l, horizontal);
    const _tilebox& b = l.minmaxtile;
    const int64_t off = horizontal ? l.offsetX : l.offsetY;
    lo = std::min<int64_t>(lo, int64_t(horizontal ? b.minX : b.minY) * tileSize + m.low - off);
    // hi lies 127 below the last visible pixel, which the offset formula below counts on. With
    // last column 82, offset 10240 and high 77, hi is 10496 - 10240 - 77 = 179, while that pixel
    // is at 306.
    hi = std::max<int64_t>(hi, int64_t(horizontal ? b.maxX : b.maxY) * tileSize - off - m.high);
  }
  for (int32_t s : slots) {
    _layer& l = d.layers[s];
    if (l.minmaxtile.empty()) continue;
    const _tilebox b = l.minmaxtile;
    const int first = horizontal ? b.minX : b.minY, last = horizontal ? b.maxX : b.maxY;
    const int lineFrom = horizontal ? b.minY : b.minX, lineTo = horizontal ? b.maxY : b.maxX;
    for (int line = lineFrom; line <= lineTo; ++line) {
      auto at = [&](int k) -> _layertile& {
        return horizontal ? l.tiles[k + (line << gridShift)] : l.tiles[line + (k << gridShift)];
      };
      // Tiles trade places from both ends inward. With columns 80 to 82, 81 meets itself and must
      // be mirrored only once, since a second time would undo the first. The full flags travel
      // with their tiles and the box stays the same, so neither is recomputed.
      for (int k = 0; first + k <= last - k; ++k) {
        _layertile& a = at(first + k);
        _layertile& z = at(last - k);
        if (&a != &z) std::swap(a, z);
        auto mirror = [horizontal](_layertile& t) {
          if (!t.pixels) return;
          if (horizontal)
            mirrorTileX(t.pixels);
          else
            mirrorTileY(t.pixels);
        };
        mirror(a);
        if (&a != &z) mirror(z);
      }
    }
    // Grid pixel g has moved to 128 * (first + last) + 127 - g. With columns 80 to 82, offset
    // 10240, lo 10 and hi 179 the new offset is 10307, and canvas pixel 10 lands on 306, the old
    // far edge.
    if (horizontal)
      l.offsetX = int64_t(tileSize) * (first + last) - l.offsetX - lo - hi;
    else
      l.offsetY = int64_t(tileSize) * (first + last) - l.offsetY - lo - hi;
    l.layerpixelsRectValid = 0;
    l.calculateOpt();
    geomint::thumbnail(l);
  }
  d.refresh();
  d.needUpload.store(1);
  markWndDirty(9);
  markWndDirty(8);
}

void recordFlip(_DOCUMENT& d, bool horizontal, bool masksAdded) {
  _ctrlz& h = d.ctrlz;
  if (!h.standart()) return;
  _ctrlzbuf& b = h.bufs[h.pos];
  b.kind = kUndoBundleFlip;
  b.v[2] = horizontal ? 1 : 0;
  b.v[0] = masksAdded ? 1 : 0;
  // The count comes first, then the slots: 4 and 7 are stored as 2, 4, 7.
  b.ints.assign(1, int32_t(d.bundle.slots.size()));
  b.ints.insert(b.ints.end(), d.bundle.slots.begin(), d.bundle.slots.end());
  ++h.pos;
}

}  // namespace

void flipLayers(_DOCUMENT& d, bool horizontal, bool record) {
  if (!d.layers || d.rebuildUnder) return;
  _trail trail("Flip");
  mthr.saver.waitForFileSaving();
  if (d.selectionActive && d.selection) {
    // Only the selected pixels: lifted, mirrored and put down by the free
    // transform, which records its own steps.
    if (d.Cut()) {
      d.cut.flip(d, !horizontal);
      d.cutAddcutdFinal();
    }
    return;
  }
  d.bundle.addMasksToBundle_chainsOnly();
  // Copied before an empty list is filled with the current layer, so an empty bundle is given back
  // empty.
  const _bundlekeep kept(d);
  if (d.bundle.slots.empty()) d.bundle.slots.assign(1, d.currentLayer);
  bool masksAdded = false;
  const _layer& cur = d.layers[d.currentLayer];
  // A mask lies directly above its owner. A lone layer takes its linked mask along, and masksAdded
  // makes restoreFlip reset the bundle afterwards.
  const int above = d.findId(cur.arrange + 1);
  if (d.bundle.slots.size() == 1 && !cur.isFolder && above != kNoLayer && d.layers[above].isMask &&
      d.layers[above].maskLinked) {
    d.bundle.addMasksToBundle();
    masksAdded = true;
  }
  const int only = d.bundle.slots.size() == 1 ? d.bundle.slots[0] : -1;
  const bool folder = only >= 0 && d.layers[only].isFolder;
  if (folder) {
    // A folder's contents lie directly below it. If the layer there is not inside, the folder is
    // empty and the call ends without a flip or an undo step.
    const int below = d.findId(d.layers[only].arrange - 1);
    if (below == kNoLayer || !d.layerInFolder(below, only)) {
      kept.giveBack(d, true);
      return;
    }
    // Recorded while the bundle still names the folder itself; undo comes through this function
    // again and gathers the members anew.
    if (record) recordFlip(d, horizontal, masksAdded);
    std::vector<int32_t> members;
    geomint::forEachLayer(d, [&](int s) {
      if (d.layerInFolder(s, only)) members.push_back(s);
    });
    const int maskAbove = d.findId(d.layers[only].arrange + 1);
    if (maskAbove != kNoLayer && d.layers[maskAbove].isMask && d.layers[maskAbove].maskLinked)
      members.push_back(maskAbove);
    d.bundle.slots = members;
    // A member stands in as the current layer while flipBundle runs; giveBack puts the folder
    // back.
    if (!members.empty()) d.currentLayer = members.front();
  } else if (record) {
    recordFlip(d, horizontal, masksAdded);
  }
  if (record) noteLayerCommand(cd, {kLayerOpFlip, horizontal ? 1 : 0});
  flipBundle(d, horizontal);
  kept.giveBack(d, true);
  if (folder) d.remakeUnderlayerInstant();
}

// ---- Its undo --------------------------------------------------------------

void geomint::restoreFlip(_DOCUMENT& d, const _ctrlzbuf& b, bool /*back*/) {
  // A flip is its own inverse: undo and redo flip the same layers again.
  undoint::resetBundle(d);
  if (!d.bundle.lock && !b.ints.empty()) {
    // The stored count is limited to the entries that follow it, and a negative one counts as 0,
    // so assign cannot read past the end.
    const size_t n = std::min<size_t>(size_t(std::max(b.ints[0], 0)), b.ints.size() - 1);
    d.bundle.slots.assign(b.ints.begin() + 1, b.ints.begin() + long(1 + n));
  }
  flipLayers(d, b.v[2] == 1, false);
  if (b.v[0] == 1) undoint::resetBundle(d);
}
