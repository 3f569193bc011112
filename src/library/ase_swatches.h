// Swatch exchange files (".ase"): big-endian, a block count at byte 8 and
// blocks from byte 12, each a 16-bit type and a 32-bit length. Only colour
// entries are taken; groups are flattened, so the colours come in file
// order. Every read is bounded by its block and by the bytes loaded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct _aseswatch {
  std::wstring name;
  float rgb[3] = {0, 0, 0};  // 0..1
};

// Larger files are refused before they are read.
constexpr size_t kAseMaxFileBytes = size_t(32) << 20;

// The colours of the file's bytes, in file order; none for a file too short
// for its header or with a block count of 0 or less.
std::vector<_aseswatch> readAseSwatches(const uint8_t* data, size_t size);

// CIE L*a*b* (D65, L 0..100) to sRGB 0..1, each channel clamped.
void lba2rgb(float L, float a, float b, float rgb[3]);
// CMYK 0..1 to RGB 0..1.
void cmyk2rgb(float c, float m, float y, float k, float rgb[3]);
