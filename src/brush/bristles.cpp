// Placing the bristles of a bristle brush, for the CPU dab (genVors) and the
// GPU dab (genVorsShad), and averaging the paint they carry (dirtyForBristle).
#include "brush/bristles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "foundation/foundation_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

constexpr int kSquare = 1024;      // the tip square bristle positions live in
constexpr int kFormSide = 256;     // the form bitmap bristles are placed on
constexpr float kMaxGpuBristles = 52000;

// The paint, own and second colours every new bristle starts with.
_vors freshBristle(float x, float y, _rgbaf own, float weight, int32_t level) {
  _vors v;
  v.x = x;
  v.y = y;
  v.own = own;
  v.weight = weight;
  v.level = level;
  return v;
}

// The record a cloud gets when too few bristles could be placed.
_vors completionBristle() { return freshBristle(0, 0, {255, 255, 255, 1}, 1.0f, 0); }

// The common start of both placements: the size bound, the seed, the
// falloff and the form bitmap (returned, or null for a round tip).
const uint8_t* startPlacement(_brush& b, int& formChannels) {
  _brush& painting = brush ? *brush : b;
  if (painting.size.max > 1000) {
    painting.size.max = 1000;
    if (painting.size.val > 1000) painting.sizeChange(1000 / painting.size.val, false);
  }
  const bool replay = script && script->restoreStroke && (script->mode == 0 || aftcor == 2);
  if (!replay) {
    const long now = long(std::time(nullptr));
    b.bristleSeed = int32_t(now > 0 ? std::rand() % now : std::rand());
  }
  std::srand(unsigned(b.bristleSeed));
  if (b.tipKind != 2 && !b.falloff) b.makeCircleFade();
  b.vorsCount = -1;
  b.angle.val2 = 0;

  formChannels = 1;
  if (b.tipKind != 2) return nullptr;
  if (b.formIndex >= 0 && b.formIndex < numberOfBrforms && b.formIndex < int(brformf.size()))
    brform = &brformf[size_t(b.formIndex)];
  // The form is scaled at the placement's side; the working size is put
  // back too, since a cloud made at a stroke's first dab paints that dab.
  const float keptSize = painting.size.val, keptWorking = painting.size.val2;
  painting.size.val = painting.size.val2 = kFormSide;
  _mazok& engine = mazok[cm >= 0 && cm < 2 ? cm : 0];
  engine.scalebrForm(33, 1);
  painting.size.val = keptSize;
  painting.size.val2 = keptWorking;
  if (!engine.formBuf || engine.brformSide != kFormSide) return nullptr;
  formChannels = engine.formCacheChannels;
  return engine.formBuf;
}

// The coverage of the form bitmap under tip-square position (x, y).
inline int formCoverage(const uint8_t* form, int channels, int x, int y) {
  const size_t at = size_t(y / 4) * kFormSide + size_t(x / 4);
  return channels == 4 ? form[at * 4 + 3] : form[at];
}

// Falloff of the round tip at q (40,000 on the rim): the table when the
// hardness curve is on, else the built-in edge, which is flat 1 inside
// the hard core (*core set).
float roundFalloff(const _brush& b, float q, float coreCap, bool* core) {
  if (b.hardnessCurveOn && b.falloff) {
    if (core) *core = false;
    return b.falloff[int(q)];
  }
  const float h = b.hardness.val < coreCap ? b.hardness.val : coreCap;
  const float e = std::sqrt(q) / 200.6f;
  if (h > e) {
    if (core) *core = true;
    return 1.0f;
  }
  if (core) *core = false;
  const float d = (e - h) / (1 - h);
  return std::exp(-(d * d) / 0.181202f);
}

// The order the CPU dab draws bristles in, then the brush colour.
void completeCloud(_brush& b, bool shuffle, bool dirtObtained) {
  if (b.vorsCount < 1) {
    // Record 0 must be a valid bristle even when none could be placed.
    if (b.vorsCount < 0) b.vors[0] = completionBristle();
    b.vorsCount = 1;
    b.vors[1] = completionBristle();
  }
  const int last = b.vorsCount;
  b.vorsOrder = new int32_t[size_t(last) + 10]();
  for (int i = 0; i <= last; ++i) b.vorsOrder[i] = i;
  if (shuffle)
    for (int pass = 0; pass < 3; ++pass)
      for (int k = 0; k <= last; ++k) {
        const int a = std::rand() % last;
        const int c = std::rand() % last;
        const int32_t t = b.vorsOrder[a];
        b.vorsOrder[a] = b.vorsOrder[c];
        b.vorsOrder[c] = t;
      }
  const _rgbaf c = b.dirty && dirtObtained ? b.dirtColor : maincolor;
  setBrushColor(c.r, c.g, c.b);
}

void releaseCloud(_brush& b) {
  delete[] b.vors;
  delete[] b.vorsOrder;
  b.vors = nullptr;
  b.vorsOrder = nullptr;
}

// The level table of a brush whose size varies: size threshold (0 none),
// tries, minimum spacing.
constexpr int kLevels[13][3] = {
    {0, 14, 714},    {0, 15, 609},    {6, 20, 353},    {10, 50, 312},  {16, 50, 140},
    {25, 50, 115},   {38, 100, 74},   {58, 100, 38},   {88, 200, 25},  {133, 500, 15},
    {201, 1000, 10}, {302, 7000, 7},  {453, 10000, 5}};

}  // namespace

// ---- Shared rules ---------------------------------------------------------------

float gpuBristleTarget(const _brush& b) {
  // A quarter of the tip's area times the density gives too few bristles
  // below a size of about 120 to paint the solid band the CPU's cloud paints
  // (30 times size times density): the larger of the two counts.
  const float area = b.size.val * b.size.val * b.feature.val * 0.25f;
  const float cpu = 30 * b.size.val * b.feature.val;
  const float d = area > cpu ? area : cpu;
  return d < kMaxGpuBristles ? d : kMaxGpuBristles;
}

bool bristleSizeConstant(const _brush& b) {
  if (!(b.ctrl[0].off || b.numOfEnabledCtrl(0) == 0)) return false;
  if (b.mainBrush >= 0 && b.mainBrush < int(brushf.size())) {
    const _brush& m = brushf[size_t(b.mainBrush)];
    if (m.follow[kFollowSize - 1] && !(m.ctrl[0].off || m.numOfEnabledCtrl(0) == 0))
      return false;
  }
  return true;
}

int gpuBristleLevels(const _brush& b, bool constantSize, _bristlelevel out[14]) {
  // A size below one pixel counts as one, so the spacing never divides by 0.
  int size = int(b.size.val);
  if (size < 1) size = 1;
  int n = 0;
  if (constantSize) {
    out[n++] = {0, size * 20000 / 1024, 2048 / size};
  } else {
    for (int j = 0; j < 13; ++j)
      if (kLevels[j][0] == 0 || size > kLevels[j][0]) out[n++] = {j, kLevels[j][1], kLevels[j][2]};
    // The table's spacings stop well short of the count at common sizes
    // (at size 45 a pass holds about 45 bristles): a last level at the
    // constant size's spacing, two pixels at full size, fills each pass of
    // a round tip in; a form tip is filled in over all passes at once.
    out[n++] = {13, size * 20000 / 1024, 2048 / size};
  }
  if (b.bristleSize.val > 1.2f)
    for (int i = 0; i < n; ++i) out[i].spacing = int(float(out[i].spacing) + b.bristleSize.val * 3);
  return n;
}

// ---- CPU placement ------------------------------------------------------------------

void _brush::genVors() {
  if (!isBristle) return;
  if (shad.Enable(2)) {
    genVorsShad();
    return;
  }
  bool dirtObtained = false;
  if (dirty && vors && vorsCount >= 0) dirtObtained = dirtyForBristleAverage();

  int formChannels = 1;
  const uint8_t* form = startPlacement(*this, formChannels);
  const bool formTip = tipKind == 2;
  const float g = 30 * size.val * feature.val;
  releaseCloud(*this);
  const size_t capacity = size_t(g + 10 > 10 ? g + 10 : 10);
  vors = new _vors[capacity];

  for (int i = 0; float(i) < g; ++i) {
    float x = 0, y = 0, base = 0;
    _rgbaf colour{1, 1, 1, 1};
    bool placed = false;
    if (formTip) {
      for (int t = 0; t < 100 && !placed; ++t) {
        x = float(std::rand() % 944 + 40);
        y = float(std::rand() % 944 + 40);
        const int c = form ? formCoverage(form, formChannels, int(x), int(y)) : 0;
        if (gradientMode == 0) {
          float tt = ((x - 512) * (x - 512) + (y - 512) * (y - 512)) * 2.4f * 0.15258789f / 40000;
          if (tt < 0.01f) tt = 0.01f;
          if (tt > 1) tt = 1;
          colour = grad.getRgbaf(tt);
        } else if (gradientMode == 1) {
          colour = grad.getRgbaf(((x - 40) / 0.707f) / 1024);
        }
        if (c > 2) {
          placed = true;
          base = float(c) / 255;
        }
      }
    } else {
      float w = 0;
      for (int t = 0; t < 100; ++t) {
        x = float(std::rand() % kSquare);
        y = float(std::rand() % kSquare);
        const float q = ((x - 512) * (x - 512) + (y - 512) * (y - 512)) * 0.152587890625f;
        if (q >= 40000) {
          w = 0;
          continue;
        }
        w = roundFalloff(*this, q, 0.9855932f, nullptr);
        if (gradientMode == 0)
          colour = grad.getRgbaf(q / 40000);
        else if (gradientMode == 1)
          colour = grad.getRgbaf(x / 1024);
        if (w > 0.01f) break;
      }
      placed = w >= 0.01f;
      base = w;
    }
    if (gradientMode == -1) colour = {1, 1, 1, 1};
    if (!placed) continue;
    const float jx = float(std::rand() % 10 - 5) / 10;
    const float jy = float(std::rand() % 10 - 5) / 10;
    vors[size_t(++vorsCount)] = freshBristle(x + jx, y + jy,
                                             {colour.r * 255, colour.g * 255, colour.b * 255, 1},
                                             base * colour.a, 0);
  }
  completeCloud(*this, true, dirtObtained);
}

// ---- GPU placement ------------------------------------------------------------------

void _brush::genVorsShad() {
  if (!isBristle) return;
  const bool dirtObtained = shad.dirtyForBristleShad();
  int formChannels = 1;
  const uint8_t* form = startPlacement(*this, formChannels);
  const bool formTip = tipKind == 2;
  const float target = gpuBristleTarget(*this);
  releaseCloud(*this);
  vors = new _vors[size_t(target + 10)];

  const bool constant = bristleSizeConstant(*this);
  _bristlelevel levels[14];
  const int levelCount = gpuBristleLevels(*this, constant, levels);
  // A form tip's last level is the fill below, run over all passes at once.
  const int passLevels = formTip ? levelCount - 1 : levelCount;
  std::vector<_vors> passes[5];
  std::vector<uint8_t> grid(size_t(kSquare) * kSquare);
  int placed = 0;
  bool full = false;

  // A point of the tip drawn at random where it has paint, its weight in v.
  auto candidate = [&](int& x, int& y, float& v) {
    for (int c = 0; c < 10; ++c) {
      x = std::rand() % kSquare;
      y = std::rand() % kSquare;
      if (formTip) {
        v = form ? float(formCoverage(form, formChannels, x, y)) / 255 : 0;
        if (v > 0.003f) return true;
      } else {
        const float q = float((x - 512) * (x - 512) + (y - 512) * (y - 512)) * 0.152587890625f;
        if (q >= 40000) continue;
        bool core = false;
        v = roundFalloff(*this, q, 0.9855932f, &core);
        if (core || v > 0.003f) return true;
      }
    }
    return false;
  };
  auto near = [](const std::vector<_vors>& in, int x, int y, float m2) {
    for (const _vors& o : in) {
      const float dx = o.x - float(x), dy = o.y - float(y);
      if (dx * dx + dy * dy < m2) return true;
    }
    return false;
  };

  for (int pass = 0; pass < 5 && !full; ++pass) {
    std::fill(grid.begin(), grid.end(), 0);
    std::vector<_vors>& mine = passes[pass];
    for (int li = 0; li < passLevels && !full; ++li) {
      const _bristlelevel& L = levels[li];
      const int m = L.spacing;
      const float m2 = float(m) * float(m);
      for (int t = 0; t < L.tries && !full; ++t) {
        for (int attempt = 0; attempt < 3; ++attempt) {
          int x = 0, y = 0;
          float v = 0;
          if (!candidate(x, y, v)) continue;
          bool rejected = false;
          if ((!constant && L.level <= 6) || placed <= 300) {
            rejected = near(mine, x, y, m2);
          } else {
            const int y0 = y - m < 0 ? 0 : y - m, y1 = y + m >= kSquare ? kSquare - 1 : y + m;
            const int x0 = x - m < 0 ? 0 : x - m, x1 = x + m >= kSquare ? kSquare - 1 : x + m;
            for (int gy = y0; gy <= y1 && !rejected; ++gy) {
              const uint8_t* row = grid.data() + size_t(gy) * kSquare;
              for (int gx = x0; gx <= x1; ++gx)
                if (row[gx]) {
                  rejected = true;
                  break;
                }
            }
          }
          if (rejected) continue;
          grid[size_t(y) * kSquare + size_t(x)] = 1;
          mine.push_back(freshBristle(float(x), float(y), {255, 255, 255, 1}, v, L.level));
          if (float(++placed - 1) >= target) full = true;
          break;
        }
      }
    }
  }

  // The fill of a form tip. The table's spacings stop well short of the
  // count at common sizes, and a cloud thinner than the CPU's paints the
  // band in faint streaks. Bristles added at random apart from each other
  // pack along the faint rims of a form's small patches, where a bristle has
  // the fewest neighbours, and the band comes out paler than the CPU's,
  // whose bristles cover the form evenly. So the fill first lays a lattice
  // over the tip with about as many cells where the form has paint as
  // bristles are still wanted (cells of at least 0.8 pixels at the set
  // size), and puts one bristle at a random point of the middle half of each
  // cell that has paint there: as even as the CPU's cloud. Cell (i, j) goes
  // to pass (i + 2 j) mod 5, or, when a bristle of that pass is within 1.25
  // pixels along both a row and a column, to the next pass that has room
  // for it: the GPU draws a pass's bristles at once, and two that meet on a
  // pixel paint in either order. A form too small for its share of cells
  // that far apart gets the rest at random, each pass up to its share, at
  // spacings from the level's down to a pixel.
  if (passLevels < levelCount && !full && form) {
    const _bristlelevel& L = levels[levelCount - 1];
    int painted = 0;
    for (int i = 0; i < kFormSide * kFormSide; ++i)
      painted += (formChannels == 4 ? form[size_t(i) * 4 + 3] : form[i]) > 0;
    const float wanted = target + 1 - float(placed);
    const float pixel = 1024 / std::max(1.0f, size.val);
    const float cell = std::max(pixel * 0.8f, std::sqrt(float(painted) * 16 / std::max(1.0f, wanted)));
    const float gap = pixel * 1.25f;
    const int side = std::max(1, int(std::ceil(float(kSquare) / cell)));
    // Each pass's bristles by squares of the gap, for the check that none
    // is within it.
    const int bucket = std::max(1, int(std::ceil(gap))), buckets = kSquare / bucket + 1;
    std::vector<int32_t> heads[5], links[5];
    auto file = [&](int p, const _vors& v) {
      int32_t& h = heads[p][size_t(int(v.y) / bucket) * size_t(buckets) + size_t(int(v.x) / bucket)];
      links[p].push_back(h);
      h = int32_t(links[p].size()) - 1;
    };
    auto apart = [&](int p, float x, float y) {
      const int bx = int(x) / bucket, by = int(y) / bucket;
      for (int gy = std::max(0, by - 1); gy <= std::min(buckets - 1, by + 1); ++gy)
        for (int gx = std::max(0, bx - 1); gx <= std::min(buckets - 1, bx + 1); ++gx)
          for (int32_t k = heads[p][size_t(gy) * size_t(buckets) + size_t(gx)]; k >= 0; k = links[p][size_t(k)]) {
            const _vors& o = passes[p][size_t(k)];
            if (std::fabs(o.x - x) < gap && std::fabs(o.y - y) < gap) return false;
          }
      return true;
    };
    for (int p = 0; p < 5; ++p) {
      heads[p].assign(size_t(buckets) * size_t(buckets), -1);
      for (const _vors& v : passes[p]) file(p, v);
    }
    std::vector<int32_t> cells(size_t(side) * size_t(side));
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = int32_t(k);
    // In random order, so that a lattice with more cells than bristles
    // wanted leaves no part of the tip out.
    for (size_t k = cells.size(); k > 1; --k) std::swap(cells[k - 1], cells[size_t(std::rand()) % k]);
    for (size_t k = 0; k < cells.size() && float(placed - 1) < target; ++k) {
      const int ci = cells[k] % side, cj = cells[k] / side;
      const float u = float(std::rand() % 1024) / 1024, w = float(std::rand() % 1024) / 1024;
      const int x = int((float(ci) + 0.25f + 0.5f * u) * cell), y = int((float(cj) + 0.25f + 0.5f * w) * cell);
      if (x >= kSquare || y >= kSquare) continue;
      const float v = float(formCoverage(form, formChannels, x, y)) / 255;
      if (v <= 0.003f) continue;
      for (int t = 0; t < 5; ++t) {
        const int p = (ci + 2 * cj + t) % 5;
        if (!apart(p, float(x), float(y))) continue;
        passes[p].push_back(freshBristle(float(x), float(y), {255, 255, 255, 1}, v, L.level));
        file(p, passes[p].back());
        ++placed;
        break;
      }
    }
    const int closest = std::max(1, int(pixel));
    const size_t share = size_t(target / 5);
    for (int pass = 0; pass < 5 && float(placed - 1) < target; ++pass) {
      std::vector<_vors>& mine = passes[pass];
      int m = L.spacing;
      for (int misses = 0; mine.size() < share && float(placed - 1) < target;) {
        int x = 0, y = 0;
        float v = 0;
        if (candidate(x, y, v) && !near(mine, x, y, float(m) * float(m))) {
          mine.push_back(freshBristle(float(x), float(y), {255, 255, 255, 1}, v, L.level));
          ++placed;
          misses = 0;
        } else if (++misses >= L.tries) {
          if (m <= closest) break;
          m = std::max(closest, m * 3 / 4);
          misses = 0;
        }
      }
    }
  }

  bristleData.assign(5, 0);
  for (int pass = 0; pass < 5; ++pass) {
    for (const _vors& v : passes[pass]) vors[size_t(++vorsCount)] = v;
    bristleData[size_t(pass)] = vorsCount;
  }
  completeCloud(*this, false, dirtObtained);
}

// ---- Dirt ----------------------------------------------------------------------------

bool _brush::dirtyForBristleAverage() {
  if (!vors || vorsCount < 0) return false;
  int c = vorsCount;
  // Large clouds are sampled by their first tenth.
  if (c > 300) c = c / 10;
  if (c < 1) c = 1;
  double r = 0, g = 0, b = 0;
  for (int i = 0; i < c; ++i) {
    r += vors[i].color.r;
    g += vors[i].color.g;
    b += vors[i].color.b;
  }
  dirtColor = {float(int(r / c + 0.5)), float(int(g / c + 0.5)), float(int(b / c + 0.5)), 1.0f};
  return true;
}

bool _brush::dirtyForBristle() {
  if (!isBristle || !dirty) return false;
  if (!dirtyForBristleAverage()) return false;
  return dirty != 0;
}
