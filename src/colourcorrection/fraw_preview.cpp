// The reduced draft of colour correction: the preview scale, the reduced
// buffers of the source document, the preview worker and the composition
// of the corrected target with the layers below and above.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "colourcorrection/fraw.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/filters_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

constexpr int kPreviewJob = 2;

// Work memory that may not be there: null instead of an exception.
template <typename T>
T* tryAllocate(size_t n) {
  // The trailing () zeroes the array; reduce depends on that, because it adds into its sums from
  // the first pixel on.
  return new (std::nothrow) T[n]();
}

// Lays src over dst where src is visible; dst's alpha stays.
void layOver(const uint8_t* src, uint8_t* dst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
    if (src[3] == 0) continue;
    const float a = src[3] * 0.0039215686f;
    // The result is truncated, not rounded: source 200 at alpha 128 over 100 gives 100.39 + 49.80,
    // stored as 150.
    for (int c = 0; c < 3; ++c) dst[c] = uint8_t(int(src[c] * a + dst[c] * (1 - a)));
  }
}

}  // namespace

float _fraw::chooseScale(float kept, int width, int height) {
  const int M = std::max(width, height);
  // A kept scale survives only while the longer side would still have 512 pixels. For a 4000 x
  // 3000 canvas a kept 0.25 (1000 pixels) stays, while 0.1 (400 pixels) is replaced by 1024 / 4000
  // = 0.256. A canvas whose longer side is under 512 gets 1.
  if (kept == -1 || kept * float(M) < 512 || M < 512) return M > 1024 ? 1024.0f / float(M) : 1.0f;
  return kept;
}

std::vector<float> _fraw::scaleChoices(int width, int height) {
  const int M = std::max(width, height);
  std::vector<float> out{1.0f};
  // Strictly larger, so a side of exactly 2048 does not list full size twice. A side of 3000 gives
  // 1, 0.683, 0.341 and 0.171.
  for (int side : {4096, 2048, 1024, 512})
    if (M > side) out.push_back(float(side) / float(M));
  return out;
}

std::wstring _fraw::getTextOfscale(float scale, int width, int height) {
  const int w = int(float(width) * scale), h = int(float(height) * scale);
  // The small addend lifts a product that lands just below a whole number; otherwise the
  // percentage is cut, so 0.256 shows as 25%.
  const int percent = int(scale * 100 + 0.0001f);
  return std::to_wstring(w) + L"x" + std::to_wstring(h) + L" (" + std::to_wstring(percent) + L"%)";
}

// Works forwards: each source pixel is spread over the four reduced pixels around its scaled
// position, and the sums are divided by the collected weights at the end. `out` must hold w * h *
// 4 bytes. False means that work memory was refused, and `out` may already be written by then.
bool _fraw::reduce(const uint8_t* S, int W, int H, float s, uint8_t* out, int w, int h) {
  if (w <= 0 || h <= 0) return true;
  const size_t n = size_t(w) * size_t(h) * 4;
  float* sums = tryAllocate<float>(n);
  float* weights = tryAllocate<float>(n);
  if (!sums || !weights) {
    delete[] sums;
    delete[] weights;
    return false;
  }
  for (int y = 0; y < H; ++y) {
    const float ys = float(y) * s;
    const int gy = int(ys);
    // A source pixel also writes to row gy + 1 and column gx + 1, so one that lands in the last
    // row or column is left out to stay inside the sums.
    if (gy >= h - 1) continue;
    const float fy = ys - float(gy);
    const uint8_t* row = S + size_t(y) * size_t(W) * 4;
    for (int x = 0; x < W; ++x) {
      const float xs = float(x) * s;
      const int gx = int(xs);
      if (gx >= w - 1) continue;
      const float fx = xs - float(gx);
      const uint8_t* p = row + size_t(x) * 4;
      const size_t at[4] = {(size_t(gy) * w + gx) * 4, (size_t(gy + 1) * w + gx) * 4,
                            (size_t(gy) * w + gx + 1) * 4, (size_t(gy + 1) * w + gx + 1) * 4};
      // The weights add up to 1 and follow the order of `at`: fx 0.25 and fy 0.5 give 0.375,
      // 0.375, 0.125, 0.125.
      const float wt[4] = {(1 - fx) * (1 - fy), (1 - fx) * fy, fx * (1 - fy), fx * fy};
      for (int k = 0; k < 4; ++k) {
        float* su = sums + at[k];
        float* we = weights + at[k];
        su[3] += wt[k] * p[3];
        we[3] += wt[k];
        // A transparent pixel counts towards the alpha average but not the colour. Opaque red and
        // a transparent pixel of equal weight give half alpha and still full red, so hidden colour
        // does not bleed into edges.
        if (p[3] == 0) continue;
        su[0] += wt[k] * p[0], su[1] += wt[k] * p[1], su[2] += wt[k] * p[2];
        we[0] += wt[k], we[1] += wt[k], we[2] += wt[k];
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // Colour weights stay 0 where just transparent pixels contributed; the test avoids dividing by
    // zero and stores 0.
    float v = weights[i] != 0 ? sums[i] / weights[i] : 0;
    v = std::clamp(v, 0.0f, 255.0f);
    out[i] = uint8_t(myround(v));
  }
  delete[] sums;
  delete[] weights;
  if (s != 1) {
    // The sharpening gets a separate copy so that its input and output do not overlap. At scale 1
    // nothing was averaged, and the step is skipped.
    uint8_t* copy = tryAllocate<uint8_t>(n);
    if (!copy) return false;
    std::memcpy(copy, out, n);
    fblur.makeSharpen(copy, out, w, h, 15);
    delete[] copy;
  }
  return true;
}

// Renders at full canvas size and then reduces, so previewScale, previewW and previewH must be set
// first, as makeData does.
bool _fraw::makeReducedBuffer(_DOCUMENT& d, int kind, int to, uint8_t* out) {
  const int W = d.canvas.width, H = d.canvas.height;
  const size_t pixels = size_t(W) * size_t(H);
  uint8_t* S = tryAllocate<uint8_t>(pixels * 4);
  if (!S) return false;
  const _rectd whole{0, 0, W, H};
  bool ok = true;
  if (kind == -5) {
    d.fillBufferByBgc(S);
    // With the target at the bottom, `to` is -1 and the background alone is used.
    if (to >= 0) {
      uint8_t* T = tryAllocate<uint8_t>(pixels * 4);
      if (!T) {
        ok = false;
      } else {
        if (d.createBufferForPngFromTo(0, to, whole, T)) layOver(T, S, pixels);
        delete[] T;
      }
    }
    // Flattens onto white and makes every pixel opaque, because composeInto copies this buffer as
    // its base. A fully transparent pixel becomes 255, 255, 255.
    for (size_t i = 0; i < pixels; ++i) {
      uint8_t* p = S + i * 4;
      const float a = p[3] * 0.0039215686f;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(int(p[c] * a + (1 - a) * 255));
      p[3] = 255;
    }
  } else if (kind == -1 && d.bundle.slots.size() <= 1) {
    const _layer& l = d.layers[d.currentLayer];
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) d.getPixelsFromLayer3(x, y, l, S + (size_t(y) * W + x) * 4);
  } else {
    d.createBufferForPngFromTo(kind, to, whole, S);
  }
  if (ok) ok = reduce(S, W, H, previewScale, out, previewW, previewH);
  delete[] S;
  return ok;
}

void _fraw::releaseDraftBuffers() {
  delete[] srcBuf;
  delete[] dstBuf;
  delete[] belowBuf;
  delete[] aboveBuf;
  // Nulled so that the function can run again: makeData calls it before allocating, and closing
  // calls it once more.
  srcBuf = dstBuf = belowBuf = aboveBuf = nullptr;
}

bool _fraw::makeData() {
  if (!doc || srcDoc < 0 || srcDoc >= kDocumentCount || !doc[srcDoc].isOpen()) return false;
  const int keep = cd;
  // Start calls this with cd already on the draft. It points at the source during the rendering
  // and is put back before either return that follows.
  cd = srcDoc;
  _DOCUMENT& d = doc[srcDoc];
  // The same formula as in createAndCopyNewDoc; if the two differed, createAndDrawRenderData would
  // refuse the draft.
  previewW = std::max(1, int(float(d.canvas.width) * previewScale));
  previewH = std::max(1, int(float(d.canvas.height) * previewScale));
  releaseDraftBuffers();
  const size_t n = size_t(previewW) * size_t(previewH) * 4;
  srcBuf = tryAllocate<uint8_t>(n);
  dstBuf = tryAllocate<uint8_t>(n);
  belowBuf = tryAllocate<uint8_t>(n);
  aboveBuf = tryAllocate<uint8_t>(n);
  bool ok = srcBuf && dstBuf && belowBuf && aboveBuf;
  if (ok && target == 0) {
    const int position = d.layers[d.currentLayer].arrange;
    ok = makeReducedBuffer(d, -5, position - 1, belowBuf) && makeReducedBuffer(d, -2, 0, aboveBuf) &&
         makeReducedBuffer(d, -1, 0, srcBuf);
  } else if (ok) {
    // For other targets the whole document is the source. The below and above buffers stay zeroed,
    // and composeInto reads them only for target 0.
    ok = makeReducedBuffer(d, 0, d.layersCount, srcBuf);
  }
  cd = keep;
  if (!ok) {
    releaseDraftBuffers();
    return false;
  }
  // Unselected pixels are skipped by previewRows, so they must hold the source colour from the
  // start.
  std::memcpy(dstBuf, srcBuf, n);
  calcMidLum(srcBuf, previewW, previewH);
  return true;
}

void _fraw::previewRows(int from, int to) {
  if (!srcBuf || !dstBuf || !doc) return;
  const _DOCUMENT& d = doc[srcDoc];
  const uint8_t* M = d.selection && d.selectionActive ? d.selection : nullptr;
  const size_t W = size_t(d.canvas.width), area = W * size_t(d.canvas.height);
  const float s = previewScale;
  for (int y = from; y < to; ++y) {
    const size_t row = size_t(y) * size_t(previewW) * 4;
    if (!M) {
      setRow(srcBuf + row, dstBuf + row, previewW);
      continue;
    }
    const size_t canvasRow = size_t(float(y) / s) * W;
    for (int x = 0; x < previewW; ++x) {
      // Nearest canvas pixel: at scale 0.25 preview pixel (3, 2) looks up the mask at (12, 8).
      const size_t k = canvasRow + size_t(float(x) / s);
      if (k >= area || M[k] == 0) continue;
      const uint8_t* a = srcBuf + row + size_t(x) * 4;
      uint8_t* b = dstBuf + row + size_t(x) * 4;
      Set(a, b);
      const float m = M[k] * 0.0039215686f;
      // Mixes the corrected colour back towards the source by mask strength: source 100, corrected
      // 200 and mask 64 give 74.90 + 50.20, stored as 125.
      for (int c = 0; c < 3; ++c) b[c] = uint8_t(int(a[c] * (1 - m) + b[c] * m));
    }
  }
}

void _fraw::calculatePreview_coreTHREAD(int k) {
  if (!fraw) return;
  // A negative k, passed when multithreading is off, takes every row on the calling thread.
  const _jobshare share = k < 0 ? _jobshare{0, fraw->previewH} : jobShare(fraw->previewH, k);
  fraw->previewRows(share.from, share.to);
}

void _fraw::composeInto(const uint8_t* pixels, uint8_t* render) const {
  const size_t count = size_t(previewW) * size_t(previewH);
  if (target == 0 && showBelow && belowBuf)
    std::memcpy(render, belowBuf, count * 4);
  else
    std::memset(render, 255, count * 4);
  const _DOCUMENT* d = doc && srcDoc >= 0 && srcDoc < kDocumentCount ? &doc[srcDoc] : nullptr;
  const int layerMode = d && d->isOpen() ? d->layers[d->currentLayer].blendmode : 0;
  if (target != 1 && d && d->bundle.slots.size() <= 1 && layerMode != 0) {
    // blendmode is shared with the correction: calculatePreview stores its own mode there for the
    // rows, and this replaces it, so composing has to follow the row work.
    blendmode.store(layerMode);
    for (size_t i = 0; i < count; ++i) {
      const float a = pixels[i * 4 + 3] * 0.0039215686f;
      blend(pixels + i * 4, render + i * 4, a, 1 - a);
    }
  } else {
    layOver(pixels, render, count);
  }
  if (target == 0 && showAbove && aboveBuf) layOver(aboveBuf, render, count);
}

void _fraw::createAndDrawRenderData(const uint8_t* pixels) {
  if (!doc || !pixels || draftDoc < 1 || draftDoc >= kDocumentCount) return;
  _DOCUMENT& draft = doc[draftDoc];
  // composeInto writes previewW x previewH pixels without looking at the draft, so a buffer of
  // another size must be turned away here.
  if (!draft.isOpen() || !draft.renderdata || draft.canvas.width != previewW ||
      draft.canvas.height != previewH)
    return;
  composeInto(pixels, draft.renderdata);
  draft.refresh();
  draft.needUpload.store(0);
  if (frawHooks.upload) frawHooks.upload(draft);
}

void _fraw::calculatePreview() {
  if (!srcBuf || !dstBuf) return;
  // The tables, the blend mode and the mask count are all set before any row is started.
  calculate(&mapGradient);
  blendmode.store(blendMode);
  maskCount = cnum();
  {
    auto hold = mthr.reserve();
    if (opt.multiThread) {
      registerJob(kPreviewJob, calculatePreview_coreTHREAD);
      mthr.make(kPreviewJob);
    } else {
      calculatePreview_coreTHREAD(-1);
    }
  }
  createAndDrawRenderData(dstBuf);
}
