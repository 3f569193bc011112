// The tool palette: its grid at each width, the lit button, and what a
// click on a button chooses.
#include "../ui_fixture.h"
#include "brush/brush_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "selection/selection_globals.h"
#include "ui/panels/tool_palette/tool_palette.h"
#include "ui/window_table.h"

namespace {

// The palette's actions are named in full: the options bar's have the same
// names.
using namespace toolpalette;

class ToolPaletteTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    saved = toolpalette::actions;
    _wnd& p = panel(15, 0, 100, 40, 370);
    p.captionH = 14;
    wndRow(15).create(p);
    tool = maintool = kToolBrush;
  }
  void TearDown() override {
    toolpalette::actions = saved;
    keystate.keys[kKeyShift] = 0;
    UiTest::TearDown();
  }
  void layout() {
    _wnd& p = wnd[15];
    p.layoutOnly = 1;
    wndRow(15).draw(p);
    p.layoutOnly = 0;
  }
  _button& button(Slot s) { return wnd[15].buttons[size_t(kFirstButton + s)]; }
  void click(Slot s) {
    layout();
    const _button& b = button(s);
    press(wnd[15].x + b.x + b.w / 2, wnd[15].y + b.y + b.h / 2);
    release();
    layout();
  }
  toolpalette::Actions saved;
};

TEST_F(ToolPaletteTest, GridFollowsTheWidth) {
  struct Case {
    float width;
    float wantW, wantH;
    float secondX, secondY;  // the second button in display order
  };
  // 40: one column of fourteen; 70: two columns of seven rows; narrower
  // than 35 is held at 35, still one column.
  for (const Case c : {Case{40, 40, 479, 3.5f, 16 + 33}, Case{70, 70, 248, 2 + 33, 16},
                       Case{20, 35, 479, 1, 16 + 33}}) {
    wnd[15].w = c.width;
    layout();
    EXPECT_EQ(wnd[15].w, c.wantW) << c.width;
    EXPECT_EQ(wnd[15].h, c.wantH) << c.width;
    EXPECT_FLOAT_EQ(button(kDisplayOrder[1]).x, c.secondX) << c.width;
    EXPECT_FLOAT_EQ(button(kDisplayOrder[1]).y, c.secondY) << c.width;
  }
  EXPECT_EQ(button(kCrop).iconInset, 6);
  EXPECT_EQ(wnd[15].buttons[1].y, -5000);  // the palette never collapses
}

TEST_F(ToolPaletteTest, OneButtonLitForEachTool) {
  struct Case {
    int tool;
    int lit;
  };
  for (const Case c : {Case{kToolWandIntersect, kWand}, Case{kToolRectSelectSubtract, kSelect},
                       Case{kToolLassoIntersect, kLasso}, Case{kToolMoveLayer, kMoveLayer},
                       Case{kToolPan, kHand}, Case{kToolZoom, kZoom}, Case{kToolCrop, kCrop},
                       Case{kToolText, kText}, Case{kToolTransform, -1}}) {
    maintool = c.tool;
    layout();
    for (int s = 0; s < kButtons; s++)
      EXPECT_EQ(button(Slot(s)).pressed != 0, s == c.lit) << c.tool << " slot " << s;
  }
  EXPECT_EQ(litSlot(kToolBrush, true), kEraser);
  EXPECT_EQ(litSlot(kToolBrush, false), kBrush);
}

TEST_F(ToolPaletteTest, ClicksChooseToolsAndShiftSwitchesTheShape) {
  struct Case {
    Slot slot;
    int tool;
  };
  for (const Case c : {Case{kHand, kToolPan}, Case{kZoom, kToolZoom}, Case{kPicker, kToolEyedropper},
                       Case{kMoveLayer, kToolMoveLayer}, Case{kGradient, kToolGradient},
                       Case{kFill, kToolFill}, Case{kSelect, kToolRectSelect}}) {
    maintool = kToolBrush;
    click(c.slot);
    EXPECT_EQ(maintool, c.tool) << c.slot;
    EXPECT_TRUE(button(c.slot).pressed) << c.slot;
  }
  // Shift with the rectangle button switches to ellipses and its icon; a
  // plain click only chooses the tool.
  EXPECT_EQ(button(kSelect).icon, 50);
  keystate.keys[kKeyShift] = 1;
  click(kSelect);
  keystate.keys[kKeyShift] = 0;
  EXPECT_TRUE(selopt.ellipse);
  EXPECT_TRUE(irf->rectEllipse);
  EXPECT_EQ(button(kSelect).icon, 95);
  click(kSelect);
  EXPECT_TRUE(selopt.ellipse);
  keystate.keys[kKeyShift] = 1;
  click(kLasso);
  keystate.keys[kKeyShift] = 0;
  EXPECT_TRUE(selopt.polygonal);
  EXPECT_EQ(button(kLasso).icon, 93);
  selopt.ellipse = selopt.polygonal = 0;
}

TEST_F(ToolPaletteTest, BrushReturnsFromTheEraser) {
  static int changedTo;
  static _brush probe;
  changedTo = -2;
  probe.eraser = 0;
  toolpalette::actions.brushChange = [](int b) {
    changedTo = b;
    probe.eraser = 0;
  };
  toolpalette::actions.toEraser = [] {
    probe.eraser = 1;
    currentBrush = 2;  // the eraser brush
  };
  _brush* const before = brush;
  const int beforeCurrent = currentBrush;
  brush = &probe;
  currentBrush = 9;
  click(kEraser);
  EXPECT_TRUE(button(kEraser).pressed);
  EXPECT_FALSE(button(kBrush).pressed);
  click(kBrush);
  EXPECT_EQ(changedTo, 9);  // the brush used before the eraser
  EXPECT_TRUE(button(kBrush).pressed);
  currentBrush = 5;
  click(kBrush);
  EXPECT_EQ(changedTo, 5);  // a normal brush is kept
  brush = before;
  currentBrush = beforeCurrent;
}

TEST_F(ToolPaletteTest, InterfaceColouringNoticeOncePerRun) {
  static int notices;
  notices = 0;
  messageBoxHook = [](const wchar_t*, const wchar_t* caption, int) {
    if (std::wstring(caption) == L"Notice") notices++;
    return 1;
  };
  const int already = noticePending() ? 0 : 1;
  click(kInterfaceColour);
  click(kHand);
  click(kInterfaceColour);
  EXPECT_EQ(maintool, kToolInterfaceColour);
  EXPECT_EQ(notices, 1 - already);
  EXPECT_FALSE(noticePending());
}

}  // namespace
