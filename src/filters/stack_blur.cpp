#include "filters/stack_blur.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace stackblur {

namespace {

struct _tables {
  std::array<uint16_t, kMaxRadius + 1> mul{};
  std::array<uint8_t, kMaxRadius + 1> shr{};
};

constexpr _tables makeTables() {
  _tables t;
  for (int r = 0; r <= kMaxRadius; ++r) {
    const uint64_t d = uint64_t(r + 1) * uint64_t(r + 1);
    int s = 0;
    while ((uint64_t(1) << s) <= 256 * d) ++s;  // 2^s / d > 256
    t.shr[r] = uint8_t(s);
    t.mul[r] = uint16_t(((uint64_t(1) << s) + d - 1) / d);
  }
  return t;
}

constexpr _tables kTables = makeTables();
static_assert(kTables.mul[0] == 512 && kTables.mul[1] == 512 && kTables.mul[2] == 456 &&
              kTables.mul[3] == 512 && kTables.mul[4] == 328 && kTables.mul[5] == 456);
static_assert(kTables.shr[0] == 9 && kTables.shr[1] == 11 && kTables.shr[2] == 12 &&
              kTables.shr[3] == 13 && kTables.shr[4] == 13 && kTables.shr[5] == 14);

// One pixel as it enters the stack: C channels, premultiplied when C is 4.
template <int C>
inline void load(const uint8_t* p, uint32_t* v) {
  if constexpr (C == 4) {
    const float a = float(p[3]) / 255.0f;
    v[0] = uint32_t(float(p[0]) * a);
    v[1] = uint32_t(float(p[1]) * a);
    v[2] = uint32_t(float(p[2]) * a);
    v[3] = p[3];
  } else {
    v[0] = p[0];
  }
}

template <int C>
inline void store(uint8_t* p, const uint64_t* sum, uint64_t m, unsigned s) {
  if constexpr (C == 4) {
    const uint32_t a = uint32_t((sum[3] * m) >> s);
    p[3] = uint8_t(std::min<uint32_t>(a, 255));
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      return;
    }
    const float f = 255.0f / float(a);
    for (int c = 0; c < 3; ++c) {
      const float v = float(uint32_t((sum[c] * m) >> s)) * f;
      p[c] = uint8_t(std::min(v, 255.0f));
    }
  } else {
    p[0] = uint8_t(std::min<uint64_t>((sum[0] * m) >> s, 255));
  }
}

// Blurs one line of n pixels whose starts lie `step` bytes apart, from in
// into out (the same line when blurring in place: every pixel is read
// before its output is written). The stack holds the window's 2r + 1 loaded
// pixels; sumIn is the weight of its right half (the pixels still rising in
// weight), sumOut of its left half.
template <int C>
void blurLine(const uint8_t* in, uint8_t* out, unsigned n, size_t step, unsigned r, uint32_t* stack) {
  const uint8_t* line = in;
  const unsigned div = 2 * r + 1, last = n - 1;
  const uint64_t m = kTables.mul[r];
  const unsigned s = kTables.shr[r];
  uint64_t sum[C] = {}, sumIn[C] = {}, sumOut[C] = {};
  uint32_t v[C];
  load<C>(line, v);
  for (unsigned i = 0; i <= r; ++i)
    for (int c = 0; c < C; ++c) {
      stack[i * C + c] = v[c];
      sum[c] += uint64_t(v[c]) * (i + 1);
      sumOut[c] += v[c];
    }
  for (unsigned i = 1; i <= r; ++i) {
    load<C>(line + std::min(i, last) * step, v);
    for (int c = 0; c < C; ++c) {
      stack[(i + r) * C + c] = v[c];
      sum[c] += uint64_t(v[c]) * (r + 1 - i);
      sumIn[c] += v[c];
    }
  }
  unsigned sp = r, xp = std::min(r, last);
  for (unsigned x = 0; x < n; ++x) {
    // The pixel ahead is read before this output is written: xp >= x always.
    unsigned start = sp + div - r;
    if (start >= div) start -= div;
    uint32_t* e = stack + size_t(start) * C;
    if (xp < last) ++xp;
    load<C>(line + size_t(xp) * step, v);
    store<C>(out + size_t(x) * step, sum, m, s);
    for (int c = 0; c < C; ++c) {
      sum[c] -= sumOut[c];
      sumOut[c] -= e[c];
      e[c] = v[c];
      sumIn[c] += v[c];
      sum[c] += sumIn[c];
    }
    if (++sp >= div) sp = 0;
    const uint32_t* mid = stack + size_t(sp) * C;
    for (int c = 0; c < C; ++c) {
      sumOut[c] += mid[c];
      sumIn[c] -= mid[c];
    }
  }
}

// The rows from src into buf (src may be buf), then the columns of buf in
// place.
template <int C>
void blur(const uint8_t* src, uint8_t* buf, unsigned w, unsigned h, unsigned r) {
  if (!src || !buf || w == 0 || h == 0) return;
  r = std::min<unsigned>(r, kMaxRadius);
  std::vector<uint32_t> stack(size_t(2 * r + 1) * C);
  const size_t rowBytes = size_t(w) * C;
  for (unsigned y = 0; y < h; ++y) blurLine<C>(src + y * rowBytes, buf + y * rowBytes, w, C, r, stack.data());
  for (unsigned x = 0; x < w; ++x)
    blurLine<C>(buf + size_t(x) * C, buf + size_t(x) * C, h, rowBytes, r, stack.data());
}

}  // namespace

uint32_t mul(int r) { return kTables.mul[std::clamp(r, 0, kMaxRadius)]; }
uint32_t shr(int r) { return kTables.shr[std::clamp(r, 0, kMaxRadius)]; }

}  // namespace stackblur

void stackblurRGBA(uint8_t* buf, unsigned w, unsigned h, unsigned r) { stackblur::blur<4>(buf, buf, w, h, r); }

void stackblurRGBA(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, unsigned r) {
  stackblur::blur<4>(src, dst, w, h, r);
}

_stackblurlines::_stackblurlines(unsigned radius)
    : r(std::min<unsigned>(radius, stackblur::kMaxRadius)), stack(size_t(2 * r + 1) * 4) {}

void _stackblurlines::rgba(const uint8_t* in, uint8_t* out, unsigned n, size_t step) {
  if (in && out && n) stackblur::blurLine<4>(in, out, n, step, r, stack.data());
}

void stackblurOneChannel(uint8_t* buf, unsigned w, unsigned h, unsigned r) {
  if (r == 0) return;
  stackblur::blur<1>(buf, buf, w, h, r);
}
