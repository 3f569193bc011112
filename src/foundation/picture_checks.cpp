#include "foundation/picture_checks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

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

uint32_t littleEndian16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// The BMP forms the decoders take: uncompressed rows of 1, 4, 8, 16, 24 or
// 32 bits, bit fields over 16 or 32 bits, and run-length packed 8- or 4-bit
// rows. Every other compression word is refused here by name, and the rows
// must fit in the file before a decoder allocates for them: uncompressed
// rows whole, packed rows at least their end-of-line code each.
bool bmpRowsFit(const uint8_t* bytes, size_t size, const char** why, bool& packed) {
  packed = false;
  if (size < 26) {
    *why = "the file is truncated: the BMP ends inside its header";
    return false;
  }
  const uint32_t offset = littleEndian32(bytes + 10);
  const uint32_t headerSize = littleEndian32(bytes + 14);
  int64_t w = 0, h = 0;
  uint32_t bits = 0, compression = 0;
  if (headerSize == 12) {
    w = littleEndian16(bytes + 18);
    h = littleEndian16(bytes + 20);
    bits = littleEndian16(bytes + 24);
  } else if (headerSize >= 40) {
    if (size < 34) {
      *why = "the file is truncated: the BMP ends inside its header";
      return false;
    }
    w = int32_t(littleEndian32(bytes + 18));
    h = int32_t(littleEndian32(bytes + 22));
    bits = littleEndian16(bytes + 28);
    compression = littleEndian32(bytes + 30);
  } else {
    *why = "the BMP's header is damaged";
    return false;
  }
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (w <= 0 || h == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    *why = "the BMP's header is damaged";
    return false;
  }
  switch (compression) {
    case 0: break;
    case 1:
    case 2:
      if (bits != (compression == 1 ? 8u : 4u) || topDown) {
        *why = "the BMP's header is damaged: run-length packing needs bottom-up rows of its own depth";
        return false;
      }
      packed = true;
      break;
    case 3:
      if (bits != 16 && bits != 32) {
        *why = "the BMP's header is damaged: bit fields need 16 or 32 bits per pixel";
        return false;
      }
      break;
    case 4: *why = "BMP with JPEG compression is not supported"; return false;
    case 5: *why = "BMP with PNG compression is not supported"; return false;
    case 6: *why = "BMP with alpha bit fields (compression 6) is not supported"; return false;
    case 11:
    case 12:
    case 13: *why = "CMYK BMP is not supported"; return false;
    default: *why = "the BMP's compression is not one this program reads"; return false;
  }
  const uint64_t rowBytes = packed ? 2 : ((uint64_t(w) * bits + 31) / 32) * 4;
  if (uint64_t(offset) > size || rowBytes * uint64_t(h) > size - offset) {
    *why = "the file is truncated: the BMP is too short for its rows";
    return false;
  }
  return true;
}

}  // namespace

const char* const kPictureTooLarge = "the picture is larger than allowed";

namespace {

// A whole number of bytes from the first line of a file; false for "max",
// an empty or missing file.
bool readBytesValue(const char* path, uint64_t& out) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoull(word);
  return true;
}

}  // namespace

uint64_t freeMemoryBytes() {
  uint64_t free = UINT64_MAX;
  std::ifstream info("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (info >> key >> kb) {
    if (key == "MemAvailable:") {
      free = kb * 1024;
      break;
    }
    info.ignore(256, '\n');
  }
  // A memory limit of the process's group (a container, a service).
  uint64_t limit = 0, used = 0;
  if (readBytesValue("/sys/fs/cgroup/memory.max", limit) && readBytesValue("/sys/fs/cgroup/memory.current", used))
    free = std::min(free, limit > used ? limit - used : 0);
  return free;
}

const char* pictureMemoryRefusal(int64_t w, int64_t h, int64_t bytesPerPixel, uint64_t freeBytes) {
  const uint64_t need = uint64_t(w) * uint64_t(h) * uint64_t(bytesPerPixel);
  if (w <= 0 || h <= 0 || need <= freeBytes) return nullptr;
  constexpr uint64_t kMB = 1 << 20;
  thread_local char text[160];
  std::snprintf(text, sizeof text,
                "the picture of %lld x %lld pixels needs %llu MB of memory, and only %llu MB are free",
                (long long)w, (long long)h, (unsigned long long)((need + kMB - 1) / kMB),
                (unsigned long long)(freeBytes / kMB));
  return text;
}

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
  // A size beyond the limits is the reason to give, whatever else is wrong.
  int64_t declaredW = 0, declaredH = 0;
  if (format == kPicturePng && size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    declaredW = bigEndian32(bytes + 16);
    declaredH = bigEndian32(bytes + 20);
  } else if (format == kPictureBmp && size >= 26 && littleEndian32(bytes + 14) >= 40) {
    declaredW = int32_t(littleEndian32(bytes + 18));
    declaredH = int32_t(littleEndian32(bytes + 22));
    if (declaredH < 0) declaredH = -declaredH;
  }
  if (declaredW > limits.maxSide || declaredH > limits.maxSide || declaredW * declaredH > limits.maxPixels) {
    *out = kPictureTooLarge;
    return false;
  }
  if (format == kPicturePng && !pngChunksFit(bytes, size, out)) return false;
  bool packed = false;
  if (format == kPictureBmp && !bmpRowsFit(bytes, size, out, packed)) return false;
  int w = 0, h = 0, n = 0;
  if (packed) {
    // Palette pictures: the header above has the size.
    w = int(littleEndian32(bytes + 18));
    h = int(littleEndian32(bytes + 22));
    n = 3;
  } else if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n) || w <= 0 || h <= 0) {
    *out = "the picture's header cannot be read";
    return false;
  }
  if (w > limits.maxSide || h > limits.maxSide || int64_t(w) * h > limits.maxPixels) {
    *out = kPictureTooLarge;
    return false;
  }
  if (const char* refusal = pictureMemoryRefusal(w, h, 2 * int64_t(n) + limits.heldPerPixel, freeMemoryBytes())) {
    *out = refusal;
    return false;
  }
  width = w;
  height = h;
  channels = n;
  return true;
}
