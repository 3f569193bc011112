/*
 * Creates, lays out and runs three small popup windows, each through a create, a draw and a
 * message function. Creation sets size, colours and buttons once and leaves the window hidden.
 * Drawing restores the size first and returns early when only a layout is wanted, so the geometry
 * is right even if nothing is painted. A closing message hides the window and clears the
 * interface's modal flag in the same step, and the tablet window does nothing beyond staying
 * hidden.
 */
#include "dialogs/about/about_box.h"

#include "foundation/localisation.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/launchers.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace about {
// Short enough to fit the 356-wide box from where each line starts.
const wchar_t* const kLines[4] = {
    L"Corvendale Studio",
    L"Raster painting for artists on Linux",
    L"By the Corvendale developers",
    L"Free software; see its licence",
};
}  // namespace about

namespace {

void closePopup(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

// Gives an empty string while the text table is absent, so a button created that early simply has
// a blank caption.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

}  // namespace

// ---- About ------------------------------------------------------------------------

void createObj_About(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.captionH = 0;
  w.w = 356, w.h = 150;
  w.shadowSize = 10;
  // 178 is half the 356 width: on a 1920-wide display the box starts at 782.
  w.x = float(DisplayWidth) / 2 - 178;
  if (irf) w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeGRAY];
}

void drawObjects_About(_wnd& w) {
  w.w = 356, w.h = 150;
  if (w.layoutOnly || !irf) return;
  const _rgbaf c = irf->themeColors[kThemeBLACK];
  drawText(120, 30, 1, c, version);
  // With h / 2 = 75 the lines fall at 75, 89, 103 and 131; the doubled last gap sets the licence
  // line apart.
  const float xs[4] = {120, 85, 120, 105}, dy[4] = {0, 14, 28, 56};
  for (int i = 0; i < 4; i++) drawText(xs[i], w.h / 2 + dy[i], 1, c, about::kLines[i]);
}

void getMessage_About(_wnd& w, unsigned msg) {
  if (msg != kMsgLeftUp && msg != kMsgCancel) return;
  closePopup(w);
}

// ---- New version --------------------------------------------------------------------

void createObj_NewVersion(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.captionH = 0;
  w.w = 356, w.h = 160;
  w.shadowSize = 10;
  if (irf) w.bodyColor = w.defaultBodyColor = irf->themeColors[10];
  w.buttons.assign(2, _button());
  for (int i = 0; i < 2; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = -1;
    b.hasText = 1;
    if (irf) b.iconColor = irf->themeColors[kThemeLIGHTGRAY];
  }
  w.buttons[0].text = text(196);
  w.buttons[1].text = text(197);
}

void drawObjects_NewVersion(_wnd& w) {
  w.h = 160;
  if (w.layoutOnly || !irf || w.buttons.size() < 2) return;
  w.x = float(WindowWidth) / 2 - w.w / 2;
  const _rgbaf c = irf->themeColors[kThemeBLACK];
  drawText(135, 30, 1, c, text(263));
  drawText(45, w.h / 2 - 20, 1, c, text(264));
  _button& go = w.buttons[0];
  go.w = 210, go.h = 20, go.x = w.w / 2 - 105, go.y = w.h - 60;
  _button& later = w.buttons[1];
  later.w = 105, later.h = 20, later.x = w.w / 2 - 52.5f, later.y = w.h - 30;
  for (_button& b : w.buttons) b.draw();
}

void getMessage_NewVersion(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 2 || !irf) return;
  // Both buttons receive the message before either result is tested, so a hit on one does not keep
  // the other from seeing it.
  const bool open = w.buttons[0].getMessage(msg);
  const bool later = w.buttons[1].getMessage(msg);
  if (!open && !later) return;
  // The pressed button disappears with the window, so the pointer capture and drag index are reset
  // here.
  irf->pointerCaptured = 0;
  irf->dragIndex = -1;
  closePopup(w);
  if (open) ShellExecute(0, L"open", nullptr, nullptr, nullptr, 0);
}

// ---- Tablet -------------------------------------------------------------------------

void createObj_Tablet(_wnd& w) { w.shown = 0; }
void drawObjects_Tablet(_wnd&) {}
void getMessage_Tablet(_wnd&, unsigned) {}
