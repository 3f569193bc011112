// Refine edge: the edge shift on threads, blur and contrast of the mask,
// the live preview over the layer, and the commit into the selection.
//
// Contents: sliders and opening | refinement | edge shift | preview | closing
#include "selection/refine_edge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/stack_blur.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "platform/message_boxes.h"
#include "selection/selection_ops.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

using namespace tilegrid;

// One session for the whole program. It works on the document at cd, from Start until confirm or
// cancel clears active.
_refineedge refedge;

// ======== Sliders and opening ====================================================

void _refineedge::resetSliders() {
  // The neutral position: set grows only above 0.5 and shrinks only below it, while 0 switches the
  // other three steps off.
  expand = contract = 0.5f;
  smooth = feather = contrast = 0;
}

bool _refineedge::Start() {
  // A second start during a session is refused, because it would save previewed pixels as if they
  // were the layer's own.
  if (active || !doc || !doc[cd].isOpen()) return false;
  _DOCUMENT& d = doc[cd];
  mthr.saver.waitForFileSaving();
  if (!d.selection || !d.selectionActive) {
    MessageBoxW(0, L"Empty area", L"Notice", 0);
    return false;
  }
  resetSliders();
  active = true;
  width = int(d.canvas.width), height = int(d.canvas.height);
  _layer& l = d.layers[d.currentLayer];
  savedTiles.allocate();
  // These copies are what restoreLayer puts back, so they must be taken before the preview first
  // writes to the layer.
  const _slotrange r = tileSlotsMeeting(l, 0, 0, width, height);
  for (int row = r.r1; row <= r.r2; ++row)
    for (int c = r.c1; c <= r.c2; ++c) {
      const _layertile& t = l.tiles[slotOf(c, row)];
      if (t.pixels) savedTiles.save(slotOf(c, row), t.pixels, t.full);
    }
  mask.assign(d.selection, d.selection + size_t(width) * size_t(height));
  if (preview) {
    previewRect = {0, 0, width, height};
    set();
  }
  return true;
}

// ======== Refinement =============================================================

_rectd _refineedge::getSelectRectBuf(const uint8_t* buf) const {
  // The box starts inside out, so the first set pixel defines it. The far edges are exclusive: a
  // single pixel at (4, 7) gives {4, 7, 5, 8}, and an empty mask gives all zeros.
  int x1 = width, y1 = height, x2 = -1, y2 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = buf + size_t(y) * width;
    for (int x = 0; x < width; ++x)
      if (row[x]) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = y;
      }
  }
  if (x2 < 0) return {0, 0, 0, 0};
  return {x1, y1, x2 + 1, y2 + 1};
}

// Pushes greys away from the middle; 0, 127 and 255 stay put. With k = 1, 64 has h = 63/128 and
// drops to 32, while 150 has h = -23/128 and rises to 176. Results below 0 or above 255 are
// clamped before the cast to a byte.
void _refineedge::contrastCurve(float k) {
  for (uint8_t& g : mask) {
    if (g == 0 || g == 255) continue;
    const float h = float(127 - int(g)) / 128;
    const float v = float(g) * (1 - h * k);
    if (h > 0)
      g = h * k > 1 ? 0 : uint8_t(int(v));
    else
      g = uint8_t(std::min(255, int(v)));
  }
}

void _refineedge::set() {
  if (!active || !doc || !doc[cd].isOpen()) return;
  const _DOCUMENT& d = doc[cd];
  if (!d.selection || int(d.canvas.width) != width || int(d.canvas.height) != height) return;
  // Each run starts again from the untouched selection, so moving a slider back undoes its effect
  // instead of adding to it.
  mask.assign(d.selection, d.selection + size_t(width) * size_t(height));
  // The radius runs from just over 1 to 26 at the slider's end; contract mirrors this below 0.5.
  if (expand > 0.5f) shiftEdge((expand - 0.5f) * 50 + 1, true);
  if (contract < 0.5f) shiftEdge((0.5f - contract) * 50 + 1, false);
  if (smooth > 0.01f) {
    // The blur rounds the outline and the curve then tightens the softened edge: smooth 0.5 blurs
    // with radius 10 and sharpens with k = 4.
    stackblurOneChannel(mask.data(), width, height, unsigned(smooth * 20));
    contrastCurve(8 * smooth);
  }
  // The slider reaches radius 301; the blur's tables end at 254.
  if (feather > 0.01f)
    stackblurOneChannel(mask.data(), width, height, unsigned(std::min(kMaxBlurRadius, int(feather * 300 + 1))));
  if (contrast > 0.01f) contrastCurve(30 * contrast);
  if (preview) {
    const _rectd b = getSelectRectBuf(mask.data());
    // The rectangle only widens, so areas drawn for an earlier, larger mask are repainted too. An
    // empty box is left out, as its zeros would stretch the union to the canvas origin.
    if (b.x2 > b.x1)
      previewRect = {std::min(previewRect.x1, b.x1), std::min(previewRect.y1, b.y1),
                     std::max(previewRect.x2, b.x2), std::max(previewRect.y2, b.y2)};
    confirmSetToLayer(previewRect);
  }
}

// ======== Edge shift =============================================================

void _refineedge::shiftBody(float r, bool grow, bool firstWave, int n, int b, _rectd region) {
  // Each source pixel in mask is spread over a disc in mask2, by maximum when growing and minimum
  // when shrinking. Since mask is only read, the result does not depend on the order of pixels or
  // bands.
  const int d = int(r + 1), o = d;
  const int H = height;
  int lo, hi;
  // With H = 100, two bands and d = 5, the first wave covers rows 0 to 44 and 55 to 99. The second
  // is called with n = 1 and covers 40 to 59, the gap plus the rows within reach of it.
  if (firstWave) {
    lo = b == 0 ? 0 : b * (H / n) + d;
    hi = b == n - 1 ? H : (b + 1) * (H / n) - d;
  } else {
    const int B = (b + 1) * (H / (n + 1));
    lo = B - 2 * d, hi = B + 2 * d;
  }
  lo = std::max(lo, region.y1), hi = std::min(hi, region.y2);
  // These sources can change nothing: 0 never raises a maximum and 255 never lowers a minimum.
  const uint8_t skip = grow ? 0 : 255, extreme = grow ? 255 : 0;
  const float r2 = r * r;
  for (int y = lo; y < hi; ++y) {
    const uint8_t* src = mask.data() + size_t(y) * width;
    for (int x = region.x1; x < region.x2; ++x) {
      const uint8_t v = src[x];
      if (v == skip) continue;
      // Leaving out offset +o loses nothing, since o is greater than r and the disc test would
      // reject it.
      for (int dy = -o; dy < o; ++dy) {
        const int ty = y + dy;
        // Writes stay inside the band, which keeps threads of one wave off each other's rows.
        if (ty < lo || ty >= hi) continue;
        uint8_t* dst = mask2.data() + size_t(ty) * width;
        for (int dx = -o; dx < o; ++dx) {
          const int tx = x + dx;
          if (tx < region.x1 || tx >= region.x2 || float(dx * dx + dy * dy) > r2) continue;
          uint8_t& t = dst[tx];
          if (firstWave && t == extreme) continue;
          t = grow ? std::max(t, v) : std::min(t, v);
        }
      }
    }
  }
}

void _refineedge::shiftEdge(float r, bool grow) {
  shiftRect = getSelectRectBuf(mask.data());
  // Starting from a copy keeps every pixel the discs don't reach, and makes an empty mask pass
  // through unchanged.
  mask2 = mask;
  const int o = int(r + 1);
  // The margin gives growth its room, and gives shrinking the zero pixels outside the shape that
  // eat into its edge.
  const _rectd region{std::max(0, shiftRect.x1 - o), std::max(0, shiftRect.y1 - o),
                      std::min(width, shiftRect.x2 + o), std::min(height, shiftRect.y2 + o)};
  if (shiftRect.x2 > shiftRect.x1) {
    int n = std::clamp(threads > 0 ? threads : int(mthr.workerCount), 1, kMaxWorkers);
    // The second wave's bands are 4d rows around each inner boundary H / n
    // apart: with fewer rows than that between them, use fewer threads.
    while (n > 1 && height / n < 4 * o) --n;
    // First wave: n bands with gaps of 2d rows; second: n - 1 bands over
    // the gaps. Bands of one wave never share a row.
    auto wave = [&](bool first, int count) {
      std::vector<std::thread> t;
      for (int b = 0; b < count; ++b) t.emplace_back([=, this] { shiftBody(r, grow, first, count, b, region); });
      for (auto& x : t) x.join();
    };
    if (n == 1) {
      shiftBody(r, grow, true, 1, 0, region);
    } else {
      // The first wave is joined before the second starts, because the second writes again to rows
      // at the ends of the first bands.
      wave(true, n);
      wave(false, n - 1);
    }
  }
  mask.swap(mask2);
  std::vector<uint8_t>().swap(mask2);
}

// ======== Preview ================================================================

void _refineedge::restoreLayer() {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  // Only the tiles over the canvas were saved; content beyond it stays.
  restoreCopies(l, savedTiles, slotsMeeting(l, 0, 0, width, height), true);
  l.optSetFullBox();
}

void _refineedge::confirmSetToLayer(_rectd r) {
  if (!active || !doc) return;
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  // Every preview is painted on the original pixels; otherwise the overlay would build up with
  // each slider move.
  restoreLayer();
  const bool lab = d.isColorModeLAB();
  // Indexed by viewMode: black, white, unused, red. Mode 2 shows the mask itself as opaque grey
  // and needs no colour.
  static const uint8_t rgb[4][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 0, 0}};
  static const uint8_t labc[4][3] = {{1, 128, 128}, {255, 128, 128}, {0, 0, 0}, {255, 255, 230}};
  const uint8_t* col = lab ? labc[std::clamp(viewMode, 0, 3)] : rgb[std::clamp(viewMode, 0, 3)];
  // The blend mode is a global that the painting code shares, so it is set for blendf and put back
  // after the loop.
  const int keepMode = blendmode;
  blendmode = 3;
  const int x1 = std::max(0, r.x1), y1 = std::max(0, r.y1), x2 = std::min(width, r.x2), y2 = std::min(height, r.y2);
  for (int y = y1; y < y2; ++y) {
    const int64_t gy = y + l.offsetY;
    for (int x = x1; x < x2; ++x) {
      const int64_t gx = x + l.offsetX;
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      if (!t) continue;
      uint8_t* p = t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      const uint8_t mv = mask[size_t(y) * width + x];
      // A is the layer's opacity and U the overlay's: 0 where fully selected, 1 where unselected.
      const float A = float(p[3]) / 255, U = 1 - float(mv * 0.0039215686);
      if (viewMode == 2) {
        p[0] = p[1] = p[2] = mv, p[3] = 255;
      } else if (viewMode == 3) {
        // The overlay is at most half opaque, so the layer shows through. Over an opaque
        // unselected pixel u is 0.5 and E is 1, giving red and layer equal weights.
        const float u = U / 2, E = A + u - A * u;
        if (E > 0) {
          uint8_t src[4] = {col[0], col[1], col[2], 255};
          blendf(src, p, u / E, (1 - u) * A / E, A);
        }
        p[3] = uint8_t(int(E * 255));
      } else {
        // Ordinary over-compositing, with E the joint opacity. An opaque 200 under mask 128
        // becomes 100 on black and 227 on white. E = 0 is handled first, since the shares divide
        // by it.
        const float E = U + A - U * A;
        if (E <= 0) {
          std::memset(p, 0, 4);
          continue;
        }
        const float F = (1 - U) * A / E;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(int(float(p[c]) * F + float(col[c]) * U / E));
        p[3] = uint8_t(int(E * 255));
      }
    }
  }
  blendmode = keepMode;
  l.optSetFullBox();
  d.refreshRect(x1, y1, x2, y2);
}

// ======== Closing ================================================================

void _refineedge::disablePreview() {
  // Only the picture is put back; the session, the sliders and the refined mask remain for a later
  // set or confirm.
  if (!active || !doc) return;
  restoreLayer();
  doc[cd].refreshRect(0, 0, width, height);
}

// Also the last step of confirm: it takes the preview off the layer and frees the buffers, but
// does not touch the selection.
void _refineedge::cancel() {
  if (!active) return;
  if (doc) {
    restoreLayer();
    doc[cd].refreshRect(0, 0, width, height);
  }
  savedTiles.freeAll();
  std::vector<uint8_t>().swap(mask);
  active = false;
}

void _refineedge::confirm() {
  if (!active || !doc) return;
  _DOCUMENT& d = doc[cd];
  const bool keep = preview;
  // With the preview off the mask may not reflect the sliders yet, so it is computed now; set then
  // leaves the layer alone.
  if (!preview) set();
  preview = keep;
  d.cut.outlineHidden = 0;
  recordSelectStep(12);
  const size_t n = size_t(width) * size_t(height);
  // If the canvas size has changed since Start, the mask no longer fits: the selection is kept and
  // the session just ends.
  if (mask.size() == n && int(d.canvas.width) == width && int(d.canvas.height) == height) {
    uint8_t* fresh = new uint8_t[std::max<size_t>(n, 1)];
    std::memcpy(fresh, mask.data(), n);
    d.installSelection(fresh, {0, 0, width, height}, 0, int64_t(n));
  }
  cancel();
}

void _refineedge::replay(const float values[5]) {
  const bool keep = preview;
  // Keeps Start and set from painting a preview during a replay; the user's setting returns at the
  // end, also when Start fails.
  preview = false;
  if (Start()) {
    // The values go in after Start, which resets all the sliders.
    expand = values[0], contract = values[1], smooth = values[2], feather = values[3], contrast = values[4];
    confirm();
  }
  preview = keep;
}
