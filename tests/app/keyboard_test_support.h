// Shared set-up of the keyboard tests: the program-wide objects the keyboard
// reads (documents, interface, windows, pen, brushes, colour library), a
// fresh hot-key table with the English captions, scripted answers for the
// conflict questions, and key presses by key index.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/colour_library.h"

// A library colour of the given channels and chord.
inline _colorlib_color libColour(float r, float g, float b, _definekeybase hotkey = {}) {
  _colorlib_color e;
  e.color[0] = r, e.color[1] = g, e.color[2] = b;
  e.hotkey = hotkey;
  return e;
}
#include "panels/brushes/brushes_panel.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/slider.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace keybtest {

// The conflict questions asked, and the answers given in turn (1 Yes, 0 No;
// Yes when none is queued).
struct Box {
  std::wstring text, caption;
  int type;
};
inline std::vector<Box> asked;
inline std::deque<int> answers;
inline int answerBox(const wchar_t* text, const wchar_t* caption, int type) {
  asked.push_back({text, caption, type});
  if (answers.empty()) return 1;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

// The X key code that sets key index k.
inline unsigned codeOf(int k) {
  if (k == kKeyRightClick) return kRightButtonCode;
  for (unsigned c = 0; c < 256; ++c)
    if (_keystate::keyIndexOfCode(c) == k) return c;
  ADD_FAILURE() << "key index " << k << " has no code";
  return 0;
}

// A chord from up to four key indices.
inline _definekeybase chord(std::initializer_list<int> ks) {
  _definekeybase c;
  int s = 0;
  for (int k : ks) c.key[s++] = uint8_t(k);
  return c;
}

inline bool sameSlots(const _definekeybase& a, const _definekeybase& b) {
  for (int s = 0; s < 4; ++s)
    if (a.key[s] != b.key[s]) return false;
  return true;
}

}  // namespace keybtest

class KeybTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layer slots make their thumbnail textures when they are initialised.
    CV_REQUIRE_GL();
    static bool languageLoaded = false;
    if (!languageLoaded) {
      ASSERT_TRUE(GETProfilePath());
      std::filesystem::create_directories(std::filesystem::path(cvtest::homeDir()) /
                                          "Corvendale/Data");
      createDefaultLanguageFile();
      loadLoc();
      languageLoaded = true;
    }
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(256, 256, 2);
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    wacom = new _wacom;
    keyb = _keyboard();
    keyb.init();
    holdkeys = _holdkeys();
    tool = maintool = 1;
    toolcursor = 3;
    showFps = false;
    shiftd = _shiftdraw();
    lsnap = _lsnap();
    FPSherz = 0.016;
    WindowWidth = DisplayWidth = 1920;
    WindowHeight = DisplayHeight = 1080;
    mousex = mousey = mouseoldx = mouseoldy = 0;
    brushf.assign(3, _brush());
    // One category, each brush at its own place in the list.
    for (int i = 0; i < 3; ++i) {
      brushf[i].name = L"Brush " + std::to_wstring(i);
      brushf[i].arrange = i;
    }
    numberOfBrushes = 3;
    currentGroup = 0;
    brtool.searchOn = 0;
    currentBrush = 0;
    brush = &brushf[0];
    collib.items.clear();
    collib.selected = 0;
    // The keyboard finds the sliders in the windows; the brush panel's
    // room is kept so that references to its sliders stay valid.
    wnd[0].polzuns.reserve(8);
    keybtest::asked.clear();
    keybtest::answers.clear();
    messageBoxHook = keybtest::answerBox;
  }

  void TearDown() override {
    messageBoxHook = nullptr;
    if (brushesListMade) {
      setWndSheets(kWndBrushes, nullptr, 0);
      brushesPanelList().setBrushItems(nullptr, 0);
      brushesListMade = false;
    }
    for (_brush& b : brushf) b.destructor();  // what the brush changes built
    brushf.clear();
    numberOfBrushes = 0;
    brush = nullptr;
    delete wacom;
    wacom = nullptr;
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    tool = maintool = 1;
  }

  // A key press and a release by key index, as the event loop reports them.
  static void press(int k) {
    keyb.onKeyDown(keybtest::codeOf(k));
    keyb.sendCommand(true);
  }
  static void release(int k) {
    keyb.onKeyUp(keybtest::codeOf(k));
    keyb.sendCommand(false);
  }
  static void tap(int k) {
    press(k);
    release(k);
  }
  // A slider of the brush panel bound to parameter id, as the keyboard finds it.
  static _polzun& addSlider(int paramId) {
    _polzun& s = wnd[0].polzuns.emplace_back();
    s.paramId = paramId;
    s.window = 0;
    return s;
  }
  // The program's window kinds, with every window knowing its id, for keys
  // that go on to a window's own handler.
  static void useWindowKinds() {
    registerWindowKinds();
    for (int i = 0; i < kWindowCount; ++i) wnd[i].id = i, wnd[i].z = i;
  }
  // The Brushes panel shown at (100, 100), with its list laid out.
  _sheet& showBrushesList() {
    useWindowKinds();
    _wnd& w = wnd[kWndBrushes];
    w.x = 100, w.y = 100, w.w = 248, w.h = 300, w.captionH = 23, w.shown = 1, w.zoom = 1;
    wndRow(kWndBrushes).create(w);
    brushesListMade = true;
    layOutBrushesList();
    return brushesPanelList();
  }
  // Lays the list out as its next drawing would, drawing nothing.
  static void layOutBrushesList() {
    const bool kept = notRealDrawFl;
    notRealDrawFl = true;
    wnd[kWndBrushes].getWidthHeight();
    notRealDrawFl = kept;
  }
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer() { return doc[cd].layers[doc[cd].currentLayer]; }
  bool brushesListMade = false;
};
