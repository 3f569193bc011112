// The colour models of the colour correction, on bytes 0..255: hue, chroma
// and luma; hue, saturation and brightness; and the way back from each to
// red, green and blue. These conversions define the entries of the four
// lookup tables; the per-pixel path never calls them, it reads the tables.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes of one lookup table: 256 x 256 x 256 entries of three bytes.
constexpr size_t kColourTableBytes = size_t(256) * 256 * 256 * 3;
// Offset of the entry (a, b, c) in a lookup table.
constexpr size_t colourTableEntry(int a, int b, int c) {
  return ((size_t(a) << 16) + (size_t(b) << 8) + size_t(c)) * 3;
}

// Whole-degree hue of a colour, 0 up to 359; 0 when the channels are equal.
int hueDegreesOf(int r, int g, int b);
// The hue byte of a whole-degree hue: truncate(degrees x 0.7083333), 0..254.
int hueByteOf(int degrees);
// Luma 0.3 r + 0.59 g + 0.11 b in single precision, rounded.
int lumaOf(int r, int g, int b);

// Hue byte, chroma (max - min) and luma of a colour.
void R_G_B_255_2_H_S_L255(int r, int g, int b, uint8_t* out);
// HSB saturation (max - min) x 255 / max and brightness max; both 0 for black.
void R_G_B_255_2_S_B255(int r, int g, int b, int& saturation, int& brightness);
// Red, green, blue of a hue in whole degrees (reduced below 360), a
// saturation and a brightness 0..255. Saturation 0 gives grey.
void H_S_B_255_2_R_G_B255(int hueDegrees, int saturation, int brightness, uint8_t* out);
// The colour of the given chroma and luma whose hue is that of hueColour:
// the set-saturation, set-luminosity and clip steps of the non-separable
// blend modes, on the 0..255 scale. Chroma 0 gives grey at the luma.
void H_S_L_255_2_R_G_B255(const uint8_t* hueColour, int chroma, int luma, uint8_t* out);
// The reference colour of every hue byte (256 x 3 bytes): the colour of
// truncate(24 k / 17) degrees at saturation and brightness 0.5.
void createHueColors(uint8_t* hueColors);
