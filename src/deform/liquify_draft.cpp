// Liquify on a reduced draft: a three-layer document "Liquify" holding what
// lies below, the liquified content and what lies above, each reduced by the
// downscale factor; and lowering the factor while liquifying, which carries
// the mesh over to the new scale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "deform/liquify.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/trycatch.h"
#include "ui/redraw.h"

using namespace tilegrid;

// Opens the draft in the first free slot from 1 to 9 and returns its index, or -1. The current
// document is the same afterwards; switching to the draft is left to the caller.
int _liquify::newDraftDoc(int w, int h) {
  if (!doc) return -1;
  for (int i = 1; i <= 9; ++i) {
    if (doc[i].isOpen()) continue;
    doc[i].docIndex = i;
    // A small canvas can reduce to nothing: 3 pixels at a factor of 4 give 0, which is raised to
    // 1.
    doc[i].newCanvas(std::max(1, w), std::max(1, h), L"Liquify");
    if (!doc[i].isOpen()) return -1;
    _DOCUMENT& d = doc[i];
    const int keep = cd;
    cd = i;  // newLayer works on the current document
    d.newLayer(0, 2);
    d.newLayer(0, 2);
    cd = keep;
    d.name = L"Liquify";
    d.modified = 0;
    return i;
  }
  return -1;
}

bool _liquify::createAndCopyNewDoc() {
  _trail trail("createAndCopyNewDoc");
  if (!doc || cd < 0 || !doc[cd].isOpen()) return false;
  int slot = -1;
  // The search runs in the same order as in newDraftDoc, so the index returned there can be
  // compared with this one.
  for (int i = 1; i <= 9 && slot < 0; ++i)
    if (!doc[i].isOpen()) slot = i;
  if (slot < 0) return false;  // the source stays untouched
  const int from = cd;
  _DOCUMENT& s = doc[from];
  const int W = s.canvas.width, H = s.canvas.height;
  const size_t full = size_t(W) * size_t(H) * 4;
  std::vector<uint8_t> U, M, A;
  _rectd B = s.getLbundleRect();
  std::vector<int32_t> slots = s.bundle.slots;
  if (slots.empty()) slots.push_back(s.currentLayer);
  const bool loneMask = slots.size() == 1 && s.layers[slots[0]].isMask;
  // A mask has a value where nothing is painted too, as fillSource shows, so alone it covers the
  // whole canvas. checkMemory applies the same rule and has to stay in step.
  if (loneMask) B = _rectd{0, 0, W, H};
  if (B.x1 >= B.x2 || B.y1 >= B.y2) return false;
  try {
    U.assign(full, 0);
    A.assign(full, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Without an underlayer the lower copy stays transparent.
  if (s.underlayer) std::memcpy(U.data(), s.underlayer, full);
  // The bundle content, read through the source copy of the mesh builder.
  const int keepX = srcX, keepY = srcY, keepW = srcW, keepH = srcH;
  // The source rectangle is borrowed to read the bundle at its own box, then put back, because
  // these members belong to the mesh.
  srcX = B.x1;
  srcY = B.y1;
  srcW = B.x2 - B.x1;
  srcH = B.y2 - B.y1;
  buildSourceFromBundle(s);
  M.swap(srcPixels);
  srcX = keepX;
  srcY = keepY;
  srcW = keepW;
  srcH = keepH;
  s.createBufferForPngFromTo(-2, 0, _rectd{0, 0, W, H}, A.data());

  const float f = dscale;
  if (newDraftDoc(int(W / f), int(H / f)) != slot) return false;
  _DOCUMENT& d = doc[slot];
  _docset set;
  set.bgMode = s.bgMode;
  set.colorMode = s.colorMode;
  set.bgColor = s.bgColor;
  d.confirmDocSet(set, true);
  if (liqui.changeDoc) liqui.changeDoc(from, slot);
  else cd = slot;
  d.temporaryFreeMemory(true, false, false);
  // Bottom to top: what lies below, the content at its own box, what lies above. The outer two
  // span the whole canvas.
  reduceBufferAndPutOnLayer(d, _rectd{0, 0, W, H}, f, d.findId(0), U.data());
  reduceBufferAndPutOnLayer(d, B, f, d.findId(1), M.data());
  reduceBufferAndPutOnLayer(d, _rectd{0, 0, W, H}, f, d.findId(2), A.data());
  const int mid = d.findId(1);
  if (mid >= 0) {
    d.changeLayer(mid);
    d.layers[mid].visible = 0;
  }
  d.bundle.reset();
  d.rebuildRenderData_split0();
  d.refresh();
  centerCanvasMarg(d);
  for (int id : {kWndNavigator, kWndTopMenu, kWndLayers, kWndUp}) markWndDirty(id);
  return true;
}

// Carries the mesh from the old scale to the new one, q being old over new: going from 4 to 1
// multiplies positions by 4 and leaves neighbours four times as far apart. Passes with falling
// thresholds then refine it, here 7.9, 3.9, 1.9 and 1.2. The thresholds used are returned.
std::vector<float> _liquify::rescaleMesh(double q) {
  std::vector<float> passes;
  resampling = true;
  // Buckets are keyed by position, so they are emptied and filled again as the points move.
  emptyBuckets();
  for (int i = 0; i < pointCount; ++i) {
    _liqpix& p = points[size_t(i)];
    p.x = float(p.x * q);
    p.y = float(p.y * q);
    p.sx = float(p.sx * q);
    p.sy = float(p.sy * q);
    getRGBA(i);
    buckets[size_t(getNxNy(p.x, p.y))].push_back(i);
  }
  // Below a ratio of 2 the list stays empty and the mesh is only scaled.
  if (q >= 6) passes.push_back(15.9f);
  if (q >= 4) passes.push_back(7.9f);
  if (q >= 2) {
    passes.push_back(3.9f);
    passes.push_back(1.9f);
    passes.push_back(1.2f);
  }
  // The budget is raised but never lowered. A source of 1000 by 1000 guarantees at least
  // 8,000,000.
  insertBudget = std::max<int64_t>(insertBudget, int64_t(srcW) * srcH * 4 + 4000000);
  for (const float t : passes) {
    // pointCount is read anew on each turn, so points added during a pass are visited in it too.
    for (int i = 0; i < pointCount; ++i) {
      if (insertBudget <= 0) break;
      const _liqpix& p = points[size_t(i)];
      // Points without a right or lower neighbour, such as the last column and row, do not start a
      // cell.
      if (p.right < 0 || p.down < 0) continue;
      // getNewPixN files a new point under curTile, so this has to be set before points are
      // inserted.
      curTile = getNxNy(p.x, p.y);
      frameLeft = frameInserts;
      proverkaAdd(i, t);
    }
  }
  resampling = false;
  return passes;
}

void _liquify::changeDscale(float s) {
  // Written as !(s >= 1) so that NaN is refused as well.
  if (!active || framing || s == dscale || !(s >= 1)) return;
  _trail trail("changeDscale");
  if (s > dscale) return;  // the factor can only be lowered
  // Brush undo is dropped before the positions are rescaled, so no step from the old scale can
  // meet the new mesh.
  undo.clearCtrlz();
  if (!doc) return;
  if (dscale != 1 && cd != srcDoc) {
    const int draft = cd;
    // The source document becomes current before the draft is deleted.
    if (liqui.changeDoc) liqui.changeDoc(draft, srcDoc);
    else cd = srcDoc;
    doc[draft].deleteDoc();
  }
  cd = srcDoc;
  layervisible_pop(doc[srcDoc]);
  layervisible_push(doc[srcDoc]);
  const float old = dscale;
  dscale = s;
  // If no draft can be made, liquify carries on at full size; s changes too, because the frame and
  // the ratio below depend on it.
  if (s != 1 && !createAndCopyNewDoc()) dscale = s = 1;
  _DOCUMENT& d = doc[cd];
  // The old copy is released first, so that it does not sit in memory beside the new one.
  std::vector<uint8_t>().swap(srcPixels);
  _rectd R{int(arectInt[0] / s), int(arectInt[1] / s), int(arectInt[2] / s), int(arectInt[3] / s)};
  srcX = R.x1;
  srcY = R.y1;
  srcW = R.x2 - R.x1;
  srcH = R.y2 - R.y1;
  buildSourceFromBundle(d);
  if (s == 1) {
    for (const int sl : d.bundle.slots)
      if (sl >= 0 && sl < kLayerSlots) d.layers[sl].visible = 0;
    if (d.bundle.slots.empty()) d.layers[d.currentLayer].visible = 0;
  }
  // The source rectangle and pixels must already be those of the new scale, because rescaleMesh
  // calls getRGBA for each point.
  rescaleMesh(double(old) / double(s));
  centerCanvasMarg(d);
  d.rebuildRenderData_split0();
  d.refresh();
}
