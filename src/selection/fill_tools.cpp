// The magic wand, the bucket fill and fill-all on the current document.
#include <algorithm>
#include <atomic>
#include <new>

#include "document/document.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/fills.h"
#include "selection/flood_region.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"

namespace {

// Finds the region connected to a click, or takes the whole canvas, and turns it into a selection
// or a fill. Paint and Fill both build a source and settings from selopt and let floodRegion write
// one coverage byte per pixel. Paint combines that with the old selection, while Fill and fillAll
// write colour and alpha into the 16-bit buffer ldataf and pass the touched rectangle to
// mergeFill.
_floodsettings floodSettings() {
  _floodsettings s;
  s.tolerance = int(selopt.tolerance.val);
  s.closeGaps = int(selopt.closeGaps.val);
  s.gapRadius = int(selopt.gapRadius.val);
  s.grow = int(selopt.grow.val);
  s.antialias = selopt.antialias != 0;
  return s;
}

// The composite comes first, then the reference layer, then the current layer. A missing composite
// or an unusable reference slot falls through to the next choice. The result points into the
// document, so it must not outlive the call that uses it.
_floodsource floodSource(const _DOCUMENT& d) {
  _floodsource src;
  src.W = d.canvas.width, src.H = d.canvas.height;
  if (selopt.sampleAll && d.renderdata) {
    src.composite = d.renderdata;
    return src;
  }
  int slot = d.currentLayer;
  if (selopt.sampleReference && d.refLayer >= 0 && d.refLayer < kLayerSlots && d.layers[d.refLayer].arrange >= 0)
    slot = d.refLayer;
  const _layer& l = d.layers[slot];
  src.layer = &l;
  src.greyEmpty = l.isMask || d.quickMask.on;
  src.emptyGrey = l.maskBlack ? 0 : 255;
  return src;
}

void recordFill(int operation, int x, int y, int all) {
  if (!script) return;
  script->iargs[0] = operation;
  script->iargs[1] = x;
  script->iargs[2] = y;
  script->iargs[3] = all;
  script->addRecord(kActionFill);
}

void mergeFill(int x1, int y1, int x2, int y2, int mode) {
  // The blend mode is stored ahead of the merge, with a fence between them to keep that order. The
  // rectangle's far sides are exclusive.
  blendmode.store(mode);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  mazok[0].mlayerToClayerForFill(x1, y1, x2, y2);
}

}  // namespace

void _DOCUMENT::Paint(int x, int y, int variant) {
  if (!isOpen()) return;
  if (script) {
    // The script records where the wand was clicked.
    script->iargs[1] = x;
    script->iargs[2] = y;
  }
  recordSelectStep(6);
  const int W = canvas.width, H = canvas.height;
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  cut.outlineHidden = 0;
  const size_t n = size_t(W) * H;
  uint8_t* fresh = nullptr;
  try {
    // The parentheses zero the mask, so pixels the flood does not reach stay unselected.
    fresh = new uint8_t[n]();
    const _floodsource src = floodSource(*this);
    floodRegion(src, x, y, floodSeed(src, x, y, true), floodSettings(), fresh);
  } catch (const std::bad_alloc&) {
    mtry.myCatch("Paint");
    // Running out of memory leaves the document with no selection: the old mask is freed, its
    // pointer cleared and the outline emptied so that nothing still describes it.
    delete[] fresh;
    delete[] selection;
    selection = nullptr;
    selectionActive = 0;
    selectionOutline.clear();
    selectionOutlineCount = 0;
    return;
  }
  if (selection) {
    const int how = combineOfTool(variant);
    if (how == kCombineIntersect) {
      // The region survives only where the old selection is whole.
      for (size_t i = 0; i < n; ++i) fresh[i] = uint8_t(int(fresh[i] * (selection[i] / 255) + 0.5f));
    } else {
      combineWithOld(fresh, selection, n, how);
    }
  }
  installSelection(fresh, {0, 0, W, H}, 0, int64_t(n));
}

void _DOCUMENT::Fill(int x, int y) {
  if (!isOpen() || !ldataf) return;
  const int W = canvas.width, H = canvas.height;
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  const _layer& l = layers[currentLayer];
  if (!l.visible || l.isFolder) return;
  // An empty layer sampled on its own has no edges to stop a flood, so the whole-canvas path is
  // used. It returns before recordFill because fillAll records its own step.
  if (l.minmaxtile.empty() && !selopt.sampleReference && !selopt.sampleAll) {
    fillAll(true);
    return;
  }
  recordFill(1, x, y, 0);
  const float R = maincolor.r, G = maincolor.g, B = maincolor.b;
  const size_t n = size_t(W) * H;
  uint8_t* region = nullptr;
  try {
    region = new uint8_t[n]();
    const _floodsource src = floodSource(*this);
    floodRegion(src, x, y, floodSeed(src, x, y, false), floodSettings(), region);
  } catch (const std::bad_alloc&) {
    // Nothing has been written yet: the layer stays as it was.
    mtry.myCatch("Fill");
    delete[] region;
    return;
  }
  filltex.validate();
  filltex.makeTexdata(isColorModeLAB());
  // If no texture pixels are available, the fill falls back to the main colour.
  const bool textured = filltex.mode != 0 && filltex.pixels;
  const float opacity = filltex.opacityParam.val;
  const bool lab = isColorModeLAB();
  // Starts inside out and grows with each filled pixel. Here x2 and y2 are the last filled
  // positions, so the merge gets them plus 1, and x2 < x1 means nothing was filled.
  int x1 = W, y1 = H, x2 = -1, y2 = -1;
  for (int py = 0; py < H; ++py) {
    const uint8_t* row = region + size_t(py) * W;
    uint16_t* s = ldataf + size_t(py) * W * 4;
    for (int px = 0; px < W; ++px, s += 4) {
      const int v = row[px];
      // Skipped pixels are not written, so their place in the stroke buffer is left as it is.
      if (!v) continue;
      x1 = std::min(x1, px), x2 = std::max(x2, px);
      y1 = std::min(y1, py), y2 = std::max(y2, py);
      if (textured) {
        uint8_t t[4];
        filltex.getTexPixel(t, px, py, maincolor, lab);
        s[0] = uint16_t(t[0] * 257), s[1] = uint16_t(t[1] * 257), s[2] = uint16_t(t[2] * 257);
        s[3] = uint16_t(int(float(v) * 257 * t[3] / 255 * opacity));
      } else {
        s[0] = uint16_t((int(R) % 256) * 257), s[1] = uint16_t((int(G) % 256) * 257);
        s[2] = uint16_t((int(B) % 256) * 257);
        // Multiplying by 257 stretches a byte over the 16-bit range, 255 becoming 65535. Coverage
        // 128 at opacity 0.5 gives alpha 16448.
        s[3] = uint16_t(int(float(v) * 257 * opacity));
      }
    }
  }
  delete[] region;
  // Texture pixels exist only between makeTexdata and this call, so it must follow the last
  // getTexPixel.
  filltex.releaseTexdata();
  if (x2 < x1) return;
  mergeFill(x1, y1, x2 + 1, y2 + 1, filltex.blendMode);
}

// Fills the selection, or the canvas when there is none, without any flood. Unlike Fill it also
// refuses text layers and bundles of more than one layer. With withSettings false it uses the
// plain main colour and blend mode 0.
void _DOCUMENT::fillAll(bool withSettings) {
  if (!isOpen() || !ldataf) return;
  const _layer& l = layers[currentLayer];
  if (!l.visible || l.isFolder || l.isText || bundle.slots.size() > 1) return;
  const int W = canvas.width, H = canvas.height;
  _rectd r{0, 0, W, H};
  if (withSettings) {
    filltex.validate();
    filltex.makeTexdata(isColorModeLAB());
  }
  const uint8_t* sel = selectionActive ? selection : nullptr;
  if (sel) {
    // A pending lasso rectangle takes precedence over the selection's own bounds; a negative x1
    // means none is pending.
    r = lassoPendingRect.x1 >= 0 ? lassoPendingRect : getSelectRect();
  } else if (l.preserveopacity) {
    getMinMaxTilesRect(currentLayer, &r.x1, &r.y1, &r.x2, &r.y2);
    r.x1 = std::clamp(r.x1, 0, W), r.x2 = std::clamp(r.x2, 0, W);
    r.y1 = std::clamp(r.y1, 0, H), r.y2 = std::clamp(r.y2, 0, H);
    if (r.x1 >= r.x2 || r.y1 >= r.y2) r = {0, 0, W, H};
  }
  r.x1 = std::clamp(r.x1, 0, W), r.x2 = std::clamp(r.x2, 0, W);
  r.y1 = std::clamp(r.y1, 0, H), r.y2 = std::clamp(r.y2, 0, H);
  const bool textured = withSettings && filltex.mode != 0 && filltex.pixels;
  const float opacity = filltex.opacityParam.val;
  const bool lab = isColorModeLAB();
  // Clamped before scaling so the result fits 16 bits. The fraction survives: 127.5 becomes 32767.
  const uint16_t R = uint16_t(std::clamp(maincolor.r, 0.f, 255.f) * 257);
  const uint16_t G = uint16_t(std::clamp(maincolor.g, 0.f, 255.f) * 257);
  const uint16_t B = uint16_t(std::clamp(maincolor.b, 0.f, 255.f) * 257);
  for (int y = r.y1; y < r.y2; ++y) {
    uint16_t* s = ldataf + (size_t(y) * W + r.x1) * 4;
    const uint8_t* m = sel ? sel + size_t(y) * W : nullptr;
    for (int x = r.x1; x < r.x2; ++x, s += 4) {
      if (textured) {
        uint8_t t[4];
        filltex.getTexPixel(t, x, y, maincolor, lab);
        int a = int(t[3] * 257 * opacity);
        if (m) a = int(m[x] / 255.f * a);
        s[0] = uint16_t(t[0] * 257), s[1] = uint16_t(t[1] * 257), s[2] = uint16_t(t[2] * 257);
        s[3] = uint16_t(a);
      } else {
        s[0] = R, s[1] = G, s[2] = B;
        // Unselected pixels inside the rectangle are written too, with alpha 0, so the merge finds
        // a defined value everywhere in it.
        s[3] = uint16_t(m ? int(m[x] * 257 * opacity) : int(opacity * 65535));
      }
    }
  }
  if (withSettings) filltex.releaseTexdata();
  mergeFill(r.x1, r.y1, r.x2, r.y2, withSettings ? filltex.blendMode : 0);
  recordFill(withSettings ? 1 : 0, 0, 0, 1);
}
