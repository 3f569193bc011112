// Reading ABR brush sets. Every number is big-endian; every count, length
// and bound is checked against the bytes that hold it before it is used.
#include "library/abr_file.h"

#include <cstdio>
#include <cstring>

#include "platform/user_folders.h"

namespace abrlib {

namespace {

// Turns the bytes of an ABR set into Brush records with a grey picture each. loadAbr reads the
// whole file into memory and hands it to parseFile, which picks parseBrushV1 or parseBrushV6 by
// the version number. Both find a tip's bounds, compression and samples, then share readSamples,
// which unpacks through rleDecode and builds the picture. Errors travel up as kAbr codes, and
// parseFile drops the tips already collected when one fails.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Fills a tip's samples from its image data (after the compression byte):
// raw or run-length, `bytesPerSample` 1 or 2 (the high byte is kept).
int readSamples(Brush& b, const uint8_t* img, size_t size, int compression, int bytesPerSample) {
  const int w = b.width(), h = b.height();
  // The bounds are 16-bit, so their differences fit an int; inverted or empty ones come out at 0
  // or less. The cap also keeps the sizes below small: at most 1024 * 1024 * 2 bytes.
  if (w <= 0 || h <= 0 || w > kAbrMaxSide || h > kAbrMaxSide) return kAbrBadData;
  const size_t rowBytes = size_t(w) * size_t(bytesPerSample);
  const size_t total = rowBytes * size_t(h);
  std::vector<uint8_t> raw;
  if (compression == 0) {
    if (size < total) return kAbrBadData;
    raw.assign(img, img + total);
  } else {
    const int r = rleDecode(img, size, raw, h, int(rowBytes));
    if (r != kAbrOk) return r;
  }
  b.data.assign(size_t(w) * size_t(h), 0);
  // Stepping by the sample size picks the first byte of each sample, the high one: 0x12 0x34
  // becomes 0x12.
  for (size_t i = 0; i < b.data.size(); ++i) b.data[i] = raw[i * size_t(bytesPerSample)];
  b.convertImageData();
  return kAbrOk;
}

}  // namespace

// Rebuilds `image` from `data` alone, so it has to run after `data` is filled.
void Brush::convertImageData() {
  image.resize(data.size() * 4);
  for (size_t i = 0; i < data.size(); ++i) {
    uint8_t* p = &image[i * 4];
    p[0] = 255;
    p[1] = p[2] = p[3] = data[i];
  }
}

int rleDecode(const uint8_t* packed, size_t size, std::vector<uint8_t>& out, int rows, int rowBytes) {
  out.clear();
  if (rows <= 0 || rowBytes <= 0) return kAbrBadData;
  const size_t head = size_t(rows) * 2;
  if (size < head) return kAbrBadData;
  size_t sum = 0;
  for (int r = 0; r < rows; ++r) {
    const size_t n = be16(packed + size_t(r) * 2);
    if (n > size_t(rowBytes) * 2) return kAbrBadData;
    sum += n;
  }
  // Once this holds, the second pass cannot leave `packed`. Two rows with counts 3 and 5 need 4 +
  // 8 = 12 bytes.
  if (head + sum > size) return kAbrBadData;
  out.assign(size_t(rows) * size_t(rowBytes), 0);
  const uint8_t* p = packed + head;
  for (int r = 0; r < rows; ++r) {
    const size_t n = be16(packed + size_t(r) * 2);
    const uint8_t* end = p + n;
    uint8_t* row = &out[size_t(r) * size_t(rowBytes)];
    size_t x = 0;
    // The bytes 2 10 20 30 254 7 give 10 20 30 and then 7 three times, as 257 - 254 = 3. A control
    // byte of 128 writes nothing.
    while (p < end) {
      const int c = *p++;
      if (c < 128) {  // c + 1 literal bytes
        // Literals beyond the row's width are still consumed, so the next control byte is read
        // from the right place; just the store is skipped.
        for (int k = 0; k <= c && p < end; ++k, ++p)
          if (x < size_t(rowBytes)) row[x++] = *p;
      } else if (c > 128) {  // one byte, 257 - c times
        if (p >= end) break;
        const uint8_t v = *p++;
        for (int k = 0; k < 257 - c; ++k)
          if (x < size_t(rowBytes)) row[x++] = v;
      }
    }
    p = end;
  }
  return kAbrOk;
}

int Abr::parseBrushV1(const uint8_t* rec, size_t size, std::vector<Brush>& out) {
  size_t shift = 0;
  if (version == 2) {
    if (size < 10) return kAbrBadData;
    // Version 2 puts a count and that many 16-bit units before the bounds, and `shift` steps over
    // both. With k = 3 it is 10, so the bounds start at byte 17 and the samples at 44. Dividing
    // the room by 2 avoids multiplying an unchecked count.
    const uint64_t k = be32(rec + 6);
    if (k > (size - 10) / 2) return kAbrBadData;
    shift = 4 + 2 * size_t(k);
  }
  if (size < 34 + shift) return kAbrBadData;
  Brush b;
  const uint8_t* q = rec + 7 + shift;
  b.top = int16_t(be16(q)), b.left = int16_t(be16(q + 2));
  b.bottom = int16_t(be16(q + 4)), b.right = int16_t(be16(q + 6));
  const int compression = rec[33 + shift];
  // Only raw and run-length tips exist in these versions; anything else is damage.
  if (compression != 0 && compression != 1) return kAbrBadData;
  const int r = readSamples(b, rec + 34 + shift, size - 34 - shift, compression, 1);
  if (r != kAbrOk) return r;
  out.push_back(std::move(b));
  return kAbrOk;
}

int Abr::parseBrushV6(const uint8_t* bytes, size_t size, std::vector<Brush>& out, int sub) {
  // Find the "samp" section among the "8BIM" sections after the header.
  size_t pos = 4, start = 0, length = 0;
  bool found = false;
  while (pos + 12 <= size) {
    // Bytes without the signature end the walk quietly, which leads to kAbrNoTips and not to
    // kAbrBadData.
    if (std::memcmp(bytes + pos, "8BIM", 4) != 0) break;
    const size_t L = be32(bytes + pos + 8);
    if (L > size - pos - 12) return kAbrBadData;
    if (std::memcmp(bytes + pos + 4, "samp", 4) == 0) {
      start = pos + 12, length = L, found = true;
      break;
    }
    pos += 12 + L;
  }
  if (!found) return kAbrNoTips;
  // Offset of the bounds inside an entry, counted after its length field; it depends on the
  // subversion.
  const size_t boundsAt = sub == 1 ? 47 : 301;
  const uint8_t* sec = bytes + start;
  size_t p = 0;
  while (p + 4 <= length) {
    const size_t E = be32(sec + p);
    if (E > length - p - 4) return kAbrBadData;
    const uint8_t* e = sec + p + 4;
    // The 19 bytes are four 32-bit bounds, a 16-bit depth and the compression byte.
    if (E < boundsAt + 19) return kAbrBadData;
    Brush b;
    // The low half of each 32-bit bound is kept and read as signed: 0xFFFFFFFE gives -2.
    b.top = int16_t(be32(e + boundsAt) & 0xffff), b.left = int16_t(be32(e + boundsAt + 4) & 0xffff);
    b.bottom = int16_t(be32(e + boundsAt + 8) & 0xffff);
    b.right = int16_t(be32(e + boundsAt + 12) & 0xffff);
    const int depth = be16(e + boundsAt + 16);
    if (depth != 8 && depth != 16) return kAbrBadData;
    const int compression = e[boundsAt + 18];
    const size_t dataAt = boundsAt + 19;
    const int r = readSamples(b, e + dataAt, E - dataAt, compression == 0 ? 0 : 1, depth / 8);
    if (r != kAbrOk) return r;
    out.push_back(std::move(b));
    // Entries are padded to a multiple of 4 that their length leaves out: E = 321 advances by 4 +
    // 324. Padding that passes the section's end just stops the loop.
    p += 4 + ((E + 3) & ~size_t(3));
  }
  return kAbrOk;
}

int Abr::parseFile(const uint8_t* bytes, size_t size) {
  brushes.clear();
  if (size < 4) return kAbrBadData;
  version = be16(bytes);
  if (version < 1 || (version > 2 && version != 6)) return kAbrBadVersion;
  int r = kAbrOk;
  if (version == 6) {
    subversion = be16(bytes + 2);
    if (subversion != 1 && subversion != 2) return kAbrBadVersion;
    r = parseBrushV6(bytes, size, brushes, subversion);
  } else {
    const int count = be16(bytes + 2);
    size_t pos = 4;
    for (int i = 0; i < count && r == kAbrOk; ++i) {
      // `pos` never passes `size`, because `s` is checked before it is added; the subtraction
      // therefore cannot wrap.
      if (size - pos < 6) {
        r = kAbrBadData;
        break;
      }
      const int type = be16(bytes + pos);
      const size_t s = be32(bytes + pos + 2);
      if (s > size - pos - 6) {
        r = kAbrBadData;
        break;
      }
      // Records of another type are stepped over by their length.
      if (type == 2) r = parseBrushV1(bytes + pos + 6, s, brushes);
      pos += 6 + s;
    }
  }
  if (r != kAbrOk) {
    brushes.clear();
    return r;
  }
  return brushes.empty() ? kAbrNoTips : kAbrOk;
}

int Abr::loadAbr(const std::wstring& path) {
  version = subversion = 0;
  brushes.clear();
  FILE* f = _wfopen(path, L"rb");
  if (!f) return kAbrCannotOpen;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long n = ok ? std::ftell(f) : -1;
  ok = ok && n >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(n));
    // An empty file passes here with 0 bytes, and parseFile then reports kAbrBadData.
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return kAbrCannotRead;
  return parseFile(bytes.data(), bytes.size());
}

}  // namespace abrlib
