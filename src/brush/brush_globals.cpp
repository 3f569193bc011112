#include "brush/brush_globals.h"

#include <algorithm>

#include "brush/form_outline.h"
#include "brush/form_packs.h"
#include "foundation/options.h"

std::vector<_brush> brushf;
int32_t numberOfBrushes = 0;
int32_t currentBrush = 0;
_brush* brush = nullptr;
int32_t cm = 0;

namespace {
// The preferences' largest brush size reaches every brush; a size change
// acts on the current brush, which is lent to each larger brush in turn.
void limitBrushSizes(int limitAll) {
  const int before = currentBrush;
  const int count = std::min<int>(numberOfBrushes, int(brushf.size()));
  for (int i = 0; i < count; i++) {
    _brush& b = brushf[i];
    // Bristle brushes stay within 1000 whatever the preference says.
    float limit = float(b.isBristle && limitAll > 1000 ? 1000 : limitAll);
    b.size.max = limit;
    if (b.size.val > limit) {
      currentBrush = i;
      brush = &b;
      b.sizeChange(limit / b.size.val, true);
    }
  }
  currentBrush = before;
  if (before >= 0 && before < int(brushf.size())) brush = &brushf[before];
}
const bool brushSizeLimitSet = (brushSizeLimitHook = limitBrushSizes, true);
}  // namespace

std::vector<_brform> brformf;
int32_t numberOfBrforms = 0;
_brform* brform = nullptr;

std::vector<_texture> texturef;
int32_t numberOfTextures = 0;
int32_t brushTexSize[2] = {};
uint8_t* brushTexGrey[2] = {};
uint8_t* brushTexColour[2] = {};
uint8_t brushAntialiasing = 1;

_brformspacks bfp;
_showform showform;
int32_t aftcor = 0;
uint8_t makePreviewBlackNOWfl = 0;

std::vector<_gradientmini> grmini;
int32_t packFolder = 0;
