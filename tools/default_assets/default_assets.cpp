// Draws the library's default tip form and texture:
//   argv[1]  a soft round tip form, 128 x 128 grey (black is full paint);
//   argv[2]  a paper grain texture, 512 x 512 grey, seamless at its edges.
// Both are deterministic, so every build installs the same pictures.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "stb_image_write.h"
#include "tools/common/procedural_noise.h"

namespace {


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
