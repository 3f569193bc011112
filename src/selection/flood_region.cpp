// The shared region finder of the magic wand and the bucket fill.
#include "selection/flood_region.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/layer.h"
#include "document/layer_internal.h"
#include "selection/selection_ops.h"

// Flood fill over an explicit stack, with the mask itself serving as visited map and working
// state. floodRegion marks matching pixels 255, then may run antiAliasingSelect, closeGaps and
// secondFill in that order: the first puts boundary pixels of value 1 around the region, the
// second draws barriers of 1 between them, the third refills from the seed and drops what the
// barriers cut off. Growth and smoothing come last. Colours arrive through pixel, which returns
// false with a zeroed result for an unallocated layer pixel, so floodMatches can tell it from a
// stored transparent one.
bool _floodsource::pixel(int x, int y, uint8_t* out) const {
  if (composite) {
    std::memcpy(out, composite + (size_t(y) * W + x) * 4, 4);
    out[3] = 255;
    return true;
  }
  const uint8_t* p = layer ? layerGridPixel(*layer, x + layer->offsetX, y + layer->offsetY) : nullptr;
  if (!p) {
    std::memset(out, 0, 4);
    return false;
  }
  std::memcpy(out, p, 4);
  return true;
}

_rgba floodSeed(const _floodsource& src, int x, int y, bool wandGrey) {
  uint8_t p[4];
  src.pixel(x, y, p);
  // Alpha 0 covers both an unallocated pixel, which pixel zeroed, and a stored transparent one, so
  // both seed as opaque grey.
  if (wandGrey && !src.composite && src.greyEmpty && p[3] == 0)
    return {src.emptyGrey, src.emptyGrey, src.emptyGrey, 255};
  return {p[0], p[1], p[2], p[3]};
}

namespace {

bool colourNear(_rgba s, const uint8_t* p, int T) {
  const int dr = std::abs(int(s.r) - p[0]), dg = std::abs(int(s.g) - p[1]), db = std::abs(int(s.b) - p[2]);
  // The comparisons are strict: at tolerance 30 a channel difference of 29 passes and 30 fails,
  // and at tolerance 0 even the seed's own colour fails.
  return int((dr + dg + db) * 0.333) < T && dr < T && dg < T && db < T;
}

}  // namespace

bool floodMatches(const _floodsource& src, _rgba seed, int x, int y, int T) {
  if (x < 0 || y < 0 || x >= src.W || y >= src.H) return false;
  uint8_t p[4];
  const bool allocated = src.pixel(x, y, p);
  if (src.composite) return colourNear(seed, p, T);
  if (allocated) {
    // A seed of alpha below 20 is compared by alpha alone: with seed alpha 0 and tolerance 30,
    // stored pixels of alpha 0 to 29 match whatever their colour.
    if (seed.a < 20) return std::abs(int(seed.a) - p[3]) < T;
    return p[3] >= 5 && colourNear(seed, p, T);
  }
  if (src.greyEmpty) {
    // The empty grey is opaque, so such a seed is at least 236 away from it and matches only at a
    // tolerance above that.
    if (seed.a < 20) return std::abs(int(seed.a) - 255) < T;
    const uint8_t g[4] = {src.emptyGrey, src.emptyGrey, src.emptyGrey, 255};
    return colourNear(seed, g, T);
  }
  return seed.a < 20 && seed.a < T;
}

// ======== Gap closing ===============================================================

void antiAliasingSelect(uint8_t* m, int W, int H) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t& v = m[size_t(y) * W + x];
      if (v != 0) continue;
      // Border pixels are settled before the neighbour loop, which would read outside the mask for
      // them. Working in place does not spread the boundary, because the loop looks for 255 and
      // only 1 is written.
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
        v = 1;
        continue;
      }
      for (int dy = -1; dy <= 1 && v == 0; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (m[size_t(y + dy) * W + x + dx] == 255) {
            v = 1;
            break;
          }
    }
}

bool findWay(int from, int to, uint8_t* m, int W, int H, std::vector<int32_t>& stack,
             std::vector<int32_t>& visited) {
  const int total = W * H;
  stack.clear();
  visited.clear();
  bool found = false;
  if (from < 0 || from >= total) return false;
  stack.push_back(from);
  // 2 marks an entered pixel. It keeps the mark after being popped, so the walk enters it once and
  // must end. The start is set to 1 with the others at the end, so it has to be 1 on entry.
  m[from] = 2;
  visited.push_back(from);
  const int steps[4] = {1, W, -1, -W};
  while (!stack.empty() && !found) {
    const int at = stack.back();
    bool moved = false;
    // At the step limit the path is not extended but popped, so the walk backs up and tries
    // another branch. The stack therefore peaks at 301 entries, which is what closeGaps reserves.
    if (int(stack.size()) <= kFindWaySteps) {
      for (int s : steps) {
        const int next = at + s;
        if (next < 0 || next >= total) continue;
        // The target is recognised by position before its value is tested, so it need not be 1.
        if (next == to) {
          found = true;
          break;
        }
        if (m[next] != 1) continue;
        // The list is full: the walk ends here, as if the target were not
        // reachable, and a barrier may be drawn.
        if (int(visited.size()) >= kFindWayVisited) {
          stack.clear();
          break;
        }
        m[next] = 2;
        visited.push_back(next);
        stack.push_back(next);
        moved = true;
        break;
      }
    }
    // The emptiness test is needed when the visited list has filled up, since the stack was
    // cleared just above.
    if (!moved && !found && !stack.empty()) stack.pop_back();
  }
  for (int v : visited) m[v] = 1;
  return found;
}

void antiAliasingLine(float x1, float y1, float x2, float y2, uint8_t* m, int W, int H) {
  auto put = [&](int x, int y) {
    if (y < 0 || y >= H) return;
    if (x >= 0 && x < W) m[size_t(y) * W + x] = 1;
    if (x + 1 >= 0 && x + 1 < W) m[size_t(y) * W + x + 1] = 1;
  };
  const float dx = x2 - x1, dy = y2 - y1;
  // Steps along the longer axis and stops before the end coordinate. From (10, 5) to (14, 7) the
  // slope is 0.5 and is added before plotting, giving rows 5, 6, 6, 7 at x 10 to 13; column 14 is
  // reached by the second pixel that put writes.
  if (std::fabs(dx) > std::fabs(dy)) {
    const int dir = dx > 0 ? 1 : -1;
    const float slope = dy / std::fabs(dx);
    float y = y1;
    for (int x = int(x1); x != int(x2); x += dir) {
      y += slope;
      put(x, int(y));
    }
  } else if (dy != 0) {
    const int dir = dy > 0 ? 1 : -1;
    const float slope = dx / std::fabs(dy);
    float x = x1;
    for (int y = int(y1); y != int(y2); y += dir) {
      x += slope;
      put(int(x), y);
    }
  }
}

void closeGaps(int x, int y, uint8_t* m, int W, int H, int radius, int gap, double budget) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  std::vector<int32_t> stack, visited;
  stack.reserve(kFindWaySteps + 1);
  visited.reserve(kFindWayVisited);
  int examined = 0;
  const int half = gap / 2;
  for (int j = std::max(0, y - radius); j < std::min(H, y + radius); ++j)
    for (int k = std::max(0, x - radius); k < std::min(W, x + radius); ++k) {
      // The clock is read on every 500th pixel only. Running out of time keeps the barriers drawn
      // so far, and secondFill works with those.
      if (++examined % 500 == 0 &&
          std::chrono::duration<double>(clock::now() - start).count() > budget)
        return;
      if (m[size_t(j) * W + k] != 1) continue;
      // Partners are sought only in the rows below, so a pair is not tried again from its other
      // end. With gap 5 that means 5 rows down and 2 columns to either side. Barrier pixels are 1
      // too, so the scan can start from them later.
      for (int l = j + 1; l <= j + gap && l < H; ++l)
        for (int c = std::max(0, k - half); c <= std::min(W - 1, k + half); ++c) {
          if (c == k) continue;
          const uint8_t v = m[size_t(l) * W + c];
          if (v != 1 && v != 2) continue;
          if (!findWay(j * W + k, l * W + c, m, W, H, stack, visited))
            antiAliasingLine(float(k), float(j), float(c), float(l), m, W, H);
        }
    }
}

void secondFill(int x, int y, uint8_t* m, int W, int H) {
  std::vector<int32_t> stack;
  stack.reserve(1024);
  const int seed = y * W + x;
  // A seed that a barrier has overwritten with 1 starts no fill, and the final sweep then leaves
  // the mask empty.
  if (m[seed] != 1 && m[seed] != 2) {
    m[seed] = 2;
    stack.push_back(seed);
  }
  while (!stack.empty()) {
    const int at = stack.back();
    const int ax = at % W, ay = at / W;
    // Column and row are checked here because at + 1 at the end of a row would land on the next
    // row.
    const int next[4] = {ax + 1 < W ? at + 1 : -1, ay + 1 < H ? at + W : -1, ax > 0 ? at - 1 : -1,
                         ay > 0 ? at - W : -1};
    bool moved = false;
    for (int n : next)
      if (n >= 0 && m[n] != 1 && m[n] != 2) {
        m[n] = 2;
        stack.push_back(n);
        moved = true;
        break;
      }
    if (!moved) stack.pop_back();
  }
  const size_t total = size_t(W) * H;
  for (size_t i = 0; i < total; ++i) m[i] = m[i] == 2 ? 255 : 0;
}

void zatravka(int n, uint8_t* m, int W, int H) {
  for (int pass = 0; pass < n; ++pass) {
    for (int y = 1; y < H - 1; ++y)
      for (int x = 1; x < W - 1; ++x) {
        uint8_t& v = m[size_t(y) * W + x];
        if (v != 0) continue;
        for (int dy = -1; dy <= 1 && v == 0; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (m[size_t(y + dy) * W + x + dx] == 255) {
              // New pixels are held at 1 until the pass ends. Written as 255 at once, they would
              // count as neighbours for the pixels after them and the growth would run on across
              // the mask.
              v = 1;
              break;
            }
      }
    const size_t total = size_t(W) * H;
    for (size_t i = 0; i < total; ++i)
      if (m[i] == 1) m[i] = 255;
  }
}

// ======== The region ================================================================

void floodRegion(const _floodsource& src, int x, int y, _rgba seed, const _floodsettings& s,
                 uint8_t* m) {
  const int W = src.W, H = src.H;
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  std::vector<int32_t> stack;
  stack.reserve(4096);
  const int T = s.tolerance;
  int reached = 1;
  // The seed belongs to the region without being tested, so the mask holds at least this pixel.
  m[size_t(y) * W + x] = 255;
  stack.push_back(y * W + x);
  while (!stack.empty()) {
    const int at = stack.back();
    const int ax = at % W, ay = at / W;
    const int nx[4] = {ax + 1, ax, ax - 1, ax};
    const int ny[4] = {ay, ay + 1, ay, ay - 1};
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
      const int px = nx[i], py = ny[i];
      if (px < 0 || py < 0 || px >= W || py >= H) continue;
      uint8_t& v = m[size_t(py) * W + px];
      if (v || !floodMatches(src, seed, px, py, T)) continue;
      v = 255;
      ++reached;
      stack.push_back(py * W + px);
      moved = true;
      break;
    }
    // A pixel stays on the stack until no neighbour is left to enter, so the stack holds the path
    // from the seed to the current pixel.
    if (!moved) stack.pop_back();
  }
  // A lone seed skips gap closing. The three steps depend on their order: closeGaps walks the 1
  // pixels that antiAliasingSelect makes, and secondFill turns the mixed values back into 0 and
  // 255.
  if (s.closeGaps > 1 && reached > 1) {
    antiAliasingSelect(m, W, H);
    closeGaps(x, y, m, W, H, s.gapRadius, s.closeGaps, s.timeBudget);
    secondFill(x, y, m, W, H);
  }
  // Growth spreads from pixels of exactly 255, so it runs before the smoothing.
  if (s.grow > 0) zatravka(s.grow, m, W, H);
  if (s.antialias) antiAliasingFilter2(m, W, H);
}
