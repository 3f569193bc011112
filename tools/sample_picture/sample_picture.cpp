// Draws the sample picture of the paper-texture preview, argv[1]: a 480 x
// 360 RGBA still life (a bowl, a fruit and a brush stroke, soft-edged, on a
// transparent ground) so that background and paper show around and
// through it. Deterministic, so every build installs the same picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "stb_image_write.h"

namespace {

constexpr int kW = 480, kH = 360;

struct _rgbad {
  double r, g, b, a;
};

// Paints colour c over pixel p with coverage a.
void over(uint8_t* p, const _rgbad& c, double a) {
  a = std::clamp(a * c.a, 0.0, 1.0);
  if (a <= 0) return;
  const double da = p[3] / 255.0, oa = a + da * (1 - a);
  const double src[3] = {c.r, c.g, c.b};
  for (int k = 0; k < 3; ++k) {
    const double d = p[k] / 255.0;
    p[k] = uint8_t(std::lround(255 * (src[k] * a + d * da * (1 - a)) / oa));
  }
  p[3] = uint8_t(std::lround(255 * oa));
}

// Coverage of a shape at signed distance d (negative inside), one pixel soft.
double cover(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <nfpic.png>\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> px(size_t(kW) * kH * 4, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      const double fx = x + 0.5, fy = y + 0.5;
      // A wide stroke of blue behind everything, fading at its ends.
      const double t = std::clamp((fx - 40) / 400, 0.0, 1.0);
      const double cy = 250 - 90 * std::sin(t * 3.14159);
      const double half = 26 * std::sin(t * 3.14159) + 2;
      over(p, {0.18, 0.35, 0.75, 0.85}, cover(std::fabs(fy - cy) - half) * (fx > 40 && fx < 440));
      // The bowl: the lower half of an ellipse, shaded from left to right.
      const double ex = (fx - 240) / 150, ey = (fy - 210) / 95;
      const double e = std::sqrt(ex * ex + ey * ey);
      if (fy > 210) over(p, {0.85 - 0.4 * (ex + 1) / 2, 0.55 - 0.3 * (ex + 1) / 2, 0.25, 1}, cover((e - 1) * 95));
      // Its rim.
      const double rx = (fx - 240) / 150, ry = (fy - 210) / 22;
      over(p, {0.45, 0.25, 0.12, 1}, cover((std::sqrt(rx * rx + ry * ry) - 1) * 22));
      // A red fruit sitting in it, with a highlight.
      const double fr = std::hypot(fx - 215, fy - 165);
      over(p, {0.8, 0.12, 0.1, 1}, cover(fr - 55));
      over(p, {1, 0.85, 0.8, 0.7}, cover(std::hypot(fx - 195, fy - 145) - 12));
      // A green leaf.
      const double lx = (fx - 265) / 40, ly = (fy - 110) / 14;
      over(p, {0.2, 0.6, 0.2, 1}, cover((std::sqrt(lx * lx + ly * ly) - 1) * 14));
    }
  if (!stbi_write_png(argv[1], kW, kH, 4, px.data(), kW * 4)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
