#include "app/app_globals.h"

#include "app/brush_tool.h"
#include "app/documents.h"
#include "app/file_commands.h"
#include "app/keyboard.h"
#include "app/keyboard_slots.h"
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
const bool hotkeysHeldByKeyboard =
    (hotkeyHeldHook = [](int n) { return keyb.defkeyPressed(n) != 0; }, true);
}  // namespace
_holdkeys holdkeys;

// The commands that exist so far; the others stay empty until their
// subsystems fill them.
constinit _keybslots keybslots{
    .sendMessage = [](unsigned message) { irf->sendMessage(message); },
    .pointerInWindow =
        [](int w) { return irf->mouseInRect(0, 0, wnd[w].w, wnd[w].h, w); },
    .showMenuWnd = [](int w, int x, int y) { showMenuWnd(w, x, y); },
    // Over the mixing palette, undo and redo act on the pad.
    .ctrlz = [] { if (!mixingpad::undoOnPad(false)) ctrlz(); },
    .ctrly = [] { if (!mixingpad::undoOnPad(true)) ctrly(); },
    .newDocWnd = [] { newDocWnd(); },
    .closeDoc = [](int index, bool ask) { closeDoc(index, ask); },
    .switchToNextDocument = [] { switchToNextDocument(); },
    .switchToPreviousDocument = [] { switchToPreviousDocument(); },
    .startCanvasResizeWnd = [] { startCanvasResizeWnd(); },
    .startImageResizeWnd = [] { startImageResizeWnd(); },
    .enterToSolo = [](int slot) { doc[cd].solo.enterToSolo(slot); },
    .exitFromSolo = [] { doc[cd].solo.exitFromSolo(); },
    .enterToIsolate = [](int slot, bool) { doc[cd].solo.enterToIsolate(slot, false, true); },
    .exitFromIsolate = [] { doc[cd].solo.exitFromIsolate(); },
    .changeBlmode = [](int mode) { doc[cd].ctrlz.changeBlmode(mode); },
    .moveLayerBefore = [](int x, int y) { doc[cd].ctrlz.moveLayerBefore(x, y); },
    .moveLayerAfter = [](int x, int y) { doc[cd].ctrlz.moveLayerAfter(x, y); },
    .moveLayerBundleBefore = [] { doc[cd].ctrlz.moveLayerBundleBefore(); },
    .moveLayerBundleAfter = [] { doc[cd].ctrlz.moveLayerBundleAfter(); },
    .dragResizeStart = [] { startBrushResizeDrag(); },
    .saveFileInBackground = [] { SaveFileInBackground(); },
    .saveAsFile = [] { SaveAsFile(); },
    .loadFile = [] { LoadFile(); },
};

int32_t toolcursor = 3;
bool showFps = false;

double timer[kTimerCount] = {};
uint8_t mainInitFl = 0;
int32_t framesDrawn = 0;
