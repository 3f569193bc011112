// The dynamics popup: the control's icon from the ticked sources, the
// popup's height, and that only OK stores the working copy.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "panels/brush_dynamics/dynamics_popup.h"
#include "ui/messages.h"
#include "ui/widgets/curve_editor.h"

namespace {

using namespace dynamics;

// Checks the icon and height rules from tables, then drives the popup over a list holding a single
// brush. Opening takes a parameter's number, ticks change only the popup's working copy, and
// closing writes the sources and the icon into that parameter's control. The fixture has to fill
// the brush list and build window 2 before a test opens the popup.
TEST(DynamicsIcon, FollowsTheTickedSources) {
  struct Case {
    const char* what;
    std::vector<int> ticked;
    int index;
    bool start, inOrder;
    int icon;
  };
  // One source gives its own icon and two give 27. The start flag counts as a source only for
  // parameters 9 and 10: alone it gives 192, with another source 27. Forms in order give 40 for
  // parameter 12, but a ticked source wins over that. Parameter 3 ignores both flags.
  const Case cases[] = {
      {"no source", {}, 1, false, false, 1},
      {"pressure", {0}, 1, false, false, 17},
      {"random only", {5}, 1, false, false, 22},
      {"two sources", {0, 5}, 1, false, false, 27},
      {"forms in order without a source", {}, 12, false, true, 40},
      {"forms in order with a speed source", {2}, 12, false, true, 21},
      {"tilt", {4}, 1, false, false, 18},
      {"start direction alone, parameter 10", {}, 10, true, false, 192},
      {"start direction and a source, parameter 10", {0}, 10, true, false, 27},
      {"start direction alone, parameter 9", {}, 9, true, false, 192},
      {"start direction and a source, parameter 9", {4}, 9, true, false, 27},
      {"the flag means nothing elsewhere", {}, 3, true, true, 1},
  };
  for (const Case& c : cases) {
    uint8_t t[kSources] = {};
    for (int i : c.ticked) t[i] = 1;
    EXPECT_EQ(controlIcon(t, c.index, c.start, c.inOrder), c.icon) << c.what;
  }
  // The comparisons bind tighter than the conditional, so 9, 10 and 12 give 385 and the other
  // numbers 360.
  for (int i = 0; i < 30; i++)
    EXPECT_EQ(popupHeight(i), i == 9 || i == 10 || i == 12 ? 385 : 360) << i;
}

class DynamicsPopupTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    brushf.assign(1, _brush());
    currentBrush = 0;
    // Points into the vector, so it has to be set again whenever the list reallocates.
    brush = &brushf[0];
    numberOfBrushes = 1;
    createObj_Menu_Controls(wnd[2]);
  }
  void TearDown() override {
    brush = savedBrush;
    brushf.clear();
    numberOfBrushes = 0;
    UiTest::TearDown();
  }
  _brush* savedBrush = nullptr;
};

TEST_F(DynamicsPopupTest, OnlyOkStoresTheSources) {
  _control& c = brushf[0].ctrl[1];
  // All start at 0, so any 1 found later was written by closing the popup.
  c.usePressure = 0, c.useRandom = 0, c.randomPerDab = 0, c.randomPerStroke = 0;
  open(1, 100, 100);
  EXPECT_EQ(wnd[2].h, 360);
  wnd[2].items[0].checked = 1;
  // A curve button takes the curve and stores nothing.
  setCurve(c.graph[kPressureGraph], {curvePoint(0, 0.5), curvePoint(1, 0.2)});
  ASSERT_TRUE(takeCurve(0));
  EXPECT_EQ(curveTarget(), 0);
  ASSERT_FALSE(graphminis.empty());
  EXPECT_NEAR(graphminis[0].points[1].y, 0.2, 1e-9);
  EXPECT_EQ(c.usePressure, 0);
  // The brush list growing does not move the edited control.
  brushf.reserve(brushf.capacity() + 16);
  brushf.emplace_back();
  brush = &brushf[0];
  EXPECT_EQ(editedControl(), &brushf[0].ctrl[1]);
  getMessage_Menu_Controls(wnd[2], kMsgCancel);  // Escape stores like OK
  EXPECT_EQ(wnd[2].shown, 0);
  EXPECT_EQ(brushf[0].ctrl[1].usePressure, 1);
  EXPECT_EQ(brushf[0].ctrl[1].sourceIcon, 17);
  EXPECT_EQ(brushf[0].ctrl[1].randomPerDab, 1);  // one random mode stays on
}

TEST_F(DynamicsPopupTest, AfterCorrectionSetsTheGlobalFlag) {
  aftcor = 0;
  open(4, 100, 100);
  wnd[2].items[7].checked = 1;
  close(wnd[2]);
  EXPECT_EQ(aftcor, 1);
  EXPECT_EQ(brushf[0].ctrl[4].sourceIcon, 24);
  open(12, 100, 100);
  EXPECT_EQ(wnd[2].h, 385);
  // Set while the popup is open: closing has to read it from the brush and, with no source ticked,
  // choose icon 40.
  brushf[0].formsPack.sequential = 1;
  close(wnd[2]);
  EXPECT_EQ(brushf[0].ctrl[12].sourceIcon, 40);
}

}  // namespace
