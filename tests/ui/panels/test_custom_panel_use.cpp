// The custom panels at work: a copy's click replayed on its source with the
// pointer put back, brush buttons, the edit toggle, and copies dragged out
// past the panel's edge.
#include <gtest/gtest.h>

#include "../ui_fixture.h"
#include "../../common/library_setup.h"
#include "brush/brush_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_list_state.h"
#include "platform/platform_globals.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/colour_picker.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/slider.h"
#include "ui/window_table.h"

namespace {

// Window 5 stands in for a source panel: its button 4 sits at (30, 40) and
// counts its clicks.
int sourceClicks = 0;
float clickX = 0, clickY = 0;
void sourceDraw(_wnd& w) {
  w.buttons[4].owner = w.id, w.buttons[4].x = 30, w.buttons[4].y = 40, w.buttons[4].w = w.buttons[4].h = 20;
}
void sourceMessage(_wnd& w, unsigned msg) {
  if (w.buttons[4].getMessage(msg)) sourceClicks++, clickX = mousex, clickY = mousey;
}

bool keyShift = false;
bool shiftHeld(int k) { return keyShift && k == kKeyShift; }

class CustomPanelUse : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    cvtest::resetLists();
    for (int id : kCustomPanels) wnd[id].w = 250, wnd[id].h = 200, createObj_Custom1(wnd[id]);
    for (int id : kCustomPanels) wnd[id].shown = 1, wnd[id].x = 500, wnd[id].y = 300, wnd[id].captionH = 23;
    _wndrow row = wndRow(5);
    row.draw = sourceDraw, row.message = sourceMessage;
    saved = replaceWndRow(row);
    wnd[5].createStandart(6);
    wnd[5].x = 100, wnd[5].y = 100, wnd[5].shown = 0;  // hidden: a replay works all the same
    sourceClicks = 0;
    keyShift = false;
    listInput.keyHeld = shiftHeld;
  }
  void TearDown() override {
    replaceWndRow(saved);
    listInput.keyHeld = nullptr;
    irf->customEditPanel = -1;
    cvtest::resetLists();
    UiTest::TearDown();
  }
  void button(int slot, int src, int win, float x, float y) {
    _button& b = wnd[23].buttons[size_t(slot)];
    b = _button();
    b.owner = 23, b.visible = 1, b.x = x, b.y = y, b.w = b.h = 20;
    customPanel(23)->copySource[slot] = src, customPanel(23)->copyWindow[slot] = win;
  }
  // A click at (x, y) of the panel, in its units.
  void click(float x, float y) {
    mouseoldx = mousex = mousestartx = wnd[23].x + x;
    mouseoldy = mousey = mousestarty = wnd[23].y + y;
    irf->activeWnd = 23;
    getMessage_Custom1(wnd[23], kMsgMove);
    pen.penDown = 1;
    getMessage_Custom1(wnd[23], kMsgLeftDown);
    pen.penDown = 0;
    getMessage_Custom1(wnd[23], kMsgLeftUp);
  }
  _wndrow saved{};
};

TEST_F(CustomPanelUse, ACopysClickIsReplayedOnceOnItsSourceAndThePointerComesBack) {
  button(4, 4, 5, 40, 60);
  click(45, 65);
  EXPECT_EQ(sourceClicks, 1);
  // The source saw the pointer on its own button, one pixel inside.
  EXPECT_FLOAT_EQ(clickX, 100 + 30 + 1);
  EXPECT_FLOAT_EQ(clickY, 100 + 40 + 1);
  EXPECT_FLOAT_EQ(mousex, 500 + 45);
  EXPECT_FLOAT_EQ(mousey, 300 + 65);
  EXPECT_EQ(irf->activeWnd, 23);
  EXPECT_EQ(trans.source, -1);
  // In edit mode the copy does nothing.
  irf->customEditPanel = 27;
  click(45, 65);
  EXPECT_EQ(sourceClicks, 1);
}

TEST_F(CustomPanelUse, BrushButtonsMakeTheirBrushCurrent) {
  brushf.assign(3, _brush{});
  numberOfBrushes = 3;
  for (int i = 0; i < 3; i++) brushf[size_t(i)].arrange = i;
  selectCurrentBrush(0);
  _button& b = wnd[23].buttons[50];
  b.visible = 1, b.owner = 23, b.toggle = 1, b.x = 60, b.y = 70, b.w = b.h = 26;
  customPanel(23)->copySource[50] = 2;
  struct Case { bool shift; bool tip; };
  const Case cases[] = {{false, false}, {true, true}, {true, false}, {false, false}};
  for (const Case& c : cases) {
    selectCurrentBrush(0);
    keyShift = c.shift;
    click(70, 80);
    EXPECT_EQ(currentBrush, 2) << c.shift;
    EXPECT_EQ(brushShowsTip(2), c.tip) << c.shift;
  }
  // A brush taken out of the list takes its button with it at the next draw.
  brushf[2].arrange = -1;
  wnd[23].layoutOnly = 0;
  notRealDrawFl = true;
  drawObjects_Custom1(wnd[23]);
  notRealDrawFl = false;
  EXPECT_EQ(customBrushButtons(23), 0);
}

TEST_F(CustomPanelUse, TheEditToggleAndCopiesDraggedPastTheEdge) {
  button(4, 1, 5, 10, 60);
  button(5, 2, 5, 40, 60);
  button(6, 3, 5, 70, 60);
  drawObjects_Custom1(wnd[23]);  // places the toggle
  const _button& t = wnd[23].buttons[3];
  click(t.x + 2, t.y + 2);
  EXPECT_EQ(irf->customEditPanel, 23);
  // Press on the middle copy and drag it right, 3 units past the edge.
  mouseoldx = mousex = mousestartx = 500 + 45, mouseoldy = mousey = mousestarty = 300 + 65;
  pen.penDown = 1;
  getMessage_Custom1(wnd[23], kMsgLeftDown);
  EXPECT_EQ(tool, kToolMoveButtonCopy);
  for (float x : {100.0f, 200.0f, 253.0f}) {
    mouseoldx = mousex, mousex = 500 + x;
    getMessage_Custom1(wnd[23], kMsgMove);
  }
  pen.penDown = 0;
  EXPECT_EQ(customButtonCopies(23), 2);
  EXPECT_EQ(irf->pointerCaptured, 0);
  EXPECT_EQ(customPanel(23)->copySource[4], 1);
  EXPECT_EQ(customPanel(23)->copySource[5], 3);
  EXPECT_FLOAT_EQ(wnd[23].buttons[5].x, 70);
  EXPECT_EQ(customPanel(23)->copyWindow[6], -1);
  // The toggle again ends edit mode.
  click(t.x + 2, t.y + 2);
  EXPECT_EQ(irf->customEditPanel, -1);
}


TEST_F(CustomPanelUse, APressOnAControlInEditModeDragsACopyIn) {
  irf->customEditPanel = 23;
  sourceDraw(wnd[5]);
  wnd[5].shown = 1;
  // Caption buttons stay their panel's own.
  mousex = mousestartx = 100 + 5, mousey = mousestarty = 100 + 5;
  wnd[5].buttons[1].owner = 5, wnd[5].buttons[1].x = 0, wnd[5].buttons[1].y = 0, wnd[5].buttons[1].w = 10;
  wnd[5].buttons[1].h = 10;
  EXPECT_FALSE(wnd[5].buttons[1].getMessage(kMsgLeftDown));
  EXPECT_NE(tool, kToolCopyButton);
  // Button 4 at (30, 40): pressed 5 units inside its corner.
  mousex = mousestartx = 100 + 35, mousey = mousestarty = 100 + 45;
  EXPECT_FALSE(wnd[5].buttons[4].getMessage(kMsgLeftDown));
  EXPECT_EQ(tool, kToolCopyButton);
  EXPECT_EQ(trans.index, 4);
  EXPECT_EQ(trans.source, 5);
  // Let go over panel 23: the copy sits where the dragged button was drawn.
  mousex = 500 + 65, mousey = 300 + 85;
  trans.onLbuttonUp();
  EXPECT_EQ(customButtonCopies(23), 1);
  EXPECT_EQ(customPanel(23)->copySource[4], 4);
  EXPECT_EQ(customPanel(23)->copyWindow[4], 5);
  EXPECT_FLOAT_EQ(wnd[23].buttons[4].x, 60);
  EXPECT_FLOAT_EQ(wnd[23].buttons[4].y, 80);
  EXPECT_EQ(tool, kToolInterface);
  EXPECT_EQ(irf->pointerCaptured, 0);
  // The copy itself is not a source.
  mousex = mousestartx = 500 + 65, mousey = mousestarty = 300 + 85;
  wnd[23].buttons[4].getMessage(kMsgLeftDown);
  EXPECT_NE(tool, kToolCopyButton);
}

// Window 9 at (100, 100) holds a brush-size slider: pressed in edit mode it
// becomes a copy in panel 23, and the copy then drives the brush size that
// the source shows.
TEST_F(CustomPanelUse, ASliderCopiedInDrivesItsSourcesParameter) {
  brushf.assign(1, _brush{});
  numberOfBrushes = 1;
  brushf[0].size = {20, 20, 0, 100};
  _brush* savedBrush = brush;
  brush = &brushf[0];
  _wnd& src = panel(9, 100, 100, 300, 200);
  _polzun s;
  s.window = 9, s.paramId = 0, s.x = 10, s.y = 40, s.w = 200, s.h = 30;
  src.polzuns.assign(2, _polzun());  // the second one is the size slider
  src.polzuns[1] = s;
  auto lay = [](_wnd& w) {
    notRealDrawFl = true, w.layoutOnly = 1;
    w.drawWidgets();
    w.layoutOnly = 0, notRealDrawFl = false;
  };
  lay(src);
  irf->customEditPanel = 23;
  // A press 5 units inside the slider's corner.
  mousex = mousestartx = 100 + 15, mousey = mousestarty = 100 + 45;
  pen.penDown = 1;
  src.polzuns[1].getMessage(kMsgLeftDown);
  EXPECT_EQ(tool, kToolCopySlider);
  EXPECT_EQ(trans.index, 1);
  EXPECT_EQ(trans.w, 200);
  EXPECT_FLOAT_EQ(brush->size.val, 20);  // the press did not move the value
  mousex = 500 + 45, mousey = 300 + 65;
  pen.penDown = 0;
  trans.onLbuttonUp();
  ASSERT_EQ(customSliderCopies(23), 1);
  _polzun& copy = wnd[23].polzuns[0];
  EXPECT_EQ(copy.window, 23);
  EXPECT_EQ(copy.minButton.owner, 23);
  EXPECT_EQ(copy.paramId, 0);
  EXPECT_FLOAT_EQ(copy.x, 40);
  EXPECT_FLOAT_EQ(copy.y, 60);
  // A slider pressed while no panel is edited copies nothing.
  irf->customEditPanel = -1;
  mousex = mousestartx = 100 + 15, mousey = mousestarty = 100 + 45;
  src.polzuns[1].getMessage(kMsgLeftDown);
  EXPECT_NE(tool, kToolCopySlider);
  tool = kToolInterface, irf->pointerCaptured = 0, irf->dragIndex = -1;
  // In use mode a drag on the copy's track sets the size; the source shows it.
  lay(wnd[23]);
  const float y = 300 + copy.trackY + 1;
  mousex = mousestartx = 500 + copy.trackX + copy.trackLength * 0.5f, mousey = mousestarty = y;
  irf->activeWnd = 23;
  pen.penDown = 1;
  getMessage_Custom1(wnd[23], kMsgLeftDown);
  pen.penDown = 0;
  getMessage_Custom1(wnd[23], kMsgLeftUp);
  EXPECT_NEAR(brush->size.val, 50, 0.6f);
  src.polzuns[1].calculateParam();
  EXPECT_NEAR(src.polzuns[1].prop.val, 50, 0.6f);
  // Both are redrawn together: a change in either marks the other.
  src.dirty = wnd[23].dirty = 0;
  EXPECT_TRUE(trans.cusRedraw(9));
  EXPECT_EQ(wnd[23].dirty, 1);
  EXPECT_FALSE(trans.cusRedraw(23));
  trans.cusRedrawBack(23);
  EXPECT_EQ(src.dirty, 1);
  brush = savedBrush;
}

// The colour panel's wheel pressed in edit mode becomes panel 23's picker,
// its centre where the dragged wheel's centre was.
TEST_F(CustomPanelUse, TheColourWheelDraggedInReplacesThePanelsPicker) {
  _wnd& src = panel(4, 100, 100, 300, 300);
  _colorpicker& wheel = *colourPickerOf(4);
  wheel.owner = 4, wheel.enabled = 1, wheel.centerX = 110, wheel.centerY = 120, wheel.outerRadius = 90;
  wheel.triangle = 1;
  customPanel(23)->picker.enabled = 0;
  irf->customEditPanel = 23;
  // Outside the square around the ring: no transfer.
  mousex = mousestartx = 100 + 110 + 95, mousey = mousestarty = 100 + 120;
  wheel.getMessage(kMsgLeftDown);
  EXPECT_NE(tool, kToolCopyColourPicker);
  // 30 units right of and 10 below the centre.
  mousex = mousestartx = 100 + 140, mousey = mousestarty = 100 + 130;
  pen.penDown = 1;
  const float hue = wheel.hue;
  wheel.getMessage(kMsgLeftDown);
  EXPECT_EQ(tool, kToolCopyColourPicker);
  EXPECT_EQ(trans.source, 4);
  EXPECT_EQ(trans.w, 180);
  EXPECT_FLOAT_EQ(wheel.hue, hue);  // the press chose no colour
  mousex = 500 + 150, mousey = 300 + 110;
  pen.penDown = 0;
  trans.onLbuttonUp();
  const _colorpicker& p = customPanel(23)->picker;
  EXPECT_EQ(p.enabled, 1);
  EXPECT_EQ(p.owner, 23);
  EXPECT_EQ(p.triangle, 1);
  EXPECT_FLOAT_EQ(p.centerX, 120);
  EXPECT_FLOAT_EQ(p.centerY, 100);
  EXPECT_EQ(tool, kToolInterface);
  (void)src;
}

// Around a library reload brush buttons hold persistent ids; afterwards
// they follow their brushes to their new places, and a brush that is gone
// takes its button with it, the later ones moving up.
TEST_F(CustomPanelUse, BrushButtonsFollowTheirBrushesAcrossAReload) {
  brushf.assign(3, _brush{});
  numberOfBrushes = 3;
  for (int i = 0; i < 3; i++) brushf[size_t(i)].uniqueId = 2001 + i, brushf[size_t(i)].group = 0;
  for (int slot : {50, 51}) wnd[23].buttons[size_t(slot)].visible = 1;
  wnd[23].buttons[51].x = 77;
  customPanel(23)->copySource[50] = 1, customPanel(23)->copySource[51] = 2;
  trans.reloadBrushesPush();
  EXPECT_EQ(customPanel(23)->copySource[50], 2002);
  // The reload: brush 2002 is gone, 2003 moved to the front.
  brushf[0].uniqueId = 2003, brushf[1].uniqueId = 2005, brushf[2].uniqueId = 2001;
  trans.reloadBrushesPop();
  EXPECT_EQ(customBrushButtons(23), 1);
  EXPECT_EQ(customPanel(23)->copySource[50], 0);
  EXPECT_FLOAT_EQ(wnd[23].buttons[50].x, 77);
}


TEST_F(CustomPanelUse, ResizedButtonsKeepTheirShapeWithinLimits) {
  struct Case { float w0, h0, dx, dy, w, h; };
  const Case cases[] = {
      {26, 26, 10, -50, 36, 36},  // square: both sides follow the width
      {26, 26, 100, 0, 64, 64},
      {26, 26, -30, 0, 10, 10},
      {60, 20, 500, 5, 256, 25},  // text button: wide up to 256
      {60, 20, -40, 0, 20, 20},   // would become square: one wider
      {60, 20, 0, -30, 60, 10},
  };
  for (const Case& c : cases) {
    float w = 0, h = 0;
    resizeButton(w, h, c.w0, c.h0, c.dx, c.dy);
    EXPECT_FLOAT_EQ(w, c.w == c.h && c.w0 != c.h0 ? c.h + 1 : c.w) << c.w0 << "x" << c.h0 << " by " << c.dx;
    EXPECT_FLOAT_EQ(h, c.h) << c.w0 << "x" << c.h0 << " by " << c.dx;
  }
}

}  // namespace
