// Reading and writing the little-endian records of brush files: plain
// values, wide strings, curves, and tagged frames (int32 tag, int32 length of
// the content that follows). Internal to the brush model.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brush/curves.h"

static_assert(std::endian::native == std::endian::little,
              "brush files are read and written as raw little-endian values");

// The most points a curve read from a file may have; the curve editor makes
// far fewer, so anything larger is damage.
constexpr int32_t kMaxCurvePoints = 1000;

// Reads values one by one. A read that would pass the end of the current
// frame (or of the file) reads nothing and marks the frame ended: later
// fields keep the values they had, as in an older, shorter file. A count or
// length that the frame cannot hold, or that is negative or larger than the
// array it fills, marks the whole file damaged; nothing is read after that.
class _recordreader {
 public:
  explicit _recordreader(FILE* f);

  bool damaged() const { return damaged_; }
  // Nothing more can be read in the current frame.
  bool stopped() const { return damaged_ || ended_; }
  // Bytes left in the current frame.
  long left() const;

  bool bytes(void* out, size_t n);
  bool u8(uint8_t& v) { return bytes(&v, 1); }
  bool i32(int32_t& v) { return bytes(&v, 4); }
  bool f32(float& v) { return bytes(&v, 4); }
  // A wide-string record; a character count the frame cannot hold is damage.
  bool wstring(std::wstring& s);
  // A curve record; a point count outside 0..kMaxCurvePoints or beyond the
  // frame is damage, and the curve is then left as it was.
  bool curve(_graphminibase& g);
  // A count of items of at least unitBytes each, at most cap.
  bool count(int32_t& n, int32_t cap, long unitBytes);
  void markDamaged() { damaged_ = true; }

  // Reads a frame's tag and length and makes the frame current. False when
  // the frame cannot be read (ended, or damaged when its length does not fit).
  bool enterFrame(int32_t& tag);
  // Continues after the end of the current frame.
  void leaveFrame();

 private:
  FILE* file_;
  long fileEnd_;
  std::vector<long> ends_;  // the ends of the open frames
  bool ended_ = false;
  bool damaged_ = false;
  long position() const { return std::ftell(file_); }
  long end() const { return ends_.empty() ? fileEnd_ : ends_.back(); }
};

// Writes values; ok() turns false at the first failed write.
class _recordwriter {
 public:
  explicit _recordwriter(FILE* f) : file_(f) {}

  bool ok() const { return ok_; }
  void bytes(const void* p, size_t n);
  void u8(uint8_t v) { bytes(&v, 1); }
  void i32(int32_t v) { bytes(&v, 4); }
  void f32(float v) { bytes(&v, 4); }
  void wstring(const std::wstring& s);
  void curve(const _graphminibase& g);
  // Writes the tag and a zero length, patched by endFrame.
  void beginFrame(int32_t tag);
  void endFrame();

 private:
  FILE* file_;
  std::vector<long> starts_;  // positions of the open frames' length fields
  bool ok_ = true;
};

// ---- The control record ------------------------------------------------------
// Sources, modifiers, random range, stored value, fade length and the seven
// curves (each an edited flag, then the curve when the flag is 1); preset
// records end with the off flag, fade-as-maximum and fade-by-size, which the
// dynamics file keeps at its end instead.

class _control;
void writeControlRecord(_recordwriter& w, const _control& c, bool withTail);
void readControlRecord(_recordreader& r, _control& c, bool withTail);
