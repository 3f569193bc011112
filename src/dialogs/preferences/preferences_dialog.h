// The preferences dialog (window 20): six pages of program-wide settings
// chosen from a list on its left. It keeps no values of its own: every
// control reads its value from the owning object when drawn and writes it
// back when used, so a change acts at once; closing it (OK, Enter or
// Escape alike) writes the options file.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

class _wnd;

void createObj_Settings(_wnd& w);
void drawObjects_Settings(_wnd& w);
void getMessage_Settings(_wnd& w, unsigned msg);

namespace preferences {

constexpr int kPages = 6;
constexpr int kCheckButtons = 25, kItems = 4, kButtons = 20, kSliders = 15, kEdits = 2;
enum : int { kButtonOk = 13, kButtonResetColours = 14, kButtonCurve = 15, kButtonGradient = 16,
             kButtonStabiliser = 17, kButtonAutosaveFolder = 18, kButtonStepsFolder = 19 };

// What the dialog asks of the program above it; a null member does nothing.
struct _preferenceslinks {
  void (*resetColours)() = nullptr;  // the theme colours from "irfcolors.dat" or the defaults
  std::wstring (*glVersion)() = nullptr;  // the driver's OpenGL version text
};
extern _preferenceslinks links;

// The File menu's item: the number fields take the autosave and
// drawing-steps intervals, and the window opens at (400, 30).
void open();
// The close step: hides the window, copies the number fields into the
// intervals and writes the options file.
void close(_wnd& w);
// Binds the dialog's slider parameters (done by createObj_Settings).
void bindSliders();
// Starts the desktop's file manager on folder (its single argument).
bool openFolder(const std::wstring& folder);
// Page 1's list choices, as its drop-down and check button set them: mode
// 0 hides the lists' scroll buttons (a long press then drags), 1 shows them,
// 2 shows them and takes drag-scrolling away; every window is redrawn.
void setListMode(int mode);
void toggleListButtons();
// The interface gradient on the sliders switched; every window is redrawn.
void toggleGradientFlag();
// The caption of drop-down item i for its current value.
std::wstring itemCaption(int i);
// The value check button i shows.
bool checkValue(int i);

}  // namespace preferences
