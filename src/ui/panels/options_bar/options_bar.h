// The tool options bar (window 18): undo and redo, then the controls of the
// current main tool or of the modal operation in progress, docked under the
// menu bar or floating.
#pragma once
#include <cstdint>

class _wnd;

void createObj_Up(_wnd& w);
void drawObjects_Up(_wnd& w);
void getMessage_Up(_wnd& w, unsigned msg);

namespace optionsbar {

constexpr int kButtonCount = 63;
constexpr float kRowHeight = 43;

// Buttons of the bar's stock used by the rows built so far.
enum : int {
  kBtnGradientStrip = 3, kBtnUndo = 4, kBtnRedo = 5,
  kBtnLassoFree = 9, kBtnLassoPolygon = 10, kBtnRect = 11, kBtnEllipse = 12,
  kBtnOk = 18, kBtnCancel = 19,
  kBtnTransformSelection = 22, kBtnDeselect = 23, kBtnProportions = 25, kBtnCorner = 26,
  kBtnModeAdd = 27, kBtnModeSubtract = 28, kBtnGradientLinear = 30, kBtnGradientRadial = 33,
  kBtnDeleteSelected = 35, kBtnFrameOnly = 36,
  kBtnAntialias = 42, kBtnFillTexture = 43, kBtnFillAll = 44, kBtnAlignLeft = 45, kBtnAlignBottom = 50, kBtnMagnet = 51,
  kBtnWarp = 57, kBtnAnchor = 58, kBtnModeIntersect = 60, kBtnQuickMaskColour = 61,
  kBtnQuickMaskInvert = 62,
  kBtnTextAlignLeft = 53, kBtnTextAlignRight = 55, kBtnTextColour = 56,
};

// Drop-down items of the bar: the gradient's blend mode, the lasso's action
// after it closes, the warp mirror and the warp preset, and the tags of
// their lists.
enum : int {
  kItemBlendMode = 0, kItemLassoAction = 3, kItemFillMode = 4, kItemFillBlend = 5,
  kItemWarpMirror = 9, kItemWarpPreset = 10, kItemCount = 11,
};
enum : int { kTagLassoAction = 3, kTagFillMode = 4, kTagWarpMirror = 10, kTagWarpPreset = 11 };
// The text row's drop-down items (the size list, the font family, the
// style), the tags of its two lists and its size field.
enum : int { kItemTextSize = 6, kItemTextFont = 7, kItemTextStyle = 8 };
enum : int { kTagTextSize = 7, kTagTextStyle = 8 };
enum : int { kEditTextSize = 0 };

// Check buttons of the stock used so far: the fill's and wand's sample
// flags, the colour picker's two options and the crop's delete-outside.
enum : int {
  kCheckSampleReference = 0, kCheckPickLayerOnly = 1, kCheckPickBar = 2, kCheckSampleAll = 3,
  kCheckFillInvert = 11, kCheckFillMirror = 12, kCheckDeleteOutside = 13,
};
constexpr int kCheckButtonCount = 14;

// The bar's sliders built so far: the flood fill's gap closing, its second
// value, the growth and the colour tolerance of the fill and the wand, the
// lasso's smoothing, the texture fill's tile size and offsets, the fill's
// opacity, the selection outline's opacity and the quick mask's opacity.
enum : int {
  kSliderGapClosing = 0, kSliderGapSecond = 1, kSliderGrow = 2, kSliderTolerance = 3,
  kSliderLassoSmoothing = 8,
  kSliderTileSize = 9, kSliderOffsetX = 10, kSliderOffsetY = 11, kSliderFillOpacity = 12,
  kSliderOutline = 13, kSliderQuickMask = 14,
};
constexpr int kSliderCount = 15;

// The colour picker draws the main and second colour beside the cursor
// while it picks.
extern uint8_t pickBar;

// What the bar shows: the modal rows come first, else the tool's row.
enum class Row { kPolygon, kCrop, kTransform, kTool };

struct State {
  int maintool = 1;
  bool docked = false;
  bool polygonInProgress = false;  // a polygonal lasso has points
  bool cropActive = false;
  bool transformActive = false;
  bool liquify = false;
  bool selection = false;
  bool quickMask = false;
  bool canAlign = false;  // the layer selection can be aligned
  // The free transform's switches, its warp mode and whether warp can be
  // entered; the warp mirror flags and preset (0 free .. 6 Arc).
  bool proportions = false, distort = false, pivot = false;
  bool warp = false, warpOffered = false;
  // The frame carries lifted pixels (else frame-only mode).
  bool lifted = true;
  bool mirrorX = false, mirrorY = false;
  int warpPreset = 0;
};

Row chooseRow(const State& s);
bool isSelectionTool(int t);

// The selection-mode switch: button 27, 28 or 60 clicked with main tool
// `t`. Gives the new tool, the tool's mode and the cursor; false when `t`
// is no selection tool or the button no mode button.
struct ModeChoice {
  int tool, mode, cursor;
};
bool modeSwitch(int t, int button, bool polygonal, ModeChoice* out);

// The two sample flags of the fill and wand: switching one on clears the
// other; both may be clear.
void flipSample(bool reference);

// The operations of other subsystems the bar runs, filled in at start-up.
struct Actions {
  void (*undo)() = nullptr;
  void (*redo)() = nullptr;
  void (*setCursor)(int cursor) = nullptr;
  bool (*cropActive)() = nullptr;
  bool (*liquifyActive)() = nullptr;
  void (*cropOk)() = nullptr;
  void (*cropCancel)() = nullptr;
  void (*transformOk)() = nullptr;
  void (*transformCancel)() = nullptr;
  void (*polygonOk)() = nullptr;
  void (*polygonCancel)() = nullptr;
  void (*startTransform)() = nullptr;     // free transform of the selection
  void (*deleteSelected)() = nullptr;
  void (*deselect)() = nullptr;
  void (*quickMaskOk)() = nullptr;
  void (*align)(int how) = nullptr;       // 0 left .. 5 bottom
  // The gradient panel for the gradient tool's gradient; the blend-mode
  // chooser at (x, y) on the screen for opener 3 (the gradient) or 5 (the
  // fill), showing mode `current`.
  void (*chooseGradient)() = nullptr;
  void (*chooseBlendMode)(int opener, int current, int x, int y) = nullptr;
  // The fill row: the library texture chooser for the fill, completing a
  // library texture before a texture fill mode uses it, and filling the
  // selection or the layer with the fill's settings.
  void (*chooseFillTexture)() = nullptr;
  void (*completeTexture)(int index) = nullptr;
  void (*fillAll)() = nullptr;
  // Button 14 or 15 flips the transform horizontally or vertically (not
  // while a text layer is selected), 20 fits it to the canvas, 16 and 17
  // rotate it by +90 and -90 degrees; 25 and 26 switch keeping proportions
  // and moving corners alone, 58 the anchor point, 57 enters or leaves warp,
  // 36 drops the lifted pixels or lifts those inside the frame.
  void (*transformCommand)(int button) = nullptr;
  // The warp lists' choices: mirror 0 none, 1 X, 2 Y, 3 XY; preset 0..6.
  void (*warpMirror)(int choice) = nullptr;
  void (*warpPreset)(int mode) = nullptr;
};
extern Actions actions;

// The state of the current document and tools now.
State currentState();

}  // namespace optionsbar
