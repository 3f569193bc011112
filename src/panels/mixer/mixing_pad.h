// The mixing palette (window 22): a small painting surface, document 0, on
// which the artist mixes paint with the current brush and picks colours
// from the mix. Document 0 is kept in the native format in the user data
// folder, "Data/mixer0.cvd" for RGB work and "Data/mixer1.cvd" for LAB work,
// and follows the current document's colour family.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

class _wnd;

void createObj_Palette(_wnd& w);
void drawObjects_Palette(_wnd& w);
void getMessage_Palette(_wnd& w, unsigned msg);

namespace mixingpad {

struct _mixer {
  uint8_t pickMode = 0;   // clicks on the pad pick colours (button 14)
  uint8_t onMixer = 0;    // a stroke on the pad is in progress; document 0 is current for it
  int32_t returnDoc = 1;  // the document to return to when that stroke ends
  float area[4] = {};     // the paint area in window 22: x, y, width, height
  _rgbaf bgColor{252, 219, 167, 255};
  uint8_t mixMode = 0;    // 0 paint mode (button 3), 1 mixing mode (button 4)
  uint8_t drawingPad = 0; // set while the pad's overlays are drawn
  uint8_t autoUndo = 1;   // in mixing mode each stroke on the pad is undone when it ends
  uint8_t areaPick = 0;   // picking averages the area under the brush
  float total = 0;        // seconds gathered towards the next half-second check
};
extern _mixer mixer;

enum : int { kPaint = 3, kMix = 4, kClear = 7, kFirstCell = 8, kPick = 14, kButtons = 15 };
// The background colours of buttons 8 to 13.
extern const _rgba kCells[6];

// What the pad needs of the program above it, connected at start-up.
struct _links {
  // Renders the current document's canvas into the set viewport.
  void (*renderCanvas)() = nullptr;
  // Gives the current document its canvas textures and buffers.
  void (*changeDocMem)() = nullptr;
  // Starts a brush stroke on the current document at the pointer.
  int (*brushDown)(float x, float y) = nullptr;
  // Whether the key of a hot-key entry is held.
  bool (*hotkeyHeld)(int entry) = nullptr;
  // Undo (false) or redo (true) on the current document.
  void (*undo)(bool redo) = nullptr;
  // Whether a dialog that works on the current document is open (colour
  // correction, liquify, colour balance, hue/saturation, colour range, blur).
  bool (*filterOpen)() = nullptr;
};
extern _links links;

// The pad's file for a colour mode: "Data/mixer1.cvd" for LAB, else
// "Data/mixer0.cvd", in the user data folder.
std::wstring padPath(bool lab);
// Loads document 0 for the current document's colour mode.
void loadMixer();
// Writes document 0 to its own path when it has been modified.
void saveMixer();
// Every main-loop turn: after half a second of idling, a pad of the other
// colour family than the current document's is saved and replaced.
void calcTimer(float seconds);
// The main loop, once a stroke on the pad has finished: in mixing mode with
// auto-undo the stroke is undone; the document the stroke left becomes
// current again.
void calcAutoUndo();
// Whether a stroke on the pad has finished and calcAutoUndo is due.
bool strokeEnded();
// Window 22 is shown and the pointer lies in its paint area.
bool mouseInMixer();
// Clears the pad, as one undo step of document 0.
void clearPad();
// The pad's background becomes cell i's colour (not an undo step).
void setBackground(int i);
// Undo or redo on the pad while the palette is the active window; false
// when the palette is not, and the key goes to the current document.
bool undoOnPad(bool redo);

}  // namespace mixingpad
