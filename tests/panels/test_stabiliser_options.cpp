// The stabiliser options: the values its sliders store, the field under
// each slider, and the global mode's OK and Cancel.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "panels/stabiliser_options/stabiliser_options.h"
#include "platform/scratch_record.h"
#include "stroke/stabiliser_fields.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "ui/messages.h"

namespace {

TEST(StabiliserSliders, StoredValuesSnap) {
  struct Case {
    int id;
    float in, out;
  };
  for (Case c : {Case{221, 0.4f, 1}, Case{221, 1.97f, 2}, Case{221, 2.1f, 2.1f}, Case{221, 2.05f, 2},
                 Case{222, 0.005f, 0}, Case{222, 0.01f, 0.01f}, Case{223, 0.505f, 0.5f},
                 Case{223, 0.52f, 0.52f}, Case{224, 0.005f, 0.005f}, Case{225, 1.97f, 1.97f}})
    EXPECT_FLOAT_EQ(snapStabiliserValue(c.id, c.in), c.out) << c.id << " " << c.in;
  _stabilizer s;
  EXPECT_EQ(stabiliserSliderProperty(s, 221), &s.curve);
  EXPECT_EQ(stabiliserSliderProperty(s, 225), &s.startJumpTime);
  EXPECT_EQ(stabiliserSliderProperty(s, 220), nullptr);
}

class StabOptionsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    savedGlobal = stabglob.global;
    brushf.assign(1, _brush());
    currentBrush = 0;
    brush = &brushf[0];
    createObj_StabOptions(wnd[64]);
  }
  void TearDown() override {
    brush = savedBrush;
    stabglob.global = savedGlobal;
    brushf.clear();
    UiTest::TearDown();
  }
  _brush* savedBrush = nullptr;
  _stabilizer savedGlobal;
};

TEST_F(StabOptionsTest, GlobalModeOkMakesTheEditGlobalCancelAndEscapeRestore) {
  brushf[0].stab.curve.val = 1.5f;
  stabglob.global.curve.val = 2.5f;
  stabopts::open(stabopts::kModeGlobal, 500, 500);
  EXPECT_EQ(brushf[0].stab.curve.val, 2.5f);  // the global block, edited in place
  brushf[0].stab.curve.val = 2.8f;
  stabopts::confirmGlobal(wnd[64]);
  EXPECT_EQ(stabglob.global.curve.val, 2.8f);
  EXPECT_EQ(brushf[0].stab.curve.val, 1.5f);
  EXPECT_EQ(wnd[64].shown, 0);
  for (bool escape : {false, true}) {
    stabopts::open(stabopts::kModeGlobal, 500, 500);
    brushf[0].stab.curve.val = 1.1f;
    if (escape)
      getMessage_StabOptions(wnd[64], kMsgCancel);
    else
      stabopts::cancelGlobal(wnd[64]);
    EXPECT_EQ(stabglob.global.curve.val, 2.8f) << escape;
    EXPECT_EQ(brushf[0].stab.curve.val, 1.5f) << escape;
    EXPECT_EQ(wnd[64].shown, 0) << escape;
  }
}

TEST_F(StabOptionsTest, DelaySliderOnlyWithPressureAtOnce) {
  stabopts::open(stabopts::kModeBrush, 500, 500);
  brushf[0].stab.timingRules = 0;
  wnd[64].getWidthHeight();
  EXPECT_EQ(wnd[64].polzuns[4].y, -1000);
  brushf[0].stab.timingRules = 1;
  wnd[64].getWidthHeight();
  EXPECT_NE(wnd[64].polzuns[4].y, -1000);
  EXPECT_NE(wnd[64].polzuns[0].y, -1000);
}

}  // namespace
