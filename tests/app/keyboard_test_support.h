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
#include "app/keyboard.h"
#include "app/keyboard_slots.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"

// A library colour of the given channels and chord.
inline _colorlib_color libColour(float r, float g, float b, _definekeybase hotkey = {}) {
  _colorlib_color e;
  e.color[0] = r, e.color[1] = g, e.color[2] = b;
  e.hotkey = hotkey;
  return e;
}
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/slider.h"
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

// The sliders the tests give the keyboard.
inline std::vector<_polzun*> sliders;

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
    WindowWidth = 1920;
    WindowHeight = 1080;
    mousex = mousey = mouseoldx = mouseoldy = 0;
    brushf.assign(3, _brush());
    for (int i = 0; i < 3; ++i) brushf[i].name = L"Brush " + std::to_wstring(i);
    numberOfBrushes = 3;
    currentBrush = 0;
    brush = &brushf[0];
    collib.items.clear();
    collib.selected = 0;
    keybtest::sliders.clear();
    keybslots.sliderCount = [] { return int(keybtest::sliders.size()); };
    keybslots.sliderAt = [](int i) { return keybtest::sliders[size_t(i)]; };
    keybtest::asked.clear();
    keybtest::answers.clear();
    messageBoxHook = keybtest::answerBox;
  }

  void TearDown() override {
    messageBoxHook = nullptr;
    keybslots = savedSlots;
    keybtest::sliders.clear();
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
  _keybslots savedSlots = keybslots;  // the program's wiring, restored after each test
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer() { return doc[cd].layers[doc[cd].currentLayer]; }
};
