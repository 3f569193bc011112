// Colour gradients of up to 20 stops: the brush gradient, the gradient
// library in "Gradients/", the gradient widgets, fills and filters.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/types.h"

// One stop, 28 bytes in memory and in gradient files. Stops 0 and 1 are the
// end stops whatever their positions; 2 and up are inner stops in any order.
struct _gradstop {
  // 0 fixed; 7 the main colour, 17 the second colour; 1..6 and 11..16 keep
  // their own colour but take hue, saturation or brightness from the main
  // (1..6) or second (11..16) colour.
  uint8_t kind = 0;
  uint8_t pad[3] = {};
  float r = 0, g = 0, b = 0, a = 0;  // 0..1
  float pos = 0;                     // 0..1
  float value = 1.0f;                // kept, copied and inverted with the stop
};
static_assert(sizeof(_gradstop) == 28);

class _gradientmini {
 public:
  static constexpr int kMaxStops = 20;
  static constexpr int kTextureSide = 32;
  // The largest number a gradient keeps: far above any real list, and low
  // enough that the next free number and an added package's numbers stay
  // within 32 bits.
  static constexpr int32_t kLargestNumber = 1 << 30;

  int32_t flag = -1;    // kept with the gradient, stored last in its file
  int32_t count = 2;    // stops in use
  int32_t selected = 0; // the stop the gradient editor works on; not stored
  _gradstop stops[kMaxStops];
  uint32_t texture = 0; // 32 x 32 RGBA picture of the gradient, 0 = none
  std::wstring name;    // file name inside "Gradients/"

  _gradientmini();

  // The colour at t (clamped to 0..1): linear between the nearest stop below
  // t and the nearest stop at or above it.
  _rgbaf getRgbaf(float t) const;
  // The stop with the greatest position strictly below x (the first on
  // ties), or -2.
  int findLeft(float x) const;
  // The stop with the smallest position at or above x (the last on ties), or
  // 222.
  int findRight(float x) const;
  // The stop other than i with the smallest position above stop i's (the
  // first on ties), or 0.
  int findNext(int i) const;
  // Mirrors the gradient: inner positions become 1 - position, the end stops
  // exchange kind, colour and value.
  void doInvert();

  // The texture row: the colour at i / 32 for i = 0..31 as truncated bytes,
  // repeated over all 32 rows (32 x 32 x 4 bytes).
  void makeTexturePixels(uint8_t* out) const;
  // A number read from a file within the kept range: -1 (none) stays, a
  // number below 0 becomes 0 and one above the range its top, so the list
  // keeps the order it had.
  static int32_t soundNumber(int32_t n) { return n == -1 ? -1 : n < 0 ? 0 : n > kLargestNumber ? kLargestNumber : n; }
  // Creates the texture object (linear, mipmapped, repeating) without data.
  void initTexture();
  // Fills the texture from makeTexturePixels and builds its mipmaps.
  void makeTexture();
  // Reads a gradient file and builds its texture. A file that cannot be
  // opened or holds no valid gradient is reported and changes nothing.
  bool load(const wchar_t* path);
  // Writes "Gradients/" + name of the user data folder through a temporary
  // file; a failed write keeps the old file and is reported.
  bool save() const;
  // Deletes the texture if it exists.
  void destructor();

  // The file image without the texture: read into g, true when the file held
  // a valid gradient (2 to 20 stops, all present). Kept apart from load so
  // files can be checked without a GL context.
  static bool readFile(const wchar_t* path, _gradientmini& g);
  static bool writeFile(const wchar_t* path, const _gradientmini& g);
};

// A gradient of plain colour stops {r, g, b (0..255), position}, opaque, at
// most kMaxStops of them: the tracks the sliders of the adjustment windows
// draw.
_gradientmini gradientTrack(std::initializer_list<std::array<float, 4>> stops);
