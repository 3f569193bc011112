#include "foundation/options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

// ---- The file "Data/opt.dat" ------------------------------------------------
//
// A positional record: one row per stored value, in file order. The rows of
// the preferences' own fields also give their defaults; every row gives the
// bounds a loaded value is kept within. Values of other objects (the global
// stabiliser, autosave, the layer highlight) live in their owners, which
// point the rows' slots at them; the defaults here are the owners' own and
// are written only while a row has no field.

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

constexpr uint8_t kNoSlot = kOptSlotCount;

struct _optrow {
  _optkind kind;
  void* (*at)(_options& o);  // a field of _options, whose default is below
  uint8_t slot;              // else the slot of another object's field
  float def, def2;           // default value (and second value of a _property)
  float min, max;            // bounds
};

// The other objects' fields, set by their owners.
constinit void* optionSlots[kOptSlotCount] = {};

constexpr int32_t kOptVersion = 200;

#define OWN(field) [](_options& o) -> void* { return &o.field; }, kNoSlot

constexpr _optrow kOptRows[] = {
    {kVersion, nullptr, kNoSlot, 0, 0, 0, 0},
    {kByte, OWN(zoomFlag), 1, 0, 0, 1},
    {kProp, OWN(zoomSmooth), 0.5f, 1, 0, 1},
    {kProp, OWN(viewSmooth), 0.5f, 1, 0, 1},
    {kReserved, nullptr, kNoSlot, 0, 0, 0, 0},
    {kProp, OWN(undoSteps), 150, 1, 2, 300},
    {kProp, OWN(undoMemory), 800, 1, 50, 1500},
    {kByte, OWN(largeCanvas), 1, 0, 0, 1},
    {kByte, OWN(cursorFlag1), 1, 0, 0, 1},
    {kByte, OWN(cursorFlag2), 1, 0, 0, 1},
    {kByte, OWN(cursorFlag3), 1, 0, 0, 1},
    {kByte, OWN(cursorFlag4), 1, 0, 0, 1},
    {kByte, OWN(cursorFlag5), 0, 0, 0, 1},
    {kByte, OWN(canvasFlag), 0, 0, 0, 1},
    {kProp, OWN(textureSharpness), 0.5f, 1, 0, 1},
    {kProp, OWN(pixelizeZoom), 0.85f, 0.85f, 0, 1},
    {kByte, OWN(gpuSmall), 1, 0, 0, 1},
    {kByte, OWN(gpuBristles), 1, 0, 0, 1},
    {kByte, OWN(gpuPaint), 1, 0, 0, 1},
    {kProp, OWN(mirrorLimit1), 10, 1, 2, 100},
    {kProp, OWN(mirrorLimit2), 4, 1, 2, 10},
    {kByte, OWN(tooltipsOn), 1, 0, 0, 1},
    {kInt, OWN(resizeDragMode), 0, 0, 0, 5},
    {kInt, OWN(cursorKind), 0, 0, 0, 2},
    {kProp, OWN(lineWidth), 1, 1, 0, 3},
    // The fifteen fields of the global stabiliser that brushes take over.
    {kByte, nullptr, kOptStabLongHold, 0, 0, 0, 1},
    {kByte, nullptr, kOptStabScreenSpace, 1, 0, 0, 1},
    {kByte, nullptr, kOptStabSmoothingByFollow, 1, 0, 0, 1},
    {kByte, nullptr, kOptStabCursorOptionA, 0, 0, 0, 1},
    {kByte, nullptr, kOptStabCursorOptionB, 0, 0, 0, 1},
    {kByte, nullptr, kOptStabTimingRules, 1, 0, 0, 1},
    {kByte, nullptr, kOptStabCatchUp, 1, 0, 0, 1},
    {kByte, nullptr, kOptStabPressureFadeIn, 0, 0, 0, 1},
    {kProp, nullptr, kOptStabPressureCurve, 0.3f, 1, 0, 1},
    {kByte, nullptr, kOptStabTaperToZero, 0, 0, 0, 1},
    {kByte, nullptr, kOptStabFinishToRelease, 1, 0, 0, 1},
    {kProp, nullptr, kOptStabReleaseDelay, 0, 1, 0, 1},
    {kProp, nullptr, kOptStabCurve, 2, 1, 0, 3},
    {kProp, nullptr, kOptStabPressureSmoothing, 0.5f, 1, 0, 1},
    {kProp, nullptr, kOptStabStartJumpTime, 0.3f, 1, 0, 1.1f},
    {kByte, OWN(multiThread), 1, 0, 0, 1},
    {kByte, OWN(swapThread), 0, 0, 0, 1},
    {kByte, OWN(wndAnim), 1, 0, 0, 1},
    {kBool, nullptr, kOptAutosaveEnabled, 1, 0, 0, 1},
    {kBool, nullptr, kOptAutosaveDefaultFolder, 1, 0, 0, 1},
    {kFloat, nullptr, kOptAutosaveInterval, 10, 0, 0.01f, 60},
    {kProp, nullptr, kOptAutosaveMaxFiles, 10, 1, 0, 100},
    {kWide, nullptr, kOptAutosaveCustomFolder, 0, 0, 0, 0},
    {kBool, nullptr, kOptStepsEnabled, 0, 0, 0, 1},
    {kBool, nullptr, kOptStepsDefaultFolder, 1, 0, 0, 1},
    {kFloat, nullptr, kOptStepsInterval, 5, 0, 1, 60},
    {kProp, nullptr, kOptStepsMaxFiles, 100, 1, 0, 500},
    {kWide, nullptr, kOptStepsCustomFolder, 0, 0, 0, 0},
    {kProp, OWN(outlineOpacity), 1, 1, 0, 1},
    {kByte, OWN(menuFlag), 0, 0, 0, 1},
    {kByte, OWN(docPreviews), 1, 0, 0, 1},
    {kByte, OWN(canvasRenderFlag), 0, 0, 0, 1},
    {kByte, nullptr, kOptHighlightOnSelect, 0, 0, 0, 1},
    {kByte, nullptr, kOptHighlightOnPick, 1, 0, 0, 1},
    {kByte, nullptr, kOptHighlightOnPicker, 1, 0, 0, 1},
    {kByte, nullptr, kOptHighlightOnSnap, 0, 0, 0, 1},
    {kProp, OWN(maxBrushSize), 1000, 1, 0, 4000},
    {kByte, OWN(cursorFlag6), 1, 0, 0, 1},
};

#undef OWN

uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

// A value read must lie within its row's bounds; one outside them (a file
// damaged or written by hand) is refused and the field keeps what it held,
// while the other fields read as usual.
bool inRange(float v, const _optrow& row) { return v >= row.min && v <= row.max; }

bool inRange(int64_t v, const _optrow& row) { return v >= int64_t(row.min) && v <= int64_t(row.max); }

// Where a row's value lives: a field of `o`, the field its owner gave, or
// nowhere yet (null).
void* fieldOf(const _optrow& row, _options& o) {
  if (row.at) return row.at(o);
  return row.slot < kOptSlotCount ? optionSlots[row.slot] : nullptr;
}

// Reads one row. False at the end of the file: nothing is stored then, so
// the values from here on keep what they held. A row without a field reads
// its bytes and drops them.
bool readRow(const _optrow& row, _options& o, FILE* file) {
  uint8_t b[4];
  void* field = fieldOf(row, o);
  switch (row.kind) {
    case kVersion:
    case kReserved:
      return std::fread(b, 1, 4, file) == 4;
    case kByte:
      if (std::fread(b, 1, 1, file) != 1) return false;
      if (field && inRange(int64_t(b[0]), row)) *static_cast<uint8_t*>(field) = b[0];
      return true;
    case kBool:
      if (std::fread(b, 1, 1, file) != 1) return false;
      if (field) *static_cast<bool*>(field) = b[0] != 0;
      return true;
    case kInt:
      if (std::fread(b, 1, 4, file) != 4) return false;
      if (field && inRange(int64_t(int32_t(getU32(b))), row)) *static_cast<int32_t*>(field) = int32_t(getU32(b));
      return true;
    case kFloat:
    case kProp: {
      if (std::fread(b, 1, 4, file) != 4) return false;
      uint32_t bits = getU32(b);
      float v;
      std::memcpy(&v, &bits, 4);
      // A NaN has no place within bounds either.
      if (std::isnan(v) || !inRange(v, row) || !field) return true;
      float* target = row.kind == kProp ? &static_cast<_property*>(field)->val
                                        : static_cast<float*>(field);
      *target = v;
      return true;
    }
    case kWide: {
      // The record refuses a count the rest of the file cannot hold.
      std::wstring dropped;
      return freadWstringFromFile(field ? *static_cast<std::wstring*>(field) : dropped, file) != 0;
    }
  }
  return false;
}

void writeRow(const _optrow& row, _options& o, FILE* file) {
  uint8_t b[4];
  void* field = fieldOf(row, o);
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
      b[0] = field ? *static_cast<uint8_t*>(field) : uint8_t(row.def);
      std::fwrite(b, 1, 1, file);
      break;
    case kBool:
      b[0] = (field ? *static_cast<bool*>(field) : row.def != 0) ? 1 : 0;
      std::fwrite(b, 1, 1, file);
      break;
    case kInt:
      putU32(b, uint32_t(field ? *static_cast<int32_t*>(field) : int32_t(row.def)));
      std::fwrite(b, 1, 4, file);
      break;
    case kFloat:
    case kProp: {
      float v = row.def;
      if (field)
        v = row.kind == kProp ? static_cast<_property*>(field)->val : *static_cast<float*>(field);
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      putU32(b, bits);
      std::fwrite(b, 1, 4, file);
      break;
    }
    case kWide:
      fwriteWstringToFile(field ? *static_cast<std::wstring*>(field) : std::wstring(), file);
      break;
  }
}

// Points the row of `slot` at `field` when the row stores `kind`.
bool setSlot(uint8_t slot, _optkind kind, void* field) {
  for (const _optrow& row : kOptRows) {
    if (row.at || row.slot != slot) continue;
    if (field && row.kind != kind) return false;
    optionSlots[slot] = field;
    return true;
  }
  return false;
}

}  // namespace

bool setOptionSlot(_optslot slot, uint8_t* field) { return setSlot(slot, kByte, field); }
bool setOptionSlot(_optslot slot, bool* field) { return setSlot(slot, kBool, field); }
bool setOptionSlot(_optslot slot, float* field) { return setSlot(slot, kFloat, field); }
bool setOptionSlot(_optslot slot, _property* field) { return setSlot(slot, kProp, field); }
bool setOptionSlot(_optslot slot, std::wstring* field) { return setSlot(slot, kWide, field); }

// ---- Preferences ------------------------------------------------------------

_options::_options() {
  for (const _optrow& row : kOptRows) {
    if (!row.at) continue;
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
  tilesPerSide = 512;
  tilesPerSideShift = 9;
  tileSize = 128;
  tileSizeShift = 7;
  gridOrigin = 10240;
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
  if (brushSizeLimitHook) brushSizeLimitHook(int(maxBrushSize.val));
}
