#include "foundation/picture_checks.h"

#include <climits>
#include <cstring>

#include "stb_image.h"

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Deflate turns one compressed byte into at most 1032 bytes; a little
// slack covers the rounding of tiny pictures.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;

// Walks the chunks of a PNG up to IEND (or the end of the file): each must
// fit in what is left of the file, and the image data together must be able
// to inflate to the rows the header states.
bool pngChunksFit(const uint8_t* bytes, size_t size, const char** why) {
  size_t at = 8;
  uint64_t dataBytes = 0;
  uint32_t w = 0, h = 0, bits = 0, colour = 0;
  bool header = false;
  // A chunk whose header is there but whose data and check sum are not
  // counts too: the decoder allocates for the length it reads first.
  while (at + 8 <= size) {
    const uint32_t length = bigEndian32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    if (uint64_t(length) + 12 > size - at) {
      *why = "a chunk of the PNG is longer than the file";
      return false;
    }
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      w = bigEndian32(type + 4);
      h = bigEndian32(type + 8);
      bits = type[12];
      colour = type[13];
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      dataBytes += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    at += size_t(length) + 12;
  }
  if (!header) {
    *why = "the PNG has no header";
    return false;
  }
  // Bits per pixel of the stored colour type; an interlaced picture has at
  // least as many bytes as a plain one, less a little per pass.
  const uint32_t samples = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const uint64_t rowBytes = (uint64_t(w) * samples * bits + 7) / 8 + 1;
  const uint64_t raw = rowBytes * h;
  if (dataBytes == 0 || dataBytes * kDeflateMaxRatio + kInflateSlack < raw) {
    *why = "the PNG is too short for the pixels it states";
    return false;
  }
  return true;
}

uint32_t littleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// An uncompressed BMP holds every row it states after its pixel offset.
bool bmpRowsFit(const uint8_t* bytes, size_t size, const char** why) {
  if (size < 34) {
    *why = "the BMP is too short for its header";
    return false;
  }
  const uint32_t offset = littleEndian32(bytes + 10);
  const uint32_t headerSize = littleEndian32(bytes + 14);
  if (headerSize < 40) return true;  // the old small header: the decoder checks it
  const int64_t w = int32_t(littleEndian32(bytes + 18));
  int64_t h = int32_t(littleEndian32(bytes + 22));
  if (h < 0) h = -h;
  const uint32_t bits = uint32_t(bytes[28]) | uint32_t(bytes[29]) << 8;
  const uint32_t compression = littleEndian32(bytes + 30);
  if (compression != 0 && compression != 3) return true;
  if (w <= 0 || bits == 0 || bits > 32) return true;  // refused by the header check
  const uint64_t rowBytes = ((uint64_t(w) * bits + 31) / 32) * 4;
  if (uint64_t(offset) + rowBytes * uint64_t(h) > size) {
    *why = "the BMP is too short for the pixels it states";
    return false;
  }
  return true;
}

}  // namespace

uint32_t pictureFormatOf(const uint8_t* bytes, size_t size) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (size >= 8 && std::memcmp(bytes, png, 8) == 0) return kPicturePng;
  if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return kPictureJpg;
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return kPictureBmp;
  return 0;
}

bool checkPictureBytes(const uint8_t* bytes, size_t size, uint32_t formats,
                       const _picturelimits& limits, int& width, int& height, int& channels,
                       const char** why) {
  const char* reason = nullptr;
  const char** out = why ? why : &reason;
  width = height = channels = 0;
  if (!bytes || size == 0 || size > size_t(INT_MAX)) {
    *out = "the file is empty or too large";
    return false;
  }
  const uint32_t format = pictureFormatOf(bytes, size);
  if (!format || !(format & formats)) {
    *out = "the file is not a picture of the expected format";
    return false;
  }
  if (format == kPicturePng && !pngChunksFit(bytes, size, out)) return false;
  if (format == kPictureBmp && !bmpRowsFit(bytes, size, out)) return false;
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n) || w <= 0 || h <= 0) {
    *out = "the picture's header cannot be read";
    return false;
  }
  if (w > limits.maxSide || h > limits.maxSide || int64_t(w) * h > limits.maxPixels) {
    *out = "the picture is larger than allowed";
    return false;
  }
  width = w;
  height = h;
  channels = n;
  return true;
}
