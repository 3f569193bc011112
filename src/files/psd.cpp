// Reading and writing Photoshop document files.
//
// Contents: PackBits | layer records | reading | writing
#include "files/psd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

struct Writer {
  std::vector<uint8_t>& out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v >> 16));
    u16(uint16_t(v));
  }
  void bytes(const void* d, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(d);
    out.insert(out.end(), b, b + n);
  }
  void tag(const char* t) { bytes(t, 4); }
  // A 32-bit length placeholder; patch fills in the bytes written since.
  size_t mark() {
    u32(0);
    return out.size();
  }
  void patch(size_t from) {
    const uint32_t n = uint32_t(out.size() - from);
    out[from - 4] = uint8_t(n >> 24);
    out[from - 3] = uint8_t(n >> 16);
    out[from - 2] = uint8_t(n >> 8);
    out[from - 1] = uint8_t(n);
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
  std::vector<uint8_t> block;
  if (fseeko(f, 0, SEEK_END) == 0) {
    const off_t size = ftello(f);
    fseeko(f, 0, SEEK_SET);
    if (size < 0 || uint64_t(size) > (uint64_t(1) << 34)) {
      std::fclose(f);
      return kShortRead;
    }
    block.resize(size_t(size));
  }
  const size_t got = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), f);
  std::fclose(f);
  if (got != block.size()) return kShortRead;
  return loadFromMemory(block.data(), block.size());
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

int Psd::parseLayerImages(const uint8_t* p, size_t bytes) {
  Reader in{p, bytes};
  for (Layer& l : layers) {
    const int w = l.width(), h = l.height();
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
      const int16_t compression = int16_t(be16(data));
      const size_t payload = c.length - 2;
      if (compression == kRaw) {
        // Every pixel is stored: a shorter channel is cut short.
        if (payload < size_t(count)) return kCorrupt;
        c.data.assign(data + 2, data + 2 + count);
      } else if (compression == kRle) {
        // The row counts must fit, and the rows they state, before the
        // plane is allocated.
        if (size_t(ph) * 2 > payload ||
            !rowCountsFit(data + 2, size_t(ph), pw, payload - size_t(ph) * 2))
          return kCorrupt;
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

namespace {

// One channel's compression word and data; raw when it has no packed form.
void channelData(Writer& w, const std::vector<uint8_t>& packed, const std::vector<uint8_t>* raw,
                 size_t rawBytes, int rawChannel, int compression) {
  if (compression == kRle && (!packed.empty() || rawBytes == 0)) {
    w.u16(kRle);
    w.bytes(packed.data(), packed.size());
    return;
  }
  w.u16(kRaw);
  if (rawChannel < 0) {
    const size_t n = std::min(rawBytes, raw->size());
    w.bytes(raw->data(), n);
    w.out.resize(w.out.size() + (rawBytes - n), 0);
    return;
  }
  const size_t start = w.out.size();
  w.out.resize(start + rawBytes, 0);
  if (raw->size() >= rawBytes * 4)
    for (size_t i = 0; i < rawBytes; ++i) w.out[start + i] = (*raw)[i * 4 + size_t(rawChannel)];
}

size_t channelLength(const std::vector<uint8_t>& packed, size_t rawBytes, int compression) {
  if (compression == kRle && (!packed.empty() || rawBytes == 0)) return packed.size() + 2;
  return rawBytes + 2;
}

}  // namespace

int Psd::writeToMemory(std::vector<uint8_t>& out, int compression) {
  if (compression < kRaw || compression > kRle) return kBadCompression;
  out.clear();
  Writer w{out};
  w.tag("8BPS");
  w.u16(1);
  w.out.resize(w.out.size() + 6, 0);
  w.u16(channelCount);
  w.u32(uint32_t(height));
  w.u32(uint32_t(width));
  w.u16(8);
  w.u16(uint16_t(colorMode));
  w.u32(uint32_t(colorModeData.size()));
  w.bytes(colorModeData.data(), colorModeData.size());
  w.u32(uint32_t(resources.size()));
  w.bytes(resources.data(), resources.size());

  const size_t section = w.mark();
  if (!layers.empty()) {
    const size_t info = w.mark();
    w.u16(uint16_t(std::min<size_t>(layers.size(), 0x7FFF)));
    if (compression == kRle)
      for (Layer& l : layers) l.packRleImageData();
    for (Layer& l : layers) {
      l.maskFlags &= 7;
      const size_t pixels = size_t(std::max(0, l.width())) * size_t(std::max(0, l.height()));
      const size_t maskPixels =
          size_t(std::max(0, l.maskRight - l.maskLeft)) * size_t(std::max(0, l.maskBottom - l.maskTop));
      w.u32(uint32_t(l.top));
      w.u32(uint32_t(l.left));
      w.u32(uint32_t(l.bottom));
      w.u32(uint32_t(l.right));
      w.u16(l.hasMask ? 5 : 4);
      if (l.hasMask) {
        w.u16(uint16_t(-2));
        w.u32(uint32_t(channelLength(l.rleMask, maskPixels, compression)));
      }
      const std::vector<uint8_t>* packed[4] = {&l.rleAlpha, &l.rleRed, &l.rleGreen, &l.rleBlue};
      for (int c = 0; c < 4; ++c) {
        w.u16(uint16_t(c - 1));
        w.u32(uint32_t(channelLength(*packed[c], pixels, compression)));
      }
      w.tag("8BIM");
      std::string key = l.blendModeKey;
      key.resize(4, ' ');
      w.bytes(key.data(), 4);
      w.u8(l.opacity);
      w.u8(l.clipping);
      w.u8(l.flags);
      w.u8(0);
      const size_t extra = w.mark();
      if (l.hasMask) {
        w.u32(20);
        w.u32(uint32_t(l.maskTop));
        w.u32(uint32_t(l.maskLeft));
        w.u32(uint32_t(l.maskBottom));
        w.u32(uint32_t(l.maskRight));
        w.u8(l.maskDefaultColor);
        w.u8(l.maskFlags);
        w.u16(0);
      } else {
        w.u32(0);
      }
      w.u32(0);
      const size_t n = std::min<size_t>(l.name.size(), 255);
      w.u8(uint8_t(n));
      w.bytes(l.name.data(), n);
      for (size_t pad = (1 + n) % 4; pad != 0 && pad < 4; ++pad) w.u8(0);
      if (l.isSection) {
        // A folder's own record repeats its blend key here, where readers
        // look for a group's mode; the closing divider carries the type only.
        const bool folder = l.folderType == kOpenFolder || l.folderType == kClosedFolder;
        w.tag("8BIM");
        w.tag("lsct");
        w.u32(folder ? 12 : 4);
        w.u32(uint32_t(l.folderType));
        if (folder) {
          w.tag("8BIM");
          w.bytes(key.data(), 4);
        }
      }
      w.patch(extra);
    }
    for (Layer& l : layers) {
      const size_t pixels = size_t(std::max(0, l.width())) * size_t(std::max(0, l.height()));
      const size_t maskPixels =
          size_t(std::max(0, l.maskRight - l.maskLeft)) * size_t(std::max(0, l.maskBottom - l.maskTop));
      if (l.hasMask) channelData(w, l.rleMask, &l.maskData, maskPixels, -1, compression);
      const std::vector<uint8_t>* packed[4] = {&l.rleAlpha, &l.rleRed, &l.rleGreen, &l.rleBlue};
      for (int c = 0; c < 4; ++c) channelData(w, *packed[c], &l.imageData, pixels, c, compression);
    }
    if ((w.out.size() - info) & 1) w.u8(0);
    w.patch(info);
    w.u32(0);  // global layer mask info
  }
  w.patch(section);

  const size_t count = size_t(width) * size_t(height);
  const int planes = channelCount;
  std::vector<uint8_t> image(count * size_t(planes), compression == kRaw ? 255 : 0);
  if (mergedImage.size() >= count * 4)
    for (int c = 0; c < std::min(planes, 3); ++c)
      for (size_t i = 0; i < count; ++i) image[size_t(c) * count + i] = mergedImage[i * 4 + size_t(c) + 1];
  w.u16(uint16_t(compression));
  if (compression == kRaw) {
    w.bytes(image.data(), image.size());
  } else {
    std::vector<uint8_t> packed;
    if (packRle(image.data(), packed, height * planes, width) < 0) return kCorrupt;
    w.bytes(packed.data(), packed.size());
  }
  return kOk;
}

int Psd::savePsd(const std::wstring& path, int compression) {
  std::vector<uint8_t> bytes;
  if (int r = writeToMemory(bytes, compression)) return r;
  return writeFileThroughTemporary(path, bytes) ? kOk : kCannotCreate;
}

}  // namespace psdlib
