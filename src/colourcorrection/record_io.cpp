/*
 * Turns names, curves and gradients into bytes and back for the colour-correction records. Each
 * kind has a put and a read function that share one layout, a count followed by its items. The
 * readers check the count first, build the result aside and assign it at the end, so a refusal
 * leaves the caller's object unchanged although the reader may have moved on.
 */
#include "colourcorrection/record_io.h"

#include <algorithm>

#include "brush/curve_records.h"

namespace ccrec {

bool fail(std::wstring* error, const wchar_t* why) {
  if (error) *error = why;
  return false;
}

void putText(std::vector<uint8_t>& out, const std::wstring& text) {
  putI32(out, int32_t(text.size()));
  for (wchar_t c : text) {
    // Two bytes a character, whatever the width of wchar_t.
    const uint16_t u = uint16_t(c);
    putBytes(out, &u, 2);
  }
}

bool readText(_reader& in, std::wstring& text, int32_t maxChars, std::wstring* error) {
  int32_t chars = 0;
  if (!in.i32(chars)) return fail(error, L"the file ends before a name");
  // Dividing the bytes left avoids an overflow in the product: 5 characters with 9 bytes left are
  // refused, since 9 / 2 is 4.
  if (chars < 0 || chars > maxChars || size_t(chars) > in.left() / 2)
    return fail(error, L"a name's length does not fit the file");
  std::wstring t;
  bool ended = false;
  for (int32_t i = 0; i < chars; ++i) {
    uint16_t c = 0;
    in.take(&c, 2);
    // Characters after the 0 are still consumed, so the reader ends up behind the whole name.
    if (c == 0) ended = true;
    if (!ended) t.push_back(wchar_t(c));
  }
  text = std::move(t);
  return true;
}

void putCurve(std::vector<uint8_t>& out, const _graphminibase& curve) {
  putI32(out, int32_t(curve.points.size()));
  // Points are stored as they lie in memory, so changing _graphpoint changes the file format.
  for (const _graphpoint& p : curve.points) putBytes(out, &p, sizeof p);
}

bool readCurve(_reader& in, _graphminibase& curve, std::wstring* error) {
  int32_t n = 0;
  if (!in.i32(n)) return fail(error, L"the file ends inside a curve");
  // Tested before the vector is made, so a damaged count cannot ask for huge memory.
  if (n < 0 || n > kMaxCurveRecordPoints || size_t(n) * sizeof(_graphpoint) > in.left())
    return fail(error, L"a curve's point count does not fit the file");
  std::vector<_graphpoint> points(static_cast<size_t>(n));
  for (_graphpoint& p : points) {
    in.take(&p, sizeof p);
    const double v[6] = {p.x, p.y, p.inx, p.iny, p.outx, p.outy};
    for (double d : v)
      if (!std::isfinite(d)) return fail(error, L"a curve point is not a number");
  }
  curve.points = std::move(points);
  curve.count = n;
  return true;
}

void putGradient(std::vector<uint8_t>& out, const _gradientmini& g) {
  // Keeps the loop inside `stops` and the written count equal to the stops that follow.
  const int32_t n = std::clamp(g.count, 0, _gradientmini::kMaxStops);
  putI32(out, n);
  for (int i = 0; i < n; ++i) {
    const _gradstop& s = g.stops[i];
    putF32(out, s.value);
    putF32(out, s.pos);
    putByte(out, s.kind);
    putF32(out, s.r), putF32(out, s.g), putF32(out, s.b), putF32(out, s.a);
  }
}

bool readGradient(_reader& in, _gradientmini& g, std::wstring* error) {
  int32_t n = 0;
  if (!in.i32(n)) return fail(error, L"the file ends before the gradient");
  // A stop takes 4 + 4 + 1 + 16 = 25 bytes, so 3 stops need 75.
  if (n < 0 || n > _gradientmini::kMaxStops || size_t(n) * 25 > in.left())
    return fail(error, L"the gradient's stop count does not fit the file");
  // Starting from g keeps the stops beyond the new count as they were.
  _gradientmini r = g;
  for (int i = 0; i < n; ++i) {
    _gradstop& s = r.stops[i];
    if (!in.f32(s.value) || !in.f32(s.pos, true) || !in.byte(s.kind) || !in.f32(s.r, true) ||
        !in.f32(s.g, true) || !in.f32(s.b, true) || !in.f32(s.a, true))
      return fail(error, L"a gradient stop is not a number or outside 0 to 1");
  }
  r.count = n;
  g = r;
  return true;
}

}  // namespace ccrec
