// Image resize: every layer resampled by two divisors, then the canvas
// changed to the new size, as one undo step (`kUndoImageSize`) that keeps the tiles
// before and after, so undo and redo never resample again.
//
// The step's tile copies (`tiles2`) and groups (`list`) grow as the layers
// are copied; their order is the format the restorer walks: first every
// layer's copies before the resize, then after it, the layers in arrange
// order from the bottom. A group is the layer's tile count n, n tile
// indices, and its grid offsets x and y.
//
// Contents: work buffers | resampling one layer | the operation | restorer
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/image_geometry_internal.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/resample.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "ui/redraw.h"

using namespace tilegrid;

// ---- Work buffers ------------------------------------------------------------

namespace {

// The buffers of the layer being resampled, shared with the worker job.
struct _resizejob {
  const uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  int sw = 0, sh = 0, tw = 0, th = 0, margin = 0;
  float fx = 1, fy = 1;
} job;

[[maybe_unused]] const bool resizeJobRegistered = registerJob(6, &imageResize_coreTHREAD);

// The copies and groups of the step while it is built.
struct _resizestep {
  std::vector<_tile> copies;
  std::vector<int32_t> list;

  ~_resizestep() {
    for (_tile& t : copies) delete[] t.pixels;
  }
  // Copies every allocated tile of the layer's box and appends its group.
  void addGroup(const _layer& l) {
    const size_t countAt = list.size();
    list.push_back(0);
    int32_t n = 0;
    const _tilebox b = l.minmaxtile;
    if (!b.empty()) {
      for (int row = std::max(b.minY, 0); row <= std::min(b.maxY, gridTiles - 1); ++row)
        for (int column = std::max(b.minX, 0); column <= std::min(b.maxX, gridTiles - 1); ++column) {
          const int slot = column + (row << gridShift);
          if (!l.tiles[slot].pixels) continue;
          _tile copy;
          copies.push_back(_tile());
          undoint::copyTile(l.tiles[slot], copy, l.tilePool);
          copies.back() = copy;
          list.push_back(slot);
          ++n;
        }
    }
    list[countAt] = n;
    list.push_back(int32_t(l.offsetX));
    list.push_back(int32_t(l.offsetY));
  }
};

// Puts the groups from (tile entry, list entry) back into the layers; false
// when the record does not hold what the layers need.
bool restoreGroups(_DOCUMENT& d, const _tile* copies, int copyCount, const int32_t* list, int listCount,
                   int copyAt, int listAt) {
  bool ok = true;
  geomint::forEachLayer(d, [&](int s) {
    _layer& l = d.layers[s];
    if (l.isFolder || !ok) return;
    if (listAt >= listCount) {
      ok = false;
      return;
    }
    const int n = list[listAt++];
    if (n < 0 || listAt + n + 2 > listCount || copyAt + n > copyCount) {
      ok = false;
      return;
    }
    l.freeTiles();
    for (int k = 0; k < n; ++k) undoint::restoreTile(l, list[listAt++], copies[copyAt++]);
    l.offsetX = list[listAt++];
    l.offsetY = list[listAt++];
    l.calculateMinmaxtileAll();
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
  });
  return ok;
}

}  // namespace

// ---- Resampling one layer ----------------------------------------------------

void imageResize_coreTHREAD(int worker) {
  const _resizejob& j = job;
  const int from = j.margin, to = j.th - j.margin;
  if (to <= from) return;
  const _jobshare share = jobShare(to - from, worker);
  for (int y = from + share.from; y < from + share.to; ++y) {
    const float sy = float(y) * j.fy;
    const int iy = int(sy);
    const float ry = sy - float(iy);
    uint8_t* row = j.dst + size_t(y) * size_t(j.tw) * 4;
    for (int x = j.margin; x < j.tw - j.margin; ++x) {
      const float sx = float(x) * j.fx;
      const int ix = int(sx);
      getInterpolatedPixel(j.src, ix, iy, double(sx - float(ix)), double(ry), j.sw, j.sh, 0, row + size_t(x) * 4);
    }
    if (worker >= 0) mthr.progress.fetch_add(1);
  }
}

namespace {

// Area accumulation with bilinear splatting: every source pixel spreads onto
// the four target pixels around its scaled place. Colour is the weighted
// mean of the visible pixels, alpha the weighted mean of all of them.
// The image resize maps by the divisors' reciprocals, skips the border
// margin, lets a pixel near the last column or row give its share to the
// neighbours that exist, shows progress and rounds; the reduction of a
// buffer into a layer (Reduce) divides, visits every pixel but drops one
// whose neighbours would not all exist, and truncates.
template <bool Reduce>
bool accumulate(const _resizejob& j, int progressBase, int progressTotal) {
  const size_t n = size_t(j.tw) * size_t(j.th);
  std::vector<float> sums, weights;
  try {
    sums.assign(n * 4, 0.0f);
    weights.assign(n * 2, 0.0f);  // alpha weight, colour weight
  } catch (const std::bad_alloc&) {
    return false;
  }
  const float rx = 1.0f / j.fx, ry = 1.0f / j.fy;
  int lastDrawn = 0;
  for (int y = j.margin; y < j.sh - j.margin; ++y) {
    const float v = Reduce ? float(y) / j.fy : float(y) * ry;
    if (v >= float(j.th)) continue;
    const int jj = int(v);
    const float b = v - float(jj);
    if (Reduce && (jj < 0 || jj >= j.th - 1)) continue;
    if (!Reduce && y - lastDrawn > 10) {
      lastDrawn = y;
      drawProgressBar(progressBase + y, progressTotal, 300, 100, loc ? locText(594) : L"");
    }
    const uint8_t* srow = j.src + size_t(y) * size_t(j.sw) * 4;
    for (int x = j.margin; x < j.sw - j.margin; ++x) {
      const float u = Reduce ? float(x) / j.fx : float(x) * rx;
      if (u >= float(j.tw)) continue;
      const int i = int(u);
      if (Reduce && (i < 0 || i >= j.tw - 1)) continue;
      const float a = u - float(i);
      const uint8_t* p = srow + size_t(x) * 4;
      const float w[4] = {(1 - a) * (1 - b), a * (1 - b), (1 - a) * b, a * b};
      const int ti[4] = {i, i + 1, i, i + 1};
      const int tj[4] = {jj, jj, jj + 1, jj + 1};
      for (int k = 0; k < 4; ++k) {
        if (ti[k] >= j.tw || tj[k] >= j.th) continue;
        const size_t at = size_t(tj[k]) * size_t(j.tw) + size_t(ti[k]);
        sums[at * 4 + 3] += float(p[3]) * w[k];
        weights[at * 2] += w[k];
        if (p[3] != 0) {
          sums[at * 4] += float(p[0]) * w[k];
          sums[at * 4 + 1] += float(p[1]) * w[k];
          sums[at * 4 + 2] += float(p[2]) * w[k];
          weights[at * 2 + 1] += w[k];
        }
      }
    }
  }
  const float rounding = Reduce ? 0.0f : 0.5f;
  for (size_t at = 0; at < n; ++at) {
    uint8_t* out = j.dst + at * 4;
    for (int c = 0; c < 4; ++c) {
      const float wsum = weights[at * 2 + (c == 3 ? 0 : 1)];
      const float value = wsum != 0 ? std::min(sums[at * 4 + c] / wsum, 255.0f) : 0.0f;
      out[c] = uint8_t(int(value + rounding));
    }
  }
  return true;
}

// Writes the target's non-transparent pixels at the layer's grid offset.
void writeTarget(_layer& l, const uint8_t* dst, int tw, int th) {
  for (int y = 0; y < th; ++y) {
    const int64_t gy = l.offsetY + y;
    if (gy < 0 || gy >= gridPixels) continue;
    const uint8_t* row = dst + size_t(y) * size_t(tw) * 4;
    for (int x = 0; x < tw; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      const int64_t gx = l.offsetX + x;
      if (gx < 0 || gx >= gridPixels) continue;
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      std::memcpy(t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, row + x * 4, 4);
    }
  }
}

// Resamples one layer in place; false when its buffers could not be had
// (the layer is then unchanged or emptied; the caller restores it).
bool resampleLayer(_DOCUMENT& d, _layer& l, float fx, float fy, int layerIndex, int layerTotal) {
  if (l.isText) l.text.correctPpx(l.offsetX, l.offsetY);
  const int W = d.canvas.width, H = d.canvas.height;
  const _rectd r = l.getLayerpixelsRect();
  if (l.minmaxtile.empty() || r.x1 == -33333) {
    if (l.isText) l.text.confirmTransform_forImageResize(1.0f / fx, 1.0f / fy);
    return true;
  }
  const bool shrinking = fx > 1 && fy > 1;
  const bool wholeSpan = (r.x1 == 0 && r.x2 == W) || (r.y1 == 0 && r.y2 == H);
  int sw, sh, margin;
  int64_t left, top;  // canvas position of the source buffer's corner
  const _tilebox box = l.minmaxtile;
  if (wholeSpan) {
    sw = r.x2 - r.x1, sh = r.y2 - r.y1, margin = 0;
    left = r.x1, top = r.y1;
  } else {
    sw = (box.maxX - box.minX + 3) * tileSize;
    sh = (box.maxY - box.minY + 3) * tileSize;
    margin = shrinking ? 10 : 4;
    left = int64_t(box.minX - 1) * tileSize - l.offsetX;
    top = int64_t(box.minY - 1) * tileSize - l.offsetY;
  }
  const int tw = int(float(sw) / fx), th = int(float(sh) / fy);
  std::vector<uint8_t> src, dst;
  try {
    src.assign(size_t(sw) * size_t(sh) * 4, 0);
    dst.assign(size_t(std::max(tw, 0)) * size_t(std::max(th, 0)) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The source: whole tiles of the widened box, or the content rectangle.
  for (int row = box.minY; row <= box.maxY; ++row)
    for (int column = box.minX; column <= box.maxX; ++column) {
      const uint8_t* t = l.tiles[column + (row << gridShift)].pixels;
      if (!t) continue;
      const int64_t tx = int64_t(column) * tileSize - l.offsetX - left;
      const int64_t ty = int64_t(row) * tileSize - l.offsetY - top;
      const int x1 = int(std::max<int64_t>(0, -tx)), x2 = int(std::min<int64_t>(tileSize, sw - tx));
      const int y1 = int(std::max<int64_t>(0, -ty)), y2 = int(std::min<int64_t>(tileSize, sh - ty));
      if (x1 >= x2) continue;
      for (int y = y1; y < y2; ++y)
        std::memcpy(src.data() + (size_t(ty + y) * size_t(sw) + size_t(tx + x1)) * 4,
                    t + (y * tileSize + x1) * 4, size_t(x2 - x1) * 4);
    }
  l.freeTiles();
  if (tw > 0 && th > 0) {
    job = _resizejob{src.data(), dst.data(), sw, sh, tw, th, margin, fx, fy};
    if (shrinking) {
      if (!accumulate<false>(job, layerIndex * sh, layerTotal * sh)) return false;
    } else if (opt.multiThread && int64_t(layerTotal) * th >= 1000 && mthr.poolRun.load()) {
      auto hold = mthr.reserve();
      mthr.progress.store(0);
      mthr.makeWithProgressBar(double(layerTotal) * th, 0, 0, L"", 6);
    } else {
      imageResize_coreTHREAD(-1);
    }
    writeTarget(l, dst.data(), tw, th);
  }
  l.offsetX = int64_t(l.offsetX - int64_t(std::roundf(float(left) / fx)));
  l.offsetY = int64_t(l.offsetY - int64_t(std::roundf(float(top) / fy)));
  l.optSetFullBox();
  l.layerpixelsRectValid = 0;
  if (l.isText) l.text.confirmTransform_forImageResize(1.0f / fx, 1.0f / fy);
  return true;
}

}  // namespace

// ---- The operation -----------------------------------------------------------

bool imageResize(_DOCUMENT& d, float fx, float fy, int newWidth, int newHeight) {
  if (!d.layers || !d.ctrlz.bufs || d.quickMask.on) return false;
  if (changeRefused()) return false;
  if (!(fx > 0) || !(fy > 0) || newWidth <= 0 || newHeight <= 0) return false;
  _trail trail("imageResize");
  mthr.saver.waitForFileSaving();
  d.selectDisable();

  const std::vector<int32_t> order = geomint::layersInOrder(d);
  std::vector<int32_t> plain;
  for (int32_t s : order)
    if (!d.layers[s].isFolder) plain.push_back(s);

  _resizestep step;
  std::vector<_mtextbuf> texts;
  int32_t beforeCopies = 0, afterGroups = 0;
  bool ok = true;
  try {
    for (int32_t s : plain)
      if (d.layers[s].isText) {
        texts.emplace_back();
        texts.back().slot = s;
        texts.back().before = d.layers[s].text;
      }
    for (int32_t s : plain) step.addGroup(d.layers[s]);
    beforeCopies = int32_t(step.copies.size());
    afterGroups = int32_t(step.list.size());
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    geomint::outOfMemory();
    return false;
  }

  // Any failure from here on puts the layers back from the copies before.
  int index = 0;
  for (int32_t s : plain) {
    if (!resampleLayer(d, d.layers[s], fx, fy, index++, int(plain.size()))) {
      ok = false;
      break;
    }
  }
  if (ok) {
    try {
      for (_mtextbuf& t : texts) t.after = d.layers[t.slot].text;
      for (int32_t s : plain) step.addGroup(d.layers[s]);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  _tile* copies = nullptr;
  int32_t* list = nullptr;
  if (ok) {
    copies = new (std::nothrow) _tile[step.copies.size() + 1];
    list = new (std::nothrow) int32_t[step.list.size() + 1];
    ok = copies && list;
  }
  if (!ok) {
    delete[] copies;
    delete[] list;
    restoreGroups(d, step.copies.data(), beforeCopies, step.list.data(), afterGroups, 0, 0);
    for (const _mtextbuf& t : texts) d.layers[t.slot].text = t.before;
    d.refresh();
    geomint::outOfMemory();
    return false;
  }

  _ctrlz& h = d.ctrlz;
  if (h.standart()) {
    _ctrlzbuf& b = h.bufs[h.pos];
    std::copy(step.copies.begin(), step.copies.end(), copies);
    std::copy(step.list.begin(), step.list.end(), list);
    b.tiles2 = copies;
    b.list = list;
    b.count = int32_t(step.list.size());
    b.v[0] = d.canvas.height;
    b.v[1] = newHeight;
    b.v[2] = d.canvas.width;
    b.v[3] = newWidth;
    b.v[4] = beforeCopies;
    b.v[5] = afterGroups;
    b.v[7] = int32_t(step.copies.size());
    step.copies.clear();  // the record owns the copies now
    b.texts = std::move(texts);
    b.kind = kUndoImageSize;
    ++h.pos;
  } else {
    delete[] copies;
    delete[] list;
  }
  if (d.paperTexture.enabled)
    d.paperTexture.size = std::clamp(int(float(d.paperTexture.size) / fx), 1, 4096);
  canvasResize(d, newWidth, newHeight, 0, 0);
  noteChangeOf(_changekind::commandDone, d.docIndex);
  return true;
}

// ---- A buffer reduced into a layer -----------------------------------------------

bool reduceBufferAndPutOnLayer(_DOCUMENT& d, _rectd r, float f, int slot, const uint8_t* data) {
  if (!d.layers || slot < 0 || slot >= kLayerSlots || !d.layers[slot].tiles || !data || !(f > 0)) return false;
  _layer& l = d.layers[slot];
  if (l.isFolder) return false;
  const int sw = r.x2 - r.x1, sh = r.y2 - r.y1;
  if (sw <= 0 || sh <= 0) return false;
  const int tw = int(float(sw) / f), th = int(float(sh) / f);
  std::vector<uint8_t> dst;
  try {
    dst.assign(size_t(std::max(tw, 0)) * size_t(std::max(th, 0)) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const _resizejob reduce{data, dst.data(), sw, sh, tw, th, 0, f, f};
  if (tw > 0 && th > 0 && !accumulate<true>(reduce, 0, 0)) return false;
  l.freeTiles();
  if (tw > 0 && th > 0) writeTarget(l, dst.data(), tw, th);
  l.offsetX = int64_t(float(l.offsetX) - float(r.x1) / f);
  l.offsetY = int64_t(float(l.offsetY) - float(r.y1) / f);
  l.optSetFullBox();
  l.layerpixelsRectValid = 0;
  if (slot == d.currentLayer)
    l.makePreviewTexture();
  else
    geomint::thumbnail(l);
  markWndDirty(9);
  markWndDirty(8);
  return true;
}

// ---- Restorer ------------------------------------------------------------------

void geomint::restoreImageResize(_DOCUMENT& d, const _ctrlzbuf& b, bool back) {
  if (!b.tiles2 || !b.list) return;
  const int copyAt = back ? 0 : b.v[4];
  const int listAt = back ? 0 : b.v[5];
  restoreGroups(d, b.tiles2, b.v[7], b.list, b.count, copyAt, listAt);
  const int targetW = back ? b.v[2] : b.v[3];
  const int targetH = back ? b.v[0] : b.v[1];
  if (d.paperTexture.enabled && d.canvas.width > 0)
    d.paperTexture.size =
        std::clamp(int(float(d.paperTexture.size) * float(targetW) / float(d.canvas.width)), 1, 4096);
  canvasResize(d, targetW, targetH, 0, 0);
  for (const _mtextbuf& t : b.texts) undoint::restoreText(d, t.slot, back ? t.before : t.after);
}
