// A text follows geometry: the document's free transform carries the text's
// own frame and, confirmed, turns, scales and moves the block; an image
// resize scales its sizes and anchor. The letters stay editable and are
// rasterised again afterwards.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "selection/free_transform.h"
#include "selection/transform_gizmo.h"
#include "selection/transform_internal.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_raster.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

namespace {

// Scales every size of the text, kept within what can be opened.
void scaleSizes(_mtext& t, double s) {
  for (_mstrings& line : t.lines) {
    line.size = clampTextSize(float(double(line.size) * s), line.size);
    for (_msubstr& run : line.runs) run.size = clampTextSize(float(double(run.size) * s), run.size);
  }
}

// Binds the fonts of the text's own layer again.
void rebind(_mtext& t) {
  mttool.fontsLayer = -1;
  mttool.recalcFontsFor(t, cd, t.layerIndex);
}

void rasterise(_mtext& t) {
  if (_DOCUMENT* d = textint::currentDoc()) textraster::render(*d, t, cd);
}

}  // namespace

void _mtext::confirmTransform(const _vec2d start[4], const _vec2d live[4]) {
  rebind(*this);
  const double b0 = std::atan2(start[1].y - start[0].y, start[1].x - start[0].x);
  const double b1 = std::atan2(live[1].y - live[0].y, live[1].x - live[0].x);
  const double delta = std::atan2(std::sin(b1 - b0), std::cos(b1 - b0));
  const double l0 = getgipd(start[0], start[1]), l1 = getgipd(live[0], live[1]);
  // Both lengths in one precision, and a turn that keeps the length within
  // rounding keeps the sizes exactly.
  double s = l0 > 0 ? l1 / l0 : 1.0;
  if (!std::isfinite(s) || std::fabs(s - 1) < 1e-4) s = 1;

  if (mttool.families.empty()) {
    // Without fonts the block cannot be laid out: its frame follows the drag.
    angle += delta;
    for (int i = 0; i < 4; ++i) corners[i] = live[i];
    return;
  }
  getAllTextRect();
  angle += delta;
  const double r = getgipd(start[0], corners[0]);
  _vec2d u = live[0];
  if (r > 1) {
    const double g = std::atan2(corners[0].y - start[0].y, corners[0].x - start[0].x);
    u = {live[0].x + r * s * std::cos(g + delta), live[0].y + r * s * std::sin(g + delta)};
  }
  if (s != 1) {
    scaleSizes(*this, s);
    rebind(*this);
  }
  const double maxLeft = getMaxLeft();
  const double A0 = lines.empty() ? 0.0 : lines[0].getMaxAscender();
  posX = int32_t(std::lround(u.x + std::cos(angle) * maxLeft));
  posY = int32_t(std::lround(u.y + A0 + std::sin(angle) * maxLeft));
  getAllTextRect();
  rasterise(*this);
}

void _mtext::confirmTransform_forImageResize(float factorX, float factorY) {
  rebind(*this);
  if (!std::isfinite(factorX) || !(factorX > 0)) factorX = 1;
  if (!std::isfinite(factorY) || !(factorY > 0)) factorY = 1;
  if (factorX != 1) {
    scaleSizes(*this, factorX);
    rebind(*this);
  }
  posX = int32_t(double(posX) * factorX);
  posY = int32_t(double(posY) * factorY);
  if (const _layer* l = textint::layerOf(*this)) layoutOffX = int32_t(l->offsetX), layoutOffY = int32_t(l->offsetY);
  getAllTextRect();
  rasterise(*this);
}

namespace {

// The frame's bounding box, grown by 2 for the antialiased edges and kept on
// the tile grid of the layer.
struct _liftbox {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

_liftbox liftBox(const _mtext& t, const _layer& l) {
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const _vec2d& c : t.corners)
    x1 = std::min(x1, c.x), y1 = std::min(y1, c.y), x2 = std::max(x2, c.x), y2 = std::max(y2, c.y);
  const double lo = -double(l.offsetX), hi = double(tilegrid::gridPixels) - double(l.offsetX);
  const double top = -double(l.offsetY), bottom = double(tilegrid::gridPixels) - double(l.offsetY);
  _liftbox b;
  b.x = int64_t(std::floor(std::clamp(x1 - 2, lo, hi)));
  b.y = int64_t(std::floor(std::clamp(y1 - 2, top, bottom)));
  b.w = int64_t(std::ceil(std::clamp(x2 + 2, lo, hi))) - b.x;
  b.h = int64_t(std::ceil(std::clamp(y2 + 2, top, bottom))) - b.y;
  return b;
}

// The most pixels a lifted text may take (8192 x 8192, 256 MB): beyond it
// the transform is refused rather than left without memory halfway.
constexpr int64_t kMaxLiftPixels = int64_t(1) << 26;

}  // namespace

bool _mtext::isSingleDclText_forCut() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return false;
  if (d->selection && d->selectionActive && mttool.lbundleHaveText()) {
    MessageBoxW(0, L"You cannot use selection with text", L"Corvendale", 0);
    return true;
  }
  _layer* l = textint::layerOf(*this);
  if (!l || !l->isText || layerIndex != d->currentLayer || d->bundle.cnum() > 1) return false;
  // Without fonts the text cannot be laid out again afterwards.
  if (mttool.families.empty() || d->cut.active) return true;

  rebind(*this);
  correctPpx();
  getAllTextRect();
  lsnap.onCutStart(*d);
  _cut& c = d->cut;
  c.stepUndo.onStart();
  const _liftbox b = liftBox(*this, *l);
  if (b.w <= 0 || b.h <= 0 || b.w * b.h > kMaxLiftPixels) return true;

  // The frame is the text's; the pixels inside it are lifted as for any
  // frame, under one history record that the confirmed text step joins.
  if (d->bundle.slots.empty()) d->bundle.addToBundle(d->currentLayer);
  c.noSelection = 1;
  c.bundleWidened = 0;
  c.overSelection = 0;
  c.pivotAnchor = -1;
  for (int k = 0; k < 4; ++k) c.corner[k] = c.cornerGrab[k] = c.cornerLift[k] = corners[k];
  c.calculateCenter();
  if (!CutGizmo(*d)) {
    c.noSelection = 0;
    return true;
  }
  c.gizmoMode = 1;
  // The frame turns about the text's own centre.
  c.calculateCenter();
  c.pivot = c.center;
  // The lifted copy shows the text at its layer's opacity.
  if (l->opacity < 1)
    for (size_t i = 0, n = size_t(c.liftW) * size_t(c.liftH); i < n; ++i)
      d->cutPixels[i * 4 + 3] = uint8_t(d->cutPixels[i * 4 + 3] * l->opacity);
  c.active = 1;
  c.prevtool = maintool;
  maintool = tool = kToolTransform;
  transforming = true;

  // The lifted copy shows the text until the transform ends.
  l->freeTiles();
  l->calculateOpt();
  l->layerpixelsRectValid = 0;
  d->refresh();
  markWndDirty(18);
  return true;
}

void _mtext::confirmTransform() {
  _DOCUMENT* d = textint::currentDoc();
  _layer* l = textint::layerOf(*this);
  if (!d || !l) return;
  _cut& c = d->cut;
  transforming = false;
  const int kept = d->currentLayer;
  d->currentLayer = layerIndex;
  // One step holding the text before and after the transform; it undoes
  // and redoes together with the lift that started the transform.
  const int lifted = d->ctrlz.pos;
  const bool joins = c.pixelsLifted && d->ctrlz.bufs && lifted >= 1 && d->ctrlz.bufs[lifted - 1].kind == kUndoLift;
  d->ctrlz.text(true, false);
  confirmTransform(c.cornerLift, c.corner);
  d->ctrlz.text(false, false);
  if (joins && d->ctrlz.pos == lifted + 1) d->ctrlz.bufs[lifted].v[4] = ctrlzlink::afterLift;
  d->currentLayer = kept;
  freeLiftBuffers(*d);
  endTransformState(*d);
  l->makePreviewTexture();
  d->refresh();
}

void _mtext::cancelTransform() {
  _DOCUMENT* d = textint::currentDoc();
  transforming = false;
  if (!d) return;
  if (textint::layerOf(*this)) {
    rebind(*this);
    rasterise(*this);
  }
  freeLiftBuffers(*d);
  endTransformState(*d);
  d->refresh();
}
