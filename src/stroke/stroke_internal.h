// What the stroke engine's files share: the double-brush links and brush
// settings read under the names the engine uses, and the partner lookup.
#pragma once
#include <cstdint>

#include "brush/brush_settings.h"

// The partner-follow flags of a main brush (flag k at index k - 1).
inline bool strokeSyncAll(const _brushsettings& b) { return b.follow[0] != 0; }
inline bool strokeSyncColor(const _brushsettings& b) { return b.follow[1] != 0; }
inline bool strokeSyncOffset(const _brushsettings& b) { return b.follow[2] != 0; }
inline bool strokeSyncAngle(const _brushsettings& b) { return b.follow[kFollowAngle] != 0; }
inline bool strokeSyncSqueeze(const _brushsettings& b) { return b.follow[kFollowSqueeze] != 0; }
inline bool strokeSyncPack(const _brushsettings& b) { return b.follow[kFollowPack] != 0; }
inline bool strokeSyncOpacity(const _brushsettings& b) { return b.follow[kFollowOpacity] != 0; }
inline bool strokeSyncBlending(const _brushsettings& b) {
  return b.follow[kFollowTransparency] != 0;
}
inline bool strokeSyncSize(const _brushsettings& b) { return b.follow[kFollowSize] != 0; }

// The smallest CPU dab is 2 pixels while the falloff follows the hardness curve.
inline bool strokeMinSizeTwo(const _brushsettings& b) { return b.hardnessCurveOn != 0; }
// Bristle colouring: -1 the brush colour, else from the gradient.
inline int32_t strokeBristleColorMode(const _brushsettings& b) { return b.gradientMode; }
// Two switches of the dab colour that no brush setting turns on (brush
// files and panels carry neither): a brush that picks up colour carries it
// on instead of returning to the main colour after each dab (the dirty
// brush's reset lives with the colour mixing), and the blur grid's alpha
// weights follow the pixels.
inline bool strokeResetToMainColor(const _brushsettings&) { return false; }
inline bool strokeSameAlphaWeights(const _brushsettings&) { return false; }

// Whether control k of brush b gives the factor 1 for every dab: switched
// off, or without a source (controls 9 and 10 also follow the direction of
// the stroke's start when the brush asks).
inline bool strokeControlGivesOne(const _brushsettings& b, const _control& c, int k) {
  if (c.off) return true;
  const bool fromStart = (k == 9 && b.angleFollows) || (k == 10 && b.angleOffsetFollows);
  return !(c.usePressure | c.useTiltDirection | c.useSpeed | c.useRotation | c.useTilt | c.useRandom | c.useFade |
           c.useAfterCorrection | c.useStrokeDirection | c.usePerspective) &&
         !fromStart;
}

// The controls of b that give 1 for every dab, bit k for control k.
uint32_t strokePlainControls(const _brushsettings& b);

class _brush;
// The main brush of the selected list entry (not the partner while `cm` 1).
_brush* strokeMainBrush();
// The double-brush partner of the main brush, or null.
_brush* strokePartnerBrush();
// Makes engine k's brush the painting brush (`cm`, `brush`, `brform`).
void strokeSelectEngine(int k);
