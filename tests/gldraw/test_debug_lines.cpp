// The on-screen debug lines.
#include <gtest/gtest.h>

#include <string>

#include "gl_target.h"
#include "gldraw/debug_lines.h"
#include "platform/platform_globals.h"

using gltest::DrawTest;
using gltest::Target;

namespace {

// Short fractions are padded to two places, so 2 gives 2.00, while longer ones keep their digits:
// 12.3456 is not cut to 12.35.
TEST(DebugLines, NumbersKeepAtLeastTwoDecimals) {
  struct Case {
    float value;
    std::wstring text;
  };
  const Case cases[] = {{1.5f, L"1.50"}, {12.3456f, L"12.3456"}, {2, L"2.00"}, {-0.25f, L"-0.25"}};
  for (const Case& c : cases) EXPECT_EQ(debugNumberText(c.value), c.text) << c.value;
}

// Each line carries its own age. At the first count "old" is at 1.5 + 0.4 = 1.9 s, still under the
// limit; at the end "new" is only at 0.6 s.
TEST(DebugLines, LinesExpireAfterTwoSecondsOneAtATime) {
  _mydebugprint p;
  p.push(L"old");
  p.age(1.5f);
  p.push(L"new");
  p.age(0.4f);
  EXPECT_EQ(p.lines.size(), 2u);
  p.age(0.2f);  // "old" is now 2.1 s old
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].text, L"new");
}

TEST(DebugLines, SixtyLinesInOneFrameLeaveFortySeven) {
  _mydebugprint p;
  for (int i = 0; i < 60; ++i) p.mprint_i(i);
  // One frame of 0.016 s is far below the two-second limit, so the drop from 60 to 47 comes from a
  // cap on the count.
  p.age(0.016f);
  ASSERT_EQ(p.lines.size(), 47u);
  EXPECT_EQ(p.lines[0].text, L"59") << "the newest stay";
}

TEST(DebugLines, WideTextIsPushedAsItIsNeverAsAFormat) {
  // The three print calls share this global list, so it is emptied before and after. New lines go
  // to the front, hence the first one printed is at index 2.
  mydebugprint.lines.clear();
  mprintw(L"100%s done %n%d");
  mprint("%d of %s", 3, "four");
  mprintf(0.5f);
  ASSERT_EQ(mydebugprint.lines.size(), 3u);
  EXPECT_EQ(mydebugprint.lines[2].text, L"100%s done %n%d");
  EXPECT_EQ(mydebugprint.lines[1].text, L"3 of four");
  EXPECT_EQ(mydebugprint.lines[0].text, L"0.50");
  mydebugprint.lines.clear();
}

class DebugBox : public DrawTest {
 protected:
  // The base fixture does not reset these globals, so they would leak into the next test.
  void TearDown() override {
    mydebugprint.lines.clear();
    mousex = mousey = 0;
    FPSherz = 0;
    DrawTest::TearDown();
  }
};

TEST_F(DebugBox, DrawsItsBoxAtTheMenuBarsScaleAndRestoresIt) {
  CV_REQUIRE_GL();
  Target t(400, 200);
  mousex = 300;
  mousey = 100;
  setCurrentWnd(9);
  mydebugprint.push(L"line");
  mydebugprint.drawStrokes();
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The box reaches 150 x 1.4 = 210 pixels, and litBox's right side is inclusive, hence 209.
  EXPECT_EQ(x2, 209);  // 150 units at 1.4
  EXPECT_EQ(irf->currentWnd, 9);
  EXPECT_EQ(drawState.window, 9);
  EXPECT_EQ(drawState.scale, Scale(9));
  EXPECT_EQ(mydebugprint.lines.size(), 1u);
}

TEST_F(DebugBox, PointerInTheTopLeftCornerClearsTheLines) {
  CV_REQUIRE_GL();
  Target t(400, 200);
  mousex = 50;
  mousey = 50;
  mydebugprint.push(L"line");
  mydebugprint.drawStrokes();
  EXPECT_TRUE(mydebugprint.lines.empty());
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

}  // namespace
