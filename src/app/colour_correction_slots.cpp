// Colour correction in the program: opening from the menu and the hot key,
// the windows shown while it runs (everything else hidden), the tool and
// cursor it holds, the keys it takes and the per-frame tick.
#include "app/colour_correction_slots.h"

#include <atomic>
#include <vector>

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "brush/brush_globals.h"
#include "brush/curve_records.h"
#include "colourcorrection/fraw.h"
#include "document/composite_hold.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

bool prepare(_DOCUMENT& d) {
  mthr.saver.waitForFileSaving();
  if (d.quickMask.on) cmd::quickMaskConfirm(true);
  return !mttool.deny();
}

void opened() {
  if (!wnd || !irf || !fraw) return;
  fraw->savedWndVisible.assign(kWindowCount, 0);
  for (int i = 0; i < kWindowCount; ++i) {
    fraw->savedWndVisible[size_t(i)] = wnd[i].shown;
    wnd[i].shown = 0;
  }
  wnd[kWndTopMenu].shown = 1;
  _wnd& main = wnd[kWndFraw];
  _wnd& side = wnd[kWndFrawc];
  static bool placed = false;
  if (!placed) {
    placed = true;
    if (main.h == 333) main.w = 400, main.h = 600;
    main.x = float(WindowWidth) - main.w * main.zoom - 10;
    main.y = std::max(0.0f, (float(WindowHeight) - main.h * main.zoom) / 2);
    side.x = 0;
    side.y = wnd[kWndTopMenu].h * wnd[kWndTopMenu].zoom;
  }
  showMenuWnd(kWndFrawc, int(side.x), int(side.y));
  showMenuWnd(kWndFraw, int(main.x), int(main.y));
  // The temperature slider shows the temperature gradient.
  if (!main.polzuns.empty()) {
    main.polzuns[0].gradientTrack = 1;
    main.polzuns[0].gradient = fraw->tempGradient;
  }
  for (int e = 0; e <= 9; ++e) ccwin::resetGGgraphics(e <= 3 ? 0 : e <= 6 ? 1 : 2);
  // The gradient map starts from the interface's current gradient; the
  // correction keeps its own copy, so a preset never writes the user's list.
  const int g = listState.gradientPreset;
  if (g >= 0 && g < int(grmini.size())) copyGradientmini(grmini[size_t(g)], &fraw->mapGradient);
  fraw->savedMainTool = maintool;
  maintool = kToolColourCorrection;
  fraw->savedToolCursor = toolcursor;
  toolcursor = 0;
  fraw->savedIrfFlag = irf->modalOpen;
  irf->modalOpen = 0;
  main.dirty = side.dirty = 1;
}

void closed() {
  if (!wnd || !fraw) return;
  wnd[kWndFraw].shown = wnd[kWndFrawc].shown = 0;
  if (fraw->savedWndVisible.size() == size_t(kWindowCount))
    for (int i = 0; i < kWindowCount; ++i) wnd[i].shown = uint8_t(fraw->savedWndVisible[size_t(i)]);
  fraw->savedWndVisible.clear();
  if (maintool == kToolColourCorrection) maintool = fraw->savedMainTool;
  if (tool == kToolColourCorrection || tool == kToolInterface) tool = maintool;
  toolcursor = fraw->savedToolCursor;
  if (irf) irf->modalOpen = 0;
  for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 1;
}

void upload(_DOCUMENT& d) {
  d.canvas.layerToData();
}

void applied(_DOCUMENT& d) {
  shad.copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
  if (wnd) wnd[kWndLayers].dirty = 1;
}

}  // namespace

void connectColourCorrection() {
  if (!fraw) fraw = new _fraw;
  frawHooks.prepare = prepare;
  frawHooks.opened = opened;
  frawHooks.closed = closed;
  frawHooks.upload = upload;
  frawHooks.applied = applied;
  compositeHeld = [](const _DOCUMENT& d) { return fraw && fraw->running && d.docIndex == fraw->draftDoc; };
  ccwin::bindControls();
}

void colourCorrectionTick() {
  if (!fraw || !fraw->running) return;
  // The gradient editor's drag tools exist only while the button is held.
  if (_fraw::isGradientEditTool(tool)) {
    fraw->recalc = 1;
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  const int before = fraw->tablesDone;
  if (fraw->createTables()) fraw->calculatePreview();
  if (before != fraw->tablesDone && wnd) wnd[kWndFraw].dirty = 1;
}

bool colourCorrectionKeys(bool keyDown) {
  if (!fraw || !fraw->running) return false;
  if (fraw->tablesDone < kTableSlices) return true;
  _trail trail("keybSendCommand");
  if (keyDown && keyb.keys[kKeyEsc]) {
    if (wnd && wnd[kWndFastColorpicker].shown) {
      wnd[kWndFastColorpicker].getMessage(kMsgCancel);
      return true;
    }
    fraw->disableEsc();
    return true;
  }
  if (keyDown && keyb.keys[kKeyReturn]) fraw->confirm();
  // The point-kind keys and Delete go to the curve under the pointer.
  if (keyDown && fraw->running) {
    static constexpr int kCurveKeys[5] = {kKeyDigit1, kKeyDigit2, kKeyDigit3, kKeyDigit4, kKeyDel};
    static constexpr int kCodes[5] = {'1', '2', '3', '4', kGraphKeyDelete};
    for (int k = 0; k < 5; ++k)
      if (keyb.onlyThisKeyPressed(kCurveKeys[k])) ccwin::curveKey(kCodes[k]);
  }
  // Of the hot keys only the view commands act: centre, rotate, pan, zoom
  // in and out while held, flip, fast zoom, 100 % and angle 0.
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return true;
  if (!keyb.defkeyPressed(kHkZoomIn) && !keyb.defkeyPressed(kHkZoomOut) && doc[cd].canvas.zoomMotion != 0)
    keybint::resetZoom();
  static constexpr int kView[] = {0, 1, kHkPan, kHkZoomIn, kHkZoomOut, 8, 35, 62, 65};
  const bool menuOpen = irf && irf->modalOpen;
  bool matched = false;
  for (int i : kView) {
    if (!keyb.defkeyPressed(i)) continue;
    if (menuOpen && i != kHkZoomIn && i != kHkZoomOut) continue;
    if (i == 8 && !keyDown) continue;
    keyb.runCommand(i, keyDown, keyb.chordUnchanged);
    matched = true;
  }
  if (!(keyb.anyKeyHeld() && matched) && !keyDown && irf && !irf->pointerCaptured) disableTool();
  return true;
}

// ---- Commands ----

void cmd::frawStart() {
  if (fraw) fraw->Start();
}

bool cmd::frawActive() { return fraw && fraw->running; }

bool cmd::frawKeys(bool keyDown) { return colourCorrectionKeys(keyDown); }
