// What the 2-D drawing calls draw with. The interface sets it when a window
// starts drawing (or is measured), so the primitives, the text and the shader
// shapes never look at the window objects themselves.
#pragma once
#include <cstdint>

#include "foundation/types.h"

struct _drawstate {
  // The window being drawn, -1 when none (the canvas, the splash).
  int window = -1;
  // Interface units to pixels in that window: its zoom times the interface
  // scale, 1 when there is no window.
  float scale = 1;
  // The interface scale alone, for the handles drawn over the canvas.
  float uiScale = 1;
  // Units to pixels in the menu bar, where the progress box draws.
  float barScale = 1;
  // The window is a drop-down menu: its frame cuts the lower right corner by
  // `menuCorner` pixels.
  bool menuWindow = false;
  int32_t menuCorner = 8;
  // The window draws a square caption (the menu bar and docked windows).
  bool squareCaption = false;
  // The interface's theme colours, by the slots of foundation/theme_colours.h.
  const _rgbaf* theme = nullptr;
  // Icon textures by icon number; 30 is the checkerboard tile.
  uint32_t* iconTex = nullptr;
  // The interface font's size in points and its average character width,
  // both set when the font is chosen for the language's script.
  float fontSize = 12;
  float charWidth = 6.2f;
};

extern _drawstate drawState;

// The theme colour of a slot (the default palette before the interface set one).
const _rgbaf& themeSlot(int slot);
