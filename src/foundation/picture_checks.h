// Checks a picture file read into memory before any decoder sees it: its
// format, the size its header declares and, for PNG, that its chunks lie
// inside the file and its compressed data can hold the pixels it states.
// Decoders allocate for the declared size first and fill what a short file
// lacks with background, so these checks are what keeps a few bytes that
// claim a huge picture from costing seconds or gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>

// The formats a reader may accept, as a set of bits.
enum : uint32_t {
  kPictureBmp = 1u << 0,
  kPictureJpg = 1u << 1,
  kPicturePng = 1u << 2,
};

// The largest picture one kind of reader takes, and the bytes a pixel costs
// it beyond the decoded picture and one copy of it (its own buffers, the
// layer's tiles, the texture).
struct _picturelimits {
  int32_t maxSide;
  int64_t maxPixels;
  int32_t heldPerPixel = 8;
};

// One place for the limits of the library's pictures.
constexpr _picturelimits kIconLimits{2048, int64_t(2048) * 2048};        // category icons
constexpr _picturelimits kPreviewLimits{2048, int64_t(2048) * 2048};     // brush icons
constexpr _picturelimits kFormLimits{8192, int64_t(8192) * 8192};        // tip forms
constexpr _picturelimits kTextureLimits{8192, int64_t(8192) * 8192};     // textures

// The reason checkPictureBytes gives for a picture beyond its limits.
extern const char* const kPictureTooLarge;

// The memory the system can still give this process, in bytes: what it has
// available, or less when the process runs under a smaller memory limit;
// the largest value when neither can be read.
uint64_t freeMemoryBytes();
// Null when a picture of w x h pixels costing bytesPerPixel each fits in
// freeBytes; else the reason to show, naming the picture's size and what it
// needs (valid until the next call on this thread).
const char* pictureMemoryRefusal(int64_t w, int64_t h, int64_t bytesPerPixel, uint64_t freeBytes);

// The format the first bytes show (one of the bits above), 0 for any other.
uint32_t pictureFormatOf(const uint8_t* bytes, size_t size);

// True when the bytes are a picture of one of the formats in `formats`,
// its declared width and height lie within limits, for PNG every chunk fits
// in the file and the image data is long enough for the stated rows, and a
// BMP is of a form the readers decode and long enough for its rows (a
// run-length packed BMP counts as 3 channels).
// The decoded picture, a copy and what limits.heldPerPixel says must fit in
// the memory free (pictureMemoryRefusal), so a picture this machine cannot
// hold is refused before anything is allocated for it.
// Fills width, height and the stored channel count. On false, *why (when
// given) holds a short English reason.
bool checkPictureBytes(const uint8_t* bytes, size_t size, uint32_t formats,
                       const _picturelimits& limits, int& width, int& height, int& channels,
                       const char** why = nullptr);
