// Edge smoothing of a hard mask: a pixel nested in a notch takes a partial
// value, and the run of edge pixels that leaves a stair corner takes a ramp,
// so lasso, wand and bucket edges do not show single-pixel stairs.
#include <algorithm>

#include "selection/selection_ops.h"

namespace {

struct _edgescan {
  uint8_t* m;
  int W, H;

  bool interior(int x, int y) const { return x >= 1 && y >= 1 && x < W - 2 && y < H - 2; }
  bool full(int x, int y) const { return m[size_t(y) * W + x] == 255; }
  // Right, below, left, above neighbours at 255.
  int neighbours(int x, int y) const {
    if (!interior(x, y)) return 0;
    return full(x + 1, y) + full(x, y + 1) + full(x - 1, y) + full(x, y - 1);
  }
  // The side of the single 255 neighbour: 1 below, 2 right, 3 left, 4 above; else 0.
  int direction(int x, int y) const {
    if (!interior(x, y) || neighbours(x, y) != 1) return 0;
    if (full(x, y + 1)) return 1;
    if (full(x + 1, y)) return 2;
    if (full(x - 1, y)) return 3;
    return 4;
  }
  bool horizontalEdge(int x, int y) const {
    const int d = direction(x, y);
    return d == 1 || d == 4;
  }
  bool verticalEdge(int x, int y) const {
    const int d = direction(x, y);
    return d == 2 || d == 3;
  }
  void set(int x, int y, int v) { m[size_t(y) * W + x] = uint8_t(std::clamp(v, 0, 255)); }
  int at(int x, int y) const { return m[size_t(y) * W + x]; }

  // A run from the corner (x, y) along (dx, dy) over edge pixels of the
  // given orientation; `from` is the value the ramp falls from.
  void ramp(int x, int y, int dx, int dy, bool horizontal, int from, bool keepShort) {
    int n = 1;
    auto onRun = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= W || py >= H) return false;
      return horizontal ? horizontalEdge(px, py) : verticalEdge(px, py);
    };
    while (onRun(x + n * dx, y + n * dy)) ++n;
    const int ex = x + n * dx, ey = y + n * dy;
    if (ex >= 0 && ey >= 0 && ex < W && ey < H && neighbours(ex, ey) == 2) {
      if (keepShort && (n == 2 || n == 3)) return;
      n /= 2;
    }
    if (n < 1) return;
    const int step = 255 / n;
    if (step < 1) return;
    for (int k = 1; k <= n; ++k) {
      const int px = x + (k - 1) * dx, py = y + (k - 1) * dy;
      if (px < 0 || py < 0 || px >= W || py >= H) break;
      set(px, py, from - k * step);
    }
  }
};

}  // namespace

void antiAliasingFilter2(uint8_t* mask, int width, int height) {
  if (!mask || width < 3 || height < 3) return;
  _edgescan e{mask, width, height};
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      if (e.at(x, y) != 0) continue;
      const int n = e.neighbours(x, y);
      if (n >= 3) {
        e.set(x, y, 255 - 255 / n);
      } else if (n == 2) {
        if (e.horizontalEdge(x + 1, y))
          e.ramp(x, y, 1, 0, true, e.at(x - 1, y), false);
        else if (e.horizontalEdge(x - 1, y))
          e.ramp(x, y, -1, 0, true, e.at(x + 1, y), true);
        else if (e.verticalEdge(x, y + 1))
          e.ramp(x, y, 0, 1, false, e.at(x, y - 1), true);
        else if (e.verticalEdge(x, y - 1))
          e.ramp(x, y, 0, -1, false, e.at(x, y + 1), true);
      }
    }
}
