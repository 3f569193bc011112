// The LAB colour-mode tables that convert pixels between RGB and the LAB
// representation of LAB documents. Minimal until the LAB tables land: no
// table pair is built, so the conversion leaves pixels as they are.
#pragma once
#include <cstdint>

class _mlab {
 public:
  // Whether the conversion tables exist; without them no colour-mode change
  // is possible.
  static bool haveTables();
  // Converts the first three bytes of one pixel in place through the active
  // RGB-to-LAB table; the fourth byte is untouched.
  static void RGB2LAB_table(uint8_t* pixel);
  // The reverse, LAB bytes to RGB, in place.
  static void LAB2RGB_table(uint8_t* pixel);
};
