// Reading colour mask records: every count is checked against the bytes
// that are left before anything is taken, and the record changes only when
// the whole record was read.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colourcorrection/colour_mask.h"
#include "brush/curve_records.h"
#include "colourcorrection/record_io.h"
#include "platform/user_folders.h"

using ccrec::fail;
using ccrec::readCurve;

namespace {

// Mask names longer than this are not names.
constexpr int32_t kMaxNameChars = 1000;

}  // namespace

bool _colormaskrec::readRecord(const uint8_t* data, size_t size, size_t* used, std::wstring* error) {
  ccrec::_reader in(data, size);
  // Fields are read into a copy, so a refusal halfway leaves this mask as it was, and members the
  // record does not carry, such as filePath, keep their values.
  _colormaskrec r = *this;
  int32_t version = 0;
  if (!in.take(&version, 4)) return fail(error, L"the file is too short");
  // Only this one version is accepted; there is no conversion.
  if (version != kColourMaskVersion) return fail(error, L"the file has an unknown version");
  if (!ccrec::readText(in, r.name, kMaxNameChars, error)) return false;
  float col[3];
  for (float& c : col)
    if (!in.f32(c)) return fail(error, L"the colour is missing or not a number");
  uint8_t flags[3];
  if (!in.take(flags, 3)) return fail(error, L"the file ends before the selection flags");
  float shifts[4];
  for (float& s : shifts)
    if (!in.f32(s, true)) return fail(error, L"a shift is missing or outside 0 to 1");
  if (!readCurve(in, r.hueCurve, error) || !readCurve(in, r.satCurve, error) ||
      !readCurve(in, r.lumCurve, error))
    return false;
  uint8_t modes[2];
  if (!in.take(modes, 2)) return fail(error, L"the file ends before the mode flags");
  r.color.r = col[0];
  r.color.g = col[1];
  r.color.b = col[2];
  // Any nonzero byte counts as set.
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
  // Tells the caller where the next record starts. Bytes after the record are no error.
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
    // Tested after each chunk, so at most 64 KiB beyond the limit is ever collected.
    if (bytes.size() > (size_t(64) << 20)) {
      std::fclose(f);
      return fail(error, L"the file is too large");
    }
  }
  // fread returns 0 at the end of the file and on an error alike, so ferror decides, and it must
  // be asked before the file is closed.
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return fail(error, L"the file cannot be read");
  if (!readRecord(bytes.data(), bytes.size(), nullptr, error)) return false;
  // Reached only when the whole record was accepted, so a failed load keeps the old path.
  filePath = path;
  // The shifts in the file must be valid but are then replaced by the neutral 0.5; the hue offset
  // from the file stays.
  maskShift1.val = maskShift2.val = maskShift3.val = 0.5f;
  return true;
}

// The order and width of the fields are the file format: readRecord takes them back in the same
// sequence, so a change here needs the same change there, and a new version number for files
// already written.
void _colormaskrec::writeRecord(std::vector<uint8_t>& out) const {
  using namespace ccrec;
  putI32(out, kColourMaskVersion);
  putText(out, name);
  putF32(out, color.r), putF32(out, color.g), putF32(out, color.b);
  putByte(out, useHue), putByte(out, useSat), putByte(out, useLum);
  putF32(out, maskShift1.val), putF32(out, maskShift2.val), putF32(out, maskShift3.val);
  putF32(out, hueOffset.val);
  putCurve(out, hueCurve), putCurve(out, satCurve), putCurve(out, lumCurve);
  putByte(out, rgbMode), putByte(out, rgbBalance);
}
