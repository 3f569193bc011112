// The interface object after init, the rendering of windows into their
// textures, and the routing of pointer messages.
#include <GL/glew.h>

#include "gldraw/gldraw_globals.h"
#include "gldraw/text_drawing.h"
#include "library/brush_categories.h"
#include "library/library_globals.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui_fixture.h"

namespace {

class InterfaceInitTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 1;
    irf->init();
  }
  void TearDown() override {
    if (wnd && cvtest::hasGL()) releaseWndsFonts();
    UiTest::TearDown();
  }
};

TEST_F(InterfaceInitTest, EveryWindowHasItsTablesSizeKindAndFlags) {
  for (int id = 0; id < kWindowCount; id++) {
    const _wndrow& r = wndRow(id);
    const _wnd& w = wnd[id];
    if (!r.kind) continue;
    EXPECT_EQ(w.id, id);
    EXPECT_EQ(w.z, id);
    // Liquify, the document properties and the Script panel start at the
    // size their own windows give; the layout pass sizes them when they open.
    if (id != kWndLiquify && id != kWndDocprop && id != kWndScript) {
      EXPECT_EQ(w.w, r.w) << id;
      EXPECT_EQ(w.h, r.h) << id;
    }
    EXPECT_EQ(w.minW, r.minW) << id;
    EXPECT_EQ(w.minH, r.minH) << id;
    EXPECT_EQ(w.captionH, r.captionH) << id;
    EXPECT_EQ(w.popup, (r.flags & kWndP) != 0) << id;
    EXPECT_EQ(w.alwaysShown, (r.flags & kWndS) != 0) << id;
    EXPECT_EQ(w.movable, (r.flags & kWndM) != 0) << id;
    EXPECT_EQ(w.resizable, (r.flags & kWndR) != 0) << id;
    EXPECT_EQ(w.zoomable, (r.flags & kWndZ) != 0) << id;
    EXPECT_EQ(w.sharedTexA, r.tex == kTexA) << id;
    EXPECT_EQ(w.sharedTexB, r.tex == kTexB) << id;
    if (r.tex == kTexA) {
      EXPECT_EQ(w.targetTexture(), irf->sharedPanelTexA) << id;
    }
    if (r.tex == kTexB) {
      EXPECT_EQ(w.targetTexture(), irf->sharedPanelTexB) << id;
    }
    if (r.tex == kTexOwn) {
      EXPECT_EQ(w.texW, r.texW) << id;
    }
    if (!w.popup) {
      // The window list bar and the tool palette add their fourteen toggles
      // to the caption's three; the colour panel has five buttons of its
      // own, the colour library eight, the layers panel sixteen, the tool
      // options bar its stock of 63; a custom panel has its 100 button
      // slots; the brush settings panel ten of its own; the Brushes panel
      // seven of its own and one per category; the navigator four of its
      // own, liquify eleven, colour correction twenty-six, the Script panel
      // eight, the mixing palette twelve, the kaleidoscope seven.
      const bool custom = id == 23 || id == 27 || id == 28;
      EXPECT_EQ(w.buttons.size(), id == 11 ? size_t(10 + brgroups.count)
                                  : id == 16 || id == 15 ? 17u
                                  : id == 4            ? 8u
                                  : id == 0            ? 13u
                                  : id == 18           ? 63u
                                  : id == 62           ? 11u
                                  : id == 9            ? 19u
                                  : id == kWndNavigator ? 7u
                                  : id == kWndLiquify  ? 14u
                                  : id == kWndFraw     ? 29u
                                  : id == kWndScript   ? 11u
                                  : id == kWndPalette  ? 15u
                                  : id == kWndKalei    ? 10u
                                  : custom             ? 100u
                                                       : 3u)
          << id;
    }
  }
  // The popups' shared textures are made when the first of each is drawn.
  EXPECT_EQ(irf->sharedPanelTexA, 0u);
  EXPECT_EQ(irf->sharedPanelTexB, 0u);
  wnd[2].shown = wnd[3].shown = 1;
  wnd[2].dirty = wnd[3].dirty = 1;
  irf->drawWnds();
  EXPECT_GE(wnd[2].renderCount, 1);
  EXPECT_GE(wnd[3].renderCount, 1);
  EXPECT_NE(irf->sharedPanelTexA, 0u);
  EXPECT_NE(irf->sharedPanelTexB, 0u);
  EXPECT_NE(irf->sharedPanelTexA, irf->sharedPanelTexB);
  // A window with its own texture has it once drawn, a hidden one none.
  for (int id = 0; id < kWindowCount; id++) {
    if (wndRow(id).kind && wndRow(id).tex == kTexOwn) {
      EXPECT_EQ(wnd[id].texture != 0, wnd[id].shown != 0) << id;
    }
  }
  EXPECT_EQ(wnd[2].targetTexture(), irf->sharedPanelTexA);
  EXPECT_EQ(wnd[3].targetTexture(), irf->sharedPanelTexB);
  EXPECT_TRUE(irf->maxTexSize >= 4096 && irf->maxTexSize <= 8192);
  EXPECT_EQ(wnd[6].texW, irf->maxTexSize);
  EXPECT_EQ(wnd[18].texH, 256);
  EXPECT_EQ(wnd[5].shadowSize, 10);
  EXPECT_FLOAT_EQ(wnd[7].bottomShade, 0.3f);
  EXPECT_EQ(wnd[14].caption, L"Textures");
  EXPECT_EQ(wnd[2].caption, L"Pannel");
  // Every icon of the table was found in the data folder.
  for (int i : {0, 15, 16, 25, 89, 148, 211}) EXPECT_NE(irf->iconTex[i], 0u) << i;
  for (int i : {3, 11, 38, 39, 71, 76}) EXPECT_EQ(irf->iconTex[i], 0u) << i;
}

TEST_F(InterfaceInitTest, SlotWithoutAWindowIsNeverDrawnOrRouted) {
  _wnd& ghost = wnd[43];
  ghost.shown = 1;
  ghost.dirty = 1;
  ghost.x = ghost.y = 0;
  ghost.w = ghost.h = 4000;
  ghost.z = kWindowCount - 1;
  wnd[79].z = 43;
  irf->drawWnds();
  EXPECT_EQ(ghost.renderCount, 0);
  EXPECT_EQ(ghost.texture, 0u);
  mousex = mousey = 5;
  irf->sendMessage(512);
  EXPECT_NE(irf->activeWnd, 43);
  EXPECT_FALSE(isWndVisible(43));
}

TEST_F(InterfaceInitTest, ANewWindowRendersTwiceThenOnlyWhenItChanges) {
  _wnd& w = wnd[9];
  w.x = w.y = 300;
  const int base = w.renderCount;
  for (int frame = 0; frame < 4; frame++) irf->drawWnds();
  EXPECT_EQ(w.renderCount - base, 2);
  w.dirty = 1;
  irf->drawWnds();
  irf->drawWnds();
  EXPECT_EQ(w.renderCount - base, 3);
}

TEST_F(InterfaceInitTest, AHiddenWindowGivesItsTextureBack) {
  _wnd& w = wnd[9];
  irf->drawWnds();
  ASSERT_NE(w.texture, 0u);
  w.shown = 0;
  irf->drawWnds();
  EXPECT_EQ(w.texture, 0u);
  w.shown = 1;
  irf->drawWnds();
  EXPECT_NE(w.texture, 0u);
  EXPECT_GE(w.renderCount, 1);
}

class RoutingTest : public UiTest {};

TEST_F(RoutingTest, PressOutsideAModalDialogCancelsAndClosesIt) {
  _wnd& d = wnd[72];
  d.popup = 1, d.w = 200, d.h = 300, d.captionH = 0;
  showMenuWnd(72, 500, 400);
  EXPECT_TRUE(irf->modalOpen);
  EXPECT_EQ(irf->activeWnd, 72);
  EXPECT_EQ(d.z, kWindowCount - 1);
  press(600, 450);  // inside: stays open
  release();
  EXPECT_TRUE(d.shown);
  press(100, 100);
  EXPECT_FALSE(d.shown);
  EXPECT_FALSE(irf->modalOpen);
  release();
}

TEST_F(RoutingTest, PressOutsideIsNotACancelWhileColourRangeIsShown) {
  _wnd& d = wnd[72];
  d.popup = 1, d.w = 200, d.h = 300;
  wnd[56].shown = 1, wnd[56].x = 1500, wnd[56].y = 800, wnd[56].w = wnd[56].h = 10;
  showMenuWnd(72, 500, 400);
  press(100, 100);
  EXPECT_TRUE(d.shown);
}

TEST_F(RoutingTest, CaptionDragMovesTheWindowByThePointerDelta) {
  _wnd& p = panel(9, 100, 100, 200, 300);
  moveTo(120, 110);
  ASSERT_EQ(irf->activeWnd, 9);
  ASSERT_EQ(tool, 4);
  press(120, 110);
  EXPECT_TRUE(irf->pointerCaptured);
  moveTo(150, 125);
  moveTo(170, 140);
  release();
  EXPECT_FLOAT_EQ(p.x, 150);
  EXPECT_FLOAT_EQ(p.y, 130);
}

TEST_F(RoutingTest, LockedLayoutKeepsWindowsInPlace) {
  _wnd& p = panel(9, 100, 100, 200, 300);
  irf->uiLocked = 1;
  moveTo(120, 110);
  press(120, 110);
  moveTo(170, 140);
  release();
  EXPECT_FLOAT_EQ(p.x, 100);
  EXPECT_FLOAT_EQ(p.y, 100);
}

TEST_F(RoutingTest, HoverFollowsTheTopWindowAndLeavingRestoresTheTool) {
  panel(9, 100, 100, 200, 300);
  panel(11, 150, 150, 200, 300);
  wnd[11].z = 70, wnd[9].z = 60;
  moveTo(200, 200);
  EXPECT_EQ(irf->activeWnd, 11);
  moveTo(1000, 900);
  EXPECT_EQ(irf->activeWnd, -1);
  EXPECT_EQ(tool, maintool);
}

TEST_F(RoutingTest, ButtonClickInsideAPanelReachesItsWindow) {
  _wnd& p = panel(9, 100, 100, 200, 300);
  moveTo(150, 50);
  moveTo(120, 300);
  ASSERT_EQ(irf->activeWnd, 9);
  // The close button of the caption sits at the right of the caption strip.
  const _button& close = p.buttons[0];
  notRealDrawFl = true;  // only the placing, no drawing
  p.drawCaption();
  notRealDrawFl = false;
  const float cx = p.x + close.x + close.w / 2, cy = p.y + close.y + close.h / 2;
  moveTo(cx, cy);
  press(cx, cy);
  release();
  EXPECT_FALSE(p.shown);
}

TEST_F(RoutingTest, MenusCloseOnAPressUnlessTheDropDownListIsActive) {
  for (int id : {7, 29, 44}) wnd[id].shown = 1, wnd[id].popup = 1;
  irf->activeWnd = 44;
  irf->closeMenuWnds();
  EXPECT_TRUE(wnd[7].shown);
  irf->activeWnd = 29;
  irf->closeMenuWnds();
  EXPECT_FALSE(wnd[7].shown);
  EXPECT_TRUE(wnd[29].shown);
}

TEST_F(RoutingTest, VisibilityOfPopupsPanelsAndAlwaysShownWindows) {
  wnd[40].popup = 1, wnd[40].shown = 0;
  EXPECT_FALSE(isWndVisible(40));
  wnd[9].shown = 1;
  irf->panelsShown = 0;
  EXPECT_FALSE(isWndVisible(9));
  wnd[5].shown = 1, wnd[5].alwaysShown = 1;
  EXPECT_TRUE(isWndVisible(5));
}

TEST_F(RoutingTest, ShowMenuOnTheTopmostWindowKeepsTheOrder) {
  wnd[40].popup = 1;
  showMenuWnd(40, 10, 10);
  int before[kWindowCount];
  for (int i = 0; i < kWindowCount; i++) before[i] = wnd[i].z;
  showMenuWnd(40, 10, 10);
  for (int i = 0; i < kWindowCount; i++) EXPECT_EQ(wnd[i].z, before[i]) << i;
}

// A menu's opening animation ends where the menu rests: its last frame is
// often the last one drawn before the program rests, and a corner a
// fraction of a pixel off stayed on the screen until the next input.
TEST_F(RoutingTest, AnOpeningAnimationEndsOnTheCornerTheWindowRestsOn) {
  struct Case {
    int kind;           // 1 a popup's, 3 a menu of the bar's
    float unitsAFrame;  // the clock between frames, 100 a second
  } cases[] = {{1, 1}, {1, 40}, {3, 1}, {3, 40}};
  for (const Case& c : cases) {
    _wnd& m = wnd[7];
    m.zoom = 1;
    mousex = 260, mousey = 10;
    m.shown = 1;
    m.setAnim(c.kind);
    m.x = 241.6f, m.y = 22.5f;
    _wndplace last{};
    int frames = 0;
    for (; m.animating && frames < 1000; frames++) {
      m.animClock = c.unitsAFrame;
      last = m.compositePlace();
    }
    ASSERT_FALSE(m.animating) << c.kind;
    m.animClock = c.unitsAFrame;
    const _wndplace rest = m.compositePlace();
    EXPECT_EQ(rest.x, 241.0f);
    EXPECT_EQ(rest.y, 22.0f);
    EXPECT_EQ(last.x, rest.x) << "kind " << c.kind << ", " << frames << " frames";
    EXPECT_EQ(last.y, rest.y) << "kind " << c.kind << ", " << frames << " frames";
    EXPECT_EQ(last.scaleX, rest.scaleX) << c.kind;
    EXPECT_EQ(last.scaleY, rest.scaleY) << c.kind;
  }
}

}  // namespace
