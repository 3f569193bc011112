// Reading and writing Photoshop document files.
//
// Contents: PackBits | layer records | reading | writing
#include "files/psd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/cvd_format.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace psdlib {

namespace {

uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A bounded cursor over one section of the file.
struct Reader {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  bool ok = true;
  bool need(size_t n) {
    if (!ok || n > size - at) ok = false;
    return ok;
  }
  uint8_t u8() { return need(1) ? p[at++] : 0; }
  uint16_t u16() {
    if (!need(2)) return 0;
    at += 2;
    return be16(p + at - 2);
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    at += 4;
    return be32(p + at - 4);
  }
  const uint8_t* bytes(size_t n) {
    if (!need(n)) return nullptr;
    at += n;
    return p + at - n;
  }
  void skip(size_t n) { bytes(n); }
  // A section: a 32-bit length and that many bytes.
  bool section(const uint8_t*& start, size_t& length) {
    length = u32();
    start = bytes(length);
    return ok;
  }
};

bool sideOk(int64_t a, int64_t b) { return b >= a && b - a <= kMaxSide; }

// The fewest packed bytes a row of width pixels takes: a run covers at most
// 128 pixels in two bytes.
size_t leastRowBytes(int64_t width) { return width > 0 ? size_t((width + 127) / 128) * 2 : 0; }

// Whether the rows' stated lengths (16-bit words at counts) can each hold a
// row of width pixels and together fit in packedBytes. A plane is allocated
// only after this, so a few bytes cannot claim a plane of gigabytes.
bool rowCountsFit(const uint8_t* counts, size_t rows, int64_t width, size_t packedBytes) {
  const size_t least = leastRowBytes(width);
  size_t packed = 0;
  for (size_t r = 0; r < rows; ++r) {
    const size_t n = be16(counts + r * 2);
    if (n < least) return false;
    packed += n;
  }
  return packed <= packedBytes;
}

}  // namespace

// ---- PackBits -------------------------------------------------------------------------

int packRle(const uint8_t* in, std::vector<uint8_t>& out, int rows, int width) {
  return _cvd::packRle(in, out, rows, width);
}

int unpackRle(const uint8_t* src, size_t sourceBytes, uint8_t* dst, int rows, int width) {
  const int bounded = int(std::min<size_t>(sourceBytes, 0x7FFFFFFF));
  return _cvd::unpackRle(src, bounded, dst, rows, width);
}

// ---- Layer records --------------------------------------------------------------------

void Layer::setVisible(bool visible) {
  if (visible) flags &= uint8_t(~2);
  else flags |= 2;
}

void Layer::setLoocking(bool locked) {
  if (locked) flags |= 1;
  else flags &= uint8_t(~1);
}

void Layer::setOffset(int32_t x, int32_t y) {
  const int32_t w = width(), h = height();
  left = x;
  top = y;
  right = x + w;
  bottom = y + h;
}

void Layer::setSize(int32_t w, int32_t h) {
  right = left + w;
  bottom = top + h;
}

void Layer::setFolderType(FolderType type) {
  isSection = true;
  folderType = type;
  flags = 24;
  top = left = bottom = right = 0;
  imageData.clear();
}

void Layer::createImageData() {
  const std::vector<uint8_t>* plane[4] = {nullptr, nullptr, nullptr, nullptr};  // A, R, G, B
  for (const ChannelInfo& c : channelInfos)
    if (c.id >= -1 && c.id <= 2) plane[c.id + 1] = &c.data;
  const size_t count = size_t(width()) * size_t(height());
  for (int i = 1; i < 4; ++i)
    if (!plane[i] || plane[i]->size() < count || count == 0) return;
  if (plane[0] && plane[0]->size() < count) plane[0] = nullptr;
  imageData.resize(count * 4);
  uint8_t* o = imageData.data();
  const uint8_t* a = plane[0] ? plane[0]->data() : nullptr;
  const uint8_t *r = plane[1]->data(), *g = plane[2]->data(), *b = plane[3]->data();
  for (size_t i = 0; i < count; ++i, o += 4) {
    o[0] = a ? a[i] : 255;
    o[1] = r[i];
    o[2] = g[i];
    o[3] = b[i];
  }
}

void Layer::packRleImageData() {
  const int w = std::max(0, width()), h = std::max(0, height());
  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t>* packed[4] = {&rleAlpha, &rleRed, &rleGreen, &rleBlue};
  std::vector<uint8_t> plane(imageData.size() >= count * 4 ? count : 0);
  for (int c = 0; c < 4; ++c) {
    if (plane.empty()) {
      packRle(nullptr, *packed[c], 0, 0);
      continue;
    }
    for (size_t i = 0; i < count; ++i) plane[i] = imageData[i * 4 + size_t(c)];
    if (packRle(plane.data(), *packed[c], h, w) < 0) packed[c]->clear();
  }
  rleMask.clear();
  if (hasMask) {
    const int mw = maskRight - maskLeft, mh = maskBottom - maskTop;
    if (mw > 0 && mh > 0 && maskData.size() >= size_t(mw) * size_t(mh) &&
        packRle(maskData.data(), rleMask, mh, mw) < 0)
      rleMask.clear();
  }
}

// ---- Reading ----------------------------------------------------------------------------

int Psd::loadPsd(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return kCannotOpen;
  // The file's bytes are read straight into a block that is not cleared first.
  std::unique_ptr<uint8_t[]> block;
  size_t size = 0;
  if (fseeko(f, 0, SEEK_END) == 0) {
    const off_t end = ftello(f);
    fseeko(f, 0, SEEK_SET);
    if (end < 0 || uint64_t(end) > (uint64_t(1) << 34)) {
      std::fclose(f);
      return kShortRead;
    }
    size = size_t(end);
    block.reset(new uint8_t[std::max<size_t>(size, 1)]);
  }
  const size_t got = size == 0 ? 0 : std::fread(block.get(), 1, size, f);
  std::fclose(f);
  if (got != size) return kShortRead;
  return loadFromMemory(block.get(), size);
}

int Psd::parseHeaderSection(const uint8_t* p, size_t bytes) {
  if (bytes >= 6 && isTag(p, "8BPS") && be16(p + 4) == 1 && bytes < 26) return kTruncated;
  if (bytes < 26 || !isTag(p, "8BPS") || be16(p + 4) != 1) return kBadSignature;
  channelCount = be16(p + 12);
  height = int32_t(be32(p + 14));
  width = int32_t(be32(p + 18));
  depth = int16_t(be16(p + 22));
  colorMode = be16(p + 24);
  if (colorMode != 0 && colorMode != 3 && colorMode != 9) return kBadColorMode;
  if (depth != 8) return kBadDepth;
  if (width > kMaxSide || height > kMaxSide) return kTooLarge;
  if (width < 1 || height < 1 || channelCount < 1 || channelCount > 56) return kCorrupt;
  return kOk;
}

int Psd::readTargetLayer() {
  targetLayer = 0;
  walkResources(resources.data(), resources.size(), [&](int id, size_t at, size_t size) {
    if (id != 0x0400) return true;
    if (size >= 2) targetLayer = be16(resources.data() + at);
    return false;
  });
  return kOk;
}

int Psd::loadFromMemory(const uint8_t* data, size_t bytes) {
  if (int r = parseHeaderSection(data, bytes)) return r;
  // A section that runs past the end of the file: the file was cut short.
  Reader file{data, bytes, 26};
  const uint8_t* part = nullptr;
  size_t length = 0;
  if (!file.section(part, length)) return kTruncated;
  colorModeData.assign(part, part + length);
  if (!file.section(part, length)) return kTruncated;
  resources.assign(part, part + length);
  readTargetLayer();
  if (!file.section(part, length)) return kTruncated;
  layers.clear();
  noLayerInfo = true;
  if (length > 0) {
    Reader section{part, length};
    const uint8_t* info = nullptr;
    size_t infoLength = 0;
    if (!section.section(info, infoLength)) return kCorrupt;
    noLayerInfo = infoLength == 0;
    if (int r = parseLayerInfo(info, infoLength)) return r;
  }
  // Every file ends with the merged image; a file without one was cut short.
  if (int r = checkImageData(data + file.at, bytes - file.at)) return r;
  // A file without layer records opens as its merged image.
  if (layers.empty()) {
    if (int r = parseImageDataSection(data + file.at, bytes - file.at)) return r;
    loadOnlyBackground();
  }
  return kOk;
}

int Psd::parseLayerInfo(const uint8_t* p, size_t bytes) {
  if (bytes == 0) return kOk;
  Reader in{p, bytes};
  int count = int16_t(in.u16());
  if (!in.ok) return kCorrupt;
  firstAlphaIsTransparency = count < 0;
  count = count < 0 ? -count : count;
  // Every record takes at least 34 bytes: refuse a count the part cannot hold.
  if (size_t(count) * 34 > bytes - 2) return kCorrupt;
  layers.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    size_t used = 0;
    if (int r = parseLayerRecords(p + in.at, bytes - in.at, used)) return r;
    in.at += used;
  }
  if (int r = parseLayerImages(p + in.at, bytes - in.at)) return r;
  for (Layer& l : layers) l.createImageData();
  return kOk;
}

int Psd::parseLayerRecords(const uint8_t* p, size_t bytes, size_t& used) {
  Reader in{p, bytes};
  Layer l;
  l.top = int32_t(in.u32());
  l.left = int32_t(in.u32());
  l.bottom = int32_t(in.u32());
  l.right = int32_t(in.u32());
  l.channelCount = int16_t(in.u16());
  if (!in.ok || l.channelCount < 0 || l.channelCount > 56) return kCorrupt;
  if (!sideOk(l.left, l.right) || !sideOk(l.top, l.bottom)) return kCorrupt;
  for (int c = 0; c < l.channelCount; ++c) {
    ChannelInfo ci;
    ci.id = int16_t(in.u16());
    ci.length = in.u32();
    l.channelDataLength += ci.length;
    l.channelInfos.push_back(std::move(ci));
  }
  const uint8_t* sig = in.bytes(4);
  if (!sig) return kCorrupt;
  if (!isTag(sig, "8BIM")) return kNoBlendSignature;
  const uint8_t* key = in.bytes(4);
  l.opacity = in.u8();
  l.clipping = in.u8();
  l.flags = in.u8();
  in.skip(1);
  const uint8_t* extra = nullptr;
  size_t extraLength = 0;
  if (!key || !in.section(extra, extraLength)) return kCorrupt;
  l.blendModeKey.assign(reinterpret_cast<const char*>(key), 4);

  Reader x{extra, extraLength};
  const uint8_t* mask = nullptr;
  size_t maskLength = 0;
  if (!x.section(mask, maskLength)) return kCorrupt;
  if (maskLength > 0) {
    if (maskLength < 18) return kCorrupt;
    l.hasMask = true;
    l.maskTop = int32_t(be32(mask));
    l.maskLeft = int32_t(be32(mask + 4));
    l.maskBottom = int32_t(be32(mask + 8));
    l.maskRight = int32_t(be32(mask + 12));
    l.maskDefaultColor = mask[16];
    l.maskFlags = mask[17];
    if (!sideOk(l.maskLeft, l.maskRight) || !sideOk(l.maskTop, l.maskBottom)) return kCorrupt;
  }
  const uint8_t* ranges = nullptr;
  size_t rangesLength = 0;
  if (!x.section(ranges, rangesLength)) return kCorrupt;
  const size_t nameLength = x.u8();
  const uint8_t* name = x.bytes(nameLength);
  if (!x.ok) return kCorrupt;
  l.name.assign(reinterpret_cast<const char*>(name), nameLength);
  const size_t padded = (1 + nameLength + 3) / 4 * 4;
  // Some writers pad the name to an even length only; never skip past the block.
  x.at += std::min(padded - 1 - nameLength, x.size - x.at);
  while (x.at < x.size) {
    const uint8_t* head = x.bytes(4);
    if (!head) return kCorrupt;
    if (!isTag(head, "8BIM") && !isTag(head, "8B64")) return kNoBlendSignature;
    const uint8_t* blockKey = x.bytes(4);
    const uint8_t* block = nullptr;
    size_t blockLength = 0;
    if (!blockKey || !x.section(block, blockLength)) return kCorrupt;
    if ((isTag(blockKey, "lsct") || isTag(blockKey, "lsdk")) && blockLength >= 4) {
      const uint32_t type = be32(block);
      l.folderType = type <= 3 ? FolderType(type) : kNoFolder;
      l.isSection = l.folderType != kNoFolder;
    }
  }
  used = in.at;
  layers.push_back(std::move(l));
  return kOk;
}

namespace {

// Writes a plane of count bytes into every fourth byte of out.
void toLane(const uint8_t* plane, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) out[i * 4] = plane[i];
}

// Decodes a packed block (row counts, then rows) of rows x width bytes into
// every fourth byte of out, as unpackRle decodes it into a plane: each row
// from its own bytes, and false unless every row comes to exactly its width
// with no bytes left over. Runs of single-byte packets, as this program
// writes noisy rows, are decoded sixteen at a time.
bool unpackIntoLane(const uint8_t* src, size_t sourceBytes, uint8_t* out, int rows, int width) {
  const size_t head = size_t(rows) * 2;
  if (head > sourceBytes) return false;
  size_t total = head;
  for (int r = 0; r < rows; ++r) total += be16(src + size_t(r) * 2);
  if (total > sourceBytes) return false;
  const uint8_t* s = src + head;
#if defined(__SSE2__)
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i zero = _mm_setzero_si128();
#endif
  for (int r = 0; r < rows; ++r) {
    const uint8_t* const end = s + be16(src + size_t(r) * 2);
    uint8_t* const row = out + size_t(r) * size_t(width) * 4;
    int x = 0;
    while (s < end && x < width) {
#if defined(__SSE2__)
      if (end - s >= 32 && width - x >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i headers = _mm_or_si128(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(headers, zero)) == 0xFFFF) {
          alignas(16) uint8_t bytes[16];
          _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                          _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
          uint8_t* o = row + size_t(x) * 4;
          for (int i = 0; i < 16; ++i) o[i * 4] = bytes[i];
          s += 32;
          x += 16;
          continue;
        }
      }
#endif
      const int h = *s++;
      if (h < 128) {
        const int n = h + 1;
        if (n > end - s || n > width - x) return false;
        for (int i = 0; i < n; ++i) row[size_t(x + i) * 4] = s[i];
        s += n;
        x += n;
      } else if (h > 128) {
        const int n = 257 - h;
        if (s >= end || n > width - x) return false;
        const uint8_t v = *s++;
        for (int i = 0; i < n; ++i) row[size_t(x + i) * 4] = v;
        x += n;
      }
    }
    if (x != width || s != end) return false;
  }
  return true;
}

}  // namespace

int Psd::parseLayerImages(const uint8_t* p, size_t bytes) {
  Reader in{p, bytes};
  for (Layer& l : layers) {
    const int w = l.width(), h = l.height();
    const size_t pixels = size_t(w) * size_t(h);
    // The interleaved pixels come from the last channel of each id (alpha
    // only when it holds data): when red, green and blue all have data,
    // those channels are decoded straight into their bytes of imageData.
    ChannelInfo* last[4] = {nullptr, nullptr, nullptr, nullptr};
    for (ChannelInfo& c : l.channelInfos)
      if (c.id >= -1 && c.id <= 2) last[c.id + 1] = &c;
    bool direct = pixels > 0 && pixels <= size_t(kMaxPlanePixels) && last[1] && last[1]->length > 0 &&
                  last[2] && last[2]->length > 0 && last[3] && last[3]->length > 0;
    // The pixels are allocated only when every plane's data can fill them:
    // otherwise the channels go one by one, each refused before it takes
    // memory, as a file of a few bytes naming a huge layer must be.
    if (direct) {
      Reader ahead = in;
      for (const ChannelInfo& c : l.channelInfos) {
        const uint8_t* data = ahead.bytes(c.length);
        if (!ahead.ok || (c.length < 2 && c.length != 0)) {
          direct = false;
          break;
        }
        if (c.id < -1 || c.id > 2 || c.length == 0) continue;
        const int16_t compression = int16_t(be16(data));
        const size_t payload = c.length - 2;
        const bool fills =
            compression == kRaw ? payload >= pixels
            : compression == kRle
                ? size_t(h) * 2 <= payload && rowCountsFit(data + 2, size_t(h), w, payload - size_t(h) * 2)
                : false;
        if (!fills) {
          direct = false;
          break;
        }
      }
    }
    if (direct) {
      l.imageData.resize(pixels * 4);
      if (!last[0] || last[0]->length == 0)
        for (size_t i = 0; i < pixels; ++i) l.imageData[i * 4] = 255;
    }
    for (ChannelInfo& c : l.channelInfos) {
      if (c.length < 2 && c.length != 0) return kCorrupt;
      const uint8_t* data = in.bytes(c.length);
      if (!in.ok) return kCorrupt;
      if (c.id < -2 || c.id > 2 || c.length == 0) continue;
      int pw = w, ph = h;
      if (c.id == -2) {
        // A mask with an empty rectangle has no plane: only its default colour.
        l.hasMask = true;
        pw = l.maskRight - l.maskLeft;
        ph = l.maskBottom - l.maskTop;
        if (pw == 0 || ph == 0) continue;
      }
      const int64_t count = int64_t(pw) * int64_t(ph);
      if (count > kMaxPlanePixels) return kCorrupt;
      uint8_t* lane = direct && c.id >= -1 && last[c.id + 1] == &c ? l.imageData.data() + (c.id + 1) : nullptr;
      const int16_t compression = int16_t(be16(data));
      const size_t payload = c.length - 2;
      if (compression == kRaw) {
        // Every pixel is stored: a shorter channel is cut short.
        if (payload < size_t(count)) return kCorrupt;
        if (lane) toLane(data + 2, size_t(count), lane);
        else c.data.assign(data + 2, data + 2 + count);
      } else if (compression == kRle) {
        // The row counts must fit, and the rows they state, before the
        // plane is allocated.
        if (size_t(ph) * 2 > payload ||
            !rowCountsFit(data + 2, size_t(ph), pw, payload - size_t(ph) * 2))
          return kCorrupt;
        if (lane) {
          if (!unpackIntoLane(data + 2, payload, lane, ph, pw)) return kCorrupt;
          continue;
        }
        c.data.assign(size_t(count), 0);
        if (count > 0 && unpackRle(data + 2, payload, c.data.data(), ph, pw) < 0) return kCorrupt;
      } else {
        return kBadCompression;
      }
    }
  }
  return kOk;
}

// The image data runs to the end of the file: planes or row counts that do
// not fit mean the file was cut short.
int Psd::checkImageData(const uint8_t* p, size_t bytes) const {
  if (bytes < 2) return kTruncated;
  const int16_t compression = int16_t(be16(p));
  const size_t count = size_t(width) * size_t(height), rows = size_t(height) * channelCount;
  if (compression == kRaw) return bytes - 2 >= count * channelCount ? kOk : kTruncated;
  if (compression != kRle) return kBadCompression;
  if (rows * 2 > bytes - 2) return kTruncated;
  const size_t least = leastRowBytes(width);
  size_t packed = 0;
  for (size_t r = 0; r < rows; ++r) {
    const size_t n = be16(p + 2 + r * 2);
    if (n < least) return kCorrupt;
    packed += n;
  }
  return packed <= bytes - 2 - rows * 2 ? kOk : kTruncated;
}

int Psd::parseImageDataSection(const uint8_t* p, size_t bytes) {
  mergedImage.clear();
  if (bytes < 2) return kCorrupt;
  imageCompression = int16_t(be16(p));
  const size_t count = size_t(width) * size_t(height);
  const int channels = channelCount;
  const bool decoded = channels == 1 || channels == 3 || channels == 4;
  std::vector<uint8_t> planes;
  if (imageCompression == kRaw) {
    if (decoded) {
      const size_t need = count * size_t(std::min(channels, 3));
      if (bytes - 2 < need) return kCorrupt;
      planes.assign(p + 2, p + 2 + need);
    }
  } else if (imageCompression == kRle) {
    const size_t rows = size_t(height) * size_t(channels);
    if (rows * 2 > bytes - 2) return kCorrupt;
    if (decoded) {
      // The first planes' rows follow all the row counts.
      const int used = std::min(channels, 3);
      std::vector<uint8_t> head(size_t(height) * size_t(used) * 2);
      std::memcpy(head.data(), p + 2, head.size());
      size_t dataBytes = 0;
      for (size_t r = 0; r < head.size() / 2; ++r) dataBytes += be16(head.data() + r * 2);
      const uint8_t* rowsAt = p + 2 + rows * 2;
      if (dataBytes > bytes - 2 - rows * 2) return kCorrupt;
      head.insert(head.end(), rowsAt, rowsAt + dataBytes);
      planes.assign(count * size_t(used), 0);
      if (unpackRle(head.data(), head.size(), planes.data(), height * used, width) < 0) return kCorrupt;
    }
  } else {
    return kBadCompression;
  }
  mergedImage.assign(count * 4, 0);
  if (!decoded) return kOk;
  uint8_t* o = mergedImage.data();
  const uint8_t* r = planes.data();
  const uint8_t* g = channels == 1 ? r : r + count;
  const uint8_t* b = channels == 1 ? r : r + 2 * count;
  for (size_t i = 0; i < count; ++i, o += 4) {
    o[0] = r[i];
    o[1] = g[i];
    o[2] = b[i];
    o[3] = 255;
  }
  return kOk;
}

void Psd::loadOnlyBackground() {
  layers.resize(1);
  Layer& l = layers[0];
  l.imageData.resize(mergedImage.size());
  for (size_t i = 0; i + 3 < mergedImage.size(); i += 4) {
    l.imageData[i] = mergedImage[i + 3];
    l.imageData[i + 1] = mergedImage[i];
    l.imageData[i + 2] = mergedImage[i + 1];
    l.imageData[i + 3] = mergedImage[i + 2];
  }
  std::vector<uint8_t>().swap(mergedImage);
  l.top = 0;
  l.left = 0;
  l.bottom = height;
  l.right = width;
  l.name = "Background";
}

bool Psd::loadPsdOnlyImagedata(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::vector<uint8_t> block;
  fseeko(f, 0, SEEK_END);
  const off_t size = ftello(f);
  fseeko(f, 0, SEEK_SET);
  bool ok = size > 0 && uint64_t(size) <= (uint64_t(1) << 34);
  if (ok) {
    block.resize(size_t(size));
    ok = std::fread(block.data(), 1, block.size(), f) == block.size();
  }
  std::fclose(f);
  return ok && loadOnlyImagedataFromMemory(block.data(), block.size());
}

bool Psd::loadOnlyImagedataFromMemory(const uint8_t* data, size_t bytes) {
  if (parseHeaderSection(data, bytes) != kOk) return false;
  Reader file{data, bytes, 26};
  const uint8_t* part = nullptr;
  size_t length = 0;
  for (int s = 0; s < 3; ++s)
    if (!file.section(part, length)) return false;
  if (checkImageData(data + file.at, bytes - file.at) != kOk) return false;
  return parseImageDataSection(data + file.at, bytes - file.at) == kOk;
}

// ---- Writing ----------------------------------------------------------------------------
//
// The file is written in one pass from front to back. Every length the
// layout states before its data (a record's channel lengths, the layer
// info, the section) is known first: the rows of every plane are measured
// before anything is written, and then packed again row by row into one
// small buffer on their way out. No plane is ever held packed, so a save
// needs no memory beyond the layers' own pixels and a few rows.

namespace {

// A row is coded as runs of equal bytes, each at most 127 long (a longer
// one goes on as a new run) and each two bytes: the header 1 - length and
// the byte. Sixteen bytes are compared with their left neighbours at a
// time; a bit set in starts marks the first byte of a new run.
#if defined(__SSE2__)
inline unsigned runStarts(const uint8_t* at) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
  return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, left))) & 0xFFFFu;
}
#endif

// The bits set in a 16-bit mask (without relying on a popcount instruction).
inline unsigned bitsIn(unsigned v) {
  v = v - ((v >> 1) & 0x5555u);
  v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
  v = (v + (v >> 4)) & 0x0F0Fu;
  return (v + (v >> 8)) & 0x1Fu;
}

// A run of n bytes codes as 1 + (n - 1) / 127 runs.
inline size_t splitsOf(int n) { return size_t(n - 1) / 127; }

// The packed length of a row.
inline size_t packedRowBytes(const uint8_t* row, int width) {
  if (width <= 0) return 0;
  size_t runs = 1;
  int start = 0;  // where the current run began
  int x = 1;
#if defined(__SSE2__)
  for (; x + 16 <= width; x += 16) {
    const unsigned starts = runStarts(row + x);
    if (!starts) continue;
    // Only the run that crosses into this block can be long.
    runs += size_t(bitsIn(starts)) + splitsOf(x + __builtin_ctz(starts) - start);
    start = x + 31 - __builtin_clz(starts);
  }
#endif
  for (; x < width; ++x)
    if (row[x] != row[x - 1]) {
      runs += 1 + splitsOf(x - start);
      start = x;
    }
  return (runs + splitsOf(width - start)) * 2;
}

// Packs a row into o (room for 2 x width bytes); returns the end of it.
inline uint8_t* packRow(const uint8_t* row, int width, uint8_t* o) {
  if (width <= 0) return o;
  int start = 0;
  const auto endRunAt = [&](int at) {
    int n = at - start;
    for (; n > 127; n -= 127, start += 127) {
      o[0] = uint8_t(int8_t(-126));
      o[1] = row[start];
      o += 2;
    }
    o[0] = uint8_t(int8_t(1 - n));
    o[1] = row[start];
    o += 2;
    start = at;
  };
  int x = 1;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= width; x += 16) {
    unsigned starts = runStarts(row + x);
    if (starts == 0xFFFFu) {
      // Sixteen new runs: the fifteen that end in the block are single
      // bytes, each a zero header and the byte. The store runs two bytes
      // into the room of the sixteenth run's packet, written later.
      endRunAt(x);
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(zero, bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi8(zero, bytes));
      o += 30;
      start = x + 15;
      continue;
    }
    for (; starts; starts &= starts - 1) endRunAt(x + __builtin_ctz(starts));
  }
#endif
  for (; x < width; ++x)
    if (row[x] != row[x - 1]) endRunAt(x);
  endRunAt(width);
  return o;
}

// Where the file goes: a byte vector, or a file through a buffer of its own.
class Sink {
 public:
  explicit Sink(std::vector<uint8_t>& memory) : memory_(&memory) {}
  explicit Sink(FILE* file) : file_(file) { buffer_.resize(kBufferBytes); }
  ~Sink() { flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  bool ok() const { return ok_; }
  // Room for n bytes; commit says how many of them were used.
  uint8_t* room(size_t n) {
    if (memory_) {
      const size_t at = memory_->size();
      if (memory_->capacity() < at + n) memory_->reserve(std::max(at + n, memory_->capacity() * 2));
      memory_->resize(at + n);
      pending_ = at;
      return memory_->data() + at;
    }
    if (used_ + n > buffer_.size()) {
      flush();
      if (n > buffer_.size()) buffer_.resize(n);
    }
    return buffer_.data() + used_;
  }
  void commit(size_t n) {
    if (memory_) memory_->resize(pending_ + n);
    else used_ += n;
  }
  void bytes(const void* data, size_t n) {
    if (n == 0) return;
    if (!memory_ && n >= kBufferBytes) {
      flush();
      ok_ = ok_ && std::fwrite(data, 1, n, file_) == n;
      return;
    }
    std::memcpy(room(n), data, n);
    commit(n);
  }
  void fill(uint8_t value, size_t n) {
    while (n > 0) {
      const size_t part = std::min(n, kBufferBytes);
      std::memset(room(part), value, part);
      commit(part);
      n -= part;
    }
  }
  void u16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    bytes(b, 2);
  }
  void u32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    bytes(b, 4);
  }
  void flush() {
    if (file_ && used_ > 0) ok_ = ok_ && std::fwrite(buffer_.data(), 1, used_, file_) == used_;
    used_ = 0;
  }

 private:
  static constexpr size_t kBufferBytes = size_t(1) << 20;
  std::vector<uint8_t>* memory_ = nullptr;
  FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0, pending_ = 0;
  bool ok_ = true;
};

// One plane of a layer or of the merged image as the file stores it: rows
// of width bytes read every stride bytes from base (null: every byte is
// filler).
struct PlaneSource {
  const uint8_t* base = nullptr;
  size_t stride = 1;  // 1, or 4 for byte lane of pixels of four bytes
  int rows = 0, width = 0;
  uint8_t filler = 0;
  int lane = 0;
};

// Byte lane of width pixels of four bytes into out.
inline void laneOfPixels(const uint8_t* px, int width, int lane, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i shift = _mm_cvtsi32_si128(8 * lane);
  const __m128i low = _mm_set1_epi32(0xFF);
  const auto four = [&](int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + size_t(at) * 4));
    return _mm_and_si128(_mm_srl_epi32(v, shift), low);
  };
  for (; x + 16 <= width; x += 16) {
    const __m128i a = _mm_packs_epi32(four(x), four(x + 4));
    const __m128i b = _mm_packs_epi32(four(x + 8), four(x + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
  }
#endif
  for (; x < width; ++x) out[x] = px[size_t(x) * 4 + size_t(lane)];
}

// Rows of up to four planes taken out of their pixels into one scratch
// buffer each, reused from row to row.
class RowReader {
 public:
  const uint8_t* row(const PlaneSource& s, int y, int lane) {
    std::vector<uint8_t>& b = rows_[lane];
    if (s.width <= 0) return b.data();
    if (b.size() < size_t(s.width)) b.resize(size_t(s.width));
    uint8_t* o = b.data();
    if (!s.base) {
      std::memset(o, s.filler, size_t(s.width));
      return o;
    }
    const uint8_t* p = s.base + size_t(y) * size_t(s.width) * s.stride;
    if (s.stride == 1) return p;
    laneOfPixels(p, s.width, s.lane, o);
    return o;
  }
  // Row y of a picture of four bytes a pixel, each byte of the pixels into
  // its own lane.
  void split(const uint8_t* pixels, int y, int width) {
    for (std::vector<uint8_t>& b : rows_)
      if (b.size() < size_t(width)) b.resize(size_t(width));
    const uint8_t* p = pixels + size_t(y) * size_t(width) * 4;
    for (int lane = 0; lane < 4; ++lane) laneOfPixels(p, width, lane, rows_[lane].data());
  }
  const uint8_t* lane(int i) const { return rows_[i].data(); }

 private:
  std::vector<uint8_t> rows_[4];
};

// How one channel is written: packed (its row lengths measured) or raw.
struct ChannelPlan {
  PlaneSource source;
  bool packed = false;
  std::vector<uint16_t> rowBytes;  // packed length of each row
  size_t dataBytes = 0;            // the data behind the compression word
};

// Measures the rows of a plane; false when a row packs to more than a
// 16-bit row count can state.
bool measure(ChannelPlan& c, RowReader& rows, int lane) {
  const PlaneSource& s = c.source;
  c.rowBytes.assign(size_t(std::max(0, s.rows)), 0);
  c.dataBytes = size_t(std::max(0, s.rows)) * 2;
  for (int y = 0; y < s.rows; ++y) {
    const size_t n = packedRowBytes(rows.row(s, y, lane), s.width);
    if (n > 0xFFFF) return false;
    c.rowBytes[size_t(y)] = uint16_t(n);
    c.dataBytes += n;
  }
  return true;
}

// Measures planes that are lanes of one picture of four bytes a pixel,
// rows x width: plans[i] is lane lanes[i]. fits[i] is false when a row of
// that plane packs to more than a 16-bit row count can state.
void measureLanes(const uint8_t* pixels, int rowCount, int width, ChannelPlan* const* plans, const int* lanes,
                  int n, bool* fits, RowReader& rows) {
  for (int i = 0; i < n; ++i) {
    plans[i]->rowBytes.assign(size_t(rowCount), 0);
    plans[i]->dataBytes = size_t(rowCount) * 2;
    fits[i] = true;
  }
  for (int y = 0; y < rowCount; ++y) {
    rows.split(pixels, y, width);
    for (int i = 0; i < n; ++i) {
      const size_t bytes = packedRowBytes(rows.lane(lanes[i]), width);
      if (bytes > 0xFFFF) fits[i] = false;
      plans[i]->rowBytes[size_t(y)] = uint16_t(bytes);
      plans[i]->dataBytes += bytes;
    }
  }
}

void putRowCounts(Sink& out, const std::vector<uint16_t>& rowBytes) {
  uint8_t* o = out.room(rowBytes.size() * 2);
  for (size_t i = 0; i < rowBytes.size(); ++i) {
    o[i * 2] = uint8_t(rowBytes[i] >> 8);
    o[i * 2 + 1] = uint8_t(rowBytes[i]);
  }
  out.commit(rowBytes.size() * 2);
}

void putPackedRows(Sink& out, const PlaneSource& s, RowReader& rows) {
  for (int y = 0; y < s.rows; ++y) {
    uint8_t* o = out.room(size_t(s.width) * 2);
    out.commit(size_t(packRow(rows.row(s, y, 0), s.width, o) - o));
  }
}

void putRawRows(Sink& out, const PlaneSource& s, RowReader& rows) {
  for (int y = 0; y < s.rows; ++y) out.bytes(rows.row(s, y, 0), size_t(s.width));
}

// Writes with the lengths of each record's channels known beforehand.
class PsdWriter {
 public:
  PsdWriter(Psd& p, int compression) : p_(p), rle_(compression == kRle) {}

  // Measures every plane. kCorrupt when a row of the merged image cannot be
  // counted in 16 bits (a layer's such plane is written raw instead).
  int plan() {
    layers_.resize(p_.layers.size());
    for (size_t i = 0; i < p_.layers.size(); ++i) planLayer(p_.layers[i], layers_[i]);
    const int w = p_.width, h = p_.height, planes = p_.channelCount;
    const size_t count = size_t(std::max(0, w)) * size_t(std::max(0, h));
    const bool filled = p_.mergedImage.size() >= count * 4;
    merged_.resize(size_t(planes));
    for (int c = 0; c < planes; ++c) {
      ChannelPlan& m = merged_[size_t(c)];
      m.source.rows = w > 0 && h > 0 ? h : 0;
      m.source.width = w;
      m.source.filler = rle_ ? 0 : 255;
      if (filled && c < 3) {
        m.source.base = p_.mergedImage.data();
        m.source.stride = 4;
        m.source.lane = 1 + c;
      }
      m.packed = rle_;
      if (rle_ && !(filled && c < 3) && !measure(m, rows_, 0)) return kCorrupt;
    }
    if (rle_ && filled && m0rows(planes) > 0) {
      ChannelPlan* colour[3] = {&merged_[0], &merged_[1], &merged_[2]};
      const int lanes[3] = {1, 2, 3};
      bool fits[3];
      const int n = std::min(planes, 3);
      measureLanes(p_.mergedImage.data(), h, w, colour, lanes, n, fits, rows_);
      for (int c = 0; c < n; ++c)
        if (!fits[c]) return kCorrupt;
    }
    return kOk;
  }

  void write(Sink& out) {
    out.bytes("8BPS", 4);
    out.u16(1);
    out.fill(0, 6);
    out.u16(p_.channelCount);
    out.u32(uint32_t(p_.height));
    out.u32(uint32_t(p_.width));
    out.u16(8);
    out.u16(uint16_t(p_.colorMode));
    out.u32(uint32_t(p_.colorModeData.size()));
    out.bytes(p_.colorModeData.data(), p_.colorModeData.size());
    out.u32(uint32_t(p_.resources.size()));
    out.bytes(p_.resources.data(), p_.resources.size());
    writeLayerSection(out);
    writeMergedImage(out);
  }

 private:
  int m0rows(int planes) const { return planes > 0 ? merged_[0].source.rows : 0; }

  struct LayerPlan {
    ChannelPlan mask;
    ChannelPlan colour[4];  // alpha, red, green, blue
    std::vector<uint8_t> shortMask;
  };

  // A channel is packed unless a row is too long for its count, or the
  // pixels it names are missing (then it is written raw, as filler).
  void planChannel(ChannelPlan& c, bool present, int lane) {
    c.packed = false;
    const size_t pixels = size_t(std::max(0, c.source.rows)) * size_t(std::max(0, c.source.width));
    if (!rle_) {
      c.dataBytes = pixels;
      return;
    }
    if (pixels == 0) {
      c.packed = true;
      c.rowBytes.clear();
      c.dataBytes = 0;
      return;
    }
    if (present && measure(c, rows_, lane)) {
      c.packed = true;
      return;
    }
    c.rowBytes.clear();
    c.dataBytes = pixels;
  }

  void planLayer(Layer& l, LayerPlan& plan) {
    l.maskFlags &= 7;
    const int w = std::max(0, l.width()), h = std::max(0, l.height());
    const size_t count = size_t(w) * size_t(h);
    const bool pixels = l.imageData.size() >= count * 4;
    for (int c = 0; c < 4; ++c) {
      plan.colour[c].source = PlaneSource{pixels ? l.imageData.data() : nullptr, 4, h, w, 0, c};
      if (!rle_ || count == 0 || !pixels) planChannel(plan.colour[c], pixels, c);
    }
    if (rle_ && count > 0 && pixels) {
      ChannelPlan* colour[4] = {&plan.colour[0], &plan.colour[1], &plan.colour[2], &plan.colour[3]};
      const int lanes[4] = {0, 1, 2, 3};
      bool fits[4];
      measureLanes(l.imageData.data(), h, w, colour, lanes, 4, fits, rows_);
      for (int c = 0; c < 4; ++c) {
        plan.colour[c].packed = fits[c];
        // A plane with a row too long for its count is written raw.
        if (!fits[c]) {
          plan.colour[c].rowBytes.clear();
          plan.colour[c].dataBytes = count;
        }
      }
    }
    if (l.hasMask) {
      const int mw = std::max(0, l.maskRight - l.maskLeft), mh = std::max(0, l.maskBottom - l.maskTop);
      const size_t maskPixels = size_t(mw) * size_t(mh);
      const bool whole = l.maskData.size() >= maskPixels;
      // A short mask plane is written raw: its bytes, then zeros.
      if (!whole) {
        plan.shortMask.assign(maskPixels, 0);
        std::copy(l.maskData.begin(), l.maskData.end(), plan.shortMask.begin());
      }
      plan.mask.source = PlaneSource{whole ? l.maskData.data() : plan.shortMask.data(), 1, mh, mw, 0};
      planChannel(plan.mask, whole, 0);
    }
  }

  static uint32_t channelLength(const ChannelPlan& c) { return uint32_t(c.dataBytes + 2); }

  void record(std::vector<uint8_t>& r, const Layer& l, const LayerPlan& plan) {
    Sink out(r);
    out.u32(uint32_t(l.top));
    out.u32(uint32_t(l.left));
    out.u32(uint32_t(l.bottom));
    out.u32(uint32_t(l.right));
    out.u16(l.hasMask ? 5 : 4);
    if (l.hasMask) {
      out.u16(uint16_t(-2));
      out.u32(channelLength(plan.mask));
    }
    for (int c = 0; c < 4; ++c) {
      out.u16(uint16_t(c - 1));
      out.u32(channelLength(plan.colour[c]));
    }
    out.bytes("8BIM", 4);
    std::string key = l.blendModeKey;
    key.resize(4, ' ');
    out.bytes(key.data(), 4);
    const uint8_t bytes[4] = {l.opacity, l.clipping, l.flags, 0};
    out.bytes(bytes, 4);
    const size_t extraAt = r.size();
    out.u32(0);
    if (l.hasMask) {
      out.u32(20);
      out.u32(uint32_t(l.maskTop));
      out.u32(uint32_t(l.maskLeft));
      out.u32(uint32_t(l.maskBottom));
      out.u32(uint32_t(l.maskRight));
      const uint8_t m[4] = {l.maskDefaultColor, l.maskFlags, 0, 0};
      out.bytes(m, 4);
    } else {
      out.u32(0);
    }
    out.u32(0);
    const size_t n = std::min<size_t>(l.name.size(), 255);
    const uint8_t length = uint8_t(n);
    out.bytes(&length, 1);
    out.bytes(l.name.data(), n);
    if ((1 + n) % 4 != 0) out.fill(0, 4 - (1 + n) % 4);
    if (l.isSection) {
      // A folder's own record repeats its blend key here, where readers
      // look for a group's mode; the closing divider carries the type only.
      const bool folder = l.folderType == kOpenFolder || l.folderType == kClosedFolder;
      out.bytes("8BIM", 4);
      out.bytes("lsct", 4);
      out.u32(folder ? 12 : 4);
      out.u32(uint32_t(l.folderType));
      if (folder) {
        out.bytes("8BIM", 4);
        out.bytes(key.data(), 4);
      }
    }
    const uint32_t extra = uint32_t(r.size() - extraAt - 4);
    r[extraAt] = uint8_t(extra >> 24);
    r[extraAt + 1] = uint8_t(extra >> 16);
    r[extraAt + 2] = uint8_t(extra >> 8);
    r[extraAt + 3] = uint8_t(extra);
  }

  void channel(Sink& out, const ChannelPlan& c) {
    out.u16(c.packed ? kRle : kRaw);
    if (c.packed) {
      putRowCounts(out, c.rowBytes);
      putPackedRows(out, c.source, rows_);
    } else {
      putRawRows(out, c.source, rows_);
    }
  }

  void writeLayerSection(Sink& out) {
    if (p_.layers.empty()) {
      out.u32(0);
      return;
    }
    std::vector<uint8_t> records;
    for (size_t i = 0; i < p_.layers.size(); ++i) record(records, p_.layers[i], layers_[i]);
    size_t info = 2 + records.size();
    for (size_t i = 0; i < p_.layers.size(); ++i) {
      if (p_.layers[i].hasMask) info += channelLength(layers_[i].mask);
      for (const ChannelPlan& c : layers_[i].colour) info += channelLength(c);
    }
    const size_t pad = info & 1;
    out.u32(uint32_t(4 + info + pad + 4));
    out.u32(uint32_t(info + pad));
    out.u16(uint16_t(std::min<size_t>(p_.layers.size(), 0x7FFF)));
    out.bytes(records.data(), records.size());
    for (size_t i = 0; i < p_.layers.size(); ++i) {
      if (p_.layers[i].hasMask) channel(out, layers_[i].mask);
      for (const ChannelPlan& c : layers_[i].colour) channel(out, c);
    }
    if (pad) out.fill(0, 1);
    out.u32(0);  // global layer mask info
  }

  // All planes' row counts first, then all their rows.
  void writeMergedImage(Sink& out) {
    out.u16(uint16_t(rle_ ? kRle : kRaw));
    if (rle_)
      for (const ChannelPlan& m : merged_) putRowCounts(out, m.rowBytes);
    for (const ChannelPlan& m : merged_) {
      if (rle_) putPackedRows(out, m.source, rows_);
      else putRawRows(out, m.source, rows_);
    }
  }

  Psd& p_;
  bool rle_;
  std::vector<LayerPlan> layers_;
  std::vector<ChannelPlan> merged_;
  RowReader rows_;
};

}  // namespace

int Psd::writeToMemory(std::vector<uint8_t>& out, int compression) {
  if (compression < kRaw || compression > kRle) return kBadCompression;
  out.clear();
  PsdWriter writer(*this, compression);
  if (int r = writer.plan()) return r;
  Sink sink(out);
  writer.write(sink);
  return kOk;
}

int Psd::savePsd(const std::wstring& path, int compression) {
  if (compression < kRaw || compression > kRle) return kBadCompression;
  PsdWriter writer(*this, compression);
  if (int r = writer.plan()) return r;
  const bool saved = saveThroughTemporary(path, [&](FILE* f) {
    Sink sink(f);
    writer.write(sink);
    sink.flush();
    return sink.ok();
  });
  return saved ? kOk : kCannotCreate;
}

}  // namespace psdlib
