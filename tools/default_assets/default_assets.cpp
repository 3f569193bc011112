// Draws the library's default tip form and texture:
//   argv[1]  a soft round tip form, 128 x 128 grey (black is full paint);
//   argv[2]  a paper grain texture, 512 x 512 grey, seamless at its edges.
// Both are deterministic, so every build installs the same pictures.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "stb_image_write.h"

namespace {

// A fixed hash of a lattice point, 0..1.
double lattice(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Value noise of period `cells` lattice cells over the picture, so that the
// texture tiles without a seam.
double periodicNoise(double u, double v, int cells, uint32_t seed) {
  const double x = u * cells, y = v * cells;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int cx, int cy) {
    return lattice(uint32_t((cx % cells + cells) % cells), uint32_t((cy % cells + cells) % cells),
                   seed);
  };
  const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

std::vector<uint8_t> softRound(int side) {
  std::vector<uint8_t> px(size_t(side) * side);
  const double c = (side - 1) / 2.0, radius = side / 2.0 - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double r = std::hypot(x - c, y - c) / radius;
      const double cover = r < 1 ? std::pow(1 - r * r, 2) : 0;
      px[size_t(y) * side + x] = uint8_t(std::lround(255 - 255 * cover));
    }
  return px;
}

std::vector<uint8_t> paperGrain(int side) {
  std::vector<uint8_t> px(size_t(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double u = double(x) / side, v = double(y) / side;
      // Soft fibres, then finer tooth, then a pixel-scale grain.
      double n = 0.15 * periodicNoise(u, v, 8, 1) + 0.25 * periodicNoise(u, v, 32, 2) +
                 0.35 * periodicNoise(u, v, 128, 3) + 0.25 * lattice(uint32_t(x), uint32_t(y), 4);
      n = 0.5 + (n - 0.5) * 2.2;
      if (n < 0) n = 0;
      if (n > 1) n = 1;
      px[size_t(y) * side + x] = uint8_t(std::lround(120 + 135 * n));
    }
  return px;
}

bool writeGrey(const char* path, const std::vector<uint8_t>& px, int side) {
  if (stbi_write_png(path, side, side, 1, px.data(), side)) return true;
  std::fprintf(stderr, "cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <form.png> <texture.png>\n", argv[0]);
    return 2;
  }
  const bool ok = writeGrey(argv[1], softRound(128), 128) && writeGrey(argv[2], paperGrain(512), 512);
  return ok ? 0 : 1;
}
