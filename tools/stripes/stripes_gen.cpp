// Draws "/Icons/stripes.png", the hovered-layer highlight's stripes: a
// tileable one-channel (grey) picture of diagonal bands with soft edges.
//
// Usage: stripes_gen <output file>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "stb_image_write.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stripes_gen <output file>\n");
    return 2;
  }
  constexpr int kSide = 64;     // the bands' period divides the side, so the picture tiles
  constexpr float kPeriod = 16;
  std::vector<unsigned char> px(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Distance into the band along the diagonal, 0 .. period.
      const float t = std::fmod(float(x + y) + 0.5f, kPeriod);
      const float edge = std::fabs(t - kPeriod / 2);  // 0 in the band's middle
      float v = std::clamp(kPeriod / 4 + 0.5f - edge, 0.0f, 1.0f);
      px[size_t(y * kSide + x)] = static_cast<unsigned char>(40 + v * 215);
    }
  if (!stbi_write_png(argv[1], kSide, kSide, 1, px.data(), kSide)) {
    std::fprintf(stderr, "stripes_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
