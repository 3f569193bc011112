// A liquify run: starting it in the framing phase, turning the framed area
// into the working mesh, and leaving it with everything put back as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "brush/brush_globals.h"
#include "deform/liquify.h"
#include "deform/liquify_seam.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"
#include "ui/window_requests.h"

// Carries a liquify run from start to finish on the shared object liq, whose flags active and
// framing tell the phase. start opens the run over the layer bundle's rectangle, make turns the
// framed area into source pixels and a point grid, possibly in a reduced draft document, and
// disableEsc undoes all of it. The interface is reached through the callbacks in liqui, each
// tested before it is called. The free functions at the end pass dabs, rendering and stroke ends
// on to liq, and give neutral answers when no mesh is being worked on.
_liquify liq;
_liqui liqui;

namespace {

// Null when no document is open at cd, so callers must test the result. It reads cd anew each
// time, which matters because cd can move to the draft and back during a run.
_DOCUMENT* currentDoc() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return nullptr;
  return &doc[cd];
}

}  // namespace

// Gives the divisor for the draft's coordinates from the canvas area in pixels. The limits are
// inclusive: 1000 x 1000 stays at 1, while 3000 x 2000 gives 4.
float _liquify::autoScale(int64_t area) {
  if (area <= 1000000) return 1;
  if (area <= 4000000) return 2;
  if (area <= 10000000) return 4;
  return 6;
}

void _liquify::centerCanvasMarg(_DOCUMENT& d) {
  _canvas& v = d.canvas;
  if (v.width <= 0 || v.height <= 0) return;
  const float top = liqui.topBand ? liqui.topBand() : wndScaledHeight(kWndTopMenu) + 30;
  const float availW = float(WindowWidth) - 400, availH = float(WindowHeight) - top;
  // The smaller ratio makes the whole canvas fit. 200 pixels stay free on each side: in a 1920 x
  // 1080 window with top = 80, a 3040 x 1000 canvas gets z = 0.5, posx = 200 and posy = 325.
  const float z = std::min(availW / float(v.width), availH / float(v.height));
  // A window smaller than the reserved margins gives no positive scale; the view then stays as it
  // is.
  if (!(z > 0)) return;
  v.posx = availW / 2 - float(v.width) * z / 2 + 200;
  v.posy = availH / 2 - float(v.height) * z / 2 + (top - 5);
  v.scale = z;
  v.angle = 0;
  markWndDirty(kWndNavigator);
}

void _liquify::layervisible_push(_DOCUMENT& d) {
  layerVisible.clear();
  for (int p = 0; p < d.layersCount; ++p) {
    // Visibility is stored by stacking position. A position without a valid slot still stores a 1,
    // so that later entries keep their place for layervisible_pop.
    const int s = d.findId(p);
    layerVisible.push_back(s >= 0 && s < kLayerSlots ? d.layers[s].visible : 1);
  }
}

// Puts the flags back by stacking position, so the layer order must be the same as at the push.
// The list is emptied afterwards and a second call changes nothing.
void _liquify::layervisible_pop(_DOCUMENT& d) {
  for (int p = 0; p < d.layersCount && size_t(p) < layerVisible.size(); ++p) {
    const int s = d.findId(p);
    if (s >= 0 && s < kLayerSlots) d.layers[s].visible = uint8_t(layerVisible[size_t(p)]);
  }
  layerVisible.clear();
}

int _liquify::getLiqId(const _DOCUMENT& d) const {
  if (!d.layers) return -1;
  // The topmost bundle layer by stacking position.
  int top = -1;
  for (const int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && (top < 0 || d.layers[s].arrange > d.layers[top].arrange)) top = s;
  if (top < 0) top = d.currentLayer;
  // Layers clipped to the bundle's top layer have to stay under the mesh's slot as well. With the
  // top layer at position 2, clipping layers at 3 and 4 and a plain one at 5, the slot at position
  // 4 is returned.
  for (int p = d.layers[top].arrange + 1; p < d.layersCount; ++p) {
    const int s = d.findId(p);
    if (s < 0 || s >= kLayerSlots || !d.layers[s].clipping) break;
    top = s;
  }
  return top;
}

// ---- Starting ------------------------------------------------------------------------

void _liquify::start() {
  _trail trail("start");
  if (active) return;
  _DOCUMENT* dp = currentDoc();
  if (!dp) return;
  _DOCUMENT& d = *dp;
  // The quick mask is confirmed before the bundle's rectangle is read, so the rectangle reflects
  // the result.
  if (d.quickMask.on) d.quickMask.Confirm(true);
  if ((liqui.textDeny && liqui.textDeny()) || (liqui.scriptDeny && liqui.scriptDeny())) return;
  const _rectd b = d.getLbundleRect();
  // An empty rectangle ends the start before any panel, view or visibility has been touched.
  if (b.x1 >= b.x2 || b.y1 >= b.y2) return;
  mthr.saver.waitForFileSaving();
  dscale = 1;
  // Remembered because make may switch cd to a draft; disableEsc uses it to find the way back.
  srcDoc = cd;
  d.temporaryFreeMemory(true, false, false);
  wndSettings.clear();
  margSettings.clear();
  if (liqui.hidePanels) liqui.hidePanels();
  if (liqui.showPanel) liqui.showPanel();
  centerCanvasMarg(d);
  // The flags have to be saved before make hides the bundle's layers.
  layervisible_push(d);
  active = true;
  initArect(b, d.canvas.width, d.canvas.height);
  dscale = autoScale(int64_t(d.canvas.width) * int64_t(d.canvas.height));
  markWndDirty(kWndTopMenu);
  markWndDirty(kWndUp);
  markWndDirty(kWndLiquify);
}

// ---- Ending framing --------------------------------------------------------------------

void _liquify::buildSourceFromBundle(_DOCUMENT& d) {
  srcPixels.assign(size_t(srcW) * size_t(srcH) * 4, 0);
  // A copy, so that adding the current layer for an empty bundle doesn't alter the bundle itself.
  std::vector<int32_t> slots = d.bundle.slots;
  if (slots.empty()) slots.push_back(d.currentLayer);
  // A single layer is read directly by fillSource; several are first composited into one image. If
  // that fails, the buffer is cleared so that no partial image gets into the mesh.
  if (slots.size() == 1) {
    const int s = slots[0];
    if (s >= 0 && s < kLayerSlots) fillSource(d, d.layers[s], true);
    return;
  }
  const _rectd R{srcX, srcY, srcX + srcW, srcY + srcH};
  if (!d.createBufferForPngFromTo(-1, 0, R, srcPixels.data()))
    std::fill(srcPixels.begin(), srcPixels.end(), uint8_t(0));
}

void _liquify::make() {
  if (!active || !framing) return;
  _trail trail("make");
  // Checked before any state changes: on failure the run simply stays in the framing phase.
  if (!checkMemory()) return;
  _DOCUMENT* dp = currentDoc();
  if (!dp) return;
  for (int i = 0; i < 4; ++i) arectInt[i] = int32_t(arect[i]);
  // A frame dragged past its opposite side has swapped edges. Sorting them keeps srcW and srcH
  // from going negative.
  if (arectInt[0] > arectInt[2]) std::swap(arectInt[0], arectInt[2]);
  if (arectInt[1] > arectInt[3]) std::swap(arectInt[1], arectInt[3]);
  framing = false;
  markWndDirty(kWndLiquify);
  if (liqui.brushChange) liqui.brushChange(currentBrush);
  savedBrushIndex = currentBrush;
  // Done once per program run, so the liquify brush defaults are not set again by later runs.
  if (!brushInitialised) {
    savedBrush.init();
    liqBrush.init();
    liqBrush.size.val = 100;
    liqBrush.spacing.val = 1;
    liqBrush.spacing.min = 1;
    liqBrush.spacingAbsolute = 1;
    brushInitialised = true;
  }
  if (savedBrushIndex >= 0 && size_t(savedBrushIndex) < brushf.size()) {
    // copyBrush takes the source first. The user's brush must be saved before the next line
    // overwrites its slot with the liquify brush.
    _brush::copyBrush(&brushf[size_t(savedBrushIndex)], &savedBrush);
    _brush::copyBrush(&liqBrush, &brushf[size_t(savedBrushIndex)]);
    brush = &brushf[size_t(savedBrushIndex)];
  }
  if (liqui.brushTool) liqui.brushTool();
  dp->refresh();
  allocBuckets();
  // Clears the steps left by an earlier mesh. The two limits are set on every run, so changed
  // options take effect at the next one.
  undo.clearCtrlz();
  undo.stepLimit = int(opt.undoSteps.val);
  undo.memoryLimitMB = int(opt.undoMemory.val);
  oldSet = false;

  if (dscale != 1 && !createAndCopyNewDoc()) {
    // No free document slot for the draft: liquify goes on at full size.
    dscale = 1;
    if (liqui.message) liqui.message(L"No free document slot for the reduced copy: liquify works at full size.");
  }
  // Looked up again, because creating the draft may have changed cd; from here on d is the
  // document being worked on.
  _DOCUMENT& d = doc[cd];
  const float s = dscale;
  _rectd R{arectInt[0], arectInt[1], arectInt[2], arectInt[3]};
  // The frame is scaled to the draft: at s = 4, {100, 40, 900, 440} becomes {25, 10, 225, 110}, so
  // srcW is 200 and srcH is 100.
  if (s != 1) R = _rectd{int(arectInt[0] / s), int(arectInt[1] / s), int(arectInt[2] / s), int(arectInt[3] / s)};
  srcX = R.x1;
  srcY = R.y1;
  srcW = R.x2 - R.x1;
  srcH = R.y2 - R.y1;
  // The pixels are taken before the layers are hidden. Hiding follows so that the undeformed image
  // doesn't show beneath the mesh.
  buildSourceFromBundle(d);
  for (const int sl : d.bundle.slots)
    if (sl >= 0 && sl < kLayerSlots) d.layers[sl].visible = 0;
  if (d.bundle.slots.empty()) d.layers[d.currentLayer].visible = 0;
  remakeGrid(R);
  d.refresh();
}

void _liquify::resetGrid() {
  // The old steps would put back points of a mesh that no longer exists.
  undo.clearCtrlz();
  // Uses the rectangle make stored, so the new grid matches the source pixels still held.
  remakeGrid(_rectd{srcX, srcY, srcX + srcW, srcY + srcH});
  if (_DOCUMENT* d = currentDoc(); d && active) d->refresh();
}

// ---- Leaving -------------------------------------------------------------------------

void _liquify::restoreBrush() {
  if (savedBrushIndex < 0 || size_t(savedBrushIndex) >= brushf.size()) return;
  currentBrush = savedBrushIndex;
  _brush::copyBrush(&savedBrush, &brushf[size_t(savedBrushIndex)]);
  brush = &brushf[size_t(savedBrushIndex)];
  if (!liqui.brushChange || brushf.empty()) return;
  // Going to another brush and back makes the last call a real change of brush rather than a
  // repeat of the current index. Index 0 goes by way of 1, other indices by way of 0; with a
  // single brush both calls get 0.
  const int other = savedBrushIndex == 0 && brushf.size() > 1 ? 1 : 0;
  liqui.brushChange(other);
  liqui.brushChange(savedBrushIndex);
}

// Cancels the run in either phase. While framing there is no mesh, draft or replaced brush yet, so
// the shorter path is enough.
void _liquify::disableEsc() {
  if (!active) return;
  if (framing) {
    disableEscForSelRect();
    return;
  }
  _trail trail("disableEsc");
  if (liqui.restorePanels) liqui.restorePanels();
  if (liqui.hidePanel) liqui.hidePanel();
  wndSettings.clear();
  margSettings.clear();
  freeBuckets();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint8_t>().swap(srcPixels);
  std::vector<_liqpix>().swap(points);
  pointCount = 0;
  undo.clearCtrlz();
  restoreBrush();
  // cd is moved back to the source document before the draft is deleted, so it doesn't point at a
  // closed document. If the change can't go through the callback, cd is set directly.
  if (doc && cd != srcDoc && cd >= 0 && cd < kDocumentCount) {
    const int draft = cd;
    if (liqui.changeDoc && srcDoc >= 0 && srcDoc < kDocumentCount && doc[srcDoc].isOpen())
      liqui.changeDoc(draft, srcDoc);
    else
      cd = srcDoc;
    if (doc[draft].isOpen()) doc[draft].deleteDoc();
  }
  dscale = 1;
  // Cleared before the refresh below, so that draw no longer renders a mesh whose points are gone.
  active = false;
  if (_DOCUMENT* d = currentDoc()) {
    d->temporaryFreeMemory(false, false, false);
    // Visibility must be back before the render data is rebuilt, or the bundle's layers would be
    // missing from it.
    layervisible_pop(*d);
    d->rebuildRenderData_split0();
    d->refresh();
    shad.copyLayerToTextures(&d->layers[d->currentLayer], -1, 0, 0, 0);
  }
  layerVisible.clear();
  markWndDirty(kWndTopMenu);
  markWndDirty(kWndUp);
  markWndDirty(kWndLayers);
}

void _liquify::disableEscForSelRect() {
  if (!active) return;
  _trail trail("disableEscForSelRect");
  framing = false;
  if (liqui.restorePanels) liqui.restorePanels();
  if (liqui.hidePanel) liqui.hidePanel();
  wndSettings.clear();
  margSettings.clear();
  active = false;
  if (_DOCUMENT* d = currentDoc()) {
    d->temporaryFreeMemory(false, false, false);
    layervisible_pop(*d);
    d->refresh();
  }
  layerVisible.clear();
  if (liqui.brushTool) liqui.brushTool();
  markWndDirty(kWndTopMenu);
  markWndDirty(kWndUp);
}

// ---- Its own undo ----------------------------------------------------------------------

namespace {

void showStep(const _rectd& r) {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  d->refreshRect(r.x1, r.y1, r.x2, r.y2);
  d->needUpload.store(1);
}

}  // namespace

void _liquify::doCtrlz() {
  _rectd r;
  if (active && !framing && undo.lundo(*this, true, &r)) showStep(r);
}

void _liquify::doCtrly() {
  _rectd r;
  if (active && !framing && undo.lundo(*this, false, &r)) showStep(r);
}

// ---- What the layers below ask of liquify ------------------------------------------------

bool liquifyActive() { return liq.active; }

// Non-empty buckets are part of the test, so that the callers below can count on a mesh being
// there.
bool liquifyPainting() { return liq.active && !liq.framing && !liq.buckets.empty(); }

void liquifyDab(float x, float y) {
  if (!liquifyPainting() || !brush || cm < 0 || cm > 1) return;
  const _mazok& m = mazok[cm];
  const _point* raw = nullptr;
  int n = 0;
  if (!m.runs.empty() && !m.runs[0].points.empty()) {
    raw = m.runs[0].points.data();
    // lastIndex is inclusive, hence the + 1; the minimum keeps n within the points stored. Without
    // any run, raw stays null and n is 0.
    n = int(std::min<int64_t>(m.runs[0].lastIndex + 1, int64_t(m.runs[0].points.size())));
  }
  liq.getMessage(x, y, raw, n, brush->size.val2, brush->opacity.val2, brush->spacing.val2);
  if (doc && cd >= 0) doc[cd].needUpload.store(1);
}

float liquifySpacing(const _point* points, float t, float len, int i) {
  if (!points || i < 0) return 1;
  // Reads points[i + 1], so the caller must pass a segment that has an end point. The speed is
  // interpolated linearly: with speeds 2 and 6, t = 5 and len = 10 it is 4. A segment of zero
  // length uses the first speed.
  const float v0 = points[i].speed, v1 = points[i + 1].speed;
  const float v = len > 0 ? v0 + (t / len) * (v1 - v0) : v0;
  return _liquify::spacingFor(v);
}

void liquifyStrokeEnd() {
  // Reset even when no mesh is being painted, so that a spacing set during the stroke doesn't
  // carry over.
  if (brush) brush->spacing.val2 = 1;
  if (!liquifyPainting()) return;
  // A stroke that opened no step has nothing to close. Until an open step is closed, lundo refuses
  // to work.
  if (!liq.undo.closed) liq.undo.addlBufAfter(liq);
  liq.oldSet = false;
}

void liquifyRender(_DOCUMENT& d) { liq.draw(d); }

int liquifyLayer(const _DOCUMENT& d) { return liquifyPainting() ? liq.getLiqId(d) : -1; }

bool liquifyShowBelow() { return !liquifyPainting() || liq.showBelow; }

bool liquifyShowAbove() { return !liquifyPainting() || liq.showAbove; }

void liquifyLeave() {
  if (liq.active) liq.disableEsc();
}
