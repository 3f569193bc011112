// The windows of the drawing aids: the kaleidoscope panel (its snapping, its
// two layouts, closing it, the refusal of Apply, the lit reset button) and
// the drawing-aid states menu (its settings' lists, the colour swatch and
// loading hostile states files).
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "../ui/ui_fixture.h"
#include "aids/aids_settings.h"
#include "aids/ruler_states.h"
#include "colourcorrection/fraw.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/maths.h"
#include "panels/kaleidoscope/kaleidoscope_panel.h"
#include "panels/ruler_states/ruler_states_menu.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

// Drives the kaleidoscope panel and the states menu with simulated mouse presses and window
// messages, then checks the current document's state, the global drawing-aid settings and the undo
// position. Controls get their positions from a layout pass, so layout() has to run before a test
// reads a position or uses clickAt(); click() does this itself. A control that the current mode
// does not use is laid out at a negative y, and the tests take that as hidden. The tests write to
// global settings, which the fixture saves first and puts back afterwards.
class AidWindowsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    savedAids = aidsopt;
    for (int id : {int(kWndUp), int(kWndKalei), int(kWndStatesMenu)}) {
      _wnd& w = panel(id, 300, 200, 300, 300);
      wndRow(id).create(w);
    }
    wnd[kWndStatesMenu].popup = 1;
    doc = new _DOCUMENT[kDocumentCount];
    // Each document carries its own index in the array. The helper d() is fixed to doc[1], so cd
    // has to stay 1 for the windows and the tests to work on the same document.
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(400, 300, 1);
  }
  void TearDown() override {
    // The tests write straight into aidsopt and install a file chooser, so both are put back
    // before the next test can see them.
    aidsopt = savedAids;
    fileChooserHook = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    UiTest::TearDown();
  }
  _DOCUMENT& d() { return doc[1]; }
  _kalei& k() { return d().kalei; }
  void layout(int id) {
    _wnd& w = wnd[id];
    // With layoutOnly set, the window's own draw call fills in the sizes and positions that the
    // tests read. The flag goes back to 0 so that later draws are ordinary ones.
    w.layoutOnly = 1;
    wndRow(id).draw(w);
    w.layoutOnly = 0;
  }
  void clickAt(int id, float x, float y) {
    const _wnd& w = wnd[id];
    // The coordinates are relative to the window, while the mouse works in screen coordinates, so
    // the window's corner is added.
    moveTo(w.x + x, w.y + y);
    press(w.x + x, w.y + y);
    release();
  }
  void click(int id, int button) {
    // A mode change can move or hide buttons, so positions are computed afresh before the centre
    // of the button is taken.
    layout(id);
    const _button& b = wnd[id].buttons[size_t(button)];
    clickAt(id, b.x + b.w / 2, b.y + b.h / 2);
  }
  void openKalei() {
    k().on = 1;
    kaleipanel::showForBar(true);
    // The position is set after showing the panel, so the clicks do not depend on where showForBar
    // puts it.
    wnd[kWndKalei].x = 300, wnd[kWndKalei].y = 200;
  }
  _aidsettings savedAids;
};

// ---- The kaleidoscope panel ------------------------------------------------------------

TEST_F(AidWindowsTest, SnappingOnTurnsTheHandleDownToTheGridAtTheSameDistance) {
  openKalei();
  k().angleSnap = 0;
  k().center = {200, 150};
  // The handle starts at 44 degrees and 100 from the centre, off the grid, so a handle left
  // untouched would fail the check for 42.5.
  const double a = 44 * std::numbers::pi / 180;
  k().handle = {200 + 100 * std::cos(a), 150 + 100 * std::sin(a)};
  click(kWndKalei, kaleipanel::kBtnSnap);
  EXPECT_EQ(k().angleSnap, 1);
  const double got = std::atan2(k().handle.y - 150, k().handle.x - 200) * 180 / std::numbers::pi;
  EXPECT_NEAR(got, 42.5, 1e-6);
  // Only the angle may change: the distance from the centre has to stay 100, apart from rounding
  // in the sine and cosine.
  EXPECT_NEAR(std::hypot(k().handle.x - 200, k().handle.y - 150), 100, 1e-6);
  // Off again leaves the handle.
  const _vec2d h = k().handle;
  click(kWndKalei, kaleipanel::kBtnSnap);
  EXPECT_EQ(k().angleSnap, 0);
  EXPECT_EQ(k().handle.x, h.x);
}

TEST_F(AidWindowsTest, SixPointModeDropsTheSliderAndTheDuplicationAndIsShorter) {
  openKalei();
  _wnd& w = wnd[kWndKalei];
  k().mode = 0, k().duplicate = 1;
  layout(kWndKalei);
  // 200 wide at the least; wider where the words measured need it.
  EXPECT_GE(w.w, 200);
  EXPECT_EQ(w.h, 236);
  EXPECT_GT(w.polzuns[0].y, 0);
  EXPECT_GT(w.items[kaleipanel::kItemDuplicate].y, 0);
  EXPECT_GT(w.checkButtons[kaleipanel::kCheckMirrorCells].y, 0);
  click(kWndKalei, kaleipanel::kBtnMode1);
  EXPECT_EQ(k().mode, 1);
  layout(kWndKalei);
  EXPECT_EQ(w.h, 180);
  // The slider, the item and the check button keep their places in the arrays, so their indices
  // stay valid; only their y turns negative. The panel is 56 shorter, 180 instead of 236.
  EXPECT_LT(w.polzuns[0].y, 0);
  EXPECT_LT(w.items[kaleipanel::kItemDuplicate].y, 0);
  EXPECT_LT(w.checkButtons[kaleipanel::kCheckMirrorCells].y, 0);
  // The segment slider stores at least one pair.
  k().mode = 0;
  // The mode was set directly and not by a click, so the slider needs a new layout before it is
  // used.
  layout(kWndKalei);
  writeSliderParam(w.polzuns[0], 0.2f);
  EXPECT_EQ(k().pairs, 1);
  // The active mode's button closes the panel and the kaleidoscope.
  click(kWndKalei, kaleipanel::kBtnMode0);
  EXPECT_FALSE(w.shown);
  EXPECT_EQ(k().on, 0);
  EXPECT_EQ(k().mode, 0);
}

TEST_F(AidWindowsTest, ApplyWaitsForTransformStrokeAndColourCorrection) {
  struct Case {
    const char* what;
    // Plain function pointers accept only lambdas without captures, which is why the correction
    // and the saved pointer below are static.
    void (*hold)(_DOCUMENT&);
    void (*release)(_DOCUMENT&);
  };
  static _fraw correction;
  static _fraw* saved;
  // Assigned apart from the declaration, because a static initialiser runs only once per process
  // and a repeated run needs the current pointer.
  saved = fraw;
  const Case cases[] = {
      {"a free transform", [](_DOCUMENT& x) { x.cut.active = 1; }, [](_DOCUMENT& x) { x.cut.active = 0; }},
      {"a stroke", [](_DOCUMENT& x) { x.canvas.strokeActive.store(1); },
       [](_DOCUMENT& x) { x.canvas.strokeActive.store(0); }},
      {"colour correction", [](_DOCUMENT&) { correction.running = true, fraw = &correction; },
       [](_DOCUMENT&) { correction.running = false, fraw = saved; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openKalei();
    c.hold(d());
    // Read after the hold is in place, so only a step recorded by Apply itself could change it.
    const int before = d().ctrlz.pos;
    click(kWndKalei, kaleipanel::kBtnApply);
    EXPECT_TRUE(wnd[kWndKalei].shown);
    EXPECT_EQ(k().on, 1);
    EXPECT_EQ(d().ctrlz.pos, before);
    // Each hold is lifted before the next begins, so every refusal has a single cause.
    c.release(d());
  }
  // With nothing held, the same click closes the panel and records exactly one step, which shows
  // that the refusals above came from the holds.
  const int before = d().ctrlz.pos;
  click(kWndKalei, kaleipanel::kBtnApply);
  EXPECT_FALSE(wnd[kWndKalei].shown);
  EXPECT_EQ(k().on, 0);
  EXPECT_EQ(d().ctrlz.pos, before + 1);
}

TEST_F(AidWindowsTest, ResetIsLitExactlyWhileLockedAndEscapeCloses) {
  openKalei();
  // The second 0 checks that the button goes dark again after it was lit.
  for (int lock : {0, 1, 0}) {
    k().handlesFixed = uint8_t(lock);
    layout(kWndKalei);
    EXPECT_EQ(wnd[kWndKalei].buttons[kaleipanel::kBtnReset].pressed, lock);
  }
  // Moved off the middle so that the reset has something to do: a document of 400 by 300 gives
  // 200, 150. The handle lands 300 above that, at y = -150, outside the document.
  k().center = {5, 5};
  click(kWndKalei, kaleipanel::kBtnReset);
  EXPECT_EQ(k().center.x, 200);
  EXPECT_EQ(k().center.y, 150);
  EXPECT_EQ(k().handle.y, 150 - 300);
  wndRow(kWndKalei).message(wnd[kWndKalei], kMsgCancel);
  EXPECT_FALSE(wnd[kWndKalei].shown);
  EXPECT_EQ(k().on, 0);
  EXPECT_TRUE(wnd[kWndUp].dirty);
}

// ---- The states menu ---------------------------------------------------------------------

TEST_F(AidWindowsTest, StatesMenuListsStoreTheirSettings) {
  _wnd& m = wnd[kWndStatesMenu];
  rulerstates::open(300, 200);
  // Plays the part of the drop-down list: it fills in the owner, the setting's tag and the picked
  // row, then sends the message that a choice was made. A pick of -1 stands for a cancelled list.
  auto answer = [&](int tag, int pick) {
    irf->combobox.owner = kWndStatesMenu, irf->combobox.tag = tag, irf->combobox.result = pick;
    wndRow(kWndStatesMenu).message(m, kMsgComboChosen);
  };
  struct Case {
    int tag, pick;
    int want;  // of the setting
    int shown;  // text the item reads, -1 "RGB"
  };
  // The row picked is not always the value stored. For tag 0, row 1 stores 0 and row 0 stores 1;
  // for tag 2, row 2 stores 1. Text 542 therefore goes with autoState 1 but with off 0. The last
  // case leaves colorMode at 2, which the swatch checks below rely on.
  const Case cases[] = {
      {0, 1, 0, 543}, {0, 0, 1, 542}, {1, 0, 0, 546}, {1, 2, 2, 548},
      {2, 2, 1, 543}, {2, 0, 0, 542}, {3, 1, 1, -1},  {3, 2, 2, 249},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " " << c.pick);
    answer(c.tag, c.pick);
    const int got = c.tag == 0 ? aidsopt.autoState : c.tag == 1 ? aidsopt.preview : c.tag == 2 ? aidsopt.off
                                                                                               : aidsopt.colorMode;
    EXPECT_EQ(got, c.want);
    layout(kWndStatesMenu);
    EXPECT_EQ(m.items[size_t(c.tag)].text, c.shown == -1 ? std::wstring(L"RGB") : std::wstring(locText(c.shown)));
  }
  // Setting 4 at 2: the swatch beside item 3; its list offers text 242.
  layout(kWndStatesMenu);
  const _button& swatch = m.buttons[rulerstates::kBtnColour];
  // The items are 110 wide at the least, wider where their texts need it.
  EXPECT_GE(m.items[3].w, 110);
  EXPECT_EQ(swatch.x, m.items[3].x + m.items[3].w + 5);
  EXPECT_EQ(swatch.y, m.items[3].y);
  clickAt(kWndStatesMenu, m.items[3].x + 20, m.items[3].y + 9);
  // Fatal, because the third row is read just below.
  ASSERT_GT(wnd[kWndCombobox].items.size(), 2u);
  EXPECT_EQ(irf->combobox.tag, 3);
  EXPECT_EQ(wnd[kWndCombobox].items[2].text, std::wstring(locText(242)));
  answer(3, 0);
  layout(kWndStatesMenu);
  EXPECT_LT(m.buttons[rulerstates::kBtnColour].y, 0);
  // A cancelled list changes nothing and leaves the bar alone.
  wnd[kWndUp].dirty = 0;
  const _aidsettings before = aidsopt;
  for (int tag = 0; tag < 4; ++tag) answer(tag, -1);
  EXPECT_EQ(aidsopt.autoState, before.autoState);
  EXPECT_EQ(aidsopt.preview, before.preview);
  EXPECT_EQ(aidsopt.off, before.off);
  EXPECT_EQ(aidsopt.colorMode, before.colorMode);
  EXPECT_FALSE(wnd[kWndUp].dirty);
  // The check button fixes the perspective line.
  wnd[kWndCombobox].shown = 0;
  // The list opened by the click on item 3 is hidden first, then the menu is opened again, so that
  // the click is meant for the check button.
  rulerstates::open(300, 200);
  aidsopt.fixedDir = 0;
  layout(kWndStatesMenu);
  const _cheackbtn& flag = m.checkButtons[0];
  clickAt(kWndStatesMenu, flag.x + 5, flag.y + flag.h / 2);
  EXPECT_EQ(aidsopt.fixedDir, 1);
  irf->combobox.owner = -1;
}

// Kept outside the test because the chooser's lambda captures nothing; the loop sets it before
// each load.
std::wstring hostilePath;

TEST_F(AidWindowsTest, StatesMenuRefusesHostileStatesFiles) {
  static std::vector<std::wstring> messages;
  // Records the text and answers 1 at once, so no dialog waits for a user.
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
    messages.push_back(text);
    return 1;
  };
  fileChooserHook = [](int, const std::wstring&) { return hostilePath; };
  _rulerstates& s = d().rulerStates;
  d().ruler.active = 1;
  // Gives the document states of its own, both to write a valid file and to have something a
  // failed load could damage.
  s.onThirstEnable(d(), 5, 3);
  s.addState(d(), 0);
  const std::string folder = cvtest::freshFolder("states");
  const std::wstring good = std::wstring(folder.begin(), folder.end()) + L"/good.cvnrstates";
  ASSERT_EQ(s.writeFile(good), "");
  std::vector<char> bytes;
  {
    std::ifstream in(std::string(good.begin(), good.end()), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The count patched below lies in bytes 8 to 11. Even a file of 41 bytes cut in half keeps 20,
  // so the shortened file still holds its count and ends after it.
  ASSERT_GT(bytes.size(), 40u);
  // Works on a copy, so each damaged file differs from the valid one only in its count.
  auto withCount = [&](int32_t n) {
    std::vector<char> b = bytes;
    std::memcpy(&b[8], &n, 4);
    return b;
  };
  // One file ends too early, one claims far more states than its bytes can hold, and one has a
  // negative count.
  const std::vector<std::vector<char>> bad = {
      std::vector<char>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)), withCount(1000000), withCount(-1)};
  for (size_t i = 0; i < bad.size(); ++i) {
    hostilePath = std::wstring(folder.begin(), folder.end()) + L"/bad.cvnrstates";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the menu reads it.
    std::ofstream(std::string(hostilePath.begin(), hostilePath.end()), std::ios::binary)
        .write(bad[i].data(), std::streamsize(bad[i].size()));
    const size_t states = s.states.size();
    const int current = s.current;
    // Emptied for each file, so that exactly one message has to come from this load.
    messages.clear();
    rulerstates::open(300, 200);
    click(kWndStatesMenu, rulerstates::kBtnLoad);
    EXPECT_EQ(messages.size(), 1u) << i;
    EXPECT_EQ(s.states.size(), states) << i;
    EXPECT_EQ(s.current, current) << i;
  }
}

}  // namespace
