// The slider: value mapping, the shown number, typing a value, what the
// parameter numbers are bound to, and the hot-key file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "../ui_fixture.h"
#include "app/keyboard.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "ui/messages.h"
#include "ui/widgets/slider.h"
#include "ui/window_table.h"

namespace {

// Window 9 at (100, 100) with one slider whose bound property is a test
// value: parameter 131 (the opacity of the window the options edit), with
// window 9 itself as that window.
class SliderTest : public UiTest {
 protected:
  // The order matters here: the slider has to be in the window before layout() can place it, and
  // trackAt reads what that pass leaves behind. The brush pointer is moved to a private brush, so
  // the tests change no brush of anyone else, and the old pointer is kept for TearDown.
  void SetUp() override {
    UiTest::SetUp();
    _wnd& p = panel(9, 100, 100, 300, 200);
    p.sliderEditor.owner = 9;
    irf->optionsOwner = 9;
    _polzun s;
    s.window = 9;
    s.paramId = 131;
    s.x = 10, s.y = 40, s.w = 200, s.h = 30;
    p.polzuns.push_back(s);
    layout();
    brushf.assign(1, _brush());
    brushf[0].size = {20, 20, 0, 1000};
    brushf[0].opacity = {0.5f, 0.5f, 0, 1};
    savedBrush = brush;
    brush = &brushf[0];
    keyb.keys[kKeyShift] = keyb.keys[kKeyCtrl] = 0;
  }
  // Puts the pointer back before brushf is cleared, since brush points into that vector and would
  // otherwise dangle. The keys are released so that a held Shift or Ctrl can't reach the next
  // test.
  void TearDown() override {
    brush = savedBrush;
    brushf.clear();
    keyb.keys[kKeyShift] = keyb.keys[kKeyCtrl] = 0;
    UiTest::TearDown();
  }
  _polzun& slider() { return wnd[9].polzuns[0]; }
  // Runs the window's drawing with both layout flags raised, to get the track's position and
  // length without a real draw. Call it again after changing something the layout depends on, such
  // as paramId, and before using trackAt.
  void layout() {
    notRealDrawFl = true;
    wnd[9].layoutOnly = 1;
    wnd[9].drawWidgets();
    wnd[9].layoutOnly = 0;
    notRealDrawFl = false;
  }
  // The screen x of fraction t of the track.
  float trackAt(float t) {
    // The window stands at x 100, and trackX is relative to it. Fractions outside 0..1 are allowed
    // and give points beyond the track's ends, which ValueMapping uses.
    const _polzun& s = slider();
    return 100 + s.trackX + t * s.trackLength;
  }
  _brush* savedBrush = nullptr;
};

TEST_F(SliderTest, ValueMapping) {
  _polzun& s = slider();
  // A bound value of 0 shows and stores 0.0001.
  wnd[9].opacity = 0;
  // Copies the bound opacity into the slider; dragValue is then called directly, without any
  // pointer messages.
  s.calculateParam();
  EXPECT_FLOAT_EQ(s.prop.val, 0.0001f);
  EXPECT_FLOAT_EQ(s.value, 0.0001f);

  wnd[9].opacity = 0.5f;
  s.calculateParam();
  // t is where the pointer is and startT where the drag began, both as fractions of the track. The
  // fine row works out as 0.5 + (0.6 - 0.5) / 5 = 0.52, and the first row as 0.5 squared = 0.25.
  struct Case {
    float power, t;
    bool fine, snap;
    float startT, expect;
  };
  const Case cases[] = {
      {2, 0.5f, false, false, 0, 0.25f},        // power 2 at mid-track: a quarter
      {1, -0.2f, false, false, 0, 0.000001f},   // left of the track: never 0
      {1, 0.6f, true, false, 0.5f, 0.52f},      // Shift: a fifth of the motion from the start
      {1, 0.4567f, false, true, 0, 0.46f},      // Ctrl: hundredths up to a bound of 1
      {1, 1.5f, false, false, 0, 1},            // never past the upper bound
  };
  for (const Case& c : cases) {
    s.power = c.power;
    const float v = s.dragValue(trackAt(c.t), trackAt(c.startT), c.fine, c.snap);
    EXPECT_NEAR(v, c.expect, 1e-4) << "power " << c.power << " t " << c.t;
  }
  s.power = 1;
  // No snapping with an offset; a bipolar slider has no fine drag and
  // never snaps to hundredths of the whole range.
  s.offset = 0.5f;
  EXPECT_NEAR(s.dragValue(trackAt(0.4567f), 0, false, true), 0.4567f, 1e-4);
  s.offset = 0;
  s.bipolar = 1;
  // This global tells which half of a bipolar slider the drag belongs to. While it is set, a
  // pointer at 0.25 gives 0.5, so the drag stops at the middle; once it is 0, the same pointer
  // gives 0.25.
  sliderDragUpperSide = 1;
  EXPECT_NEAR(s.dragValue(trackAt(0.75f), 0, false, true), 0.75f, 1e-4);
  EXPECT_NEAR(s.dragValue(trackAt(0.25f), 0, false, true), 0.5f, 1e-4);
  sliderDragUpperSide = 0;
  EXPECT_NEAR(s.dragValue(trackAt(0.25f), 0, false, true), 0.25f, 1e-4);
}

TEST_F(SliderTest, ShownNumberAndUnboundSlider) {
  _polzun& s = slider();
  // With an upper bound of 1 the number is shown as a percentage, and the decimals shrink as it
  // grows: 5.00, 37.5, but plain 150 for a range up to 500. An integer-only slider cuts the
  // fraction off, so 12.7 shows 12 and not 13.
  struct Case {
    float val, max;
    bool integerOnly;
    const wchar_t* text;
  };
  const Case cases[] = {{0.375f, 1, false, L"37.5"}, {0.05f, 1, false, L"5.00"},
                        {150, 500, false, L"150"},   {0.00005f, 1, false, L"0.00"},
                        {12.7f, 500, true, L"12"}};
  for (const Case& c : cases) {
    // Fills the property directly; calculateParam is left out because it would load the bound
    // opacity over it.
    s.prop = {c.val, c.val, 0, c.max};
    s.integerOnly = c.integerOnly;
    EXPECT_EQ(s.valueText(), c.text) << c.val;
  }
  // A number that nothing binds: no division by an upper bound of 0.
  _polzun u;
  u.paramId = 9999;
  u.value = 0.5f, u.max = 0;
  u.calculateParam();
  EXPECT_EQ(u.valueFraction, 0);
  EXPECT_EQ(u.valueText(), L"50.0");
}

TEST_F(SliderTest, DragWithThePointer) {
  _polzun& s = slider();
  wnd[9].opacity = 1;
  layout();
  // Pointer messages go to the active window, so window 9 must be it before the press.
  irf->activeWnd = 9;
  press(trackAt(0.5f), 100 + s.trackY + 1);
  EXPECT_EQ(tool, kToolSliderDrag);
  EXPECT_NEAR(wnd[9].opacity, 0.5f, 0.01f);
  moveTo(trackAt(0.3f), 100 + s.trackY + 1);
  EXPECT_NEAR(wnd[9].opacity, 0.3f, 0.01f);
  release();
  // Release has to undo both marks of a running drag: the pointer capture and the index of the
  // dragged slider, where -1 means none.
  EXPECT_EQ(irf->pointerCaptured, 0);
  EXPECT_EQ(irf->dragIndex, -1);
}

TEST_F(SliderTest, RightClickOpensThePropertiesOutsidePopups) {
  _polzun& s = slider();
  s.speed = 37;
  // Window 46 is built by hand through its row of the window table, so that the right click has a
  // properties popup to open.
  wnd[46].id = 46;
  wnd[46].popup = 1;
  wndRow(46).create(wnd[46]);
  irf->activeWnd = 9;
  // The message carries no position, so the pointer globals are set first: (130, 145) is inside
  // the slider's rectangle.
  mousex = 100 + s.x + 20, mousey = 100 + s.y + 5;
  irf->sendMessage(kMsgRightDown);
  EXPECT_TRUE(wnd[46].shown);
  EXPECT_EQ(wnd[46].panelParam, 131);
  EXPECT_EQ(wnd[46].edits[0].text, L"37");
  EXPECT_EQ(irf->activeWnd, 46);
  // Opening the popup made window 46 active, so this cancel goes to it and not to window 9.
  irf->sendMessage(kMsgCancel);
  EXPECT_FALSE(wnd[46].shown);
  EXPECT_FALSE(irf->modalOpen);
  // A popup's sliders open nothing.
  wnd[9].popup = 1;
  irf->activeWnd = 9;
  irf->sendMessage(kMsgRightDown);
  EXPECT_FALSE(wnd[46].shown);
}

TEST_F(SliderTest, TypingAValue) {
  _polzun& s = slider();
  wnd[9].opacity = 0.2f;
  _editpolz& e = wnd[9].sliderEditor;
  // The editor is opened by parameter number and starts with the number as shown, so 0.2 appears
  // as 20.0. Typed text is read in the same percent scale, which is why 50 stores 0.5.
  e.start(131);
  EXPECT_EQ(tool, kToolEditField);
  EXPECT_EQ(e.text, L"20.0");
  e.text = L"50";
  e.confirm();
  EXPECT_FLOAT_EQ(wnd[9].opacity, 0.5f);
  EXPECT_EQ(irf->dragIndex, -1);
  // An empty editor changes nothing.
  e.start(131);
  e.text.clear();
  e.confirm();
  EXPECT_FLOAT_EQ(wnd[9].opacity, 0.5f);
  (void)s;
}

TEST_F(SliderTest, Bindings) {
  // Parameter 128 writes to the current document, so documents must exist and cd must name one of
  // them before setParam runs.
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  _polzun s;
  s.window = 9;
  // View zoom: near 1 snaps to 1, below 0.01 stays 0.01.
  s.paramId = 128;
  s.setParam(1.1f);
  EXPECT_FLOAT_EQ(doc[1].canvas.scale, 1);
  s.setParam(0.005f);
  EXPECT_FLOAT_EQ(doc[1].canvas.scale, 0.01f);
  delete[] doc;
  doc = nullptr;

  // Interface scale in percent.
  s.paramId = 159;
  // 100.5 is close enough to 100 to snap to it, and 300 is held at a scale of 1.5.
  s.setParam(100.5f);
  EXPECT_FLOAT_EQ(irf->uiScale, 1);
  EXPECT_FLOAT_EQ(irf->scalePercent.val, 100);
  s.setParam(300);
  EXPECT_FLOAT_EQ(irf->uiScale, 1.5f);
  // Returns the interface to its normal scale before the remaining bindings are tried.
  s.setParam(100);

  // Brush size: scaled by new / old, the current value follows; the edited
  // brush is marked to be written with the library.
  brush->savePending = 0;
  s.paramId = 0;
  s.setParam(40);
  EXPECT_FLOAT_EQ(brush->size.val, 40);
  EXPECT_EQ(brush->savePending, 1);
  s.paramId = 1;
  s.setParam(0.25f);
  EXPECT_NEAR(brush->opacity.val, 0.25f, 1e-5);
  // A number nothing binds changes nothing.
  brush->savePending = 0;
  // A copy by value, because brush points at the live brush that the calls below might change.
  const _brush before = *brush;
  s.paramId = 8;
  s.setParam(0.7f);
  s.setParamMin(0.1f);
  EXPECT_FALSE(s.onEndMove());
  EXPECT_EQ(brush->jitter.val, before.jitter.val);
  EXPECT_EQ(brush->size.val, before.size.val);
  EXPECT_EQ(brush->savePending, 0);
}

TEST_F(SliderTest, BrushSizeDragCompletesOnRelease) {
  _polzun& s = slider();
  s.paramId = 0;
  // An upper bound of 100 makes the track fractions easy to read: 0.5 is size 50 and 0.25 is size
  // 25.
  brush->size = {20, 20, 0, 100};
  layout();
  irf->activeWnd = 9;
  press(trackAt(0.5f), 100 + s.trackY + 1);
  EXPECT_NEAR(brush->size.val, 50, 0.6f);
  // The second value keeps its ratio to the first: 20 * (50 / 20) = 50.
  EXPECT_NEAR(brush->size.val2, 50, 0.6f);  // scaled with the value
  moveTo(trackAt(0.25f), 100 + s.trackY + 1);
  EXPECT_NEAR(brush->size.val, 25, 0.6f);
  release();
  EXPECT_EQ(tool, maintool);
}

// ---- The hot-key file ------------------------------------------------------------

class SliderKeysFileTest : public SliderTest {
 protected:
  // Marks every window but 9 as a popup, which leaves one window with two sliders for the file,
  // the size RoundTrip counts on. The second slider is copied out before push_back, which may move
  // the vector's elements.
  void SetUp() override {
    SliderTest::SetUp();
    for (int i = 0; i < kWindowCount; i++) wnd[i].popup = 1;
    wnd[9].popup = 0;
    _polzun second = slider();
    second.paramId = 174;
    wnd[9].polzuns.push_back(second);
    path = cvtest::freshFolder("sliderkeys") + "/sliderskeys.dat";
  }
  std::wstring wpath() const { return std::wstring(path.begin(), path.end()); }
  void writeBytes(const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                std::streamsize(b.size()));
  }
  // Writes the low byte first. The cast to unsigned makes the shifts well defined for negative
  // counts, so -1 becomes four bytes of 255.
  static void putInt(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  }
  // One slider's record: 14 single bytes, then the 4 bytes of the float speed, 18 in all. Its
  // speed of 70 differs from the reset value of 50, so a record that was applied shows up.
  static std::vector<uint8_t> record(uint8_t down) {
    std::vector<uint8_t> r = {down, 200, 200, 200, kKeyB, 200, 200, 200, 200, 200, 200, 200, 1, 0};
    const float speed = 70;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&speed);
    r.insert(r.end(), p, p + 4);
    return r;
  }
  std::string path;
};

TEST_F(SliderKeysFileTest, RoundTrip) {
  slider().keyMinus.key[0] = kKeyA;
  slider().speed = 70;
  slider().digitsOn = 1;
  wnd[9].polzuns[1].keyPlus.key[0] = kKeyC;
  ASSERT_TRUE(savePolzunsKeysTo(wpath()));
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  // The file is opened at its end, so tellg gives its size: one leading int, then for window 9 a
  // count and two records of 18 bytes, 44 in total.
  EXPECT_EQ(int(f.tellg()), 4 + (4 + 18 * 2));
  // Clears the sliders between saving and loading, so that the values checked below can only come
  // from the file.
  resetPolzunsHotkeys(9);
  EXPECT_TRUE(slider().keyMinus.empty());
  ASSERT_TRUE(loadPolzunsKeysFrom(wpath()));
  EXPECT_EQ(slider().keyMinus.key[0], kKeyA);
  EXPECT_EQ(slider().speed, 70);
  EXPECT_EQ(slider().digitsOn, 1);
  EXPECT_EQ(wnd[9].polzuns[1].keyPlus.key[0], kKeyC);
}

TEST_F(SliderKeysFileTest, HostileFilesChangeNothing) {
  int messages = 0;
  // The hook lambda captures nothing, so it reaches this test's local counter through a static
  // pointer.
  static int* counter;
  counter = &messages;
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
    ++*counter;
    EXPECT_NE(std::wstring(text).find(L"sliderskeys.dat"), std::wstring::npos);
    return 1;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // The two leading ints: one window, then the number of slider records said to follow.
  auto header = [](int32_t n) {
    std::vector<uint8_t> b;
    putInt(b, 1);
    putInt(b, n);
    return b;
  };
  {
    auto b = header(2);
    auto r = record(kKeyA);
    b.insert(b.end(), r.begin(), r.end());
    // The second record stops after 7 of its 18 bytes. The first is whole, yet it must not be
    // applied either.
    b.insert(b.end(), r.begin(), r.begin() + 7);
    cases.push_back({"cut inside a record", b});
  }
  cases.push_back({"n = -1", header(-1)});
  cases.push_back({"n = 100000", header(100000)});
  {
    // Three complete records for a window that has two sliders.
    auto b = header(3);
    for (int i = 0; i < 3; i++) {
      auto r = record(kKeyA);
      b.insert(b.end(), r.begin(), r.end());
    }
    cases.push_back({"more records than sliders", b});
  }
  {
    auto b = header(1);
    auto r = record(250);
    b.insert(b.end(), r.begin(), r.end());
    cases.push_back({"key byte 250", b});
  }
  for (const Case& c : cases) {
    // Each case starts from reset sliders and a zero count, so one rejected file can't hide what
    // the next one does.
    resetPolzunsHotkeys(9);
    messages = 0;
    writeBytes(c.bytes);
    EXPECT_FALSE(loadPolzunsKeysFrom(wpath())) << c.what;
    EXPECT_EQ(messages, 1) << c.what;
    // Checks both sliders, since a loader that applied records while still reading would have
    // changed the first before finding the error.
    for (const _polzun& s : wnd[9].polzuns) {
      EXPECT_TRUE(s.keyMinus.empty()) << c.what;
      EXPECT_TRUE(s.keyPlus.empty()) << c.what;
      EXPECT_EQ(s.speed, 50) << c.what;
    }
  }
}

}  // namespace
