// Rasterising a text into its layer: the glyph coverage of each colour is
// drawn into one reusable one-channel target (rotated about the frame's
// top-left corner, edges sampled bilinearly), then written into the layer's
// tiles, later colours over earlier ones.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_raster.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

constexpr int64_t kTargetStep = 256;
constexpr int64_t kTargetMax = 16384;

bool sameColour(const _rgbaf& a, const _rgbaf& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Bilinear coverage of a glyph bitmap at texel coordinates (u, v), 0 outside.
float sampleGlyph(const _MFTGlyph& g, double u, double v) {
  const int w = int(g.width), h = int(g.height);
  // Texel centres lie at halves: u = 2.5 gives fu = 2 and tx = 0, which is exactly texel 2, while
  // u = 3 mixes texels 2 and 3 equally.
  const double fu = u - 0.5, fv = v - 0.5;
  const int x0 = int(std::floor(fu)), y0 = int(std::floor(fv));
  const double tx = fu - x0, ty = fv - y0;
  auto at = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
    return g.coverage[size_t(y) * size_t(w) + size_t(x)];
  };
  const double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
  const double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
  return float((top * (1 - ty) + bottom * ty) / 255.0);
}

// The coverage is blended with itself as the weight, so 0.5 on an empty pixel stores about 0.25,
// and full coverage replaces what was there.
void blendInto(uint8_t& dst, float s) {
  if (s <= 0) return;
  const float old = dst / 255.0f;
  dst = uint8_t(std::clamp(int(std::lround((s * s + old * (1 - s)) * 255.0f)), 0, 255));
}

}  // namespace

// Works out the target's size and where its pixel (0, 0) falls on the canvas. drawRun and
// copyDatToLayer both rely on these numbers, so they have to come from the same layout.
_textraster textraster::layoutFor(_mtext& t) {
  _textraster r;
  const _textrect rect = t.getAllTextRect();
  const auto pads = t.checkAllTextPads();
  r.pad = pads.first;
  float W = rect.x2 - rect.x1 + float(pads.second), H = rect.y2 - rect.y1;
  float dx = 0, dy = 0;
  // The pads are added before this call because they belong to the unrotated frame; W and H leave
  // it as the size of the rotated box.
  t.calcAngle(&dx, &dy, &W, &H);
  r.width = int64_t(W), r.height = int64_t(H);
  r.dx = dx, r.dy = dy;
  const float A0 = t.lines.empty() ? 0.0f : t.lines[0].getMaxAscender();
  const double top = double(t.posY) - A0;
  // The same point as corners[0] in getAllTextRect(): the frame's top-left corner after rotation,
  // without the pad.
  r.originX = t.posX - std::cos(t.angle) * t.getMaxLeft();
  r.originY = top - std::sin(t.angle) * t.getMaxLeft();
  // From that corner, step back by the pad along the text direction, then by the corner's place
  // inside the rotated box.
  r.left = int64_t(r.originX - std::cos(t.angle) * r.pad - dx);
  r.top = int64_t(r.originY - dy - std::sin(t.angle) * r.pad);
  return r;
}

// The buffer only grows, so texts of similar size reuse it. Its old contents are dropped when it
// does, and an empty request succeeds without allocating.
bool _mtexttool::growRenderTarget(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return true;
  auto grown = [](int64_t have, int64_t need) {
    if (have != 0 && need <= have) return have;
    // Rounds up to whole steps: a need of 300 gives (300 + 255) / 256 * 256 = 512.
    int64_t n = std::max<int64_t>(kTargetStep, (need + kTargetStep - 1) / kTargetStep * kTargetStep);
    return std::min(std::max(n, have), kTargetMax);
  };
  const int64_t nw = grown(renderWidth, w), nh = grown(renderHeight, h);
  if (nw == renderWidth && nh == renderHeight && !renderBuffer.empty()) return true;
  try {
    // Allocated before anything is changed, so on failure the old buffer and its recorded size
    // still agree.
    std::vector<uint8_t> fresh(size_t(nw) * size_t(nh));
    renderBuffer.swap(fresh);
  } catch (const std::bad_alloc&) {
    return false;
  }
  renderWidth = int32_t(nw);
  renderHeight = int32_t(nh);
  return true;
}

void textraster::drawRun(_mtext& t, const _textraster& r, int line, int pos, uint8_t* target, int64_t w,
                         int64_t h) {
  const _msubstr& run = t.lines[size_t(line)].runs[size_t(pos)];
  _mfont* f = mttool.font(run.fontId);
  const _MFTGlyph* g = f ? f->glyphOf(run.text) : nullptr;
  // A letter without coverage draws nothing, but its advance still counts in getSSxpos().
  if (!g || g->coverage.empty()) return;
  // The letter's quad in the block's unrotated frame.
  const double penX = std::trunc(std::trunc(t.calcAddx(line)) + t.getSSxpos(line, pos));
  // The pen is cut to whole pixels, so qx and qy are whole numbers and the straight path can index
  // the bitmap directly.
  const double penY = std::trunc(t.getSSypos(line));
  // bearingY is measured upwards from the baseline while y grows downwards, hence the minus. The
  // pad shifts x only.
  const double qx = penX + int(g->bearingX) + r.pad, qy = penY + int(-g->bearingY);
  const double gw = int(g->width), gh = int(g->height);
  const double c = std::cos(t.angle), s = std::sin(t.angle);
  // Target point of a frame point (u, v): (dx, dy) + R(angle)(u, v).
  double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
  // The rotated quad's bounding box limits the loops below to the pixels the letter can reach.
  for (int k = 0; k < 4; ++k) {
    const double u = qx + ((k == 1 || k == 2) ? gw : 0), v = qy + (k >= 2 ? gh : 0);
    const double x = r.dx + c * u - s * v, y = r.dy + s * u + c * v;
    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  // Clipping to the target keeps row[x] inside the w by h area that render() cleared.
  const int64_t x1 = std::max<int64_t>(0, int64_t(std::floor(minx)));
  const int64_t y1 = std::max<int64_t>(0, int64_t(std::floor(miny)));
  const int64_t x2 = std::min<int64_t>(w, int64_t(std::ceil(maxx)) + 1);
  const int64_t y2 = std::min<int64_t>(h, int64_t(std::ceil(maxy)) + 1);
  const bool straight = t.angle == 0 && r.dx == 0 && r.dy == 0;
  for (int64_t y = y1; y < y2; ++y) {
    uint8_t* row = target + y * w;
    if (straight) {
      // Texels land on pixels: the coverage itself.
      const int64_t gy = y - int64_t(qy);
      if (gy < 0 || gy >= int64_t(gh)) continue;
      const uint8_t* src = g->coverage.data() + gy * int64_t(gw);
      for (int64_t x = x1; x < x2; ++x) {
        const int64_t gx = x - int64_t(qx);
        if (gx >= 0 && gx < int64_t(gw) && src[gx]) blendInto(row[x], src[gx] / 255.0f);
      }
      continue;
    }
    for (int64_t x = x1; x < x2; ++x) {
      // Turns the pixel's centre back by the angle to find the texel it shows. Going from target
      // to glyph leaves no holes, which drawing texels forward could.
      const double px = double(x) + 0.5 - r.dx, py = double(y) + 0.5 - r.dy;
      const double u = c * px + s * py - qx, v = -s * px + c * py - qy;
      // Samples more than half a texel outside are zero anyway, so skipping beyond one texel loses
      // nothing.
      if (u < -1 || v < -1 || u > gw + 1 || v > gh + 1) continue;
      blendInto(row[x], sampleGlyph(*g, u, v));
    }
  }
}

void textraster::copyDatToLayer(_layer& l, const uint8_t* coverage, int64_t stride, int64_t x, int64_t y,
                                int64_t w, int64_t h, const _rgbaf& colour, int index) {
  const int R = int(colour.r * 255 + 0.5f), G = int(colour.g * 255 + 0.5f), B = int(colour.b * 255 + 0.5f);
  for (int64_t i = 0; i < h; ++i) {
    // The layer offset turns canvas rows into grid rows; what falls outside the grid is skipped.
    const int64_t gy = y + i + l.offsetY;
    if (gy < 0 || gy >= gridPixels) continue;
    const uint8_t* src = coverage + i * stride;
    int lastColumn = -1;
    uint8_t* tile = nullptr;
    for (int64_t k = 0; k < w; ++k) {
      const uint8_t s8 = src[k];
      if (!s8) continue;
      const int64_t gx = x + k + l.offsetX;
      if (gx < 0 || gx >= gridPixels) continue;
      const int column = int(gx >> tileShift);
      // The tile is fetched only when the column changes, and only for pixels with coverage, so
      // blank areas request no tiles.
      if (column != lastColumn) tile = l.tileForWrite(column, int(gy >> tileShift)), lastColumn = column;
      uint8_t* p = tile + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      // The first colour lands on tiles render() has just emptied, so it can be stored as it is.
      // Later colours may meet earlier pixels and must be blended.
      if (index == 0) {
        p[0] = uint8_t(std::clamp(R, 0, 255)), p[1] = uint8_t(std::clamp(G, 0, 255)), p[2] = uint8_t(std::clamp(B, 0, 255));
        p[3] = s8;
        continue;
      }
      // Source-over with colours not multiplied by alpha, hence the division by a. With sa = 0.5
      // over an opaque pixel, a = 1 and both colours weigh 0.5.
      const float sa = s8 / 255.0f, d = p[3] / 255.0f, a = sa + d - sa * d;
      if (a == 0) continue;
      const float ks = sa / a, kd = d * (1 - sa) / a;
      p[0] = uint8_t(std::clamp(int(std::clamp(R, 0, 255) * ks + p[0] * kd), 0, 255));
      p[1] = uint8_t(std::clamp(int(std::clamp(G, 0, 255) * ks + p[1] * kd), 0, 255));
      p[2] = uint8_t(std::clamp(int(std::clamp(B, 0, 255) * ks + p[2] * kd), 0, 255));
      p[3] = uint8_t(std::clamp(int(a * 255 + 0.5f), 0, 255));
    }
  }
}

bool textraster::render(_DOCUMENT& d, _mtext& t, int32_t docIndex) {
  // The checks that return false come before any change, so a refused text keeps its old pixels.
  if (t.layerIndex < 0 || t.layerIndex >= kLayerSlots || !d.layers) return false;
  _layer& l = d.layers[t.layerIndex];
  if (!l.tiles) return false;
  // Without fonts nothing can be laid out: the pixels stay.
  if (mttool.families.empty()) return false;
  // Fonts come first because all widths depend on them, and the position is matched to the layer's
  // offset before the layout reads posX and posY.
  mttool.recalcFontsFor(t, docIndex, t.layerIndex);
  t.correctPpx(l.offsetX, l.offsetY);

  l.calculateMinmaxtileAll();
  // The old tile box must be copied before freeTiles(), because the refresh at the end also has to
  // cover the places the text has left.
  const _tilebox old = l.minmaxtile;
  l.freeTiles();
  l.layerpixelsRectValid = 0;

  std::vector<_rgbaf> colours;
  // Colours are listed in the order they first appear, which is also the order of painting: a
  // later one goes over an earlier one where letters overlap.
  for (const _mstrings& line : t.lines)
    for (const _msubstr& run : line.runs)
      if (std::none_of(colours.begin(), colours.end(), [&](const _rgbaf& c) { return sameColour(c, run.color); }))
        colours.push_back(run.color);

  const _textraster r = layoutFor(t);
  // Beyond the target's largest size the text receives no coverage.
  const int64_t w = std::clamp<int64_t>(r.width, 0, kTargetMax), h = std::clamp<int64_t>(r.height, 0, kTargetMax);
  if (!colours.empty() && w > 0 && h > 0 && mttool.growRenderTarget(w, h)) {
    uint8_t* target = mttool.renderBuffer.data();
    for (size_t j = 0; j < colours.size(); ++j) {
      // One target serves every colour, so it is cleared before each. Rows are packed at w, not
      // renderWidth, and the same stride goes to drawRun and copyDatToLayer.
      std::memset(target, 0, size_t(w) * size_t(h));
      for (int line = 0; line < int(t.lines.size()); ++line)
        for (int pos = 0; pos < int(t.lines[size_t(line)].runs.size()); ++pos)
          if (sameColour(t.lines[size_t(line)].runs[size_t(pos)].color, colours[j]))
            drawRun(t, r, line, pos, target, w, h);
      copyDatToLayer(l, target, w, r.left, r.top, w, h, colours[j], int(j));
    }
  }
  l.optSetFullBox();
  l.calculateOpt();

  int64_t x1 = int64_t(std::lround(r.originX - std::cos(t.angle) * r.pad - r.dx));
  int64_t y1 = int64_t(std::lround(r.originY - r.dy - std::sin(t.angle) * r.pad));
  int64_t x2 = x1 + w, y2 = y1 + h;
  // Joins the old area to the new one. Tile numbers become canvas pixels by taking off the offset,
  // and the extra tileSize is there because maxX and maxY name the last tile used.
  if (!old.empty()) {
    x1 = std::min<int64_t>(x1, int64_t(old.minX) * tileSize - l.offsetX);
    y1 = std::min<int64_t>(y1, int64_t(old.minY) * tileSize - l.offsetY);
    x2 = std::max<int64_t>(x2, int64_t(old.maxX) * tileSize - l.offsetX + tileSize);
    y2 = std::max<int64_t>(y2, int64_t(old.maxY) * tileSize - l.offsetY + tileSize);
  }
  // Limits the 64-bit values before they are narrowed to int.
  auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, -gridPixels, gridPixels)); };
  d.refreshRect(clampInt(x1), clampInt(y1), clampInt(x2), clampInt(y2));
  markWndDirty(18);
  return true;
}

// Does nothing without a current document; the result of render() is not passed on.
void _mtext::renderTextToLayer() {
  _DOCUMENT* d = textint::currentDoc();
  if (d) textraster::render(*d, *this, cd);
}
