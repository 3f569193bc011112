// The table of a brush's range parameters: every `_property` member of
// `_brushsettings` once, with its defaults, its rows in the settings body of
// brush files, how reading repairs it and how a preset copy takes it. The
// reset of a new brush, the repairs, reading, writing and copying all walk
// this table instead of naming the parameters again.
#pragma once
#include <cstdint>

#include "brush/brush_settings.h"

// How the stored val relates to the one in memory.
enum class _paramcoding : uint8_t {
  plain,
  percent,         // stored (val - 100) / 100, read back as 100 x + 100
  roundedPercent,  // stored (round(val) - 100) / 100, read back the same way
};

// Repair right after a settings body has been read (files and presets).
enum class _paramread : uint8_t {
  asRead,
  spacing,    // val <= 0 becomes 0.0001; cur 1
  prefLimit,  // limit from the maximum brush size preference; val, min lowered to it
  unitClamp,  // val inside 0..1, min inside 0..val
};

// Repair after a whole settings file has been read.
enum class _paramfix : uint8_t {
  noFix,
  nanFix,       // nanFixParam
  jitterFloor,  // val below 0.1: val 0.001, min 0, cur fixCur
};

// What copying a preset takes of the parameter.
enum class _paramcopy : uint8_t {
  range,          // val and min
  whole,          // all four values
  rangeAndLimit,  // val, min and the limit
};

struct _paramdef {
  const char* name;
  _property _brushsettings::*member;
  _property fresh;         // a new brush (_brush::init)
  _property ctor;          // the plain constructor
  uint8_t minRow, maxRow;  // rows of the settings body, 0 = not stored
  _paramcoding coding = _paramcoding::plain;
  _paramread read = _paramread::asRead;
  _paramfix fix = _paramfix::noFix;
  float fixCur = 0;
  _paramcopy copy = _paramcopy::range;
  bool limitFromPrefs = false;  // the limit is the maximum brush size preference
};

// The rows of the settings body, 1..154.
constexpr int kBodyRows = 154;

namespace brushparams_table {
using enum _paramcoding;
using enum _paramread;
using enum _paramfix;
using enum _paramcopy;

#define CV_P(m) &_brushsettings::m
inline constexpr _paramdef rows[] = {
    // name, member, new brush, constructor, min row, max row, coding, read, fix, fix cur, copy, pref
    {"formColor", CV_P(formColor), {1, 1, 0, 1}, {1, 1, 0, 1}, 148, 147},
    {"textureBrightness", CV_P(textureBrightness), {100, 100, 0, 200}, {100, 100, 0, 200}, 0, 126,
     roundedPercent, asRead, noFix, 0, whole},
    {"paperBrightness", CV_P(paperBrightness), {100, 100, 0, 200}, {100, 100, 0, 200}, 0, 136,
     roundedPercent, asRead, noFix, 0, whole},
    {"hardness", CV_P(hardness), {1, 1, 0, 1}, {1, 1, 0, 1}, 0, 124},
    {"bristleSize", CV_P(bristleSize), {1, 1, 0, 10}, {1, 1, 0, 10}, 143, 144},
    {"blur", CV_P(blur), {1, 1, 0, 1}, {1, 1, 0, 1}, 101, 102},
    {"textureContrast", CV_P(textureContrast), {100, 100, 0, 200}, {100, 100, 0, 200}, 71, 72,
     percent},
    {"paperContrast", CV_P(paperContrast), {100, 100, 0, 200}, {100, 100, 0, 200}, 0, 137,
     roundedPercent, asRead, noFix, 0, whole},
    {"spacing", CV_P(spacing), {1, 1, 0, 5000}, {1, 1, 0, 5000}, 1, 2, plain, spacing,
     noFix, 0, rangeAndLimit},
    {"size", CV_P(size), {25, 25, 0, 1000}, {25, 25, 0, 1000}, 3, 4, plain, prefLimit, nanFix, 0,
     range, true},
    {"jitter", CV_P(jitter), {0.1f, 0, 0, 1000}, {0.1f, 0, 0, 1000}, 5, 6, plain,
     asRead, jitterFloor, 0.001f},
    {"jitterCount", CV_P(jitterCount), {0.01f, 0, 0, 50}, {0.01f, 0, 0, 50}, 8, 9, plain,
     asRead, jitterFloor, 1},
    {"angleOffset", CV_P(angleOffset), {360, 0, 0, 360}, {360, 0, 0, 360}, 10, 11},
    {"feature", CV_P(feature), {0.5f, 0, 0, 1}, {1, 1, 0, 1}, 12, 13},
    {"angle", CV_P(angle), {360, 0, 0, 360}, {360, 0, 0, 360}, 16, 17},
    {"opacity", CV_P(opacity), {0.5f, 255, 0, 1}, {0.5f, 255, 0, 1}, 21, 22, plain,
     asRead, nanFix},
    {"colorAmount", CV_P(colorAmount), {1, 0.98039f, 0, 1}, {1, 0.98039f, 0, 1}, 23, 24, plain,
     asRead, nanFix},
    {"blending", CV_P(blending), {1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, 29, 30, plain, unitClamp,
     nanFix},
    {"hale", CV_P(hale), {0.784314f, 0.0392157f, 0, 1}, {0.784314f, 0.0392157f, 0, 1}, 33, 34,
     plain, asRead, nanFix},
    {"formPack", CV_P(formPack), {1, 1, 0, 1}, {1, 1, 0, 1}, 35, 36},
    {"gradientPos", CV_P(gradientPos), {1, 0, 0, 1}, {1, 0, 0, 1}, 37, 38},
    {"hueShift", CV_P(hueShift), {0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, 41, 42},
    {"saturationShift", CV_P(saturationShift), {1, 1, 0, 1}, {1, 1, 0, 1}, 43, 44},
    {"brightnessShift", CV_P(brightnessShift), {1, 1, 0, 1}, {1, 1, 0, 1}, 45, 46},
    {"textureScale", CV_P(textureScale), {100, 100, 0, 4096}, {100, 100, 0, 4096}, 104, 47},
    {"texture", CV_P(texture), {1, 0, 0, 1}, {1, 0, 0, 1}, 49, 50},
    {"paperTexture", CV_P(paperTexture), {1, 0, 0, 1}, {1, 0, 0, 1}, 133, 132},
    {"squeeze", CV_P(squeeze), {1, 1, 0, 1}, {1, 1, 0, 1}, 57, 58},
    {"squeeze2", CV_P(squeeze2), {1, 1, 0, 1}, {1, 1, 0, 1}, 59, 60},
    {"bristleColor", CV_P(bristleColor), {0.00001f, 0, 0, 1}, {1, 1, 0, 1}, 62, 63},
    {"doubleEffect", CV_P(doubleEffect), {1, 1, 0, 1}, {1, 1, 0, 1}, 152, 151},
    {"dirtStrength", CV_P(dirtStrength), {1, 1, 0, 1}, {1, 1, 0, 1}, 0, 70},
    {"colorRefill", CV_P(colorRefill), {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 0},
};
#undef CV_P
}  // namespace brushparams_table

inline constexpr const auto& kBrushParams = brushparams_table::rows;
inline constexpr int kBrushParamCount = int(sizeof(kBrushParams) / sizeof(kBrushParams[0]));

// The parameter named so in the table, or nullptr.
const _paramdef* findBrushParam(const char* name);
