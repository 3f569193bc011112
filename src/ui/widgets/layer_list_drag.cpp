// The layer list's selection and drag and drop: choosing the current layer
// by a click, starting a drag of a layer, a folder or the selection, the
// drop search shown while the pointer moves and the move on release.
#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/layer.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace {

// Turns pointer input on the layer list into a selection or a drag, and a finished drag into a
// reordered stack. The input method offers each message to the rows from the top down; a row that
// reports a click leads to a selection request, while a held or moved press starts a drag. During
// the drag each drawn frame searches the drop target, which the sheet keeps in `dropPos` and
// `dragItem`, and the release searches once more and applies it. The grabbed slot, the press
// position and the active tool link these steps, so startDrag must have set them before the search
// is of use.
constexpr float kHidden = -10000;

int rowHeight() { return std::max(1, listState.layerRowHeight); }

bool inBundle(_DOCUMENT& d, int slot) {
  return std::find(d.bundle.slots.begin(), d.bundle.slots.end(), slot) != d.bundle.slots.end();
}

bool bundleHasFolder(_DOCUMENT& d) {
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].isFolder) return true;
  return false;
}

bool isEmptyFolder(const _DOCUMENT& d, int s) { return d.layers[s].isFolder && d.numLayersInFolder(s) == 0; }

bool closedOrInClosed(const _DOCUMENT& d, int s) {
  // A closed folder counts itself here, as nothing can be dropped visibly inside it. The counter
  // bounds the walk up the parents.
  if (d.layers[s].isFolder && !d.layers[s].open) return true;
  for (int p = d.layers[s].parent, n = 0; p >= 0 && p < kLayerSlots && n < kLayerSlots; p = d.layers[p].parent, n++)
    if (!d.layers[p].open) return true;
  return false;
}

// A folder's parent, or that parent's own parent when it is closed.
int openParent(const _DOCUMENT& d, int p) {
  // Climbs one level at most: the result may itself lie in a closed folder.
  if (p >= 0 && p < kLayerSlots && !d.layers[p].open) return d.layers[p].parent;
  return p;
}

// The dragged row's top under the pointer now, list units.
float draggedRowTop(_sheet& l, int g) {
  // The pointer's travel is in pixels and is divided by the window's scale. A row at 81 grabbed at
  // mousey 200 and now held at 260 gives 81 + 60 / 1.5 = 121 at scale 1.5.
  return l.layerItems[g].y + (mousey - l.pressY) / Scale(l.owner);
}

void startDrag(_sheet& l, _DOCUMENT& d, int slot) {
  // The feedback checks tool, capture and owner before it draws, and the release checks the tool,
  // so these are set together. The press position becomes the origin for draggedRowTop.
  tool = kToolLayersDrag;
  irf->pointerCaptured = 1;
  listState.captureOwner = l.owner, listState.captureList = l.listIndex;
  listSetCursor(2);
  d.bundle.grabbed = slot;
  l.pressX = mousex, l.pressY = mousey;
}

}  // namespace

// ---- Drop search ---------------------------------------------------------------------

_layerdrop findLayerDrop(_sheet& l, int g, float yTop) {
  // Goes from the top row down and stops at the first one near the ghost that accepts it; a
  // refusing row passes the search on. The result is returned for the marker and also left in the
  // sheet's dropPos and dragItem for the release.
  _layerdrop out;
  _DOCUMENT* dp = layerListDoc();
  _itemlayer* rows = l.layerItems;
  if (!dp || !rows || g < 0 || g >= kLayerSlots) return out;
  _DOCUMENT& d = *dp;
  const _layer* L = d.layers;
  const int R = rowHeight();
  const float half = float(R / 2);
  const int posG = L[g].arrange;
  const bool gMask = L[g].isMask != 0;
  const bool gFolderBundle = bundleHasFolder(d);
  const bool gIn = inBundle(d, g);
  // A ghost dragged past the last row is searched at the lowest place that
  // row still takes: a frame drawn with the pointer there would otherwise
  // find no drop, show no marker and leave the release nothing to take, so
  // a row let go below the list's end moved only when no frame had come
  // since the pointer passed the last row's middle.
  float lowest = kHidden;
  for (int a = 0; a < d.layersCount; a++) {
    const int t = d.findId(a);
    if (t >= 0 && rows[t].y != kHidden) lowest = std::max(lowest, rows[t].y);
  }
  // With R = 40 and the last row at 201, a ghost at 300 is searched at 220, which is 19 away and
  // so within the half row of 20.
  if (lowest != kHidden && yTop >= lowest + half) yTop = lowest + half - 1;
  l.dropPos = -1;
  for (int a = d.layersCount - 1; a >= 0; a--) {
    const int t = d.findId(a);
    if (t < 0) continue;
    l.dropPos = -1;
    const _itemlayer& rt = rows[t];
    if (rt.y == kHidden || !(std::fabs(rt.y - yTop) < half)) continue;
    const bool tMask = L[t].isMask != 0;
    // A mask has the same y as its owner and comes up first. For a downward move it is passed
    // over, so the owner below it decides.
    if (tMask && a < posG) continue;
    const bool gHoldsT = L[g].isFolder && d.layerInFolder(t, g);
    if (a >= posG) {
      // Moving up.
      if ((tMask && gMask) || gHoldsT || (gMask && d.layerHaveMask(t) != kNoLayer)) continue;
      // The grabbed row's own mask counts as the row itself.
      const bool own = t == g || (tMask && d.findId(a - 1) == g);
      const int s = d.findId(a + 1);
      // Over its own place the ghost must rise at least 10 units before it can enter the folder
      // above, so a slight movement does not change the parent.
      if (!(own && rt.y - yTop < 10)) {
        // With the ghost above the row's top, the layer may join the folder that ends just above
        // this row: either an empty open folder there, or the one whose last member is there and
        // which does not hold this row.
        bool into = !gMask && a < d.layersCount - 1 && s >= 0 && !closedOrInClosed(d, s) && yTop < rt.y &&
                    (isEmptyFolder(d, s) || (L[s].parent >= 0 && !d.layerInFolder(t, L[s].parent)));
        if (into) {
          const bool empty = isEmptyFolder(d, s);
          const int folder = empty ? s : L[s].parent;
          // A folder that belongs to the dragged bundle cannot take the bundle in; the plain
          // placement below is tried instead.
          if (!inBundle(d, folder)) {
            out.markerY = rt.y - 4;
            out.markerX = float(rows[s].indent) + 37 + (empty ? float(R / 3) : 0);
            if (!empty && L[s].parent < 0) out.markerX = 0;
            l.dragItem = empty ? (L[s].open ? s : L[s].parent) : openParent(d, L[s].parent);
            l.dropPos = a;
            // Only the parent tells this from a plain drop: with an empty open folder at arrange 3
            // and this row at 2, the position is 2 either way, but the parent is the folder.
            out.position = a, out.parent = l.dragItem;
            return out;
          }
        }
      }
      if (own) continue;
      if (gIn && inBundle(d, t) && gFolderBundle) continue;
      const int u = tMask ? d.findId(a - 1) : t;
      // A ghost lower than a closed folder's top drops into it. The position depends on the side
      // it comes from: a folder at arrange 5 gives 4 from below here, and 5 from above in the
      // downward case.
      if (u >= 0 && L[u].isFolder && !L[u].open && yTop > rows[u].y && !gMask) {
        out.highlight = u;
        l.dragItem = u;
        l.dropPos = L[u].arrange - 1;
      } else {
        out.markerY = rt.y;
        out.markerX = L[t].parent >= 0 ? float(rt.indent) + 37 : 0;
        l.dragItem = L[t].parent;
        l.dropPos = a;
      }
      out.position = l.dropPos, out.parent = l.dragItem;
      return out;
    }
    // Moving down.
    if (t == g) continue;
    // A mask and its owner share one y, so the owner would match at once. The mask has to be
    // pulled 10 units down before that counts as a move.
    if (gMask && a == posG - 1 && yTop - rt.y < 10) continue;
    const int p = d.findId(a - 1);
    if (gHoldsT && !(gMask && p >= 0 && L[p].isMask)) continue;
    const bool tFolder = L[t].isFolder != 0;
    // Below the row but still in its folder: chosen while the ghost's top has not yet passed the
    // row's top. Further down, the layer takes the parent of what lies beneath.
    bool inside = !gMask && a > 0 && p >= 0 && yTop < rt.y;
    if (inside) {
      const bool lastMember = !tFolder && L[t].parent >= 0 && !d.layerInFolder(p, L[t].parent);
      const bool emptyOpen = tFolder && L[t].open && isEmptyFolder(d, t);
      // For a folder that ends its parent this zone is only a quarter row: with R = 40, less than
      // 10 units above the folder's top.
      const bool lastFolder = tFolder && (!L[t].open || !isEmptyFolder(d, t)) && d.isLastLayInAnyFolder(t) &&
                              rt.y - yTop < float(R) / 4;
      inside = lastMember || emptyOpen || lastFolder;
      if (inside) {
        const int folder = emptyOpen ? t : L[t].parent;
        if (!(folder >= 0 && inBundle(d, folder))) {
          // Drawn 4 units inside the row to set it apart from a drop outside the folder. For a row
          // at 121 with R = 40 the line is at 157, against 161 for the outer place.
          out.markerY = rt.y + float(R) - 4;
          out.markerX = emptyOpen ? float(rt.indent) + 37 + float(R / 3) : float(rt.indent) + 37;
          l.dragItem = emptyOpen ? t : openParent(d, L[t].parent);
          l.dropPos = a;
          out.position = a, out.parent = l.dragItem;
          return out;
        }
      }
    }
    if (gIn && inBundle(d, t) && gFolderBundle) continue;
    const int u = tMask ? d.findId(a - 1) : t;
    if (u >= 0 && L[u].isFolder && !L[u].open && rows[u].y > yTop && !gMask) {
      out.highlight = u;
      l.dragItem = u;
      l.dropPos = L[u].arrange;
    } else {
      out.markerY = rt.y + float(R);
      if (p >= 0 && L[p].parent >= 0 && L[L[p].parent].open) out.markerX = float(rows[p].indent) + 37;
      else if (tFolder && !L[t].open && L[t].parent >= 0 && !d.isLastLayInAnyFolder(t))
        out.markerX = float(rt.indent) + 37;
      // Takes the parent of the layer beneath, so a drop below a folder's last member leaves that
      // folder. With nothing beneath, it goes to the top level.
      l.dragItem = p >= 0 ? L[p].parent : -1;
      if (tFolder && !L[t].open) {
        // The layers right under a closed folder are its own hidden contents, so these are stepped
        // over to find the parent. A folder at arrange 7 holding 3 layers looks at 7 - 3 - 1 = 3.
        const int below = d.findId(a - d.numLayersInFolder(t) - 1);
        l.dragItem = below >= 0 ? L[below].parent : -1;
      }
      l.dropPos = a;
    }
    out.position = l.dropPos, out.parent = l.dragItem;
    return out;
  }
  l.dropPos = -1;
  return out;
}

void drawLayerDragFeedback(_sheet& l, float barWidth) {
  if (tool != kToolLayersDrag || !irf->pointerCaptured || listState.captureOwner != l.owner) return;
  _DOCUMENT* d = layerListDoc();
  if (!d || !l.layerItems) return;
  const int g = d->bundle.grabbed;
  if (g < 0 || g >= kLayerSlots) return;
  const float R = float(rowHeight());
  const float yTop = draggedRowTop(l, g);
  l.calcSdvigOnSwap(yTop, float(int(R) / 2), R);
  if (!notRealDrawFl) {
    // A mask dragged alone is shown as a square at its own x, not as a full row.
    if (d->layers[g].isMask && d->bundle.slots.size() <= 1) {
      drawRectSimple(l.layerItems[g].x, yTop, R, R, _rgbaf{1, 1, 1, 70 / 255.0f});
    } else {
      drawRectSimple(0, yTop, l.width - barWidth, R, _rgbaf{1, 1, 1, 50 / 255.0f});
      l.drawSwapPreviewOpacity_forLayers(0, yTop, g);
    }
  }
  // Runs even when nothing is painted, because the sheet's drop position has to keep up with the
  // pointer.
  const _layerdrop drop = findLayerDrop(l, g, yTop);
  if (notRealDrawFl) return;
  const _rgbaf red = irf->themeColors[kThemeRED];
  if (drop.highlight >= 0) {
    const _itemlayer& u = l.layerItems[drop.highlight];
    drawRectSimple(float(u.indent) + 1, u.y, l.width - barWidth - float(u.indent) - 1, u.height, red, 1);
  } else if (drop.markerY != kHidden && drop.position >= 0) {
    drawRect(drop.markerX, drop.markerY, l.width - barWidth - drop.markerX, 3, red);
  }
}

void _sheet::drawSwapPreviewOpacity_forLayers(float px, float py, int slot) {
  if (notRealDrawFl || !layerItems || slot < 0 || slot >= kLayerSlots) return;
  // The row drawn again at the ghost's place, dimmed by the band under it.
  _itemlayer copy = layerItems[slot];
  const float dy = py - copy.y;
  copy.x += px;
  copy.y = py;
  // The inner positions are absolute, so they are shifted along with y. Calling getMetrics on the
  // copy instead would also write the ghost's y into the real row of the layer's mask. Only x
  // follows px; the caller here passes 0.
  copy.thumbY += dy, copy.thumbBottom += dy, copy.chainY += dy, copy.chainBottom += dy;
  copy.draw();
  drawRectSimple(px, py, copy.width, copy.height, _rgbaf{1, 1, 1, 0.4f});
}

// ---- Drop ----------------------------------------------------------------------------

bool applyLayerDrop(_sheet& l) {
  _DOCUMENT* dp = layerListDoc();
  // The drag is ended before the first refusal can return, so a drop that moves nothing still
  // frees the pointer and the tool.
  irf->pointerCaptured = 0;
  markWndDirty(l.owner);
  const int position = l.dropPos;
  const int parent = l.dragItem;
  l.dropPos = -1;
  tool = kToolInterface;
  if (!dp || position < 0 || position >= dp->layersCount) return false;
  _DOCUMENT& d = *dp;
  _layer* L = d.layers;
  if (d.quickMask.on) d.quickMask.Confirm(true);
  const int g = d.bundle.grabbed;
  // In this mode a drag can start on a row that is neither current nor in the bundle. The single
  // move below works on the current layer, so the grabbed one is made current first, with its own
  // history entry.
  if (listState.barMode == 2 && g >= 0 && g < kLayerSlots && g != d.currentLayer && !inBundle(d, g)) {
    d.ctrlz.changeLayer(g);
    d.changeLayer(g);
    d.bundle.reset();
  }
  // The order must not change while a background save is still running.
  mthr.saver.waitForFileSaving();
  // A bundle of two or more moves as a whole and leaves here, so the checks and the script record
  // below concern a single layer only.
  if (d.bundle.slots.size() >= 2) {
    d.swapLayersArrangeBundle(position, parent);
    d.clippingCorrect();
    return true;
  }
  const int m = d.currentLayer;
  if (m < 0 || m >= kLayerSlots || L[m].arrange < 0) return false;
  const int from = L[m].arrange;
  const int at = d.findId(position);
  const int aboveAt = d.findId(position + 1);
  // Keeps a mask directly above its owner. With the mask at 4 and the owner at 3, a layer coming
  // down to 4 or going up to 3 would land between them. A mask at position 0 would have no owner
  // below it.
  if ((at >= 0 && L[at].isMask && position < from) || (aboveAt >= 0 && L[aboveAt].isMask && position > from) ||
      (L[m].isMask && position == 0))
    return false;
  if (L[m].isFolder && at >= 0 && d.layerInFolder(at, m)) return false;
  d.rebuildRefresh = 1;
  // Recorded while the old order still stands, before the arranges are changed.
  d.ctrlz.swapLayers(from, position, parent);
  d.ctrlz.clippingAdd();
  if (L[m].isFolder) d.swapFoldersArrange(from, position, parent);
  else d.swapLayersArrange(from, position, parent, true);
  if (parent != -2) {
    L[m].parent = parent;
    const int mask = d.layerHaveMask(m);
    if (mask != kNoLayer) L[mask].parent = parent;
    if (L[m].isMask) {
      // Read after the move, so this is the mask's new owner. The mask takes that layer's parent,
      // whatever the drop search proposed.
      const int ownerSlot = d.findId(L[m].arrange - 1);
      if (ownerSlot >= 0) L[m].parent = L[ownerSlot].parent;
    }
    // The history entry was made with the requested parent; it is corrected here to the one the
    // layer finally got, which can differ for a mask.
    if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[7] = L[m].parent;
  }
  d.clippingCorrect();
  const int oldParentPos = parent >= 0 && parent < kLayerSlots ? L[parent].arrange : -1;
  if (script) {
    script->iargs = {kLayerOpReorder, from, position, L[m].parent, L[m].isFolder ? 1 : 0, oldParentPos, 0, 0, 0, 0};
    script->addRecord(kActionLayer);
  }
  return true;
}

// ---- List input ----------------------------------------------------------------------

void _sheet::getMessage_forLayers(unsigned msg) {
  _DOCUMENT* dp = layerListDoc();
  if (!dp || !layerItems || !irf) return;
  _DOCUMENT& d = *dp;
  if (d.rebuildUnder) return;
  if (msg == kMsgLeftUp && tool == kToolLayersDrag) {
    // The drop where the pointer is let go: the last frame's search may have
    // been for an earlier place of the pointer. The rows stand where that
    // frame moved them aside, so a place the search no longer finds (below
    // the last row) keeps the frame's drop.
    const int g = d.bundle.grabbed;
    // The release repeats the frame's search for the pointer's final place and falls back on the
    // frame's result only when it finds none.
    if (g >= 0 && g < kLayerSlots) {
      const int framePos = dropPos, frameItem = dragItem;
      findLayerDrop(*this, g, draggedRowTop(*this, g));
      if (dropPos < 0) dropPos = framePos, dragItem = frameItem;
    }
    applyLayerDrop(*this);
    return;
  }
  const int mode = listState.barMode;
  // While a selection is pending in this mode, further input is dropped, so a second click cannot
  // replace the request before it is carried out.
  if (mode == 2 && irf->layerChangeRequest >= 0) return;
  const int R = rowHeight();
  const bool cmd = listKeyHeld(kKeyCmd), shift = listKeyHeld(kKeyShift), space = listKeyHeld(kKeySpace);
  const bool inList = irf->mouseInRect(0, 0, width, height, owner);
  const bool pen = wacom && wacom->penDown;
  auto selectionClick = [&](int s) {
    // A click on the layer that is already current only dissolves the bundle. Any other click
    // leaves a request and does not switch the layer here.
    if (s == d.currentLayer) {
      d.bundle.reset();
    } else {
      irf->layerChangeRequest = s;
      markWndDirty(owner);
      if (d.layers[s].isFolder) mthr.saver.waitForFileSaving();
    }
    pressX = mousex, pressY = mousey;
  };
  bool skipNext = false;
  for (int a = d.layersCount - 1; a >= 0; a--) {
    // Ends the pass as soon as another window has become active, which a row's own handling may
    // bring about.
    if (irf->activeWnd != owner) break;
    const int s = d.findId(a);
    if (s < 0) continue;
    if (skipNext) {
      skipNext = false;
      continue;
    }
    _itemlayer& row = layerItems[s];
    if (row.y == kHidden) continue;
    const _layer& L = d.layers[s];
    float ga = 35, gb = mode == 0 ? 30 : 25;
    // Outside mode 2 a folder's icon is kept out of the grab zone, as it serves for folding. With
    // R = 40 and an indent of 13 the zone starts at 88, where the icon's ends.
    if (L.isFolder && mode != 2) ga = float(R) + float(row.indent) + 35;
    // A mask's rectangle is only its thumbnail, so all of it can be grabbed.
    if (L.isMask) ga = gb = 0;
    const bool inGrab = irf->mouseInRect(row.x + ga, row.y, row.width - ga - gb, row.height, owner);
    const bool member = inBundle(d, s);
    // Modes 1 and 2 start a drag by movement; mode 1 asks in addition that the row be in the
    // bundle. The pen has to travel more than 6 units times the scale factor vertically, 9 pixels
    // at 1.5, so a tap with a little jitter remains a click.
    bool moved = false;
    if (mode >= 1 && (!irf->pointerCaptured || tool == kToolRowHover) && !cmd && !shift && !space && inGrab &&
        inList && (mode == 2 || member)) {
      tool = kToolRowHover;
      irf->pointerCaptured = 1;
      listState.captureOwner = owner, listState.captureList = listIndex;
      if (pen && std::fabs(mousey - listPressY()) > 6 * ScaleFactor()) moved = true;
    }
    const bool sel = row.getMessage(msg);
    if (sel && tool != kToolLayersDrag && inList && !moved) {
      if (mode == 2 && !space && s != d.currentLayer) {
        selectionClick(s);
        return;
      }
      // A capture by any tool other than the row hover blocks the selection; the hover capture was
      // taken by this very loop.
      if (!(irf->pointerCaptured && tool != kToolRowHover)) selectionClick(s);
    }
    // The owner comes next in the walk and lies under its mask. Without the skip it would take the
    // same click and replace the mask's selection request.
    if (L.isMask && sel) skipNext = true;
    // Works once: the lock is cleared and the remaining rows do not get this message.
    if (d.bundle.lock) {
      d.bundle.lock = 0;
      break;
    }
    if (mode == 0) {
      if (msg == kMsgLeftDown && inGrab && !irf->pointerCaptured) {
        pressY = -1000;
        if (member) {
          int top = s, bottom = s;
          d.bundle.getMaxMinLayerArrangeInBundle(top, bottom);
          // The press area covers the bundle from its top row to its bottom row, cut to the
          // visible list. Three rows of 40 whose top one is scrolled to -30 give topY = 0 and a
          // height of 120 - 30 = 90.
          const float topY = std::max(0.0f, layerItems[top].y);
          float h = float(d.layers[top].arrange - d.layers[bottom].arrange + 1) * float(R) -
                    (topY - layerItems[top].y);
          h = std::min(h, height - topY);
          irf->waitpress.set(x + row.x, y + topY, row.width, h, owner);
        }
      }
      if (msg == kMsgLongPress && tool != kToolLayersDrag) {
        pressX = mousex, pressY = mousey;
        // Depends on row.getMessage having run above, since that sets `hovered` for the long
        // press. `member` was read before it, so it still holds if the selection click has just
        // emptied the bundle.
        if (pen && irf->mouseInRect(40, 0, width - 65, height, owner) && !irf->pointerCaptured && member &&
            row.hovered && inList) {
          startDrag(*this, d, s);
          return;
        }
      } else if (msg == kMsgLongPress) {
        markWndDirty(owner);
      }
    } else if (moved && irf->mouseInRect(35, 0, width - 65, height, owner) && inList) {
      startDrag(*this, d, s);
      return;
    }
  }
  if (mode == 2 && tool != kToolLayersDrag && space) pressY = -1000;
}
