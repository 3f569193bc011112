// The settings body of brush files, row by row: the same 154 rows serve the
// settings file and every preset record, and copying a preset takes what
// they store. Range parameters come from the parameter table
// (brush_params.h); this file lists the other rows. Internal to the brush
// model.
#pragma once
#include <array>
#include <cstdint>

#include "brush/brush_params.h"

enum class _rowkind : uint8_t {
  unset,
  paramMin,     // min of parameter `param`
  paramMax,     // val of parameter `param`, coded as the table says
  u8,
  i32,
  f32,
  color,        // four floats
  curve,        // the hardness curve
  gradient,     // stop count and 28-byte stops (two rows)
  formId,       // the tip form, stored as its resource id
  partner,      // the partner, stored as its unique id
  formPack,     // count and resource ids of the pack's forms (two rows)
  iconId,       // the brush icon, stored as its id
  textureId,    // the texture, stored as its resource id
  gpuFlag,      // u8, in settings files from version 200 on
  textureName,  // wide string, in settings files from version 230 on
  texPackOn,    // u8; when missing the pack is switched off
  texPackNames, // count and wide strings (two rows)
  ownStabiliser,  // u8: 1 the brush keeps its own stabiliser settings, 0 it
                  // follows the global stabiliser (followsGlobalStabilizer)
  covered,      // the second row of a two-row field
};

// Where a row's value lives; nullptr for the rows the reader and writer
// handle by kind.
using _rowaccess = void* (*)(_brushsettings&);

struct _bodyrow {
  _rowkind kind = _rowkind::unset;
  int16_t param = -1;
  _rowaccess at = nullptr;
  // Taken by a preset copy (_brushtool::copyBrush).
  bool copied = true;
};

struct _bodyfield {
  int row;
  _bodyrow r;
};

// Typed accessors: the pointer conversion checks the member's type.
#define CV_ROW(kind, type, expr)                            \
  _bodyrow {                                                \
    _rowkind::kind, -1, [](_brushsettings& s) -> void* {    \
      type* p = &(s.expr);                                  \
      return p;                                             \
    }                                                       \
  }
#define CV_U8(expr) CV_ROW(u8, uint8_t, expr)
#define CV_I32(expr) CV_ROW(i32, int32_t, expr)
#define CV_F32(expr) CV_ROW(f32, float, expr)
#define CV_COLOR(expr) CV_ROW(color, _rgbaf, expr)
#define CV_SPECIAL(kind) _bodyrow { _rowkind::kind, -1, nullptr }
#define CV_NOCOPY(row) _bodyrow { row.kind, row.param, row.at, false }

inline constexpr _bodyfield kBodyFields[] = {
    {7, CV_U8(jitterBySize)},
    {14, CV_U8(dirty)},
    {15, CV_NOCOPY(CV_COLOR(dirtColor))},
    {18, CV_U8(doubleOn)},
    {19, CV_U8(pickUp)},
    {20, CV_SPECIAL(curve)},
    {25, CV_I32(tipKind)},
    {26, CV_I32(blendMode)},
    {27, CV_F32(stab.strength.min)},
    {28, CV_F32(stab.strength.val)},
    {31, CV_U8(isBristle)},
    {32, CV_U8(eraser)},
    {39, CV_U8(useGradient)},
    {40, CV_I32(gradientMode)},
    {48, CV_U8(textureOn)},
    {51, CV_SPECIAL(formId)},
    {52, CV_U8(spacingAbsolute)},
    {53, CV_NOCOPY(CV_SPECIAL(partner))},
    {54, CV_U8(invertMask)},
    {55, CV_NOCOPY(CV_COLOR(labelColor))},
    {56, CV_U8(ownBlend)},
    {61, CV_U8(dirty)},
    {64, CV_U8(jitterRandomDirection)},
    {65, CV_F32(spacing.max)},
    {66, CV_U8(textureScalerOpt)},
    {67, CV_U8(preserveDirt)},
    {68, CV_U8(textureRandomSize)},
    {69, CV_U8(textureOffsetMode)},
    {73, CV_I32(textureBlend)},
    {74, CV_U8(sizeLinked)},
    {75, CV_U8(strokeFlags[0])},
    {76, CV_U8(strokeFlags[1])},
    {77, CV_SPECIAL(gradient)},
    {78, CV_SPECIAL(covered)},
    {79, CV_I32(gradientSetting)},
    {80, CV_SPECIAL(formPack)},
    {81, CV_SPECIAL(covered)},
    {82, CV_I32(formPackRes)},
    {83, CV_SPECIAL(iconId)},
    {84, CV_SPECIAL(textureId)},
    // Partner-follow flags 4, 7, 3, 6, 9, 1, 5, 2, 8, 10; a preset copy takes
    // only flags 1, 9 and 10.
    {85, CV_NOCOPY(CV_U8(follow[3]))},
    {86, CV_NOCOPY(CV_U8(follow[6]))},
    {87, CV_NOCOPY(CV_U8(follow[2]))},
    {88, CV_NOCOPY(CV_U8(follow[5]))},
    {89, CV_U8(follow[8])},
    {90, CV_U8(follow[0])},
    {91, CV_NOCOPY(CV_U8(follow[4]))},
    {92, CV_NOCOPY(CV_U8(follow[1]))},
    {93, CV_NOCOPY(CV_U8(follow[7]))},
    {94, CV_U8(follow[9])},
    {95, CV_F32(formsdvig.offsetAngle)},
    {96, CV_F32(formsdvig.value5)},
    {97, CV_F32(formsdvig.distance)},
    {98, CV_U8(formsdvig.flipX)},
    {99, CV_U8(formsdvig.flipY)},
    {100, CV_U8(formsdvig.affectGradients)},
    {103, CV_U8(cloneMode)},
    {105, CV_SPECIAL(gpuFlag)},
    {106, CV_U8(formsPack.sequential)},
    {107, CV_U8(stab.longHold)},
    {108, CV_U8(stab.screenSpace)},
    {109, CV_U8(stab.smoothingByFollow)},
    {110, CV_U8(stab.cursorOptionA)},
    {111, CV_U8(stab.cursorOptionB)},
    {112, CV_U8(stab.timingRules)},
    {113, CV_U8(stab.catchUp)},
    {114, CV_U8(stab.pressureFadeIn)},
    {115, CV_F32(stab.pressureCurve.val)},
    {116, CV_U8(stab.taperToZero)},
    {117, CV_U8(stab.finishToRelease)},
    {118, CV_F32(stab.releaseDelay.val)},
    {119, CV_F32(stab.curve.val)},
    {120, CV_F32(stab.pressureSmoothing.val)},
    {121, CV_F32(stab.startJumpTime.val)},
    {122, CV_SPECIAL(ownStabiliser)},
    {123, CV_U8(hardnessCurveOn)},
    {125, CV_SPECIAL(textureName)},
    {127, CV_U8(textureMirror)},
    {128, CV_U8(textureAffectsOpacity)},
    {129, CV_U8(textureAffectsTransparency)},
    {130, CV_U8(textureAffectsColor)},
    {131, CV_U8(usePaperTexture)},
    {134, CV_U8(paperScalerOpt)},
    {135, CV_I32(paperBlend)},
    {138, CV_SPECIAL(texPackOn)},
    {139, CV_I32(texPack.sequential)},
    {140, CV_SPECIAL(texPackNames)},
    {141, CV_SPECIAL(covered)},
    {142, CV_U8(hardnessNoise)},
    {145, CV_U8(angleFollows)},
    {146, CV_U8(angleOffsetFollows)},
    {149, CV_I32(formColorBlend)},
    {150, CV_I32(formColorMode)},
    {153, CV_U8(formsdvig.randomFlipX)},
    {154, CV_U8(formsdvig.randomFlipY)},
};
#undef CV_ROW
#undef CV_U8
#undef CV_I32
#undef CV_F32
#undef CV_COLOR
#undef CV_SPECIAL
#undef CV_NOCOPY

// Rows 1..kBodyRows (entry 0 unused), merged from the two tables.
using _bodytable = std::array<_bodyrow, kBodyRows + 1>;

constexpr _bodytable buildBodyTable() {
  _bodytable t{};
  for (int i = 0; i < kBrushParamCount; ++i) {
    if (kBrushParams[i].minRow) t[kBrushParams[i].minRow] = {_rowkind::paramMin, int16_t(i)};
    if (kBrushParams[i].maxRow) t[kBrushParams[i].maxRow] = {_rowkind::paramMax, int16_t(i)};
  }
  for (const _bodyfield& f : kBodyFields) t[size_t(f.row)] = f.r;
  return t;
}

// Every row is claimed exactly once by the two tables.
constexpr bool bodyRowsClaimedOnce() {
  int claims[kBodyRows + 1] = {};
  for (int i = 0; i < kBrushParamCount; ++i) {
    if (kBrushParams[i].minRow) ++claims[kBrushParams[i].minRow];
    if (kBrushParams[i].maxRow) ++claims[kBrushParams[i].maxRow];
  }
  for (const _bodyfield& f : kBodyFields) {
    if (f.row < 1 || f.row > kBodyRows) return false;
    ++claims[f.row];
  }
  for (int r = 1; r <= kBodyRows; ++r)
    if (claims[r] != 1) return false;
  return true;
}
static_assert(bodyRowsClaimedOnce(), "the settings body must name each row exactly once");

inline constexpr _bodytable kBody = buildBodyTable();
