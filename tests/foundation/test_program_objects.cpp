// The program-wide objects' set-up, the default theme palette and the clock.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/options.h"
#include "foundation/program_objects.h"
#include "foundation/stopwatch.h"
#include "foundation/theme_colours.h"
#include "foundation/trycatch.h"

// Expected channels are written as bytes and divided by 255, because the palette holds floats from
// 0 to 1. A deliberate change to a palette colour needs the same change in its row here.
TEST(ProgramObjects, PaletteChannelsAreBytesOver255) {
  struct Case {
    const char* name;
    _rgbaf colour;
    int r, g, b, a;
  };
  const Case cases[] = {
      {"WHITE", defc_WHITE, 125, 125, 125, 125},
      {"LIGHTWHITE", defc_LIGHTWHITE, 160, 160, 160, 255},
      {"DARKWHITE", defc_DARKWHITE, 145, 145, 145, 255},
      {"GRAY", defc_GRAY, 47, 51, 51, 255},
      {"DARKGRAY", defc_DARKGRAY, 50, 50, 50, 255},
      {"LIGHTGRAY", defc_LIGHTGRAY, 84, 84, 84, 255},
      {"SHINE", defc_SHINE, 107, 220, 224, 255},
      {"BLACK", defc_BLACK, 178, 178, 178, 255},
      {"SELECTION", defc_SELECTION, 80, 106, 131, 255},
      {"RED", defc_RED, 255, 193, 136, 255},
      {"LIGHTBLACK", defc_LIGHTBLACK, 100, 100, 100, 255},
      {"DARKBLACK", defc_DARKBLACK, 68, 68, 67, 255},
      {"BGROUND", defc_BGROUND, 31, 31, 31, 255},
      {"RWHITE", defc_RWHITE, 255, 255, 255, 255},
      {"RBLACK", defc_RBLACK, 0, 0, 0, 255},
  };
  // EXPECT_FLOAT_EQ allows a few units of rounding, so a palette value may be written as a
  // quotient or as a rounded float.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.colour.r, c.r / 255.0f) << c.name;
    EXPECT_FLOAT_EQ(c.colour.g, c.g / 255.0f) << c.name;
    EXPECT_FLOAT_EQ(c.colour.b, c.b / 255.0f) << c.name;
    EXPECT_FLOAT_EQ(c.colour.a, c.a / 255.0f) << c.name;
  }
  // 125 / 255 = 0.490196, checked against a literal so that this value does not rest on the
  // division used in the loop.
  EXPECT_NEAR(defc_WHITE.a, 0.490196f, 1e-6f);
}

TEST(ProgramObjects, TheClockRunsUntilStopped) {
  Timer t;
  t.start();
  double first = t.getElapsedTimeInMicroSec();
  // Two milliseconds pass between the readings, so the strict comparison holds even on a clock
  // that counts whole microseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  double second = t.getElapsedTimeInMicroSec();
  EXPECT_GT(second, first);
  t.stop();
  double stopped = t.getElapsedTimeInSec();
  // A clock still running would have moved on by now; the exact comparison demands the very same
  // reading after stop().
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(t.getElapsedTimeInSec(), stopped);
  EXPECT_EQ(t.getElapsedTime(), stopped);
  EXPECT_DOUBLE_EQ(t.getElapsedTimeInMilliSec(), stopped * 1000);
}

// The globals are first given values that differ from the expected ones, so the checks can pass
// only if createProgramObjects() writes them itself.
TEST(ProgramObjects, SetUpGivesTheFoundationObjectsTheirInitialState) {
  opt.undoSteps.val = 3;
  opt.largeCanvas = 0;
  mtry.trail = "\n Idle:\nf";
  mtry.errorCount = 4;
  MyTimer.start();
  createProgramObjects();
  EXPECT_EQ(opt.undoSteps.val, 150);
  EXPECT_EQ(opt.largeCanvas, 1);
  EXPECT_EQ(opt.tileSize, 128);
  EXPECT_EQ(mtry.trail, "start");
  EXPECT_EQ(mtry.errorCount, 0);
  EXPECT_EQ(MyTimer.startCount.tv_sec, 0);
  EXPECT_EQ(MyTimer.startTimeInMicroSec, 0);
}
