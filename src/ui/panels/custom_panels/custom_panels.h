// The three custom panels (windows 23, 27, 28): copies of other panels'
// buttons, check items, round check buttons and sliders, brush buttons and
// one colour picker, and their layout file "customwnds.dat" in a workspace
// folder.
//
// Slots: buttons 0..3 are the panel's own (caption buttons and the
// edit-mode toggle), 4..49 button copies, 50..99 brush buttons; 50 check
// items, 50 round check buttons, 50 sliders. Copies of a kind fill the first
// slots without gaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/widgets/colour_picker.h"

class _wnd;

constexpr int kCustomOwnButtons = 4;
constexpr int kCustomButtonSlots = 50;   // slots 0..49: own buttons and copies
constexpr int kCustomBrushButtons = 50;  // slots 50..99
constexpr int kCustomButtonCopies = 45;  // at most; the 46th is refused
constexpr int kCustomWidgetSlots = 50;   // check items, check buttons, sliders

// What a custom panel keeps beside its widgets.
struct _custompanel {
  // Per slot, the source widget's index and the source window (-1 free):
  // 0..49 buttons, 50..99 brush buttons (the brush index, no window),
  // 100..149 check items, 150..199 round check buttons.
  int32_t copySource[200];
  int32_t copyWindow[200];
  uint8_t itemUsed[kCustomWidgetSlots] = {};
  uint8_t checkUsed[kCustomWidgetSlots] = {};
  uint8_t sliderUsed[kCustomWidgetSlots] = {};
  _colorpicker picker;
  _custompanel();
};

// The record of custom panel id (23, 27 or 28), or null.
_custompanel* customPanel(int id);
bool isCustomPanelId(int id);

// The window kind of the three panels.
void createObj_Custom1(_wnd& w);
void drawObjects_Custom1(_wnd& w);
void getMessage_Custom1(_wnd& w, unsigned msg);
// A copied button resized by (dx, dy) from its size at the press: an icon
// (square) button stays square within 10..64; a text button is 10..256 wide
// and 10..64 high and never exactly square.
void resizeButton(float& w, float& h, float grabW, float grabH, float dx, float dy);

// The number of copies of each kind in panel id.
int customButtonCopies(int id);
int customBrushButtons(int id);
int customSliderCopies(int id);
int customCheckItems(int id);
int customCheckButtons(int id);

// The bytes of "customwnds.dat" for the three panels as they are.
std::vector<uint8_t> customPanelsFileBytes();
// Writes "customwnds.dat" of the three panels into folder (ending in "/")
// through a temporary file; false when it could not be written.
bool saveCustomPanels(const std::wstring& folder);
// Reads folder's "customwnds.dat" into the three panels. A missing file
// leaves them as they are; a damaged file is reported by name and changes
// nothing; copies whose source no longer exists are dropped, the others
// load. False when the file was missing or refused.
bool loadCustomPanels(const std::wstring& folder);
// Whether bytes are a "customwnds.dat" that loadCustomPanels would take.
bool customPanelsFileSound(const std::vector<uint8_t>& bytes);
