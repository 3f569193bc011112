// Reading ABR brush sets: the sampled tips of a set as grey pictures.
// Computed tips, presets, patterns and descriptors are passed over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace abrlib {

// Results of the reader.
enum : int {
  kAbrOk = 0,
  kAbrCannotOpen = 2,
  kAbrCannotRead = 3,
  kAbrBadVersion = 4,
  kAbrBadData = 5,  // a count, length, bound or packed row that the bytes cannot hold
  kAbrNoTips = 6,   // the set holds no sampled tip
};

// The largest tip side taken, as for picture forms.
constexpr int kAbrMaxSide = 1024;

struct Brush {
  std::vector<uint8_t> image;  // 4 bytes a pixel: 255, then the sample three times
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<uint8_t> data;   // one byte a pixel, row by row
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  void convertImageData();
};

class Abr {
 public:
  std::vector<Brush> brushes;
  int32_t version = 0;
  int32_t subversion = 0;  // version 6 only

  // Reads and parses the whole file.
  int loadAbr(const std::wstring& path);
  int parseFile(const uint8_t* bytes, size_t size);
  // One sampled record of version 1 or 2 (its data, after type and length).
  int parseBrushV1(const uint8_t* record, size_t size, std::vector<Brush>& out);
  // The "samp" section of version 6, one tip per entry.
  int parseBrushV6(const uint8_t* bytes, size_t size, std::vector<Brush>& out, int sub);
};

// Unpacks run-length rows: a big-endian 16-bit byte count per row, then the
// rows, each decoded until its count is used. `out` gets rows x rowBytes
// bytes (zero where a row comes short). kAbrBadData, with nothing decoded,
// when a count exceeds twice the row or the counts pass the packed bytes.
int rleDecode(const uint8_t* packed, size_t size, std::vector<uint8_t>& out, int rows, int rowBytes);

}  // namespace abrlib
