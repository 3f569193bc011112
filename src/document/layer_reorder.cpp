// Moving layers in the stacking order (one layer with its mask, a folder
// block, the whole selection) and moving the selected layers on the canvas
// by their grid offsets. The callers record the undo steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_bundle.h"
#include "foundation/change.h"
#include "platform/platform_globals.h"

using namespace tilegrid;

// Reorders layers by renumbering their arrange fields, and moves selected layers on the canvas by
// changing their grid offsets. A reorder never changes a layer's slot, so slot numbers taken
// beforehand stay valid while positions shift. Position 0 is the bottom; a mask lies directly
// above its layer and a folder's members directly below its header. Each reorder closes the gap,
// opens room at the target, places the moved run and then settles parent links. Canvas moves turn
// a given offset or the pointer into one step shared by the members, and undo takes the same path
// before remaking thumbnails.
void _DOCUMENT::swapLayersArrange(int from, int to, int keep, bool rebuild) {
  if (!layers) return;
  const int L = findId(from);
  if (L == kNoLayer) return;
  const int oldParent = layers[L].parent;
  // A layer moved down onto a closed folder lands below its hidden members.
  bool jumped = false;
  const int atTo = findId(to);
  // The folder slot passed as keep is exempt from this jump. With a closed header at 5 and three
  // members at 2 to 4, a drop on 5 becomes a drop on 2.
  if (atTo != kNoLayer && layers[atTo].isFolder && !layers[atTo].open && to < from && atTo != keep) {
    to -= numLayersInFolder(atTo);
    jumped = true;
  }
  const int M = (from + 1 < layersCount) ? findId(from + 1) : kNoLayer;
  const bool withMask = M != kNoLayer && layers[M].isMask;
  const int size = withMask ? 2 : 1;
  int m = to;
  if (to > from) {
    // Moving up onto its own mask changes nothing. Otherwise a layer at 2 with its mask at 3, sent
    // to 5, lets the layers at 4 and 5 drop to 2 and 3, then takes 4 with the mask at 5.
    if (!(withMask && to == from + 1)) {
      for (int s = 0; s < kLayerSlots; ++s) {
        const int p = layers[s].arrange;
        if (s != L && !(withMask && s == M) && p >= from + size && p <= to) layers[s].arrange -= size;
      }
      m = withMask ? to - 1 : to;
      layers[L].arrange = m;
      if (withMask) layers[M].arrange = to;
    } else {
      m = from;
    }
  } else if (to < from) {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (s != L && !(withMask && s == M) && p >= to && p < from) layers[s].arrange += size;
    }
    layers[L].arrange = to;
    if (withMask) layers[M].arrange = to + 1;
  }
  if (rebuild) {
    // A layer above the current one that moves further up leaves the
    // underlayer as it is: only the part above the current layer changes.
    const int c = layers[currentLayer].arrange;
    if (from > c && to > from && !rebuildRefresh) {
      rebuildUnder = 1;
      rebuildPos = c;
    } else {
      rebuildRenderData_split0();
    }
  }
  // Set only now, because the choice above compares with the layer that was current before the
  // move.
  currentLayer = L;

  // The parent at the landing place.
  int candidate = kNoParent;
  // Q is the neighbour above the moved layer and its mask, R the one below. If Q is a folder it is
  // the candidate itself, otherwise Q's parent is.
  const int Q = findId(m + size);
  if (Q != kNoLayer) candidate = layers[Q].isFolder ? Q : layers[Q].parent;
  const int R = m > 0 ? findId(m - 1) : kNoLayer;
  if (R != kNoLayer && to < from && candidate != kNoParent && layers[candidate].isFolder &&
      !layers[candidate].open && layers[R].parent != candidate)
    candidate = layers[R].parent;
  // An unchanged candidate leaves the parent alone. This matters at the bottom of an open folder:
  // a member moved there has a lower neighbour outside the folder, whose parent would pull it out.
  if (jumped || candidate != oldParent) layers[L].parent = R != kNoLayer ? layers[R].parent : kNoParent;
  const int above = findId(m + 1);
  if (above != kNoLayer && above != M && layers[above].isFolder && layers[above].open)
    layers[L].parent = above;
  // Overrides the choices above: a layer at the very bottom belongs to no folder, even right under
  // an open header.
  if (m == 0) layers[L].parent = kNoParent;
  if (withMask) layers[M].parent = layers[L].parent;

  if (rebuild) refresh();
  bundle.reset();
  noteChangeOf(_changekind::commandDone, docIndex);
}

// Moves the folder header at position from, together with its members and mask, as one run. A
// target inside the folder is refused before anything changes, which also guarantees that a
// downward target lies below the run's lowest member.
void _DOCUMENT::swapFoldersArrange(int from, int to, int keep) {
  if (!layers) return;
  if (from == to) {
    rebuildRenderData_split0();
    return;
  }
  const int F = findId(from);
  if (F == kNoLayer) return;
  const int atTo = findId(to);
  if (atTo != kNoLayer) {
    const int P = layers[atTo].parent;
    if (P == F || (P != kNoParent && layerInFolder(P, F))) return;  // into itself
    if (layers[atTo].isFolder && !layers[atTo].open && atTo != keep && to < from)
      to -= numLayersInFolder(atTo);
  }
  // The block: the members directly below the header, the header, its mask.
  std::vector<int> block;
  int bottom = from;
  for (int a = from - 1; a >= 0; --a) {
    const int s = findId(a);
    if (s == kNoLayer || !layerInFolder(s, F)) break;
    bottom = a;
  }
  for (int a = bottom; a <= from; ++a) block.push_back(findId(a));
  const int mask = findId(from + 1);
  if (mask != kNoLayer && layers[mask].isMask) block.push_back(mask);
  const int f = int(block.size());
  const int top = bottom + f - 1;
  // Parked 300 higher, the run cannot share a position with the neighbours that are about to move
  // into its old place.
  for (int s : block) layers[s].arrange += 300;
  int first;
  // A header at 4 with members at 2 and 3 gives f = 3. Sent up to 6, the layers at 5 and 6 drop to
  // 2 and 3 and the run takes 4 to 6; sent down to 0, the layers at 0 and 1 rise to 3 and 4 and
  // the run takes 0 to 2.
  if (from < to) {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (p > top && p <= to) layers[s].arrange -= f;
    }
    first = to - f + 1;
  } else {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (p >= to && p < bottom) layers[s].arrange += f;
    }
    first = to;
  }
  for (int i = 0; i < f; ++i) layers[block[i]].arrange = first + i;

  const int aboveBlock = findId(first + f);
  int parent = kNoParent;
  if (aboveBlock != kNoLayer) parent = layers[aboveBlock].isFolder ? aboveBlock : layers[aboveBlock].parent;
  if (to == 0) parent = kNoParent;
  // Members name their folder by slot, so the nesting inside the run survives without touching
  // their links.
  layers[F].parent = parent;
  rebuildRenderData_split0();
  noteChangeOf(_changekind::commandDone, docIndex);
}

// Takes a slot out of the stack without touching its content or parent: everything above drops by
// one and the count shrinks. A slot already outside the stack is left alone, so the count is not
// lowered twice.
void _DOCUMENT::pushLayerArrangeTo33(int slot) {
  const int at = layers[slot].arrange;
  if (at < 0) return;
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].arrange > at) --layers[s].arrange;
  --layersCount;
  layers[slot].arrange = -33;
}

// Gathers the selected layers, even scattered ones, into one run beside an anchor layer. The
// folder argument becomes the parent of members whose own parent is not selected, and is also the
// closed folder exempt from the jump.
void _DOCUMENT::swapLayersArrangeBundle(int target, int folder) {
  if (!layers || target < 0 || target >= layersCount) return;
  _lbundle& B = bundle;
  B.cnum();
  // Every mask goes with its owner, linked or not.
  for (bool added = true; added;) {
    added = false;
    for (int a = 0; a < layersCount && !added; ++a) {
      const int m = findId(a);
      if (m == kNoLayer || !layers[m].isMask || B.layerInBundle(m)) continue;
      // The owner is the layer directly below. For a mask at position 0 the lookup of -1 gives
      // kNoLayer, so it is passed over.
      const int o = findId(a - 1);
      if (o != kNoLayer && B.layerInBundle(o)) {
        B.addToBundle(m);
        added = true;
      }
    }
  }
  B.sortByArrange();
  const int grabbedSlot = (B.grabbed >= 0 && B.grabbed < kLayerSlots && layers[B.grabbed].arrange >= 0)
                              ? B.grabbed
                              : currentLayer;
  bool down = target < layers[grabbedSlot].arrange;
  const int atTarget = findId(target);
  if (atTarget != kNoLayer && layers[atTarget].isFolder && !layers[atTarget].open && atTarget != folder &&
      down) {
    target = std::max(0, target - numLayersInFolder(atTarget));
    down = target < layers[grabbedSlot].arrange;
  }
  int anchor = findId(target);
  if (anchor == kNoLayer) return;
  // The anchor must stay in the stack while the members are taken out, so a selected one is
  // replaced by the nearest unselected layer below, or failing that above. If the whole stack is
  // selected there is nothing to reorder.
  if (B.layerInBundle(anchor) && target > 0) {
    int found = kNoLayer;
    for (int a = target - 1; a >= 0 && found == kNoLayer; --a) {
      const int s = findId(a);
      if (s != kNoLayer && !B.layerInBundle(s)) found = s;
    }
    if (found != kNoLayer) {
      anchor = found;
      down = false;
    } else {
      for (int a = target + 1; a < layersCount && found == kNoLayer; ++a) {
        const int s = findId(a);
        if (s != kNoLayer && !B.layerInBundle(s)) found = s;
      }
      if (found == kNoLayer) return;
      anchor = found;
      down = true;
    }
  }

  noteLayerCommand(cd, {kLayerOpReorderSelected, target, folder});
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  const std::vector<int32_t> members = B.slots;
  for (auto it = members.rbegin(); it != members.rend(); ++it) pushLayerArrangeTo33(*it);
  // Read after the removal, which has renumbered the anchor. With members at 1 and 4 and a
  // downward drop on 2, the anchor has sunk to 1, so j = 0 and the members take 1 and 2 with the
  // anchor at 3. An anchor at -33 was itself a member at target 0, so the run starts at the
  // bottom.
  int j = layers[anchor].arrange == -33 ? -1 : (down ? layers[anchor].arrange - 1 : layers[anchor].arrange);
  const int n = int(members.size());
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].arrange > j) layers[s].arrange += n;
  layersCount += n;
  for (int i = 0; i < n; ++i) layers[members[size_t(i)]].arrange = j + 1 + i;
  // A member whose folder is also selected keeps its link, so selected folders travel with their
  // structure intact.
  for (int s : members)
    if (std::find(members.begin(), members.end(), layers[s].parent) == members.end()) layers[s].parent = folder;

  // Needs the final positions and parents: a clipped layer loses its clipping when the layer now
  // below it is a folder, a mask or has another parent.
  clippingCorrect();
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  rebuildRenderData_split0();
  noteChangeOf(_changekind::commandDone, docIndex);
}

// ---- Moving on the canvas ----------------------------------------------------

void _lbundle::layersMoveMove(int x, int y, bool shiftHeld) {
  _DOCUMENT& d = owner();
  if (!d.layers) return;
  readable();
  _layer& cur = d.layers[d.currentLayer];
  const int64_t ox = cur.offsetX, oy = cur.offsetY;
  // A non-zero x means x and y are the current layer's new offsets, not a step; zero selects the
  // keyboard or pointer path.
  if (x != 0) {
    d.moveDx = float(x);
    d.moveDy = float(y);
  } else if (lsnap.keybMove) {
    d.moveDx = float(cur.offsetX - int64_t(std::lround(lsnap.keybX)));
    d.moveDy = float(cur.offsetY - int64_t(std::lround(lsnap.keybY)));
  } else {
    const _point p = calPoint(mousex, mousey);
    // Offsets run against the motion: a start offset of 1000 and a pointer going from 50 to 60
    // give 990, which shows the layer 10 pixels further right.
    d.moveDx = float(lsnap.startX + (lsnap.startPointX - p.x));
    d.moveDy = float(lsnap.startY + (lsnap.startPointY - p.y));
  }
  if (shiftHeld && x == 0) {
    // Mode 2 means undecided. The larger travel picks the free axis, a tie picks horizontal, and
    // the choice then holds for later calls.
    if (axisMode == 2)
      axisMode = std::fabs(d.moveDy - float(oy)) > std::fabs(d.moveDx - float(ox)) ? 1 : 0;
    if (axisMode == 1)
      d.moveDx = float(lsnap.startX);
    else
      d.moveDy = float(lsnap.startY);
  }
  cur.offsetX = std::lround(d.moveDx);
  cur.offsetY = std::lround(d.moveDy);
  // The moved bundle's box snaps; the Shift lock holds its axis.
  lsnap.xLock = shiftHeld && x == 0 && axisMode == 1;
  lsnap.yLock = shiftHeld && x == 0 && axisMode == 0;
  if (x == 0 && !lsnap.keybMove && lsnap.enabled) lsnap.calculate(d);
  lsnap.xLock = lsnap.yLock = 0;
  const int64_t dx = cur.offsetX - ox, dy = cur.offsetY - oy;
  // The target was written here only to let snapping adjust it and to measure the step. It is put
  // back so that the loop applies the step to this layer once, as to the other members.
  cur.offsetX = ox;
  cur.offsetY = oy;
  d.moveDx = float(ox + dx);
  d.moveDy = float(oy + dy);
  if (dx == 0 && dy == 0) return;

  // The members follow while they stay inside the range a drag keeps.
  const int64_t maxX = int64_t(tileSize) * gridTiles - d.canvas.width;
  const int64_t maxY = int64_t(tileSize) * gridTiles - d.canvas.height;
  int64_t x1 = 1000000, y1 = 1000000, x2 = -1000000, y2 = -1000000;
  std::vector<int32_t> members = slots;
  std::sort(members.begin(), members.end(),
            [&d](int a, int b) { return d.layers[a].arrange < d.layers[b].arrange; });
  for (int s : members) {
    _layer& l = d.layers[s];
    if (l.arrange < cur.arrange && s != d.currentLayer) continue;
    if (l.offsetX < 100 || l.offsetX > maxX || l.offsetY < 100 || l.offsetY > maxY) continue;
    l.offsetX += dx;
    l.offsetY += dy;
    l.layerpixelsRectValid = 0;
    if (l.isFolder) continue;
    // The opaque rectangles are stored in canvas coordinates, so they go stale when the offset
    // changes.
    l.calculateOpt();
    x1 = std::min(x1, int64_t(l.minmaxtile.minX) * tileSize - l.offsetX);
    y1 = std::min(y1, int64_t(l.minmaxtile.minY) * tileSize - l.offsetY);
    x2 = std::max(x2, int64_t(l.minmaxtile.maxX + 1) * tileSize - l.offsetX);
    y2 = std::max(y2, int64_t(l.minmaxtile.maxY + 1) * tileSize - l.offsetY);
  }
  // The box describes the new place; widening it by the step on both sides also covers the old
  // one. After a move of 10 to the right, 110 to 238 becomes 100 to 248, which includes the former
  // 100 to 228.
  const int64_t ax = std::abs(dx), ay = std::abs(dy);
  x1 -= ax, x2 += ax, y1 -= ay, y2 += ay;
  const _canvas& c = d.canvas;
  // On a rotated canvas the window is not an upright rectangle, so the box is left unclipped
  // there. At scale 2 with posx -200 the window starts at canvas column 100.
  if (c.angle == 0 && c.scale > 0) {
    // Only what the window shows of the canvas.
    const double vw = (WindowWidth + 2) / c.scale, vh = (WindowHeight + 2) / c.scale;
    double vx1 = -c.posx / c.scale, vy1 = -c.posy / c.scale;
    if (d.mirrorView) vx1 = c.width - (vx1 + vw);
    x1 = std::max<int64_t>(x1, int64_t(std::floor(vx1)));
    x2 = std::min<int64_t>(x2, int64_t(std::ceil(vx1 + vw)));
    y1 = std::max<int64_t>(y1, int64_t(std::floor(vy1)));
    y2 = std::min<int64_t>(y2, int64_t(std::ceil(vy1 + vh)));
  }
  auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, -2000000000, 2000000000)); };
  d.refreshRect(clampInt(x1), clampInt(y1), clampInt(x2), clampInt(y2));
}

// Replays a move to the given offsets of the current layer, so x must not be zero, which would
// read the pointer or keyboard instead. Thumbnails sample tiles through the offsets and are remade
// for that reason.
void _lbundle::undoLayersMove(int x, int y) {
  _DOCUMENT& d = owner();
  if (!d.layers) return;
  readable();
  layersMoveMove(x, y);
  for (int s : slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].tiles) d.layers[s].makePreviewTexture(false);
  d.rebuildRenderData_split0();
}
