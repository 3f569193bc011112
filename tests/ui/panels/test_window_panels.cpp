// The window list bar and the window options popup.
#include "../ui_fixture.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/reference/reference_panel.h"
#include "ui/messages.h"
#include "ui/recent_brush_strip.h"
#include "ui/widgets/brush_list.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/panels/window_options/window_options.h"
#include "ui/window_table.h"

namespace {

// Runs windows 16 and 17 through their table rows and checks what layout, clicks and drop-down
// answers do to the popup, its owner window and the option globals. The fixture creates both
// windows; a popup test then sets irf->optionsOwner, lays the popup out so its widgets have
// places, and presses at screen points made from those places. Layout comes after the owner is
// set, since the owner decides the popup's size and which widgets show. Globals such as
// navigatorOptions and brushView outlive a test, so they are reset at its end.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

class WindowPanelsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int id : {16, 17}) {
      wnd[id].id = id;
      wndRow(id).create(wnd[id]);
    }
  }
  void layout(int id) {
    wnd[id].layoutOnly = 1;
    wndRow(id).draw(wnd[id]);
    wnd[id].layoutOnly = 0;
  }
};

TEST_F(WindowPanelsTest, OptionsPopupSizeByOwner) {
  struct Case {
    int owner;
    float w, h;
  };
  // One popup serves these owners in turn, so its height falls and grows again, 330, 190, 330,
  // 225, and a size left over from the previous owner would fail.
  for (const Case c : {Case{9, 260, 330}, Case{36, 200, 190}, Case{0, 260, 330}, Case{4, 200, 225}}) {
    irf->optionsOwner = c.owner;
    layout(17);
    EXPECT_EQ(wnd[17].w, c.w) << c.owner;
    EXPECT_EQ(wnd[17].h, c.h) << c.owner;
  }
}

TEST_F(WindowPanelsTest, OptionsPopupEditsItsOwner) {
  irf->optionsOwner = 9;
  // With owner 9 the popup is 260 wide and ends at x 360, left of the owner at 400, so a press on
  // the popup can't land on the owner.
  _wnd& o = panel(9, 400, 100, 200, 300);
  _wnd& p = wnd[17];
  p.x = 100, p.y = 100, p.shown = 1;
  irf->activeWnd = 17;
  irf->modalOpen = 1;
  // Laid out with drawing off: the real pass places the widgets.
  notRealDrawFl = true;
  wndRow(17).draw(p);
  notRealDrawFl = false;
  _polzun& opacity = p.polzuns[0];
  EXPECT_EQ(opacity.paramId, 131);
  press(100 + opacity.trackX + opacity.trackLength / 2, 100 + opacity.trackY + 1);
  release();
  EXPECT_NEAR(o.opacity, 0.5f, 0.02f);
  // Zoom 100 % puts a zoomed owner back to 1.
  o.zoom = 1.4f;
  _button& zoomReset = p.buttons[0];
  press(100 + zoomReset.x + 2, 100 + zoomReset.y + 2);
  release();
  EXPECT_EQ(o.zoom, 1);
  // Escape closes the popup and changes nothing.
  const float before = o.opacity;
  irf->sendMessage(kMsgCancel);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(o.opacity, before);
}

TEST_F(WindowPanelsTest, OptionsPopupSwitchesTheNavigatorAndReferenceOptions) {
  navigatorOptions = _navigatoroptions();
  reference::options = reference::_refoptions();
  _wnd& p = wnd[17];
  p.x = 100, p.y = 100, p.shown = 1;
  irf->activeWnd = 17;
  irf->modalOpen = 1;
  // Lays the popup out before each click, because a change of owner shows other checks. A failed
  // ASSERT_TRUE leaves only this lambda, so the test itself goes on.
  auto click = [&](int check) {
    notRealDrawFl = true;
    wndRow(17).draw(p);
    notRealDrawFl = false;
    const _cheackbtn& c = p.checkButtons[size_t(check)];
    ASSERT_TRUE(c.visible) << check;
    press(100 + c.x + 3, 100 + c.y + 3);
    release();
  };
  // The navigator: the frame (shown as "Hide view frame"), grey, live update.
  irf->optionsOwner = 8;
  panel(8, 400, 100, 300, 300);
  click(4);
  EXPECT_EQ(navigatorOptions.viewFrame, 0);
  click(7);
  EXPECT_EQ(irf->navigatorOption, 1);
  click(12);
  EXPECT_EQ(navigatorOptions.liveUpdate, 1);
  // The reference panel: grey and live update, and no frame option.
  irf->optionsOwner = 37;
  panel(37, 400, 100, 200, 300);
  // Checks 7 and 12 serve both owners: optionsOwner 8 sends them to the navigator's values, 37 to
  // the reference panel's.
  click(7);
  EXPECT_EQ(irf->referenceOption, 1);
  EXPECT_EQ(irf->navigatorOption, 1) << "each panel keeps its own";
  click(12);
  EXPECT_EQ(reference::options.liveUpdate, 1);
  EXPECT_FALSE(p.checkButtons[4].visible);
  ASSERT_FALSE(p.items.empty());
  // The answer is written by hand instead of opening a drop-down: owner 17 and tag 0 name the
  // popup's first field, and result 2 becomes mirrorMode 2.
  irf->combobox.owner = 17, irf->combobox.tag = 0, irf->combobox.result = 2;
  wndRow(17).message(p, kMsgComboChosen);
  EXPECT_EQ(reference::options.mirrorMode, 2);
  navigatorOptions = _navigatoroptions();
  reference::options = reference::_refoptions();
}

TEST_F(WindowPanelsTest, OptionsPopupSetsTheBrushesPanelsStripSideAndListView) {
  _wnd& p = wnd[17];
  p.x = 100, p.y = 100, p.shown = 1;
  irf->activeWnd = 17;
  irf->modalOpen = 1;
  irf->optionsOwner = 11;
  panel(11, 400, 100, 200, 300);
  auto lay = [&] {
    notRealDrawFl = true;
    wndRow(17).draw(p);
    notRealDrawFl = false;
  };
  auto click = [&](float x, float y) {
    lay();
    // The drop-down a field opened has answered and gone.
    wnd[44].shown = 0;
    irf->activeWnd = 17;
    press(100 + x + 3, 100 + y + 3);
    release();
  };
  // The old values serve twice: the checks expect their negation, so the test works from either
  // state, and the end of the test restores them.
  const uint8_t recent = recentStrip.on, colours = brtool.randomFolderColors;
  // click() gets its coordinates before its own lay() runs, so the widgets must be placed once
  // here.
  lay();
  EXPECT_EQ(p.checkButtons[7].text, text(756)) << "check 7 names the folder colours here";
  click(p.checkButtons[6].x, p.checkButtons[6].y);
  EXPECT_EQ(recentStrip.on, !recent);
  click(p.checkButtons[7].x, p.checkButtons[7].y);
  EXPECT_EQ(brtool.randomFolderColors, !colours);
  ASSERT_GE(p.items.size(), 2u);
  EXPECT_GT(p.items[1].y, p.items[0].y);
  EXPECT_LE(p.items[1].y + p.items[1].h, p.h) << "both fields fit the popup";

  // The strip's side: a cancelled choice keeps it, a choice puts the strip
  // there at its default size and scroll.
  brushespanel::panel.position = 1, brushespanel::panel.thickness = 90, brushespanel::panel.scroll = -40;
  click(p.items[0].x, p.items[0].y);
  EXPECT_EQ(irf->combobox.owner, 17);
  EXPECT_EQ(irf->combobox.tag, 0);
  irf->combobox.result = -1;
  wndRow(17).message(p, kMsgComboChosen);
  EXPECT_EQ(brushespanel::panel.position, 1);
  EXPECT_EQ(brushespanel::panel.thickness, 90);
  irf->combobox.result = 2;
  // Owner and tag still stand from the click, so the same message now applies result 2: position 1
  // becomes 2, thickness 90 becomes 60 and scroll -40 becomes 0.
  wndRow(17).message(p, kMsgComboChosen);
  EXPECT_EQ(brushespanel::panel.position, 2);
  EXPECT_EQ(brushespanel::panel.thickness, 60);
  EXPECT_EQ(brushespanel::panel.scroll, 0);
  lay();
  EXPECT_EQ(p.items[0].text, text(814));
  // The brush list's view mode.
  click(p.items[1].x, p.items[1].y);
  EXPECT_EQ(irf->combobox.tag, 1);
  irf->combobox.result = 3;
  wndRow(17).message(p, kMsgComboChosen);
  EXPECT_EQ(brushView.viewMode, 3);
  lay();
  EXPECT_EQ(p.items[1].text, text(442));
  recentStrip.on = recent, brtool.randomFolderColors = colours;
  brushespanel::panel = brushespanel::_panelstate();
  brushView.viewMode = 0;
}

TEST_F(WindowPanelsTest, ListBarGridAndLock) {
  _wnd& bar = wnd[16];
  bar.w = 70;
  bar.captionH = 14;
  layout(16);
  EXPECT_EQ(bar.h, 248);
  // Toggles two columns wide, seven rows high.
  EXPECT_EQ(bar.buttons[3].x, 2);
  EXPECT_EQ(bar.buttons[4].x, 35);
  // The toggles start at button 3, so button 16 is the fourteenth: (16 - 3) / 2 gives row 6, the
  // last of seven, at y 14 + 2 + 198 = 214.
  EXPECT_EQ(bar.buttons[16].y, 14 + 2 + 33 * 6);

  // The Layers toggle (button 6) hides and shows window 9, not while locked.
  bar.x = 0, bar.y = 0, bar.shown = 1;
  wnd[9].shown = 1;
  irf->activeWnd = 16;
  const _button& layers = bar.buttons[6];
  auto click = [&] {
    press(layers.x + 5, layers.y + 5);
    release();
    layout(16);
  };
  // Window 9 starts shown, so the locked click must leave it shown, and the two unlocked ones must
  // hide it and bring it back.
  irf->uiLocked = 1;
  click();
  EXPECT_TRUE(wnd[9].shown);
  irf->uiLocked = 0;
  click();
  EXPECT_FALSE(wnd[9].shown);
  click();
  EXPECT_TRUE(wnd[9].shown);
}

}  // namespace
