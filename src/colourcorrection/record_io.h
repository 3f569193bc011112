// Reading and writing the records of colour-correction files in memory:
// every count is checked against the bytes that are left before anything
// is taken, so a damaged file can only be refused.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "brush/curves.h"
#include "brush/gradients.h"

namespace ccrec {

class _reader {
 public:
  _reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - pos_; }
  size_t pos() const { return pos_; }
  const uint8_t* here() const { return data_ + pos_; }
  void skip(size_t n) { pos_ += n <= left() ? n : left(); }
  bool take(void* out, size_t n) {
    if (n > left()) return false;
    if (n == 0) return true;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool i32(int32_t& v) { return take(&v, 4); }
  bool byte(uint8_t& v) { return take(&v, 1); }
  // A finite float; with unit set also within 0..1.
  bool f32(float& v, bool unit = false) {
    if (!take(&v, 4) || !std::isfinite(v)) return false;
    return !unit || (v >= 0 && v <= 1);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Grown and copied into rather than inserted: the optimiser's overflow check
// misreads an insert at the end of a vector that may still be empty.
inline void putBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  if (n) std::memcpy(out.data() + at, p, n);
}
inline void putI32(std::vector<uint8_t>& out, int32_t v) { putBytes(out, &v, 4); }
inline void putF32(std::vector<uint8_t>& out, float v) { putBytes(out, &v, 4); }
inline void putByte(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }

// Wide string: int32 character count, two bytes a character.
void putText(std::vector<uint8_t>& out, const std::wstring& text);
// At most maxChars characters; the text ends at its first character 0.
bool readText(_reader& in, std::wstring& text, int32_t maxChars, std::wstring* error);
// Curve: int32 point count, 56 bytes a point.
void putCurve(std::vector<uint8_t>& out, const _graphminibase& curve);
bool readCurve(_reader& in, _graphminibase& curve, std::wstring* error);
// Gradient: int32 stop count, 25 bytes a stop (value, position, kind, r, g, b, a).
void putGradient(std::vector<uint8_t>& out, const _gradientmini& g);
bool readGradient(_reader& in, _gradientmini& g, std::wstring* error);

bool fail(std::wstring* error, const wchar_t* why);

}  // namespace ccrec
