// The layer list's rows: metrics, layout, drawing and row input; the
// hierarchy guides and the automatic folder colours.
#include "ui/redraw.h"
#include "ui/widgets/layer_list.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/colours.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace {

// Lays out, paints and hit-tests the rows of the layer list. The layout walks the stack from its
// top arrange downwards, gives each shown row its rectangle, derives the inner geometry from that
// and paints the row. Input tests the pointer against the same stored rectangles, so it answers to
// the last layout, and a row that was not placed stays parked at y -10000. A mask gets no row of
// its own: it is placed and painted with its owner, the layer one arrange below it. Folding, mask
// links and the reference layer change at once, while a visibility click only leaves a request in
// `irf`.
constexpr _rgba kDefaultLabel{180, 180, 180, 255};

bool sameColour(_rgba a, _rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

_rgbaf theme(int slot) { return irf->themeColors[slot]; }

// At least 1, because the hierarchy guides divide by the row height.
int rowHeight() { return std::max(1, listState.layerRowHeight); }

// Some folder that holds the slot is closed.
bool inClosedFolder(const _DOCUMENT& d, int slot) {
  // Starts at the parent, so a closed folder still shows its own row and only its contents are
  // hidden. The step count ends the walk even if the parent links formed a loop.
  int p = d.layers[slot].parent;
  for (int steps = 0; p >= 0 && p < kLayerSlots && steps < kLayerSlots; ++steps) {
    if (!d.layers[p].open) return true;
    p = d.layers[p].parent;
  }
  return false;
}

bool hiddenByIsolate(const _DOCUMENT& d, int slot) {
  // A slot past the end of `dimmed` counts as not hidden, so the vector may be shorter than the
  // slot table.
  return d.solo.isolateOn && slot < int(d.solo.dimmed.size()) && d.solo.dimmed[size_t(slot)];
}

bool rebuildRunning(const _DOCUMENT& d) { return d.rebuildUnder != 0; }

void waitForSave() { mthr.saver.waitForFileSaving(); }

// A text layer the artist never named is named after its text.
void nameAfterText(_layer& L) {
  // Runs on each layout pass, so the name follows the text until `nameKept` is set. Text that
  // yields an empty name leaves the old one standing.
  if (!L.isText || L.text.nameKept) return;
  std::wstring name = L.text.getTextWstringForLayerName();
  if (!name.empty() && name != L.name) L.name = std::move(name);
}

// Cmd on a row's thumbnail: the layer's pixels become the selection, Shift
// adding to it and Alt taking away, as the menu command does.
bool selectFromThumbnail(_DOCUMENT& d, const _itemlayer& row, unsigned msg) {
  if (!listKeyHeld(kKeyCmd) || (msg != kMsgLeftUp && msg != kMsgLongPress)) return false;
  // The zone takes the row's height less 2 units above and below, not the picture's own height, so
  // a flat landscape thumbnail is as easy to hit as a tall one.
  if (!irf->mouseInRect(row.thumbX - 1, row.y + 2, row.thumbW + 1, row.height - 4, row.owner)) return false;
  d.selectOnLayerCtrl(row.slot, listKeyHeld(kKeyShift), listKeyHeld(kKeyAlt));
  markWndDirty(row.owner);
  return true;
}

}  // namespace

_DOCUMENT* layerListDoc() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].layers) return nullptr;
  return &doc[cd];
}

_itemlayer* layerRows() {
  _sheet* l = sheetOf(9, 0);
  return l ? l->layerItems : nullptr;
}

// ---- Metrics -------------------------------------------------------------------------

void _itemlayer::getMetrics() {
  // Needs y, slot and indent set beforehand, since the positions below are sums built on them. An
  // owner also computes its mask's geometry at the end; the mask's own call skips that block, so
  // the nesting stops after one level.
  _DOCUMENT* d = layerListDoc();
  if (!d || slot < 0 || slot >= kLayerSlots) return;
  const _layer& L = d->layers[slot];
  const float R = float(rowHeight());
  const float e = R - 4;
  height = R;
  float t = d->canvas.width > 0 && d->canvas.height > 0 ? float(d->canvas.width) / float(d->canvas.height) : 1;
  // An x1 of -33333 stands for no content rectangle; the thumbnail then keeps the canvas
  // proportions.
  if (irf && viewset.fitThumbnailToContent && L.layerpixelsRect.x1 != -33333) {
    float w = float(L.layerpixelsRect.x2 - L.layerpixelsRect.x1);
    float h = float(L.layerpixelsRect.y2 - L.layerpixelsRect.y1);
    // An empty side would give a ratio of zero or a division by zero, so such a content rectangle
    // is treated as a square.
    if (w == 0 || h == 0) w = h = 100;
    t = w / h;
  }
  float offset = 0;
  if (L.isFolder || L.isText) {
    thumbW = thumbH = e;
  } else if (t > 1) {
    thumbW = e, thumbH = e / t;
    // Centres a landscape picture vertically. With R = 40, e is 36; a ratio of 2 gives a 36 x 18
    // thumbnail and an offset of 9, so thumbY ends at y + 11. A portrait picture fills the height
    // and needs no offset.
    offset = e / 2 - e / (2 * t);
  } else {
    thumbW = e * t, thumbH = e;
  }
  // A row height of 4 or less makes e zero or negative; the thumbnail still keeps a positive size.
  thumbW = std::max(thumbW, 1.0f), thumbH = std::max(thumbH, 1.0f);
  gap = 0.35f * R;
  if (L.isMask) {
    const int ownerSlot = d->findId(L.arrange - 1);
    _itemlayer* rows = layerRows();
    float ownerRight = 0;
    // Relies on the owner's thumbRight being up to date, which holds when the owner's getMetrics
    // makes the call below. For R = 40, an unindented folder's thumbnail ends at 37 + 36 = 73, and
    // with a gap of 14 its mask starts at 87.
    if (rows && ownerSlot >= 0) ownerRight = rows[ownerSlot].thumbRight;
    x = thumbX = ownerRight + gap;
    // The mask's rectangle is just its thumbnail wide, so clicks elsewhere on the shared row go to
    // the owner.
    width = thumbW;
  } else {
    x = 0;
    // The 37 units leave room for the eye and reference columns, which end at 32. A clipped layer
    // moves 10 further right to make room for the mark drawn 8 units left of its thumbnail.
    thumbX = float(indent) + 37 + (L.clipping ? 10 : 0);
  }
  thumbRight = thumbX + thumbW;
  thumbY = y + offset + 2;
  thumbBottom = thumbY + thumbH;
  chainSize = R / 2.5f;
  chainX = thumbRight + gap / 2 - chainSize / 2;
  chainY = y + R / 2 - chainSize / 2;
  chainRight = chainX + chainSize, chainBottom = chainY + chainSize;
  textX = thumbRight + 10;
  const int above = d->findId(L.arrange + 1);
  if (!L.isMask && above >= 0 && d->layers[above].isMask) {
    _itemlayer* rows = layerRows();
    if (rows) {
      _itemlayer& m = rows[above];
      // The mask takes the row's y and height before its own metrics run, because its thumbnail
      // and chain positions depend on them. Its right edge then decides where the owner's name
      // begins.
      m.y = y, m.height = height;
      m.getMetrics();
      textX = m.thumbRight + 10;
    }
  }
}

// ---- Layout --------------------------------------------------------------------------

float _sheet::drawItemsForLayers(float barWidth) {
  _DOCUMENT* d = layerListDoc();
  if (!layerItems) return 2;
  // Parks all rows first, so a slot that is folded away, or no longer in the stack, cannot be hit
  // at its former place.
  for (int s = 0; s < kLayerSlots; s++) layerItems[s].y = -10000;
  if (!d) return 2;
  const int R = rowHeight();
  int k = 0;
  int previous = -1;
  for (int a = d->layersCount - 1; a >= 0; a--) {
    const int s = d->findId(a);
    if (s < 0) {
      // A hole in the arrange order breaks the pairing, so a mask above the hole is not drawn on
      // the layer below it.
      previous = -1;
      continue;
    }
    _itemlayer& row = layerItems[s];
    row.slot = s;
    row.owner = owner;
    row.listIndex = listIndex;
    // The division is in integers: R = 40 at depth 2 gives 13 x 2 = 26.
    row.indent = (R / 3) * d->layerInNumFolder(s, 0);
    _layer& L = d->layers[s];
    nameAfterText(L);
    // Remembers the layer directly above even when it got no row. That is how an owner finds its
    // mask, which the loop passed one step earlier.
    const int handledAbove = previous;
    previous = s;
    if (inClosedFolder(*d, s)) continue;
    if (L.isMask) continue;
    // In quick mask the current layer is left out of the list; draw() tints the row of
    // `savedLayer` instead.
    if (d->quickMask.on && s == d->currentLayer) continue;
    row.x = 0;
    row.width = width - barWidth;
    row.height = float(R);
    // `k` counts placed rows only, so hidden layers leave no gap. With R = 40, k = 2 and a scroll
    // of -30 the row starts at 51.
    row.y = float(R * k) + scroll + 1;
    row.getMetrics();
    row.draw();
    // The mask is drawn after its owner, whose background would otherwise cover it.
    if (handledAbove >= 0 && d->layers[handledAbove].isMask) {
      _itemlayer& m = layerItems[handledAbove];
      m.slot = handledAbove, m.owner = owner, m.listIndex = listIndex;
      m.indent = row.indent;
      m.height = row.height, m.y = row.y;
      m.getMetrics();
      m.draw();
    }
    k++;
  }
  const float content = float(R * k + 2);
  // Comes last so that the ghost and marker lie over the rows, and because the drop search reads
  // the y values set in the loop.
  drawLayerDragFeedback(*this, barWidth);
  return content;
}

// ---- Drawing -------------------------------------------------------------------------

void _itemlayer::draw() {
  // Only the painting is skipped: the layout has run getMetrics before this call, so hit testing
  // works after such a pass too.
  if (notRealDrawFl || !irf) return;
  _sheet* list = sheetOf(owner, listIndex);
  if (y < -height || (list && y > list->height)) return;
  _DOCUMENT* d = layerListDoc();
  if (!d) return;
  _layer& L = d->layers[slot];
  const float R = float(rowHeight());
  const bool isolated = hiddenByIsolate(*d, slot);
  const int pending = irf->layerChangeRequest;
  // A pending change already counts as the current layer, so the highlight moves before the
  // document has switched, and the old row loses it at the same time.
  const bool current = pending >= 0 ? pending == slot : d->currentLayer == slot;
  const bool inBundle = std::find(d->bundle.slots.begin(), d->bundle.slots.end(), slot) != d->bundle.slots.end();
  const _rgbaf black = theme(kThemeBLACK);

  if (L.isMask) {
    drawRectTexturedOpacity(thumbX, thumbY, thumbW, thumbH);
    drawRectTexturedGlint(thumbX, thumbY, R - 4, R - 4, theme(kThemeRWHITE), L.previewTexture);
    if (!L.visible) {
      // The shorter side keeps the mark square and centred, whatever the mask's proportions.
      const float side = std::min(thumbW, thumbH);
      drawRectTextured(thumbX + thumbW / 2 - side / 2, thumbY + thumbH / 2 - side / 2, side, side,
                       _rgbaf{1, 0, 0, 1}, 132);
    }
    if (current) drawRectSimple(thumbX, y, thumbW, height, _rgbaf{80 / 255.f, 100 / 255.f, 130 / 255.f, 100 / 255.f});
    else if (inBundle) {
      _rgbaf c = brighten(theme(kThemeSELECTION), 0.9f);
      c.a = 0.7f;
      drawRectSimple(thumbX, y, thumbW, height, c);
    }
    const int ownerSlot = d->findId(L.arrange - 1);
    // A mask fades together with its owner, even when its own slot is not dimmed.
    if (isolated || (ownerSlot >= 0 && hiddenByIsolate(*d, ownerSlot))) {
      _rgbaf c = theme(kThemeLIGHTGRAY);
      c.a = 0.5f;
      drawRectSimple(thumbX, thumbY, thumbW, thumbH, c);
    }
    return;
  }

  // 1. Label colour.
  _rgba label = L.labelColor;
  // The random colour is stored in the layer, so the next draw finds it no longer default and the
  // folder does not change colour with every frame.
  if (listState.autoFolderColours && L.isFolder && sameColour(label, kDefaultLabel))
    L.labelColor = label = setFolderColorForAuto();
  // Borrowed for this drawing only; the layer's own label stays default. Just the direct parent is
  // asked, so a default parent passes nothing on from further up.
  if (sameColour(label, kDefaultLabel) && L.parent >= 0 && L.parent < kLayerSlots)
    label = d->layers[L.parent].labelColor;
  const bool band = !sameColour(label, kDefaultLabel) && label.a != 0;
  // 2. Background.
  _rgbaf bg = theme(kThemeLIGHTGRAY);
  if (d->quickMask.on && slot == d->quickMask.savedLayer) bg = _rgbaf{0.6f, 0.3f, 0.3f, 1};
  // Overrides the quick mask tint. A closed folder holding the current layer gets the weaker
  // highlight, which shows where the unseen current layer is.
  if (current) bg = theme(kThemeLIGHTBLACK);
  else if (inBundle || (L.isFolder && !L.open && d->layerInFolder(d->currentLayer, slot)))
    bg = brighten(theme(kThemeLIGHTBLACK), 0.9f);
  drawRect(x, y, width, height, bg);
  // 3. Label band.
  if (band) {
    _rgbaf c = rgba2rgbaf(label);
    c.a = 0.3f;
    drawRectSimpleGradOpacity(width / 3, y, width, height, c);
    c.a = 1;
    drawRectSimple(width - 23, y, 24, height, c);
  }
  // 4.
  if (listState.hierarchyGuides) drawHierarchyGuides(x, y, width, height, slot);
  // 5. Visibility.
  _rgbaf eye = brighten(black, 0.8f);
  // A clipped layer appears only with its base, so its eye is darkened when the base is hidden
  // although its own flag is still on.
  const bool baseHidden = L.clipping && !d->layers[d->clipFind(slot)].visible;
  if (d->isLayerInInvisibleFolder(slot) || baseHidden) eye = darken(defc_BLACK, 0.7f);
  if (L.visible) drawRectTextured(x + 5, y + height / 2 - 5, 10, 10, eye, 59);
  else drawRectTextured(x + 5, y + height / 2 - 5, 10, 10, theme(kThemeLIGHTBLACK), 26);
  // 6. Reference layer.
  if (L.id == d->refLayer) drawRectTextured(x + 22, y + height / 2 - 5, 10, 10, black, 60);
  // 7. Preserve opacity, lock.
  if (L.preserveopacity) drawRectTextured(x + width - 20, y + height / 2 - 5, 10, 10, black, 45);
  if (L.locked) drawRectTextured(x + width - 35, y + height / 2 - 5, 10, 10, black, 89);
  // 8.
  if (!band) {
    _rgbaf c = theme(kThemeDARKGRAY);
    c.a = 0.5f;
    drawRazdelitelVert(x + width - 23, y + 4, x + width - 23, y + height - 4, c, 1);
  }
  // 9. The picture.
  if (L.isText) {
    drawRectTextured(thumbX + 2, y + 4, R - 8, R - 8, black, 143);
    if (L.text.fontMissing)
      drawRectTextured(thumbX + 2 + (R - 8) / 2 - R / 4, y + height / 2 - R / 4, R / 2, R / 2,
                       theme(kThemeLIGHTWHITE), 132);
  } else if (L.isFolder) {
    drawRectTextured(x + float(indent) + 37, y + 2, R - 4, R - 4, black, L.open ? 13 : 12);
  } else {
    drawRectTexturedOpacity(thumbX, thumbY, thumbW, thumbH);
    drawRectTexturedGlint(thumbX, thumbY, R - 4, R - 4, theme(kThemeRWHITE), L.previewTexture);
  }
  // 10. Mask link.
  const int above = d->findId(L.arrange + 1);
  if (above >= 0 && d->layers[above].isMask && d->layers[above].maskLinked)
    drawRectTextured(chainX, chainY, chainSize, chainSize, black, 86);
  // 12. Name.
  const float font = drawState.fontSize;
  drawTextFit(textX, y + height / 2 + font / 3, 1, isolated ? darken(black, 0.7f) : black, L.name,
              width - textX);
  // 13, 14.
  if (isolated) {
    // A half transparent wash of the row's own background fades what was painted so far. The
    // divider and the clipping mark are drawn afterwards and keep their full strength.
    _rgbaf c = bg;
    c.a = 0.5f;
    drawRectSimple(x, y, width, height, c);
  }
  drawRazdelitel(x, y, x + width + 2, y, theme(kThemeDARKGRAY), 1);
  if (L.clipping) drawRectTextured(thumbX - 8, y + height / 2 - 8, 16, 16, black, 82);
}

// ---- Row input -----------------------------------------------------------------------

bool _itemlayer::getMessage(unsigned msg) {
  _DOCUMENT* d = layerListDoc();
  if (!d || !irf) return false;
  if (d->quickMask.on) return getMessage_forQmask(msg);
  // Cleared before the hit test, so the row that the pointer has just left is repainted as well.
  if (hovered) hovered = 0, markWndDirty(owner);
  if (!irf->mouseInRect(x, y, width, height, owner)) return false;
  _layer& L = d->layers[slot];
  const float R = float(rowHeight());
  const bool doubleClick = mouseFlags.doubleClick != 0;
  auto in = [&](float zx, float zy, float zw, float zh) { return irf->mouseInRect(zx, zy, zw, zh, owner); };
  // A move only hovers, and asks for the tip below.
  if (msg == kMsgMove) hovered = 1, markWndDirty(owner);
  // A folder folds only when it is already current; the first click on its icon just selects it.
  // The history entry is made before the flag flips. With R = 40 and an indent of 13 the icon's
  // zone runs from 48 to 88.
  if (msg == kMsgLeftUp && !doubleClick && !rebuildRunning(*d) && d->currentLayer == slot && L.isFolder &&
      in(x + float(indent) + 35, y + 2, R, R)) {
    waitForSave();
    d->ctrlz.foldClose();
    L.open = !L.open;
    markWndDirty(owner);
    return true;
  }
  if (msg == kMsgLeftDown && maintool == kToolInterfaceColour) return false;
  if (msg == kMsgDoubleClick && in(textX - 6, y, width, height) && d->currentLayer == slot &&
      !listKeyHeld(kKeyShift) && !listKeyHeld(kKeyCmd)) {
    _sheet* list = sheetOf(owner, listIndex);
    if (!wnd || wnd[owner].edits.empty() || !list) return false;
    _edit& e = wnd[owner].edits[0];
    // The row works in list units and the edit field in window units, hence list->x and list->y.
    // For a list 250 wide and textX = 83 the field starts 81 units into the list and is 169 wide,
    // ending at the list's edge.
    e.x = list->x + textX - 2;
    e.w = list->x + width - e.x;
    e.y = list->y + y + height / 2 - 10;
    e.h = drawState.fontSize * 1.6f;
    // savedText keeps the old name beside the text being edited.
    e.savedText = e.text = L.name;
    e.startInput();
    tool = kToolEditField;
    irf->pointerCaptured = 1;
    listState.captureOwner = 0;
    markWndDirty(owner);
    if (wacom) wacom->penDown = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return false;
  }
  // The tips of the eye, the reference mark and the selection column.
  int tip = -1;
  if (!L.isMask && in(0, y, 17, height)) tip = 0;
  else if (!L.isMask && in(x + 17, y, 15, height)) tip = 1;
  else if (in(x + width - 25, y, 25, height)) tip = 2;
  if (tip >= 0 && tooltips.seekCurrentTip(owner, kTipEditorPart, tip, -1)) return false;
  // The press must have begun on this row too, so a pointer dragged in from another row and let go
  // here is no click.
  if ((msg == kMsgLeftUp || msg == kMsgLongPress) && !rebuildRunning(*d) &&
      irf->startMouseInRect(x, y, width, height, owner)) {
    hovered = 1, markWndDirty(owner);
    const bool cmd = listKeyHeld(kKeyCmd), shift = listKeyHeld(kKeyShift), alt = listKeyHeld(kKeyAlt);
    const int above = d->findId(L.arrange + 1);
    const bool maskAbove = above >= 0 && d->layers[above].isMask;
    // Tested before the general Cmd case below, which would otherwise put the layer into the
    // bundle.
    if (selectFromThumbnail(*d, *this, msg)) return false;
    if (!L.isMask && !doubleClick && maskAbove && in(thumbRight + 1, y + 2, gap - 2, height - 4)) {
      _layer& m = d->layers[above];
      m.maskLinked = !m.maskLinked;
      if (script) {
        script->iargs.assign(10, 0);
        // The script record names the mask by its arrange, not by its slot.
        script->iargs[0] = kLayerOpMaskLink, script->iargs[1] = m.arrange, script->iargs[2] = m.maskLinked;
        script->addRecord(kActionLayer);
      }
      return false;
    }
    // Shift alone extends the bundle, and Shift with Alt toggles a mask. On an ordinary layer
    // Shift with Alt falls through, so that the eye column can use it for isolating.
    if (shift) {
      if (!alt) {
        d->bundle.addToBundleShift(slot);
        return false;
      }
      if (L.isMask) {
        d->disableEnableMask(slot);
        return true;
      }
    }
    // Returns true with Alt as well: the list then skips the next layer down, the owner, whose row
    // lies under the mask and would take the same click.
    if (!shift && L.isMask) {
      if (alt) d->disableEnableMask(slot);
      return true;
    }
    if (cmd || in(x + width - 25, y, 25, height)) {
      d->bundle.addToBundle(slot);
      return false;
    }
    if (!L.isMask && !doubleClick && in(0, y, 17, height)) {
      if (alt) {
        if (shift) d->solo.enterToIsolate(slot, false, true);
        else d->solo.enterToSolo(slot);
      } else {
        irf->layerVisRequest = slot;
        markWndDirty(owner);
      }
      return false;
    }
    if (!L.isMask && in(x + 17, y, 15, height)) {
      // Stored as the layer's id rather than its slot, which is what draw() compares when it
      // places the mark.
      d->refLayer = L.id;
      markWndDirty(owner);
      return false;
    }
    return true;
  }
  if (msg == kMsgRightDown) {
    listSetCursor(0);
    irf->pointerCaptured = 0;
    if (wnd) {
      showMenuWnd(47, int(mousex), int(mousey));
      wnd[47].dirty = 1;
    }
    return false;
  }
  return false;
}

bool _itemlayer::getMessage_forQmask(unsigned msg) {
  // Returns false on every path, so the list never takes a click in quick mask as a selection.
  _DOCUMENT* d = layerListDoc();
  if (!d) return false;
  if (hovered) hovered = 0, markWndDirty(owner);
  if (!irf->mouseInRect(x, y, width, height, owner)) return false;
  if (msg == kMsgMove) {
    hovered = 1, markWndDirty(owner);
    return false;
  }
  const bool doubleClick = mouseFlags.doubleClick != 0;
  // A click on a row ends quick mask, except where it selects from the
  // layer or shows and hides it.
  auto pressRule = [&] {
    if (!irf->startMouseInRect(x, y, width, height, owner)) return;
    hovered = 1, markWndDirty(owner);
    if (selectFromThumbnail(*d, *this, msg)) return;
    if (!d->layers[slot].isMask && !doubleClick && irf->mouseInRect(0, y, 17, height, owner)) {
      irf->layerVisRequest = slot;
      return;
    }
    d->quickMask.Confirm(true);
  };
  if (msg == kMsgLeftUp && !doubleClick) {
    if (rebuildRunning(*d)) return false;
    if (slot == d->currentLayer) d->quickMask.Confirm(true);
    else pressRule();
  } else if (msg == kMsgLongPress) {
    if (!rebuildRunning(*d)) pressRule();
  } else if (msg == kMsgRightDown) {
    d->quickMask.Confirm(true);
  }
  return false;
}

// ---- Hierarchy guides and folder colours --------------------------------------------

void drawHierarchyGuides(float, float y, float, float height, int layer) {
  _DOCUMENT* d = layerListDoc();
  if (!d || notRealDrawFl || layer < 0 || layer >= kLayerSlots || !(height > 0)) return;
  // At height 40, k is 1, x0 is 22 and the step 13, so the guides stand at 35, 48 and so on. At
  // height 20, k is 2, x0 is 28 and the step 6.5, which puts the first at 34.5.
  const float k = 40 / height;
  const float x0 = k > 1 ? 5 * k + 18 : 17 * k + 5;
  const float step = 13 * height / 40;
  float sum = 0;
  auto colourOf = [&](int f) {
    const _rgba c = d->layers[f].labelColor;
    return sameColour(c, kDefaultLabel) ? theme(kThemeWHITE) : rgba2rgbaf(c);
  };
  // Folders stand above their contents, so scanning from the top down to this layer meets the
  // ancestors outermost first, and each one moves the next guide a step inwards.
  for (int a = d->layersCount - 1; a > d->layers[layer].arrange; a--) {
    const int f = d->findId(a);
    if (f < 0 || !d->layers[f].isFolder) continue;
    if (d->layerInFolder(layer, f)) {
      drawRazdelitelVert(x0 + sum + step, y, x0 + sum + step, y + height, colourOf(f), 1);
      sum += step;
    }
  }
  const _layer& L = d->layers[layer];
  if (L.isFolder && L.open) {
    // The folder's own guide starts at mid row, at the x its members compute for it, so it runs on
    // unbroken into the rows below.
    const float gx = x0 + sum + step;
    drawRazdelitelVert(gx, y + height / 2, gx, y + height, colourOf(layer), 1);
    drawRazdelitel(gx, y + height / 2, gx + 5, y + height / 2, colourOf(layer), 1);
  }
}

_rgba setFolderColorForAuto() {
  _rgba c{0, 0, 0, 255};
  _hsb h;
  // Brightness is 150 to 249 out of 255. With a saturation of 0.75 the result cannot be the grey
  // default label, so a coloured folder is not taken for an uncoloured one.
  h.h = float(std::rand() % 360), h.s = 0.75f, h.b = float(std::rand() % 100 + 150) / 255;
  HSV2RGB(c, h);
  c.a = 255;
  return c;
}

void calcAutoFoldsColors() {
  if (!listState.autoFolderColours) return;
  // The scan waits until the sum reaches 0.1: at 0.016 per call it runs on every seventh call.
  listState.autoColourTimer += float(FPSherz);
  if (listState.autoColourTimer < 0.1f) return;
  listState.autoColourTimer = 0;
  _DOCUMENT* d = layerListDoc();
  if (!d) return;
  int folders[kLayerSlots];
  int n = 0;
  for (int a = 0; a < d->layersCount; a++) {
    const int s = d->findId(a);
    if (s >= 0 && d->layers[s].isFolder) folders[n++] = s;
  }
  bool changed = false;
  // Folders were gathered from the bottom up and k runs downwards, so of three equal colours the
  // lowest folder keeps its own and the other two get new ones. A new colour that happens to match
  // another is caught by a later scan.
  for (int j = 0; j < n; j++)
    for (int k = n - 1; k >= 0; k--)
      if (k != j && sameColour(d->layers[folders[j]].labelColor, d->layers[folders[k]].labelColor)) {
        d->layers[folders[k]].labelColor = setFolderColorForAuto();
        changed = true;
      }
  if (changed) markWndDirty(9);
}
