// The kaleidoscope panel (window 70): the options of the current
// document's kaleidoscope while it is on, its reset and Apply. Closing the
// panel switches the kaleidoscope off.
#pragma once

class _DOCUMENT;
class _wnd;

void createObj_Kalei(_wnd& w);
void drawObjects_Kalei(_wnd& w);
void getMessage_Kalei(_wnd& w, unsigned msg);

namespace kaleipanel {

// Widgets by number; buttons 0..2 are the caption buttons.
enum : int {
  kBtnMode0 = 3, kBtnMode1 = 4, kBtnApply = 5, kBtnSnap = 6, kBtnLock = 7, kBtnReset = 8, kBtnOutline = 9,
};
enum : int { kCheckMirror = 0, kCheckMirrorCells = 1 };
enum : int { kItemDuplicate = 0, kItemSource = 1 };
constexpr int kSegmentsParam = 244;

// The options bar switched the kaleidoscope on (show the panel) or off.
void showForBar(bool on);
// Hides the panel and switches the current document's kaleidoscope off.
void close(_wnd& w);
// Apply waits while a free transform, a stroke, a rebuild of the layers
// below, liquify or an adjustment dialog holds the document.
bool applyRefused(const _DOCUMENT& d);
// The handle of a switched-on snap goes down to the 2.5 degree grid.
void snapOn(_DOCUMENT& d);

}  // namespace kaleipanel
