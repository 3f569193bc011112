#include "foundation/options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "brush/brush_globals.h"
#include "document/tile_grid.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"

// ---- The file "Data/opt.dat" ------------------------------------------------
//
// A positional record: one row per stored value, in file order. The rows of
// the preferences' own fields also give their defaults; every row gives the
// bounds a loaded value is kept within. Values of other objects (the global
// stabiliser, autosave, the layer highlight) get their defaults from their
// own classes.

namespace {

enum _optkind : uint8_t {
  kVersion,   // int32, written as 200, ignored on load
  kReserved,  // int32 0, ignored on load
  kByte,      // uint8_t
  kBool,      // one byte into a bool
  kInt,       // int32
  kFloat,     // float
  kProp,      // the value of a _property, as a float
  kWide,      // wide-string record
};

struct _optrow {
  _optkind kind;
  void* (*at)(_options& o);  // where the value lives
  bool own;                  // a field of _options, whose default is below
  float def, def2;           // default value (and second value of a _property)
  float min, max;            // bounds
};

constexpr int32_t kOptVersion = 200;

#define OWN(field) [](_options& o) -> void* { return &o.field; }
#define OTHER(object) [](_options&) -> void* { return &(object); }

constexpr _optrow kOptRows[] = {
    {kVersion, nullptr, false, 0, 0, 0, 0},
    {kByte, OWN(zoomFlag), true, 1, 0, 0, 1},
    {kProp, OWN(zoomSmooth), true, 0.5f, 1, 0, 1},
    {kProp, OWN(viewSmooth), true, 0.5f, 1, 0, 1},
    {kReserved, nullptr, false, 0, 0, 0, 0},
    {kProp, OWN(undoSteps), true, 150, 1, 2, 300},
    {kProp, OWN(undoMemory), true, 800, 1, 50, 1500},
    {kByte, OWN(largeCanvas), true, 1, 0, 0, 1},
    {kByte, OWN(cursorFlag1), true, 1, 0, 0, 1},
    {kByte, OWN(cursorFlag2), true, 1, 0, 0, 1},
    {kByte, OWN(cursorFlag3), true, 1, 0, 0, 1},
    {kByte, OWN(cursorFlag4), true, 1, 0, 0, 1},
    {kByte, OWN(cursorFlag5), true, 0, 0, 0, 1},
    {kByte, OWN(canvasFlag), true, 0, 0, 0, 1},
    {kProp, OWN(textureSharpness), true, 0.5f, 1, 0, 1},
    {kProp, OWN(pixelizeZoom), true, 0.85f, 0.85f, 0, 1},
    {kByte, OWN(gpuSmall), true, 1, 0, 0, 1},
    {kByte, OWN(gpuBristles), true, 1, 0, 0, 1},
    {kByte, OWN(gpuPaint), true, 0, 0, 0, 1},
    {kProp, OWN(mirrorLimit1), true, 10, 1, 2, 100},
    {kProp, OWN(mirrorLimit2), true, 4, 1, 2, 10},
    {kByte, OWN(tooltipsOn), true, 1, 0, 0, 1},
    {kInt, OWN(resizeDragMode), true, 0, 0, 0, 5},
    {kInt, OWN(cursorKind), true, 0, 0, 0, 2},
    {kProp, OWN(lineWidth), true, 1, 1, 0, 3},
    // The fifteen fields of the global stabiliser that brushes take over.
    {kByte, OTHER(stabglob.global.longHold), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.screenSpace), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.smoothingByFollow), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.cursorOptionA), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.cursorOptionB), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.timingRules), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.catchUp), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.pressureFadeIn), false, 0, 0, 0, 1},
    {kProp, OTHER(stabglob.global.pressureCurve), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.taperToZero), false, 0, 0, 0, 1},
    {kByte, OTHER(stabglob.global.finishToRelease), false, 0, 0, 0, 1},
    {kProp, OTHER(stabglob.global.releaseDelay), false, 0, 0, 0, 1},
    {kProp, OTHER(stabglob.global.curve), false, 0, 0, 0, 3},
    {kProp, OTHER(stabglob.global.pressureSmoothing), false, 0, 0, 0, 1},
    {kProp, OTHER(stabglob.global.startJumpTime), false, 0, 0, 0, 1.1f},
    {kByte, OWN(multiThread), true, 1, 0, 0, 1},
    {kByte, OWN(swapThread), true, 0, 0, 0, 1},
    {kByte, OWN(wndAnim), true, 1, 0, 0, 1},
    {kBool, OTHER(autosave.enabled), false, 0, 0, 0, 1},
    {kBool, OTHER(autosave.defaultFolder), false, 0, 0, 0, 1},
    {kFloat, OTHER(autosave.interval), false, 0, 0, 0.01f, 60},
    {kProp, OTHER(autosave.maxFiles), false, 0, 0, 0, 100},
    {kWide, OTHER(autosave.customFolder), false, 0, 0, 0, 0},
    {kBool, OTHER(autosave.stepsEnabled), false, 0, 0, 0, 1},
    {kBool, OTHER(autosave.stepsDefaultFolder), false, 0, 0, 0, 1},
    {kFloat, OTHER(autosave.stepsInterval), false, 0, 0, 1, 60},
    {kProp, OTHER(autosave.stepsMaxFiles), false, 0, 0, 0, 500},
    {kWide, OTHER(autosave.stepsCustomFolder), false, 0, 0, 0, 0},
    {kProp, OWN(outlineOpacity), true, 1, 1, 0, 1},
    {kByte, OWN(menuFlag), true, 0, 0, 0, 1},
    {kByte, OWN(docPreviews), true, 1, 0, 0, 1},
    {kByte, OWN(canvasRenderFlag), true, 0, 0, 0, 1},
    {kByte, OTHER(shinel.onSelect), false, 0, 0, 0, 1},
    {kByte, OTHER(shinel.onPick), false, 0, 0, 0, 1},
    {kByte, OTHER(shinel.onPicker), false, 0, 0, 0, 1},
    {kByte, OTHER(shinel.onSnap), false, 0, 0, 0, 1},
    {kProp, OWN(maxBrushSize), true, 1000, 1, 0, 4000},
    {kByte, OWN(cursorFlag6), true, 1, 0, 0, 1},
};

#undef OWN
#undef OTHER

uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

float clampFloat(float v, const _optrow& row) {
  if (v < row.min) return row.min;
  if (v > row.max) return row.max;
  return v;
}

int32_t clampInt(int32_t v, const _optrow& row) {
  if (v < int32_t(row.min)) return int32_t(row.min);
  if (v > int32_t(row.max)) return int32_t(row.max);
  return v;
}

// Reads one row. False at the end of the file: nothing is stored then, so
// the values from here on keep what they held.
bool readRow(const _optrow& row, _options& o, FILE* file) {
  uint8_t b[4];
  switch (row.kind) {
    case kVersion:
    case kReserved:
      return std::fread(b, 1, 4, file) == 4;
    case kByte:
      if (std::fread(b, 1, 1, file) != 1) return false;
      *static_cast<uint8_t*>(row.at(o)) = uint8_t(clampInt(b[0], row));
      return true;
    case kBool:
      if (std::fread(b, 1, 1, file) != 1) return false;
      *static_cast<bool*>(row.at(o)) = b[0] != 0;
      return true;
    case kInt:
      if (std::fread(b, 1, 4, file) != 4) return false;
      *static_cast<int32_t*>(row.at(o)) = clampInt(int32_t(getU32(b)), row);
      return true;
    case kFloat:
    case kProp: {
      if (std::fread(b, 1, 4, file) != 4) return false;
      uint32_t bits = getU32(b);
      float v;
      std::memcpy(&v, &bits, 4);
      // A NaN has no place within bounds; the value stays as it was.
      if (std::isnan(v)) return true;
      float* target = row.kind == kProp ? &static_cast<_property*>(row.at(o))->val
                                        : static_cast<float*>(row.at(o));
      *target = clampFloat(v, row);
      return true;
    }
    case kWide:
      // The record refuses a count the rest of the file cannot hold.
      return freadWstringFromFile(*static_cast<std::wstring*>(row.at(o)), file) != 0;
  }
  return false;
}

void writeRow(const _optrow& row, _options& o, FILE* file) {
  uint8_t b[4];
  switch (row.kind) {
    case kVersion:
      putU32(b, uint32_t(kOptVersion));
      std::fwrite(b, 1, 4, file);
      break;
    case kReserved:
      putU32(b, 0);
      std::fwrite(b, 1, 4, file);
      break;
    case kByte:
      std::fwrite(row.at(o), 1, 1, file);
      break;
    case kBool:
      b[0] = *static_cast<bool*>(row.at(o)) ? 1 : 0;
      std::fwrite(b, 1, 1, file);
      break;
    case kInt:
      putU32(b, uint32_t(*static_cast<int32_t*>(row.at(o))));
      std::fwrite(b, 1, 4, file);
      break;
    case kFloat:
    case kProp: {
      float v = row.kind == kProp ? static_cast<_property*>(row.at(o))->val
                                  : *static_cast<float*>(row.at(o));
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      putU32(b, bits);
      std::fwrite(b, 1, 4, file);
      break;
    }
    case kWide:
      fwriteWstringToFile(*static_cast<std::wstring*>(row.at(o)), file);
      break;
  }
}

}  // namespace

// ---- Preferences ------------------------------------------------------------

_options::_options() {
  for (const _optrow& row : kOptRows) {
    if (!row.own) continue;
    switch (row.kind) {
      case kByte:
        *static_cast<uint8_t*>(row.at(*this)) = uint8_t(row.def);
        break;
      case kInt:
        *static_cast<int32_t*>(row.at(*this)) = int32_t(row.def);
        break;
      case kProp:
        *static_cast<_property*>(row.at(*this)) = _property{row.def, row.def2, row.min, row.max};
        break;
      default:
        break;
    }
  }
  docPreviewSize = 128;
  resetFixedValues();
}

void _options::resetFixedValues() {
  largeCanvas = 1;
  tilesPerSide = tilegrid::gridTiles;
  tilesPerSideShift = tilegrid::gridShift;
  tileSize = tilegrid::tileSize;
  tileSizeShift = tilegrid::tileShift;
  gridOrigin = tilegrid::gridMargin;
}

void _options::loadOptions() {
  if (appPath(L"Data/opt.dat")) {
    if (FILE* file = _wfopen(std::wstring(strPath), L"rb")) {
      for (const _optrow& row : kOptRows)
        if (!readRow(row, *this, file)) break;
      std::fclose(file);
    }
  }
  resetFixedValues();
}

void _options::saveOptions() {
  if (!appPath(L"Data/opt.dat")) return;
  // The old file stays until a complete new one can take its place.
  saveThroughTemporary(strPath, [this](FILE* file) {
    for (const _optrow& row : kOptRows) writeRow(row, *this, file);
    return true;
  });
}

void _options::checkBrushesMaxsize() {
  const int limitAll = int(maxBrushSize.val);
  const int before = currentBrush;
  const int count = std::min<int>(numberOfBrushes, int(brushf.size()));
  for (int i = 0; i < count; i++) {
    _brush& b = brushf[i];
    // Bristle brushes stay within 1000 whatever the preference says.
    float limit = float(b.isBristle && limitAll > 1000 ? 1000 : limitAll);
    b.size.max = limit;
    if (b.size.val > limit) {
      // The size change acts on the current brush.
      currentBrush = i;
      brush = &b;
      b.sizeChange(limit / b.size.val, true);
    }
  }
  currentBrush = before;
  if (before >= 0 && before < int(brushf.size())) brush = &brushf[before];
}
