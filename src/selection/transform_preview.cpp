// The free transform's preview: while the render data is rebuilt, the lifted
// composite is drawn through the frame by nearest-neighbour sampling (one
// pixel in F x F for large frames); and the quick move of the move tool,
// which shows the lifted pixels at a whole-pixel offset and puts them down
// at the release.
#include "selection/perspective.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/maths.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "deform/warp_tool.h"
#include "selection/free_transform.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/selection_ops.h"
#include "selection/transform_internal.h"
#include "ui/redraw.h"

using namespace cutpx;

namespace {

// Whether the mask preview buffer is the target: a one-layer bundle on a
// mask or in quick-mask mode.
bool maskPreview(const _DOCUMENT& d) {
  // An empty bundle counts as one layer here, the current one.
  return d.bundle.slots.size() <= 1 && (d.layers[d.currentLayer].isMask || d.quickMask.on);
}

void renewPreviewBuffer(_DOCUMENT& d) {
  // The buffer has the size of the canvas, not of the lift, and starts cleared so nothing of the
  // previous frame position remains. Callers read a null cutPreview as the sign to draw into
  // renderdata.
  delete[] d.cutPreview;
  d.cutPreview = nullptr;
  if (maskPreview(d)) d.cutPreview = new uint8_t[size_t(d.canvas.width) * d.canvas.height * 4]();
}

// Writes one lifted pixel into the preview target at canvas offset `at`.
inline void putPreview(_DOCUMENT& d, size_t at, const uint8_t* src, float a, bool toMask) {
  if (toMask) {
    std::memcpy(d.cutPreview + at, src, 4);
    return;
  }
  uint8_t* dst = d.renderdata + at;
  // Blends over what is already there, 100 under 200 at a 0.5 giving 150, and leaves the fourth
  // byte of renderdata alone.
  for (int c = 0; c < 3; ++c) dst[c] = uint8_t(dst[c] * (1 - a) + src[c] * a);
}

}  // namespace

int previewBlockFactor(int minX, int minY, int maxX, int maxY) {
  // A getgipf result of 1399 gives 1, 2100 gives 3 and so blocks of 3 x 3, and from 14000 on the
  // factor stays at 20.
  const int F = int(getgipf(float(minX), float(minY), float(maxX), float(maxY)) / 700);
  return std::min(F, 20);
}

void _DOCUMENT::cutAddcutdFast() {
  if (!cut.active || !cut.pixelsLifted || !cutPixels || !renderdata) return;
  _trail trail("cutAddcutdFast");
  // A quick move shifts by whole pixels, so it needs no perspective mapping.
  if (cut.overSelection) {
    cutAddcutdFastForSel();
    return;
  }
  if (warpActive(cut)) {
    warpPreview(*this);
    return;
  }
  if (!cut.convex()) return;
  const _cut& c = cut;
  const int W = canvas.width, H = canvas.height, lw = c.liftW, lh = c.liftH;
  double quad[8], src[8];
  for (int k = 0; k < 4; ++k) quad[2 * k] = c.corner[k].x, quad[2 * k + 1] = c.corner[k].y;
  if (c.gizmoMode) {
    // A lift from a quadrilateral is read from that quadrilateral inside the buffer, any other
    // from the whole buffer. Both lists follow the corner order of the frame.
    for (int k = 0; k < 4; ++k) src[2 * k] = c.gizmoSrc[k].x, src[2 * k + 1] = c.gizmoSrc[k].y;
  } else {
    const double s[8] = {0, 0, double(lw), 0, double(lw), double(lh), 0, double(lh)};
    std::memcpy(src, s, sizeof s);
  }
  _perspective M;
  // Maps from the frame back to the buffer, so each sampled canvas pixel looks up its own source
  // and an enlarged frame gets no holes.
  if (!M.quadToQuad(quad, src)) return;
  // Holding the box to the canvas is what keeps the offsets into renderdata and cutPreview in
  // range.
  const int minX = std::clamp(c.bounds[0], 0, W), minY = std::clamp(c.bounds[1], 0, H);
  const int maxX = std::clamp(c.bounds[2], 0, W), maxY = std::clamp(c.bounds[3], 0, H);
  int F = previewBlockFactor(minX, minY, maxX, maxY);
  // Only the part being recomposited: pixels outside it already show the preview.
  const int px1 = std::max(minX, canvas.putx1), py1 = std::max(minY, canvas.puty1);
  const int px2 = std::min(maxX, canvas.putx2), py2 = std::min(maxY, canvas.puty2);
  const bool coarse = F >= 3;
  // Factors 0 to 2 all mean every pixel; the loops step by F, so a 0 would never end.
  if (!coarse) F = 1;
  renewPreviewBuffer(*this);
  const bool toMask = cutPreview != nullptr;
  float xs[4], ys[4];
  for (int k = 0; k < 4; ++k) xs[k] = float(c.corner[k].x), ys[k] = float(c.corner[k].y);
  const int bpp = toMask ? 4 : 3;
  uint8_t* target = toMask ? cutPreview : renderdata;
  // Samples the last row of each step: with F 4 and minY 0 the rows are 3, 7 and 11, with F 1
  // every row from minY.
  for (int y = minY + F - 1; y < maxY; y += F) {
    // A block covers rows y to y + F - 1 and is skipped only when all of it lies outside the part
    // being redrawn. With F 4 and py1 10, y 6 ends at row 9 and is skipped, while y 7 reaches row
    // 10 and is drawn.
    if (y + F <= py1 || y >= py2) continue;
    for (int x = minX + F - 1; x < maxX; x += F) {
      if (x + F <= px1 || x >= px2) continue;
      double u = x, v = y;
      M.transform(&u, &v);
      if (u < 0 || v < 0) continue;
      if (!pnpolyf(xs, ys, x + 0.5f, y + 0.5f)) continue;
      // Rounds to the nearest source pixel, 4.6 to 5. From lw - 0.5 on that yields lw, one past
      // the row, which the next test rejects.
      const int su = int(float(u) + 0.5f), sv = int(float(v) + 0.5f);
      if (su >= lw || sv >= lh) continue;
      const uint8_t* s = cutPixels + (size_t(sv) * lw + su) * 4;
      const float a = s[3] / 255.f;
      if (a == 0) continue;
      const size_t at = (size_t(y) * W + x) * 4;
      putPreview(*this, at, s, a, toMask);
      // The rest of the block copies the finished pixel, background included, so a coarse block is
      // one flat colour.
      if (!coarse) continue;
      // The block of F x F pixels from this one, right and down.
      for (int by = y; by < std::min(maxY, y + F); ++by)
        for (int bx = x; bx < std::min(maxX, x + F); ++bx)
          if (by != y || bx != x) std::memcpy(target + (size_t(by) * W + bx) * 4, target + at, size_t(bpp));
    }
  }
}

void _DOCUMENT::cutAddcutdFastForSel() {
  if (!cut.convex() || !cutPixels || !renderdata) return;
  const _cut& c = cut;
  const int W = canvas.width, H = canvas.height;
  const int x0 = c.bounds[0], y0 = c.bounds[1];
  // A part off the canvas is skipped, not shifted: with x0 -10 drawing starts at canvas column 0
  // and reads buffer column 10.
  const int x1 = std::max(0, x0), y1 = std::max(0, y0);
  const int x2 = std::min(W, x0 + c.liftW), y2 = std::min(H, y0 + c.liftH);
  renewPreviewBuffer(*this);
  const bool toMask = cutPreview != nullptr;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const uint8_t* s = cutPixels + (size_t(y - y0) * c.liftW + (x - x0)) * 4;
      if (s[3]) putPreview(*this, (size_t(y) * W + x) * 4, s, s[3] / 255.f, toMask);
    }
}

// ======== The end of a quick move ===================================================

void _DOCUMENT::cutAddcutdFastFinal() {
  _cut& c = cut;
  if (!c.active || !c.convex()) return;
  _trail trail("cutAddcutdFastFinal");
  // The script replays a quick move by this number.
  if (script) script->iargs[1] = 333;
  recordSelectStep(10);
  const int W = canvas.width, H = canvas.height;
  const int x0 = c.bounds[0], y0 = c.bounds[1];
  // The record has to be opened before the first layer is written and is closed after the last
  // one, so it spans the whole change.
  ctrlz.makeBufBundle(x0, y0, x0 + c.liftW, y0 + c.liftH, kUndoTransform, bundle.slots);
  ctrlz.addBufBundle(true);
  uint8_t* old = nullptr;
  if (!c.noSelection) {
    // The old mask is kept until the end, because history still needs it if the new one turns out
    // empty.
    old = selection;
    selectionOutline.clear();
    selection = new uint8_t[size_t(W) * H]();
  }
  const int x1 = std::max(0, x0), y1 = std::max(0, y0);
  const int x2 = std::min(W, x0 + c.liftW), y2 = std::min(H, y0 + c.liftH);
  for (int s : bundle.slots) {
    if (s < 0 || s >= kLayerSlots) continue;
    _layer& l = layers[s];
    if (l.isFolder || !l.liftedPixels) continue;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const uint8_t* src = l.liftedPixels + (size_t(y - y0) * c.liftW + (x - x0)) * 4;
        if (!src[3]) continue;
        // Asked for only after the alpha test, so transparent lifted pixels allocate no tiles.
        uint8_t* dst = pixelForWrite(l, x, y);
        if (!dst) continue;
        float sa = src[3] / 255.f;
        // Alpha 253 and 254 count as opaque (253 / 255 is about 0.992), so the pixel beneath is
        // fully replaced; 252 still blends.
        if (sa > 0.99f) sa = 1;
        const float da = dst[3] / 255.f;
        // Source-over with straight alpha. With da and sa both 0.5, V is 0.75, and the colour
        // takes one third from the layer and two thirds from the lifted pixel.
        const float V = da + sa - da * sa;
        if (V != 0) {
          for (int ch = 0; ch < 3; ++ch) dst[ch] = uint8_t(dst[ch] * da * (1 - sa) / V + src[ch] * sa / V);
          dst[3] = uint8_t(V * 255 + 0.5f);
        }
        if (!c.noSelection) {
          uint8_t& m = selection[size_t(y) * W + x];
          // The coverage of all moved layers adds up, held to 255: two layers at 0.6 give 153 +
          // 153 and end at 255.
          m = uint8_t(std::min(255, m + int(255 * sa)));
        }
      }
    delete[] l.liftedPixels;
    l.liftedPixels = nullptr;
    l.optSetFullBox();
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  ctrlz.addBufBundle(false);
  refresh();
  if (!c.noSelection) {
    const int64_t n = int64_t(W) * H;
    int64_t first = -1, last = -1;
    for (int64_t i = 0; i < n; ++i)
      if (selection[i]) {
        if (first < 0) first = i;
        last = i;
      }
    if (first >= 0) {
      ctrlz.selection(int(first), int(last + 1), selection);
      selectionActive = 1;
      prepareSelect();
    } else {
      // Nothing selected landed on the canvas, so the range of the old mask is recorded instead
      // and the document is left without a selection.
      int64_t of = -1, ol = -1;
      for (int64_t i = 0; old && i < n; ++i)
        if (old[i]) {
          if (of < 0) of = i;
          ol = i;
        }
      if (of >= 0) ctrlz.selection(int(of), int(ol + 1), old, 0, 0, old);
      delete[] selection;
      selection = nullptr;
      selectionActive = 0;
      selectionOutline.clear();
    }
    // Freed only here, after the branch above has passed it to history.
    delete[] old;
    if (ctrlz.bufs && ctrlz.pos >= 1) ctrlz.bufs[ctrlz.pos - 1].v[4] = ctrlzlink::transform;
  }
  freeLiftBuffers(*this);
  // Clears noSelection along with the other flags, so it must follow every test of it above.
  endTransformState(*this);
  markWndDirty(37);
}
