/*
 * Defines the program-wide input and clock objects and implements a group of `cmd::` functions as
 * thin forwards. A call from a panel or the keyboard goes through `cmd` to the interface, a
 * dialog, a file command or the current document `doc[cd]`. The document forwards index `doc` with
 * `cd` unchecked, so both must be valid before the call.
 */
#include "app/app_globals.h"

#include "app/brush_tool.h"
#include "app/documents.h"
#include "app/file_commands.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/size_dialogs/size_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/undo_commands.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"
#include "panels/mixer/mixing_pad.h"

_keyboard keyb;
// Replaces the key state of its own that `keystate` names without the
// keyboard; the hot-key test is the keyboard's.
_keystate& keystate = keyb;
namespace {
// The comma expression installs the hook during static initialisation and yields true; the
// constant exists only to run it. It stands after `keyb` so that the keyboard is constructed
// first.
const bool hotkeysHeldByKeyboard =
    (hotkeyHeldHook = [](int n) { return keyb.defkeyPressed(n) != 0; }, true);
}  // namespace
_holdkeys holdkeys;

// 3 is also what a brush change sets.
int32_t toolcursor = 3;
bool showFps = false;

double timer[kTimerCount] = {};
uint8_t mainInitFl = 0;
int32_t framesDrawn = 0;

// ---- Commands ----

void cmd::sendMessage(unsigned message) { irf->sendMessage(message); }

// The rectangle starts at 0, 0 with the window's own size, so `w` must be a valid index into
// `wnd`.
bool cmd::pointerInWindow(int w) { return irf->mouseInRect(0, 0, wnd[w].w, wnd[w].h, w); }

void cmd::showMenuWnd(int w, int x, int y) { ::showMenuWnd(w, x, y); }

// Over the mixing palette, undo and redo act on the pad.
void cmd::ctrlz() {
  // The `::` matters: without it the call would recurse into this function.
  if (!mixingpad::undoOnPad(false)) ::ctrlz();
}

void cmd::ctrly() {
  if (!mixingpad::undoOnPad(true)) ::ctrly();
}

void cmd::newDocWnd() { ::newDocWnd(); }

void cmd::closeDoc(int index, bool ask) { ::closeDoc(index, ask); }

void cmd::switchToNextDocument() { ::switchToNextDocument(); }

void cmd::switchToPreviousDocument() { ::switchToPreviousDocument(); }

void cmd::startCanvasResizeWnd() { ::startCanvasResizeWnd(); }

void cmd::startImageResizeWnd() { ::startImageResizeWnd(); }

void cmd::enterToSolo(int slot) { doc[cd].solo.enterToSolo(slot); }

void cmd::exitFromSolo() { doc[cd].solo.exitFromSolo(); }

// The second argument is ignored; callers cannot alter the fixed false and true passed on.
void cmd::enterToIsolate(int slot, bool) { doc[cd].solo.enterToIsolate(slot, false, true); }

void cmd::exitFromIsolate() { doc[cd].solo.exitFromIsolate(); }

void cmd::changeBlmode(int mode) { doc[cd].ctrlz.changeBlmode(mode); }

void cmd::moveLayerBefore(int x, int y) { doc[cd].ctrlz.moveLayerBefore(x, y); }

void cmd::moveLayerAfter(int x, int y) { doc[cd].ctrlz.moveLayerAfter(x, y); }

void cmd::moveLayerBundleBefore() { doc[cd].ctrlz.moveLayerBundleBefore(); }

void cmd::moveLayerBundleAfter() { doc[cd].ctrlz.moveLayerBundleAfter(); }

void cmd::dragResizeStart() { startBrushResizeDrag(); }

void cmd::saveFileInBackground() { SaveFileInBackground(); }

void cmd::saveAsFile() { SaveAsFile(); }

void cmd::loadFile() { LoadFile(); }
