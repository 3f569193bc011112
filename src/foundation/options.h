// The program-wide preferences `opt` and their file "Data/opt.dat".
#pragma once
#include <cstdint>
#include <string>

#include "foundation/foundation_globals.h"
#include "foundation/types.h"

class _options {
 public:
  int32_t settingsItem = 0;     // the preferences window's page; not stored
  _property zoomSmooth;         // wheel zoom smoothing
  _property viewSmooth;         // view animation smoothing
  uint8_t zoomFlag;             // zoom around the pointer
  uint8_t tooltipsOn;
  _property lineWidth;          // overlay line width
  uint8_t wndAnim;              // window open and close animation
  uint8_t menuFlag;
  int32_t docPreviewSize;       // document-tab preview size in pixels
  uint8_t docPreviews;          // document-tab previews on
  _property undoSteps;          // undo step limit
  _property undoMemory;         // undo memory limit in megabytes
  _property maxBrushSize;       // the largest brush size
  _property mirrorLimit1;       // mirror-count limits
  _property mirrorLimit2;
  uint8_t largeCanvas;          // always 1 after a load
  uint8_t multiThread;          // heavy pixel work runs on the worker pool
  uint8_t cursorFlag1, cursorFlag2, cursorFlag3, cursorFlag4, cursorFlag5, cursorFlag6;
  int32_t resizeDragMode;       // brush resizing by dragging, 0..5
  int32_t cursorKind;           // 0..2
  _property outlineOpacity;     // brush outline opacity
  uint8_t canvasFlag;           // canvas textures without mipmaps
  _property pixelizeZoom;       // zoom above which the canvas shows nearest pixels
  _property textureSharpness;   // level-of-detail bias of preview textures
  uint8_t gpuPaint;
  uint8_t gpuSmall;
  uint8_t gpuBristles;
  uint8_t swapThread;           // the swap thread presents the frames
  uint8_t canvasRenderFlag;
  // The tile grid of the layers (document/tile_grid.h); set after every
  // load, never stored.
  int32_t tilesPerSide;
  int32_t tilesPerSideShift;
  int32_t tileSize;
  int32_t tileSizeShift;
  int32_t gridOrigin;

  // The defaults of every preference.
  _options();
  // Reads "Data/opt.dat" of the user data folder into the preferences and
  // into the settings of other objects the file carries. A missing file
  // leaves everything as it is; a short file leaves the values after its end
  // alone; loaded values are kept within their bounds. Then resets
  // `largeCanvas` and the tile grid.
  void loadOptions();
  // Writes "Data/opt.dat" through a temporary file beside it, which replaces
  // the old file only after a complete write; failures are silent.
  void saveOptions();
  // Applies `maxBrushSize` as the size limit of every brush, scaling down
  // the brushes that are larger (through `brushSizeLimitHook`).
  void checkBrushesMaxsize();
  // Sets `largeCanvas` and the tile-grid constants again.
  void resetFixedValues();
};

// The rows of "Data/opt.dat" that hold other subsystems' settings, in file
// order. Each owner points its rows at its fields with `setOptionSlot` when
// its globals are made. A row without a field is written as the owner's
// default and skipped on load.
enum _optslot : uint8_t {
  // The fifteen fields of the global stabiliser that brushes take over.
  kOptStabLongHold,
  kOptStabScreenSpace,
  kOptStabSmoothingByFollow,
  kOptStabCursorOptionA,
  kOptStabCursorOptionB,
  kOptStabTimingRules,
  kOptStabCatchUp,
  kOptStabPressureFadeIn,
  kOptStabPressureCurve,
  kOptStabTaperToZero,
  kOptStabFinishToRelease,
  kOptStabReleaseDelay,
  kOptStabCurve,
  kOptStabPressureSmoothing,
  kOptStabStartJumpTime,
  // Autosave and the drawing steps.
  kOptAutosaveEnabled,
  kOptAutosaveDefaultFolder,
  kOptAutosaveInterval,
  kOptAutosaveMaxFiles,
  kOptAutosaveCustomFolder,
  kOptStepsEnabled,
  kOptStepsDefaultFolder,
  kOptStepsInterval,
  kOptStepsMaxFiles,
  kOptStepsCustomFolder,
  // When the layer highlight shows.
  kOptHighlightOnSelect,
  kOptHighlightOnPick,
  kOptHighlightOnPicker,
  kOptHighlightOnSnap,
  kOptSlotCount
};

// Points a row at its field; a null field takes the row back. A field of
// another type than the row stores is refused: false, and the row keeps
// what it had.
bool setOptionSlot(_optslot slot, uint8_t* field);
bool setOptionSlot(_optslot slot, bool* field);
bool setOptionSlot(_optslot slot, float* field);
bool setOptionSlot(_optslot slot, _property* field);
bool setOptionSlot(_optslot slot, std::wstring* field);

// Set by the brushes: gives every brush the size limit, scaling down the
// brushes that are larger.
inline void (*brushSizeLimitHook)(int limit) = nullptr;
