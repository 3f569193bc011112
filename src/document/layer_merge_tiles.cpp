// Tile mapping and the undo copies shared by merging and dropping layers.
#include "document/layer_merge_tiles.h"

#include <algorithm>

#include "document/document.h"
#include "document/layer_internal.h"
#include "document/layer_merge.h"
#include "foundation/colours.h"
#include "history/undo_records.h"
#include "stroke/blend_modes.h"

using namespace tilegrid;

namespace mergetiles {

_tilemap mapTile(const _layer& source, const _layer& target, int c, int r) {
  // From source grid to canvas (minus the source offset), then to target grid (plus the target
  // offset). With c = 0, a source offset of 1 and a target offset of 0, gx is -1, which gives tc =
  // -1 and px = tileSize - 1.
  const int64_t gx = int64_t(c) * tileSize - source.offsetX + target.offsetX;
  const int64_t gy = int64_t(r) * tileSize - source.offsetY + target.offsetY;
  _tilemap m;
  m.tc = gx >> tileShift;  // arithmetic shift: floor also for negative points
  m.tr = gy >> tileShift;
  m.px = int(gx - m.tc * tileSize);
  m.py = int(gy - m.tr * tileSize);
  return m;
}

int quadrants(const _tilemap& m, _quadrant out[4]) {
  int n = 0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int64_t column = m.tc + i, row = m.tr + j;
      if (column < 0 || row < 0 || column >= gridTiles || row >= gridTiles) continue;
      _quadrant q;
      // With px = 10, the last 10 source columns go to tc + 1 with dx = 10 - tileSize, starting at
      // its column 0, and the ones before them go to tc with dx = 10. With px = 0 the second range
      // is empty and is dropped, so a tile aligned on both axes gives one entry at most.
      q.x1 = i == 0 ? 0 : tileSize - m.px;
      q.x2 = i == 0 ? tileSize - m.px : tileSize;
      q.y1 = j == 0 ? 0 : tileSize - m.py;
      q.y2 = j == 0 ? tileSize - m.py : tileSize;
      if (q.x1 >= q.x2 || q.y1 >= q.y2) continue;
      q.column = int(column);
      q.row = int(row);
      q.slot = q.column + (q.row << gridShift);
      q.dx = m.px - i * tileSize;
      q.dy = m.py - j * tileSize;
      out[n++] = q;
    }
  return n;
}

_tilerecord::_tilerecord(_DOCUMENT& doc, int s, int dp)
    : d(doc), slot(s), depth(dp), seen(size_t(gridSlots), 0) {}

void _tilerecord::inRecord(const std::function<void()>& fn) {
  // The recorder copies from the current layer into the latest record.
  const int current = d.currentLayer;
  d.currentLayer = slot;
  // pos is stepped back so that the wanted record counts as the latest one. fn must not add
  // records, as pos moves forward by the same depth afterwards.
  d.ctrlz.pos -= depth;
  fn();
  d.ctrlz.pos += depth;
  d.currentLayer = current;
}

void _tilerecord::before(int tile) {
  // A second copy would hold pixels already changed, so the first call for a tile wins.
  if (tile < 0 || tile >= gridSlots || seen[size_t(tile)]) return;
  seen[size_t(tile)] = 1;
  order.push_back(tile);
  inRecord([&] { d.ctrlz.addBuf(tile, true); });
}

void _tilerecord::after(bool tidy, bool freeFirst) {
  _layer& l = d.layers[slot];
  inRecord([&] {
    for (int t : order) {
      if (tidy && freeFirst) l.deleteTileIfEmpty(t);
      if (tidy) l.optSetFull(t);
      if (tidy && !freeFirst) l.deleteTileIfEmpty(t);
      d.ctrlz.addBuf(t, false);
    }
  });
}

void tileBoxCanvasRect(const _layer& l, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) {
  x1 = int64_t(l.minmaxtile.minX) * tileSize - l.offsetX;
  y1 = int64_t(l.minmaxtile.minY) * tileSize - l.offsetY;
  x2 = int64_t(l.minmaxtile.maxX) * tileSize - l.offsetX + tileSize;
  y2 = int64_t(l.minmaxtile.maxY) * tileSize - l.offsetY + tileSize;
}

bool rasterizeTexts(_DOCUMENT& d, const std::vector<int32_t>& slots) {
  bool any = false;
  for (int s : slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].isText) any = true;
  if (!any) return false;
  // Text layers keep their glyphs in their tiles: rasterising leaves the
  // pixels and ends the text, which undo gives back.
  d.ctrlz.makeBufBundle(0, 0, d.canvas.width, d.canvas.height, kUndoTextRasterise, slots);
  d.ctrlz.addBufBundle_textRasterize();
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::withNextRedo;
  for (int s : slots)
    if (s >= 0 && s < kLayerSlots) d.layers[s].isText = 0;
  return true;
}

// The owner's alpha times its mask's grey (at the mask's opacity), over the
// owner's tiles, rounded like the merge down.
void applyMaskToOwner(const _layer& m, _layer& o, _tilerecord& rec) {
  if (o.minmaxtile.empty()) return;
  const float op = m.opacity;
  for (int r = std::max(o.minmaxtile.minY, 0); r <= std::min(o.minmaxtile.maxY, gridTiles - 1); ++r)
    for (int c = std::max(o.minmaxtile.minX, 0); c <= std::min(o.minmaxtile.maxX, gridTiles - 1); ++c) {
      const int t = c + (r << gridShift);
      uint8_t* px = o.tiles[t].pixels;
      if (!px) continue;
      rec.before(t);
      const int64_t mx = int64_t(c) * tileSize - o.offsetX + m.offsetX;
      const int64_t my = int64_t(r) * tileSize - o.offsetY + m.offsetY;
      for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
          uint8_t* p = px + (y * tileSize + x) * 4;
          const uint8_t* mp = layerGridPixel(m, mx + x, my + y);
          if (!mp || mp[3] == 0) {
            // The mask has no pixel here: a black background counts as grey 0 and leaves 1 - op of
            // the alpha; a white one leaves it unchanged.
            if (m.maskBlack) p[3] = uint8_t(int((1.0f - op) * float(p[3])));
            continue;
          }
          const float v = float(getBufGammacor(mp));
          // Grey 0 at op 0.5 and alpha 200 gives 0.5 * 200 + 0.5, cut to 100; op 0 gives a factor
          // of 1 and keeps the alpha.
          p[3] = uint8_t(std::min(int((((1.0f - op) * 255.0f + v * op) / 255.0f) * float(p[3]) + 0.5f), 255));
        }
    }
}

}  // namespace mergetiles

namespace mergerule {

void pixel(const uint8_t* s, uint8_t* d, float a, bool viaBlend, bool hidden, bool clip, bool rounded) {
  float ad = hidden ? 0.0f : unit(d[3]);
  float z = 1.0f;
  // Clipping treats d as opaque while mixing and scales the final alpha by its old value z, so the
  // result ends up at about d's former alpha whatever a is.
  if (clip) {
    z = ad;
    ad = 1.0f;
  }
  const float ao = ad + a - ad * a;
  // Both sides are transparent; the divisions by ao below need it to be non-zero.
  if (ao == 0.0f) {
    d[0] = d[1] = d[2] = d[3] = 0;
    return;
  }
  if (!viaBlend) {
    // ws and wd add up to 1: a = 0.5 over ad = 0.5 gives ao = 0.75, ws = 2/3 and wd = 1/3.
    const float ws = a / ao;
    const float wd = ad * (1.0f - a) / ao;
    const float half = rounded ? 0.5f : 0.0f;
    for (int c = 0; c < 3; ++c)
      d[c] = uint8_t(std::min(int(float(d[c]) * wd + float(s[c]) * ws + half), 255));
    // Snaps near-opaque results: ao = 0.995 becomes 255 in the truncating form, but 254 in the
    // rounded one, whose threshold is higher.
    if (double(ao) > (rounded ? 0.999 : 0.99))
      d[3] = 255;
    else
      d[3] = uint8_t(std::min(int(ao * 255.0f + half), 255));
  } else {
    blendf(s, d, a / ao, (1.0f - a) * ad / ao, ad);
    // Truncates in both forms and has no snap to 255: ao = 0.999 gives 254.
    d[3] = uint8_t(std::min(int(ao * 255.0f), 255));
  }
  if (clip) d[3] = uint8_t(int(float(d[3]) * z));
}

}  // namespace mergerule
