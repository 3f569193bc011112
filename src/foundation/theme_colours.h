// The default theme palette: the interface colours start from it, and
// resetting the colours returns to it. The names are the roles of a dark
// theme, not hues: `defc_WHITE` is a half-transparent grey, `defc_BLACK` a
// light grey and `defc_RED` a warm orange.
#pragma once
#include <cstdint>

#include "foundation/types.h"

// Bytes to 0..1 channels, as setColorRGBAFnoGl gives them; constant, so the
// palette exists before any other object is constructed.
constexpr _rgbaf themeColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return _rgbaf{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

inline constexpr _rgbaf defc_WHITE = themeColour(125, 125, 125, 125);
inline constexpr _rgbaf defc_LIGHTWHITE = themeColour(160, 160, 160, 255);
inline constexpr _rgbaf defc_DARKWHITE = themeColour(145, 145, 145, 255);
inline constexpr _rgbaf defc_GRAY = themeColour(47, 51, 51, 255);
inline constexpr _rgbaf defc_DARKGRAY = themeColour(50, 50, 50, 255);
inline constexpr _rgbaf defc_LIGHTGRAY = themeColour(84, 84, 84, 255);
inline constexpr _rgbaf defc_SHINE = themeColour(107, 220, 224, 255);
inline constexpr _rgbaf defc_BLACK = themeColour(178, 178, 178, 255);
inline constexpr _rgbaf defc_SELECTION = themeColour(80, 106, 131, 255);
inline constexpr _rgbaf defc_RED = themeColour(255, 193, 136, 255);
inline constexpr _rgbaf defc_LIGHTBLACK = themeColour(100, 100, 100, 255);
inline constexpr _rgbaf defc_DARKBLACK = themeColour(68, 68, 67, 255);
inline constexpr _rgbaf defc_BGROUND = themeColour(31, 31, 31, 255);
inline constexpr _rgbaf defc_RWHITE = themeColour(255, 255, 255, 255);
inline constexpr _rgbaf defc_RBLACK = themeColour(0, 0, 0, 255);

// Slots of the interface's theme colours (`themeColors`).
enum : int {
  kThemeWHITE = 0, kThemeLIGHTWHITE, kThemeDARKWHITE, kThemeGRAY, kThemeDARKGRAY,
  kThemeLIGHTGRAY, kThemeSHINE, kThemeBLACK, kThemeSELECTION, kThemeRED,
  kThemeDARKBLACK, kThemeLIGHTBLACK, kThemeBGROUND, kThemeRWHITE, kThemeRBLACK,
  kThemeColours
};
