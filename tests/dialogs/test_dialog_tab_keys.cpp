// Tab and Return in the new-document, image size and canvas size windows of
// the started program, driven as the artist does: key presses and releases
// through the window's key route, clicks through the mouse handlers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../app/spine_fixture.h"
#include "app/app_globals.h"
#include "app/documents.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "app/spine.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/size_dialogs/size_dialogs.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "library/background_loader.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/window_ids.h"
#include "ui/window_scale.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

// X key codes of the keys the tests press.
constexpr unsigned kXTab = 23, kXReturn = 36, kXShift = 50, kXCtrl = 37, kXN = 57, kXEscape = 9;

unsigned digitCode(wchar_t c) {
  if (c == L'0') return 19;
  if (c >= L'1' && c <= L'9') return 10 + unsigned(c - L'1');
  if (c == L'.') return 60;
  ADD_FAILURE() << "no key for " << char(c);
  return 0;
}

class DialogTabKeys : public SpineTest {
 protected:
  // The library's previews come in over the first turns of the program, as
  // they do before an artist opens a dialog; the previews that no turn took
  // in are not released at the end.
  static void SetUpTestSuite() {
    SpineTest::SetUpTestSuite();
    if (!cvtest::hasGL()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((bgloader.running.load() || bgloader.finished.load()) && std::chrono::steady_clock::now() < until)
      MyIdle();
  }
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    for (int i = 0; i < kWindowCount; i++)
      if (wnd[i].popup) wnd[i].shown = 0;
    irf->activeWnd = -1;
    irf->modalOpen = 0;
    irf->panelsShown = 1;
    tool = maintool = kToolBrush;
    keyb.releaseAllKeys();
    newfile.unit = newfile.sizeUnit = 0;
    newfile.lastWidth = newfile.lastHeight = 0;
    onMouseMove(960, 540);
  }
  void TearDown() override {
    if (!doc) return;
    keyb.releaseAllKeys();
    for (int id : {kWndFileNew, kWndImageresize, kWndCanvasresize}) wnd[id].shown = 0;
    irf->modalOpen = 0;
    irf->activeWnd = -1;
    irf->dragIndex = -1;
    irf->panelsShown = 1;
    tool = maintool = kToolBrush;
    for (int k = 2; k <= 9; k++)
      if (doc[k].isOpen()) closeDoc(k, false);
    if (cd != 1 && doc[1].isOpen()) changeDoc(cd, 1);
  }

  static void press(unsigned code, wchar_t ch = 0) { windowKeyPress(code, ch); }
  static void release(unsigned code) { windowKeyRelease(code); }
  static void tap(unsigned code, wchar_t ch = 0) {
    press(code, ch);
    release(code);
  }
  static void typeText(const std::wstring& t) {
    for (wchar_t c : t) tap(digitCode(c), c);
  }
  static void tab() { tap(kXTab, L'\t'); }
  // Shift+Tab types no character.
  static void shiftTab() {
    press(kXShift);
    tap(kXTab);
    release(kXShift);
  }
  static void enter() { tap(kXReturn, L'\r'); }
  // Escape closes the window; in a field taking text the first Escape
  // ends the typing.
  static void escape(int id) {
    if (typingIn(id) >= 0) tap(kXEscape);
    tap(kXEscape);
  }

  // The window's controls where the frame puts them.
  static void layout(int id) {
    notRealDrawFl = true;
    wndRow(id).draw(wnd[id]);
    notRealDrawFl = false;
  }
  static void clickAt(float x, float y) {
    timer[3] = timer[7] = 10;  // long after the last press: no double click
    onMouseMove(x, y);
    onMouseLeftDown(x, y);
    onMouseLeftUp(x, y);
  }
  static void clickField(int id, int k) {
    layout(id);
    const _edit& e = wnd[id].edits[size_t(k)];
    const float s = Scale(id);
    clickAt(wnd[id].x + (e.x + e.w / 2) * s, wnd[id].y + (e.y + e.h / 2) * s);
  }
  // Ctrl+N, as the File menu's hot key.
  static void openNewDocument() {
    press(kXCtrl);
    tap(kXN, L'\x0e');
    release(kXCtrl);
    layout(kWndFileNew);
  }
  static void open(int id) {
    if (id == kWndFileNew) openNewDocument();
    else if (id == kWndImageresize) startImageResizeWnd();
    else startCanvasResizeWnd();
    layout(id);
  }

  // The field taking text, -1 none.
  static int typingIn(int id) {
    if (tool != kToolEditField) return -1;
    for (const _edit& e : wnd[id].edits)
      if (e.active()) return e.index;
    return -1;
  }
  static const _edit& field(int id, int k) { return wnd[id].edits[size_t(k)]; }
  static bool wholeTextSelected(const _edit& e) {
    const int n = int(e.text.size());
    return e.selStart == 0 && e.selEnd == n && e.caret == n;
  }
  static std::vector<std::wstring> texts(int id) {
    std::vector<std::wstring> t;
    for (const _edit& e : wnd[id].edits) t.push_back(e.text);
    return t;
  }
};

}  // namespace

TEST_F(DialogTabKeys, WidthTabHeightReturnMakesTheDocument) {
  openNewDocument();
  ASSERT_TRUE(wnd[kWndFileNew].shown) << "Ctrl+N opens the window";
  clickField(kWndFileNew, 1);
  ASSERT_EQ(typingIn(kWndFileNew), 1);
  typeText(L"1200");
  tab();
  EXPECT_EQ(field(kWndFileNew, 1).text, L"1200") << "Tab typed nothing into the width";
  EXPECT_EQ(field(kWndFileNew, 1).number, 1200) << "Tab confirmed the width";
  ASSERT_EQ(typingIn(kWndFileNew), 2) << "Tab moved the typing to the height";
  EXPECT_TRUE(wholeTextSelected(field(kWndFileNew, 2))) << "so the typed height replaces it";
  typeText(L"800");
  enter();
  EXPECT_FALSE(wnd[kWndFileNew].shown) << "Return in the height field made the document";
  EXPECT_NE(tool, kToolEditField);
  ASSERT_TRUE(doc[cd].isOpen());
  EXPECT_EQ(doc[cd].canvas.width, 1200);
  EXPECT_EQ(doc[cd].canvas.height, 800);
  EXPECT_EQ(newfile.lastWidth, 1200);
  EXPECT_EQ(newfile.lastHeight, 800);
}

TEST_F(DialogTabKeys, TabWalksTheFieldsRoundAndShiftTabWalksBack) {
  struct Case {
    int window, start;
    std::vector<int> forward;  // the fields Tab reaches from start, in turn
  } cases[] = {
      {kWndFileNew, 0, {1, 2, 3, 0, 1}},
      {kWndImageresize, 0, {1, 2, 0}},
      {kWndCanvasresize, 1, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    open(c.window);
    ASSERT_TRUE(wnd[c.window].shown);
    const std::vector<std::wstring> before = texts(c.window);
    clickField(c.window, c.start);
    ASSERT_EQ(typingIn(c.window), c.start);
    int at = c.start;
    for (int next : c.forward) {
      tab();
      EXPECT_EQ(typingIn(c.window), next) << "Tab from field " << at;
      if (typingIn(c.window) >= 0) {
        EXPECT_TRUE(wholeTextSelected(field(c.window, typingIn(c.window))));
      }
      at = next;
    }
    for (auto it = c.forward.rbegin() + 1; it != c.forward.rend(); ++it) {
      shiftTab();
      EXPECT_EQ(typingIn(c.window), *it) << "Shift+Tab from field " << at;
      at = *it;
    }
    shiftTab();
    EXPECT_EQ(typingIn(c.window), c.start);
    EXPECT_EQ(texts(c.window), before) << "Tab typed into no field";
    EXPECT_TRUE(irf->panelsShown) << "nor did it reach the hot keys";
    escape(c.window);
    EXPECT_FALSE(wnd[c.window].shown);
    EXPECT_NE(tool, kToolEditField);
  }
}

TEST_F(DialogTabKeys, TabConfirmsWithTheAfterEditWork) {
  // Millimetres become pixels at the resolution; a new resolution scales
  // the sizes; the image size window keeps the proportions.
  struct Case {
    int window, unit, field;
    const wchar_t* typed;
    int width, height;  // the pixel values after the Tab
  } cases[] = {
      {kWndFileNew, kUnitMillimetres, 1, L"25.4", 72, 0},
      {kWndFileNew, kUnitPixels, 3, L"144", 2000, 1200},
      {kWndImageresize, kUnitPixels, 0, L"500", 500, 400},
      {kWndCanvasresize, kUnitPixels, 1, L"300", 1000, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    newfile.unit = newfile.sizeUnit = c.unit;
    newfile.lastWidth = 1000, newfile.lastHeight = 600;
    ASSERT_TRUE(doc[cd].isOpen());
    if (c.window != kWndFileNew) doc[cd].newCanvas(1000, 800, L"Tab");
    doc[cd].dpi = 72;
    open(c.window);
    ASSERT_TRUE(wnd[c.window].shown);
    const bool fileNew = c.window == kWndFileNew;
    const _edit& width = field(c.window, fileNew ? 1 : 0);
    const _edit& height = field(c.window, fileNew ? 2 : 1);
    clickField(c.window, c.field);
    typeText(c.typed);
    tab();
    EXPECT_EQ(typingIn(c.window), (c.field + 1) % int(wnd[c.window].edits.size()));
    EXPECT_NEAR(width.number, c.width, 0.01);
    if (c.height) {
      EXPECT_NEAR(height.number, c.height, 0.01);
    }
    escape(c.window);
    EXPECT_FALSE(wnd[c.window].shown);
  }
}

TEST_F(DialogTabKeys, TabWithNoFieldTypingStartsTheResolution) {
  for (int id : {kWndFileNew, kWndImageresize, kWndCanvasresize}) {
    SCOPED_TRACE(id);
    open(id);
    ASSERT_TRUE(wnd[id].shown);
    ASSERT_EQ(typingIn(id), -1);
    const std::vector<std::wstring> before = texts(id);
    tab();
    const int resolution = id == kWndFileNew ? kFileNewResolutionField : kSizeResolutionField;
    EXPECT_EQ(typingIn(id), resolution);
    EXPECT_TRUE(wholeTextSelected(field(id, resolution)));
    EXPECT_EQ(texts(id), before);
    EXPECT_TRUE(irf->panelsShown) << "the dialog took the Tab";
    // Typing replaces the resolution; Tab goes on from there.
    typeText(L"96");
    tab();
    EXPECT_EQ(field(id, resolution).text, L"96");
    EXPECT_EQ(typingIn(id), 0);
    escape(id);
    EXPECT_FALSE(wnd[id].shown);
  }
  // With none of them open Tab stays the hot key that hides the panels.
  tab();
  EXPECT_FALSE(irf->panelsShown);
  tab();
  EXPECT_TRUE(irf->panelsShown);
}

TEST_F(DialogTabKeys, TabAndReturnInTheSizeWindowsResize) {
  struct Case {
    int window;
    bool proportionsOff;  // the image size window's toggle clicked off first
    const wchar_t *width, *height;
    int w, h;
  } cases[] = {
      {kWndCanvasresize, false, L"600", L"500", 600, 500},
      {kWndImageresize, true, L"400", L"100", 400, 100},
      // Kept proportions: the height typed last decides, the width follows.
      {kWndImageresize, false, L"400", L"100", 125, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + (c.proportionsOff ? " free" : ""));
    doc[cd].newCanvas(1000, 800, L"Tab");
    open(c.window);
    ASSERT_TRUE(wnd[c.window].shown);
    if (c.proportionsOff) {
      const _button& b = wnd[c.window].buttons[2];
      ASSERT_TRUE(b.pressed) << "on at every opening";
      const float s = Scale(c.window);
      clickAt(wnd[c.window].x + (b.x + b.w / 2) * s, wnd[c.window].y + (b.y + b.h / 2) * s);
      ASSERT_FALSE(b.pressed) << "a click turns it off";
    }
    clickField(c.window, 0);
    typeText(c.width);
    tab();
    ASSERT_EQ(typingIn(c.window), 1);
    typeText(c.height);
    enter();
    EXPECT_FALSE(wnd[c.window].shown) << "Return in the height field resized";
    EXPECT_EQ(doc[cd].canvas.width, c.w);
    EXPECT_EQ(doc[cd].canvas.height, c.h);
  }
}
