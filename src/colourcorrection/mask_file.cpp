// Reading colour mask records: every count is checked against the bytes
// that are left before anything is taken, and the record changes only when
// the whole record was read.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colourcorrection/colour_mask.h"
#include "brush/curve_records.h"
#include "platform/user_folders.h"

namespace {

class _recordreader {
 public:
  _recordreader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - pos_; }
  size_t pos() const { return pos_; }
  bool take(void* out, size_t n) {
    if (n > left()) return false;
    if (n == 0) return true;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool fail(std::wstring* error, const wchar_t* why) {
  if (error) *error = why;
  return false;
}

bool readFloat(_recordreader& in, float& v, bool unitRange) {
  if (!in.take(&v, 4) || !std::isfinite(v)) return false;
  return !unitRange || (v >= 0 && v <= 1);
}

bool readCurve(_recordreader& in, _graphminibase& curve, std::wstring* error) {
  int32_t n = 0;
  if (!in.take(&n, 4)) return fail(error, L"the file ends inside a curve");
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

}  // namespace

bool _colormaskrec::readRecord(const uint8_t* data, size_t size, size_t* used, std::wstring* error) {
  _recordreader in(data, size);
  _colormaskrec r = *this;
  int32_t version = 0;
  if (!in.take(&version, 4)) return fail(error, L"the file is too short");
  if (version != kColourMaskVersion) return fail(error, L"the file has an unknown version");
  int32_t chars = 0;
  if (!in.take(&chars, 4)) return fail(error, L"the file ends before the name");
  if (chars < 0 || size_t(chars) > in.left() / 2) return fail(error, L"the name's length does not fit the file");
  std::vector<uint16_t> text(static_cast<size_t>(chars));
  in.take(text.data(), text.size() * 2);
  r.name.clear();
  for (uint16_t c : text) {
    if (c == 0) break;  // the text ends at its first character 0
    r.name.push_back(wchar_t(c));
  }
  float col[3];
  for (float& c : col)
    if (!readFloat(in, c, false)) return fail(error, L"the colour is missing or not a number");
  uint8_t flags[3];
  if (!in.take(flags, 3)) return fail(error, L"the file ends before the selection flags");
  float shifts[4];
  for (float& s : shifts)
    if (!readFloat(in, s, true)) return fail(error, L"a shift is missing or outside 0 to 1");
  if (!readCurve(in, r.hueCurve, error) || !readCurve(in, r.satCurve, error) ||
      !readCurve(in, r.lumCurve, error))
    return false;
  uint8_t modes[2];
  if (!in.take(modes, 2)) return fail(error, L"the file ends before the mode flags");
  r.color.r = col[0];
  r.color.g = col[1];
  r.color.b = col[2];
  r.useHue = flags[0] != 0;
  r.useSat = flags[1] != 0;
  r.useLum = flags[2] != 0;
  r.maskShift1.val = shifts[0];
  r.maskShift2.val = shifts[1];
  r.maskShift3.val = shifts[2];
  r.hueOffset.val = shifts[3];
  r.rgbMode = modes[0] != 0;
  r.rgbBalance = modes[1] != 0;
  *this = std::move(r);
  if (used) *used = in.pos();
  return true;
}

bool _colormaskrec::loadFromFile(const std::wstring& path, std::wstring* error) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return fail(error, L"the file cannot be opened");
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  // A mask file is a few kilobytes; anything past 64 MiB is not one.
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > (size_t(64) << 20)) {
      std::fclose(f);
      return fail(error, L"the file is too large");
    }
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return fail(error, L"the file cannot be read");
  if (!readRecord(bytes.data(), bytes.size(), nullptr, error)) return false;
  filePath = path;
  maskShift1.val = maskShift2.val = maskShift3.val = 0.5f;
  return true;
}
