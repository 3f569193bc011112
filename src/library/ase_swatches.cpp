// Reading the colours of a swatch exchange file.
#include "library/ase_swatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Walks the blocks of a swatch file and turns each readable colour entry into a name and an RGB
// triple. readAseSwatches bounds every block first, then reads the name, the four-letter colour
// model and its floats, and converts Lab and CMYK through lba2rgb and cmyk2rgb. An entry that does
// not fit its block is skipped, while a block that passes the end of the data stops the walk and
// keeps the colours found so far.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// Copies the bit pattern into the float; a cast would convert the integer's value.
float beF(const uint8_t* p) {
  const uint32_t v = be32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// NaN to lo, everything else into lo..hi.
float bounded(float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; }

constexpr uint16_t kColourEntry = 0x0001;

}  // namespace

void lba2rgb(float L, float a, float b, float rgb[3]) {
  const float fyF = (L + 16) / 116, fxA = a / 500, fzB = b / 200;
  const double fy = fyF, fx = fy + fxA, fz = fy - fzB;
  auto f = [](double t) {
    const double c = t * t * t;
    // The straight part replaces the cube near black: L = 0 gives t = 16/116 and so exactly 0.
    return c > 0.008856 ? c : (t - 16.0 / 116.0) / 7.787;
  };
  const double X = 0.95047 * f(fx), Y = f(fy), Z = 1.08883 * f(fz);
  const double lin[3] = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                         0.0557 * X - 0.204 * Y + 1.057 * Z};
  for (int i = 0; i < 3; i++) {
    const double v = lin[i];
    // Colours outside sRGB can make v negative; the linear branch takes those, as pow would return
    // NaN.
    const double g = v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v;
    rgb[i] = bounded(float(g), 0, 1);
  }
}

// Black scales the ink and is then added: c = 0.5 and k = 0.2 give 0.6, so red is 0.4.
void cmyk2rgb(float c, float m, float y, float k, float rgb[3]) {
  rgb[0] = 1 - (c * (1 - k) + k);
  rgb[1] = 1 - (m * (1 - k) + k);
  rgb[2] = 1 - (y * (1 - k) + k);
}

std::vector<_aseswatch> readAseSwatches(const uint8_t* data, size_t size) {
  std::vector<_aseswatch> out;
  if (!data || size < 12) return out;
  const int32_t blocks = int32_t(be32(data + 8));
  // Offsets in 64 bits: a length near 2^32 cannot wrap past the end.
  uint64_t at = 12;
  for (int32_t n = 0; n < blocks && at + 6 <= size; n++) {
    const uint16_t type = be16(data + at);
    const uint64_t length = be32(data + at + 2);
    const uint64_t body = at + 6, end = body + length;
    if (length == 0) {
      at = body;
      continue;
    }
    if (end > size) break;  // a block past the loaded bytes ends the file
    // Moved on before the entry is parsed, so each `continue` below lands on the next block.
    at = end;
    if (type != kColourEntry || length < 2) continue;
    const uint64_t units = be16(data + body);
    uint64_t p = body + 2;
    // With 4 units the name takes 8 bytes and the model 4, so the block needs at least 14 with the
    // count.
    if (p + 2 * units + 4 > end) continue;  // the name or the model runs past its block
    _aseswatch s;
    for (uint64_t u = 0; u < units; u++) {
      const uint16_t ch = be16(data + p + 2 * u);
      if (ch == 0) break;
      s.name.push_back(wchar_t(ch));
    }
    // Advances by the stored count even when a zero ended the name early.
    p += 2 * units;
    const uint8_t* model = data + p;
    p += 4;
    auto values = [&](int count, float* v) {
      if (p + 4 * uint64_t(count) > end) return false;
      for (int i = 0; i < count; i++) v[i] = beF(data + p + 4 * uint64_t(i));
      return true;
    };
    float v[4] = {0, 0, 0, 0};
    if (std::memcmp(model, "Gray", 4) == 0) {
      if (!values(1, v)) continue;
      s.rgb[0] = s.rgb[1] = s.rgb[2] = bounded(v[0], 0, 1);
    } else if (std::memcmp(model, "LAB ", 4) == 0) {
      if (!values(3, v)) continue;
      // Lightness is stored as 0..1 and scaled to the 0..100 that lba2rgb expects.
      lba2rgb(bounded(v[0], 0, 1) * 100, bounded(v[1], -128, 128), bounded(v[2], -128, 128), s.rgb);
    } else if (std::memcmp(model, "CMYK", 4) == 0) {
      if (!values(4, v)) continue;
      cmyk2rgb(bounded(v[0], 0, 1), bounded(v[1], 0, 1), bounded(v[2], 0, 1), bounded(v[3], 0, 1), s.rgb);
    } else {
      // Any other model is read as three RGB values.
      if (!values(3, v)) continue;
      for (int i = 0; i < 3; i++) s.rgb[i] = bounded(v[i], 0, 1);
    }
    for (float& c : s.rgb) c = bounded(c, 0, 1);
    out.push_back(std::move(s));
  }
  return out;
}
