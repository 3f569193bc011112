// Merging a finished stroke (or a fill) from the document's 16-bit stroke
// buffer into the current layer with the brush's blend mode, as one undo
// step; every stroke pixel visited is left empty (0, 1, 0, 0) again.
//
//   1. Per-pixel kernels   2. Stroke merge   3. Fill merge and its worker job
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "aids/mirror.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "brush/recent_brushes.h"
#include "deform/liquify_seam.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "files/background_save.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "stroke/blend_modes.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// Asks the panels that show the current layer's pixels to draw again.
void showMergedStroke() {
  markWndDirty(kWndLayers);
  markWndDirty(kWndNavigator);
}

// ---- 1. Per-pixel kernels ------------------------------------------------------

// A pixel the stroke never reached is left unwritten: on a big canvas most
// of the buffer is pages never touched.
inline void setEmpty(uint16_t* s) { setUntouched(s); }

inline uint8_t round255(float v) {
  const int r = int(v * 255 + 0.5f);
  return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
}

// The settings of one merge, fixed before the tiles are visited.
struct _mergeset {
  bool eraser = false, maskLayer = false, preserve = false;
  const uint8_t* selection = nullptr;  // canvas-sized, or null
  int width = 0;
};

// One row of a tile: `count` stroke pixels s, layer pixels l (null when the
// tile is missing and may not be allocated) and selection bytes sel.
template <bool Eraser, bool Selection>
void mergeRow(uint16_t* s, uint8_t* l, const uint8_t* sel, int count, const _mergeset& m) {
  for (int i = 0; i < count; ++i, s += 4, l += 4) {
    float w = s[3] / 65535.f;
    if constexpr (Selection) {
      if (sel[i] == 0) {
        setEmpty(s);
        continue;
      }
      w *= sel[i] / 255.f;
    }
    if (w == 0) {
      setEmpty(s);
      continue;
    }
    float a = l[3] / 255.f;
    if (a > 0.999f) a = 1;
    const float u = w + a - w * a;
    if (u < 0.0001f) {
      setEmpty(s);
      continue;
    }
    if constexpr (Eraser) {
      if (m.maskLayer) {
        for (int k = 0; k < 3; ++k) l[k] = round255((1 - w) * l[k] / 255.f);
      } else {
        // Also on the mixing pad: its layer lies over the pad's paper, which
        // the eraser uncovers.
        l[3] = round255((1 - w) * l[3] / 255.f);
      }
    } else {
      blendf(s, l, w / u, a * (1 - w) / u, a);
      l[3] = round255(m.preserve ? std::min(a, u) : u);
    }
    setEmpty(s);
  }
}

// Direct mixing: the stroke buffer already holds the finished colour.
void directRow(uint16_t* s, uint8_t* l, const uint8_t* sel, int count, bool preserve) {
  for (int i = 0; i < count; ++i, s += 4, l += 4) {
    if (isUntouched(s)) continue;  // keep the layer
    if (sel && sel[i] == 0) {
      setEmpty(s);
      continue;
    }
    uint8_t nw[4];
    for (int k = 0; k < 4; ++k) nw[k] = uint8_t(s[k] * 255 / 65535.f + 0.5f);
    if (sel && sel[i] < 255) {
      const float k = sel[i] / 255.f;
      const bool newClear = nw[3] == 0, oldClear = l[3] == 0;
      for (int c = 0; c < 3; ++c) {
        const float nv = newClear ? l[c] : nw[c];
        const float ov = oldClear ? nw[c] : l[c];
        l[c] = uint8_t(nv * k + ov * (1 - k));
      }
      if (!preserve) l[3] = uint8_t(nw[3] * k + l[3] * (1 - k));
    } else {
      l[0] = nw[0];
      l[1] = nw[1];
      l[2] = nw[2];
      if (!preserve) l[3] = nw[3];
    }
    setEmpty(s);
  }
}

void emptyRect(int32_t r[4]) { std::memcpy(r, kEmptyRect, sizeof(kEmptyRect)); }

// The canvas pixels [x1, x2) x [y1, y2) inside the grid tile (tx, ty).
struct _tilespan {
  int x1, y1, x2, y2;
};
_tilespan spanOf(const _layer& layer, int tx, int ty, int x1, int y1, int x2, int y2) {
  const int gx = tx * tileSize - int(layer.offsetX), gy = ty * tileSize - int(layer.offsetY);
  return _tilespan{std::max(x1, gx), std::max(y1, gy), std::min(x2, gx + tileSize),
                   std::min(y2, gy + tileSize)};
}

}  // namespace

// ---- 2. Stroke merge ---------------------------------------------------------------

void _mazok::mlayerToClayer() {
  if (this != &mazok[0] || !doc || cd < 0 || !brush) return;
  // A liquify stroke painted nothing: it only closes liquify's step.
  if (liquifyPainting()) {
    liquifyStrokeEnd();
    emptyRect(strokeRect);
    emptyRect(stepRect);
    return;
  }
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || !d.ldataf || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
  _trail trail("mlayerToClayer");
  _layer& layer = d.layers[d.currentLayer];
  const int W = d.canvas.width, H = d.canvas.height;

  if (seaml.on)
    for (_mazok& e : mazok)
      if (e.strokeRect[0] <= e.strokeRect[2])
        seaml.convertRectd(&e.strokeRect[0], &e.strokeRect[1], &e.strokeRect[2], &e.strokeRect[3]);
  int x1 = strokeRect[0], y1 = strokeRect[1], x2 = strokeRect[2], y2 = strokeRect[3];
  if (aftcor == 1 || aftcor == 2) {
    const int g = int(brush->size.val / 2);
    x1 -= g;
    y1 -= g;
    x2 += g;
    y2 += g;
    d.canvas.putx1 = x1;
    d.canvas.puty1 = y1;
    d.canvas.putx2 = x2;
    d.canvas.puty2 = y2;
  }
  // Symmetry's copies lie outside the stroke's own rectangle.
  if (d.mirror && d.mirror->on && !seaml.on) d.mirror->putmlayer(&x1, &y1, &x2, &y2);
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > W) x2 = W;
  if (y2 > H) y2 = H;
  // A stroke wholly off the canvas (or an empty rectangle) changes nothing
  // and must not leave an empty undo step behind.
  if (x1 >= x2 || y1 >= y2) {
    emptyRect(strokeRect);
    emptyRect(stepRect);
    shad.clearShaderTexture();  // nor leave its GPU dabs for the next stroke
    return;
  }

  _layeredit hold;  // keeps the background save off this layer
  // Dabs painted on the GPU come back into the stroke buffer first.
  const bool gpuStroke = shad.Enable(1) && !shad.strokeTexturesClear;
  if (gpuStroke) shad.readStrokeRect(x1, y1, x2, y2);
  _brush* partner = strokePartnerBrush();
  if (partner && d.strokeMask) {
    const int32_t* pr = mazok[1].strokeRect;
    const int px1 = std::max(0, pr[0]), py1 = std::max(0, pr[1]);
    const int px2 = std::min(W, pr[2]), py2 = std::min(H, pr[3]);
    for (int y = py1; y < py2; ++y)
      if (px2 > px1) std::memset(d.strokeMask + size_t(y) * W + px1, 0, size_t(px2 - px1) * 2);
  }
  blendmode.store(layer.isMask ? 0 : brush->blendMode);
  const bool record = aftcor != 1;
  if (record) d.ctrlz.makeBuf(x1, y1, x2, y2, kUndoPixels);

  _mergeset m;
  m.eraser = brush->eraser != 0;
  m.maskLayer = layer.isMask != 0;
  m.preserve = layer.preserveopacity != 0;
  m.selection = d.selectionActive ? d.selection : nullptr;
  m.width = W;

  const int tx1 = std::max(0, (x1 + int(layer.offsetX)) / tileSize - 1);
  const int ty1 = std::max(0, (y1 + int(layer.offsetY)) / tileSize - 1);
  const int tx2 = std::min(gridTiles - 1, (x2 - 1 + int(layer.offsetX)) / tileSize + 1);
  const int ty2 = std::min(gridTiles - 1, (y2 - 1 + int(layer.offsetY)) / tileSize + 1);
  for (int ty = ty1; ty <= ty2; ++ty) {
    for (int tx = tx1; tx <= tx2; ++tx) {
      // Only tiles that hold canvas pixels.
      const _tilespan canvasPart = spanOf(layer, tx, ty, 0, 0, W, H);
      if (canvasPart.x1 >= canvasPart.x2 || canvasPart.y1 >= canvasPart.y2) continue;
      const int slot = tx + (ty << gridShift);
      _layertile& t = layer.tiles[slot];
      if (!(m.preserve && !t.pixels)) layer.calculateMinmaxtile(tx, ty);
      if (record) d.ctrlz.addBuf(slot, true);
      const _tilespan sp = spanOf(layer, tx, ty, x1, y1, x2, y2);
      if (sp.x1 < sp.x2 && sp.y1 < sp.y2) {
        const int count = sp.x2 - sp.x1;
        const int gx = tx * tileSize - int(layer.offsetX), gy = ty * tileSize - int(layer.offsetY);
        for (int y = sp.y1; y < sp.y2; ++y) {
          uint16_t* s = d.ldataf + (size_t(y) * W + sp.x1) * 4;
          if (aftcor == 1 || (!t.pixels && m.preserve)) {
            for (int i = 0; i < count; ++i) setEmpty(s + i * 4);
            continue;
          }
          if (!t.pixels) {
            // Allocated on the first pixel that changes it.
            bool any = false;
            for (int i = 0; i < count && !any; ++i) any = s[i * 4 + 3] != 0 || (dilurfl && !isUntouched(s + i * 4));
            if (!any) {
              for (int i = 0; i < count; ++i) setEmpty(s + i * 4);
              continue;
            }
            // Clear, on the mixing pad too: its paper shows through.
            layer.tileForWrite(tx, ty);
          }
          uint8_t* l = t.pixels + (size_t(y - gy) * tileSize + size_t(sp.x1 - gx)) * 4;
          const uint8_t* sel = m.selection ? m.selection + size_t(y) * W + sp.x1 : nullptr;
          if (dilurfl)
            directRow(s, l, sel, count, m.preserve);
          else if (m.eraser)
            sel ? mergeRow<true, true>(s, l, sel, count, m) : mergeRow<true, false>(s, l, sel, count, m);
          else
            sel ? mergeRow<false, true>(s, l, sel, count, m) : mergeRow<false, false>(s, l, sel, count, m);
        }
      }
      if (t.pixels) {
        if (m.eraser) layer.deleteTileIfEmpty(slot);
        if (layer.tiles[slot].pixels) layer.optSetFull(slot);
      }
      if (record) d.ctrlz.addBuf(slot, false);
    }
  }
  if (m.eraser) layer.calculateMinmaxtileAll();
  layer.calculateOpt();
  // The layer textures follow the merge: a GPU stroke is merged into them
  // where it lies, a CPU one is uploaded.
  if (record && gpuStroke) {
    shad.copyMtexturesToLaytextures();
    // The merge program matches the normal mode and erasing byte for byte;
    // the other modes' products the CPU works out in double precision, so
    // its bytes may land one level off: the layer's own bytes replace them.
    if (brush->blendMode != 0 && !m.eraser && !dilurfl) shad.copyLayerToTextures(&layer, x1, y1, x2, y2);
  } else if (record)
    shad.copyLayerToTextures(&layer, x1, y1, x2, y2);
  if (gpuStroke) shad.clearTouchedTiles();

  brush->formsPack.current = 0;
  if (partner) partner->formsPack.current = 0;
  if (!joinsOn.load()) {
    for (_mazok& e : mazok) {
      emptyRect(e.strokeRect);
      emptyRect(e.stepRect);
    }
  }
  d.modified = 2;
  if (cd != 0 && layer.previewTexture) layer.makePreviewTexture();
  // The layer's thumbnail and the navigator's picture show the stroke once
  // their panels draw again.
  if (cd != 0) showMergedStroke();
  if (aftcor == 2) d.needUpload.store(1);
  if (record) {
    brush->calculateRandTextureValue();
    _property& refill = brush->colorRefill;
    refill.val2 = std::max(0.0f, refill.val2 - refill.val);
    if (partner) {
      const _lentengine lent(1, partner);
      partner->calculateRandTextureValue();
    }
  }
  addCurrentRecentBrush();
}

// ---- 3. Fill merge and its worker job -----------------------------------------------------

namespace {

// The tiles of a fill in row-major order over the rectangle widened by one tile.
struct _filltiles {
  int tx1, ty1, tx2, ty2;
  int count() const { return (tx2 - tx1 + 1) * (ty2 - ty1 + 1); }
};

_filltiles fillTiles(const _layer& layer, int x1, int y1, int x2, int y2) {
  return _filltiles{std::max(0, (x1 + int(layer.offsetX)) / tileSize - 1),
                    std::max(0, (y1 + int(layer.offsetY)) / tileSize - 1),
                    std::min(gridTiles - 1, (x2 - 1 + int(layer.offsetX)) / tileSize + 1),
                    std::min(gridTiles - 1, (y2 - 1 + int(layer.offsetY)) / tileSize + 1)};
}

[[maybe_unused]] const bool fillJobRegistered =
    registerJob(10, &_mazok::mlayerToClayerForFill_coreTHREAD);

}  // namespace

void _mazok::mlayerToClayerForFill(int x1, int y1, int x2, int y2) {
  if (!doc || cd < 0) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || !d.ldataf || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
  _trail trail("mlayerToClayerForFill");
  const int W = d.canvas.width, H = d.canvas.height;
  if (x1 < x2 && y1 < y2) {
    d.canvas.putx1 = x1;
    d.canvas.puty1 = y1;
    d.canvas.putx2 = x2;
    d.canvas.puty2 = y2;
  }
  x1 = std::max(0, x1);
  y1 = std::max(0, y1);
  x2 = std::min(W, x2);
  y2 = std::min(H, y2);
  if (x1 >= W || y1 >= H || x2 <= 0 || y2 <= 0 || x1 >= x2 || y1 >= y2) return;

  _layeredit hold;  // keeps the background save off this layer
  _layer& layer = d.layers[d.currentLayer];
  d.ctrlz.makeBuf(x1, y1, x2, y2, kUndoPixels);
  const _filltiles ft = fillTiles(layer, x1, y1, x2, y2);
  for (int ty = ft.ty1; ty <= ft.ty2; ++ty)
    for (int tx = ft.tx1; tx <= ft.tx2; ++tx) {
      layer.calculateMinmaxtile(tx, ty);
      d.ctrlz.addBuf(tx + (ty << gridShift), true);
    }
  const int count = ft.count();
  {
    auto lock = mthr.reserve();
    mthr.intParams.assign({x1, y1, x2, y2, count});
    if (opt.multiThread && count >= 200)
      mthr.make(10);
    else
      mlayerToClayerForFill_coreTHREAD(-1);
  }
  for (int ty = ft.ty1; ty <= ft.ty2; ++ty)
    for (int tx = ft.tx1; tx <= ft.tx2; ++tx) d.ctrlz.addBuf(tx + (ty << gridShift), false);
  layer.calculateMinmaxtileAll();
  layer.calculateOpt();
  shad.copyLayerToTextures(&layer, x1, y1, x2, y2);
  if (cd != 0 && layer.previewTexture) layer.makePreviewTexture();
  if (cd != 0) showMergedStroke();
  d.needUpload.store(1);
}

void _mazok::mlayerToClayerForFill_coreTHREAD(int worker) {
  if (!doc || cd < 0 || mthr.intParams.size() < 5) return;
  _DOCUMENT& d = doc[cd];
  const int x1 = mthr.intParams[0], y1 = mthr.intParams[1], x2 = mthr.intParams[2],
            y2 = mthr.intParams[3], total = mthr.intParams[4];
  _layer& layer = d.layers[d.currentLayer];
  const int W = d.canvas.width;
  const _filltiles ft = fillTiles(layer, x1, y1, x2, y2);
  const int cols = ft.tx2 - ft.tx1 + 1;
  int from = 0, to = total;
  if (worker >= 0) {
    const int workers = std::max(1, mthr.activeCount.load());
    const int share = total / workers;
    from = worker * share;
    to = worker == workers - 1 ? total : from + share;
  }
  const bool preserve = layer.preserveopacity != 0;
  const uint8_t* selection = d.selectionActive ? d.selection : nullptr;
  for (int k = from; k < to; ++k) {
    const int tx = ft.tx1 + k % cols, ty = ft.ty1 + k / cols;
    const int slot = tx + (ty << gridShift);
    _layertile& t = layer.tiles[slot];
    const _tilespan sp = spanOf(layer, tx, ty, x1, y1, x2, y2);
    if (sp.x1 >= sp.x2 || sp.y1 >= sp.y2) continue;
    const int gx = tx * tileSize - int(layer.offsetX), gy = ty * tileSize - int(layer.offsetY);
    for (int y = sp.y1; y < sp.y2; ++y) {
      uint16_t* s = d.ldataf + (size_t(y) * W + sp.x1) * 4;
      const uint8_t* sel = selection ? selection + size_t(y) * W + sp.x1 : nullptr;
      for (int i = sp.x1; i < sp.x2; ++i, s += 4) {
        float w = s[3] / 65535.f;
        if (sel) {
          const uint8_t v = sel[i - sp.x1];
          if (v == 0) {
            if (s[3] != 0) s[3] = 0;
            continue;
          }
          w *= v / 255.f;
        }
        if (w == 0) continue;
        if (!t.pixels) {
          if (preserve) continue;
          // Each worker allocates only the tiles of its own share.
          t.pixels = new uint8_t[tileBytes];
          if (layer.isMask)
            layer.fillEmptyNULLMaskTile(slot);
          else
            std::memset(t.pixels, 0, tileBytes);
        }
        uint8_t* l = t.pixels + (size_t(y - gy) * tileSize + size_t(i - gx)) * 4;
        float a = l[3] / 255.f;
        if (a > 0.99f) a = 1;
        const float u = w + a - w * a;
        if (u != 0) {
          blendf(s, l, w / u, (1 - w) * a / u, a);
          const float na = preserve ? std::min(a, u) : u;
          l[3] = na > 0.99f ? 255 : uint8_t(255 * na);
        }
        setEmpty(s);
      }
    }
    if (t.pixels) layer.optSetFull(slot);
  }
}
