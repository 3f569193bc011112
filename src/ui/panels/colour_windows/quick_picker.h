// The quick colour picker (window 60): a popup that other panels open to
// choose a colour for something besides the main colour. While it is open
// the picked colour is the main colour; on closing the colour goes to the
// opener's target and the main colour is restored or kept.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/types.h"

struct _docset;
class _gradientmini;

// What the openers that own their data hand the popup before opening it.
// A target left null is skipped on closing.
struct _quickpickertargets {
  _docset* newDocument = nullptr;      // 5: the new-document dialog's pending settings
  _docset* paperSettings = nullptr;    // 67: the paper-texture dialog's pending settings
  // 67: applies the pending settings to the current document.
  void (*applyPaper)(const _docset& s) = nullptr;
  _gradientmini* correctionGradient = nullptr;  // 58 with item -1
  _rgbaf* correctionMaskColour = nullptr;       // 58 with item -2243 (0..1)
  std::atomic<int32_t>* correctionRecompute = nullptr;  // 58: the live preview recomputes
  _rgbaf* aidsColour = nullptr;        // 61: the drawing aids' colour (0..1)
  void (*textColour)() = nullptr;      // 71: the text tool takes the main colour
};
extern _quickpickertargets quickTargets;

// The colour the popup hands its target: the main colour / 255 with alpha
// 1, through the LAB-to-RGB table in a LAB document.
_rgbaf quickPickerTargetColour();
// Closes the popup as "OK" (escape false) or Escape does, writes the target
// colour to the opener's target and restores or keeps the main colour.
void closeFastColorPicker(bool escape);

// The cursor slot of the colour-picking cursor ("/Cursors/color_picker.png").
constexpr int kPickingCursor = 7;
// While the popup is open, the pointer over the canvas (on) shows the
// colour-picking cursor; leaving it (off) gives the tool's cursor back.
void showPickingCursor(bool on);
bool pickingCursorOn();
