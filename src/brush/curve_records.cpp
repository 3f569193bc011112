/*
 * Stores curves and gradients as count-prefixed binary records, and builds the curve presets file
 * from those same curve records. The record readers check the count against a fixed maximum and
 * the bytes left in the file, read into local storage, and change the caller's object only once
 * the whole record is accepted. A failed read can leave the file position in the middle of a
 * record, so readGraphFile stops at the first failure. The writers carry on after a failed write
 * and report it in their result.
 */
#include "brush/curve_records.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/curves.h"
#include "brush/gradients.h"
#include "platform/file_records.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

constexpr int32_t kGraphFileVersion = 142;
constexpr long kPointBytes = 56;
constexpr long kPackedStopBytes = 25;

// What is left of a regular file after the current position.
long bytesLeft(FILE* f) {
  // Errors give 0, so a record with a nonzero count is then refused while an empty one still
  // passes.
  struct stat st;
  const long at = std::ftell(f);
  if (at < 0 || fstat(fileno(f), &st) != 0) return 0;
  return st.st_size > at ? long(st.st_size - at) : 0;
}

bool readI32(FILE* f, int32_t& v) { return std::fread(&v, 4, 1, f) == 1; }

// A stored curve is evaluated segment by segment along x: it needs two
// points or none (the default line), every coordinate a finite number and
// the points in order of x.
bool curvePointsUsable(const std::vector<_graphpoint>& points) {
  if (points.size() == 1) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    const _graphpoint& p = points[i];
    for (double v : {p.x, p.y, p.inx, p.iny, p.outx, p.outy})
      if (!std::isfinite(v)) return false;
    // Equal x values are accepted: returnXY searches for a segment with a.x <= x < d.x, which one
    // of zero width never satisfies. Handles need only be finite.
    if (i > 0 && p.x < points[i - 1].x) return false;
  }
  return true;
}

}  // namespace

bool writeGraphminibaseToFile(const _graphminibase* curve, FILE* file) {
  const int32_t n = int32_t(curve->points.size());
  bool ok = std::fwrite(&n, 4, 1, file) == 1;
  // The write stands left of && so that it still runs after an earlier failure, while ok stays
  // false.
  for (const _graphpoint& p : curve->points) ok = fwriteGraphPoint(&p, file) == 56 && ok;
  return ok;
}

bool readGraphminibaseFromFile(_graphminibase* curve, FILE* file) {
  int32_t n;
  if (!readI32(file, n)) return false;
  // The cap is tested before the product, which therefore stays at or below 1000 * 56 = 56000, and
  // the vector is sized only after the file is known to hold that much.
  if (n < 0 || n > kMaxCurveRecordPoints || n * kPointBytes > bytesLeft(file)) return false;
  std::vector<_graphpoint> points(static_cast<size_t>(n));
  for (_graphpoint& p : points)
    if (freadGraphPoint(&p, file) != 56) return false;
  if (!curvePointsUsable(points)) return false;
  curve->points = std::move(points);
  // count has to match points.size(), as resize and setCurve also keep it.
  curve->count = n;
  return true;
}

bool saveGradientminToFile(const _gradientmini* gradient, FILE* file) {
  int32_t n = gradient->count;
  if (n < 0) n = 0;
  if (n > _gradientmini::kMaxStops) n = _gradientmini::kMaxStops;
  bool ok = std::fwrite(&n, 4, 1, file) == 1;
  for (int i = 0; i < n; ++i) {
    const _gradstop& s = gradient->stops[i];
    // The 25 bytes are 4 + 4 + 1 + 4 * 4 without padding. The colour values start at the odd
    // offset 9, hence memcpy instead of access through a pointer.
    uint8_t packed[kPackedStopBytes];
    std::memcpy(packed, &s.value, 4);
    std::memcpy(packed + 4, &s.pos, 4);
    packed[8] = s.kind;
    std::memcpy(packed + 9, &s.r, 4);
    std::memcpy(packed + 13, &s.g, 4);
    std::memcpy(packed + 17, &s.b, 4);
    std::memcpy(packed + 21, &s.a, 4);
    ok = std::fwrite(packed, kPackedStopBytes, 1, file) == 1 && ok;
  }
  return ok;
}

bool loadGradientminFromFile(_gradientmini* gradient, FILE* file) {
  int32_t n;
  if (!readI32(file, n)) return false;
  if (n == 0) return true;
  if (n < 0 || n > _gradientmini::kMaxStops || n * kPackedStopBytes > bytesLeft(file))
    return false;
  // Staged here so that a read failing at the third of five stops leaves the gradient unchanged.
  _gradstop read[_gradientmini::kMaxStops];
  for (int i = 0; i < n; ++i) {
    uint8_t packed[kPackedStopBytes];
    if (std::fread(packed, kPackedStopBytes, 1, file) != 1) return false;
    _gradstop& s = read[i];
    s = gradient->stops[i];  // the padding bytes stay as they were
    std::memcpy(&s.value, packed, 4);
    std::memcpy(&s.pos, packed + 4, 4);
    s.kind = packed[8];
    std::memcpy(&s.r, packed + 9, 4);
    std::memcpy(&s.g, packed + 13, 4);
    std::memcpy(&s.b, packed + 17, 4);
    std::memcpy(&s.a, packed + 21, 4);
  }
  std::memcpy(gradient->stops, read, sizeof(_gradstop) * size_t(n));
  gradient->count = n;
  return true;
}

void copyGradientmini(const _gradientmini& src, _gradientmini* dst) {
  // The clamp bounds only the copying of stops; the count itself passes over as it is, and
  // saveGradientminToFile clamps it again.
  int32_t n = src.count;
  if (n < 0) n = 0;
  if (n > _gradientmini::kMaxStops) n = _gradientmini::kMaxStops;
  dst->count = src.count;
  dst->flag = src.flag;
  std::memcpy(dst->stops, src.stops, sizeof(_gradstop) * size_t(n));
}

bool readGraphFile(const wchar_t* path, _graphminibase* presets, int slots,
                   _graphminibase* pressure) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  int32_t version, n;
  bool ok = readI32(f, version) && readI32(f, n) && n >= 0;
  // Every stored curve takes at least its count, so a larger count is damage.
  ok = ok && n <= bytesLeft(f) / 4;
  _graphminibase skipped;
  // Surplus presets must still be parsed, since only that finds the start of the pressure curve:
  // with 52 stored and 50 slots, the last two go to skipped. Presets read before a failure stay
  // replaced.
  for (int32_t i = 0; ok && i < n; ++i)
    ok = readGraphminibaseFromFile(i < slots ? &presets[i] : &skipped, f);
  ok = ok && readGraphminibaseFromFile(pressure, f);
  std::fclose(f);
  return ok;
}

bool writeGraphFile(const wchar_t* path, const _graphminibase* presets, int count,
                    const _graphminibase* pressure) {
  return saveThroughTemporary(path, [&](FILE* f) {
    const int32_t head[2] = {kGraphFileVersion, count};
    bool ok = std::fwrite(head, 4, 2, f) == 2;
    for (int i = 0; i < count; ++i) ok = writeGraphminibaseToFile(&presets[i], f) && ok;
    return writeGraphminibaseToFile(pressure, f) && ok;
  });
}
