// The texture-blend popup: a choice goes into the mode's field only, and a
// release outside its buttons closes it unchanged.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "panels/texture_blend/texture_blend.h"
#include "ui/messages.h"

namespace {

// Every test gets one fresh brush in brushf and its own popup in wnd[39], so nothing chosen in one
// test reaches the next.
class TexblendTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    brushf.assign(1, _brush());
    brush = &brushf[0];
    createObj_Texblend(wnd[39]);
  }
  void TearDown() override {
    // brush points into brushf, so it is put back before the list is cleared.
    brush = savedBrush;
    brushf.clear();
    UiTest::TearDown();
  }
  _brush* savedBrush = nullptr;
};

TEST_F(TexblendTest, ChoiceGoesIntoTheModesField) {
  struct Case {
    int mode, button, texture, paper;
  };
  // Button 2 stores 50 in either mode: in textureBlend for mode 0, in paperBlend for mode 1. The
  // other field must still hold its 3.
  for (Case c : {Case{0, 1, 21, 3}, Case{0, 2, 50, 3}, Case{1, 2, 3, 50}, Case{1, 0, 3, 3}}) {
    brushf[0].textureBlend = 3, brushf[0].paperBlend = 3;
    texblend::open(c.mode, 100, 100);
    EXPECT_EQ(wnd[39].shown, 1);
    texblend::choose(wnd[39], c.button);
    EXPECT_EQ(brushf[0].textureBlend, c.texture) << c.mode << c.button;
    EXPECT_EQ(brushf[0].paperBlend, c.paper) << c.mode << c.button;
    EXPECT_EQ(wnd[39].shown, 0);
    EXPECT_EQ(irf->modalOpen, 0);
  }
}

TEST_F(TexblendTest, ReleaseOutsideClosesUnchanged) {
  brushf[0].textureBlend = 21;
  texblend::open(0, 100, 100);
  wnd[39].getWidthHeight();
  // Press point and pointer both lie far from where the popup opened.
  mousex = mousestartx = 900, mousey = mousestarty = 900;
  getMessage_Texblend(wnd[39], kMsgLeftDown);
  getMessage_Texblend(wnd[39], kMsgLeftUp);
  EXPECT_EQ(wnd[39].shown, 0);
  EXPECT_EQ(brushf[0].textureBlend, 21);
}

}  // namespace
