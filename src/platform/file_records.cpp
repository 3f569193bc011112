// The wide-string, boolean and curve-point records of the data files. Bytes
// are assembled explicitly so the files stay little-endian on any host.
#include "platform/file_records.h"

#include <cstring>
#include <vector>

namespace {

// The shifts fix the byte order whatever the host's: 0x01020304 is stored as 04 03 02 01.
void putU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The bit pattern is copied into an integer so it can be shifted like one; 1.0 becomes six zero
// bytes, then F0 3F.
void putF64(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(u >> (8 * i));
}

double getF64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// Characters are read in chunks, so a count the file cannot hold costs at
// most what the file really contains before it is refused.
constexpr size_t kChunkUnits = 4096;

}  // namespace

uint32_t fwriteWstringToFile(const std::wstring& text, FILE* file) {
  const uint32_t n = uint32_t(text.size());
  std::vector<uint8_t> bytes(4 + 2 * size_t(n));
  putU32(bytes.data(), n);
  for (size_t i = 0; i < n; ++i) {
    // Only the low 16 bits are stored, so U+1F600 goes out as F600 and reads back as that
    // character. "AB" takes 8 bytes: 02 00 00 00 41 00 42 00.
    const uint32_t c = uint32_t(text[i]);
    bytes[4 + 2 * i] = uint8_t(c);
    bytes[5 + 2 * i] = uint8_t(c >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return uint32_t(bytes.size());
}

uint32_t freadWstringFromFile(std::wstring& text, FILE* file) {
  uint8_t head[4];
  if (std::fread(head, 1, 4, file) != 4) return 0;
  // The count is signed here: FF FF FF FF is -1 and takes the branch that empties the text.
  const int32_t n = int32_t(getU32(head));
  if (n == 0) return 4;
  if (n < 0) {
    text.clear();
    return 4;
  }
  std::wstring result;
  uint8_t chunk[2 * kChunkUnits];
  size_t left = size_t(n);
  while (left > 0) {
    // A count of 5000 is read as 4096 units and then 904.
    const size_t want = left < kChunkUnits ? left : kChunkUnits;
    if (std::fread(chunk, 2, want, file) != want) return 0;  // text stays as it was
    for (size_t i = 0; i < want; ++i)
      result.push_back(wchar_t(uint16_t(chunk[2 * i] | chunk[2 * i + 1] << 8)));
    left -= want;
  }
  // All n characters have been consumed by now, whatever is cut off. For n = 5 and "ab", 0, "cd"
  // the file has advanced 14 bytes but the result is 8, so the return value is no measure of the
  // file position.
  const size_t end = result.find(L'\0');
  if (end != std::wstring::npos) result.resize(end);
  text = std::move(result);
  return uint32_t(4 + 2 * text.size());
}

size_t fwriteb(const bool* value, size_t, size_t, FILE* file) {
  uint8_t b[4];
  putU32(b, *value ? 1 : 0);
  return std::fwrite(b, 1, 4, file);
}

size_t freadb(bool* value, size_t, size_t, FILE* file) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, file) != 4) return 0;
  *value = getU32(b) != 0;
  return 4;
}

size_t fwriteGraphPoint(const _graphpoint* point, FILE* file) {
  // Zeroing the whole image first gives bytes 49 to 55 their fixed value, as only 0 to 48 are
  // filled below.
  uint8_t b[56] = {};
  putF64(b + 0, point->x);
  putF64(b + 8, point->y);
  putF64(b + 16, point->inx);
  putF64(b + 24, point->iny);
  putF64(b + 32, point->outx);
  putF64(b + 40, point->outy);
  b[48] = point->type;
  return std::fwrite(b, 1, 56, file);
}

size_t freadGraphPoint(_graphpoint* point, FILE* file) {
  uint8_t b[56];
  const size_t got = std::fread(b, 1, 56, file);
  // A short read returns its partial count, 0 to 55, so success means exactly 56, not merely
  // non-zero.
  if (got != 56) return got;
  point->x = getF64(b + 0);
  point->y = getF64(b + 8);
  point->inx = getF64(b + 16);
  point->iny = getF64(b + 24);
  point->outx = getF64(b + 32);
  point->outy = getF64(b + 40);
  point->type = b[48];
  std::memset(point->pad, 0, sizeof point->pad);
  return 56;
}
