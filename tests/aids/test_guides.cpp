// The perspective guides' layout and handles, and the Shift-line preview.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aids/guides.h"
#include "aids/shift_line.h"

TEST(Guides, TheResetCentresOnTheCanvas) {
  _guides g;
  g.angle = 1;
  g.resetPosition(1920, 1080);
  EXPECT_EQ(g.x, 960);
  EXPECT_EQ(g.y, 540);
  EXPECT_EQ(g.spacing, 490);
  EXPECT_EQ(g.angle, 0);
}

TEST(Guides, DepthSetsTheGroundAndFanLines) {
  struct Case {
    float depth;
    int ground, fan;
  } cases[] = {{0, 44, 38}, {1, 0, 2}};
  for (const Case& c : cases) {
    _guides g;
    g.resetPosition(1920, 1080);
    std::vector<_aidline> lines;
    int fan = 0;
    EXPECT_EQ(g.layout(1920, 1080, c.depth, 1, lines, &fan), c.ground) << c.depth;
    EXPECT_EQ(fan, c.fan) << c.depth;
    // Horizon, ground lines, spacing line and fan.
    EXPECT_EQ(int(lines.size()), 1 + c.ground + 1 + c.fan);
  }
  // With two fan lines the side handles lie a quarter of the width from
  // the spacing handle.
  _guides g;
  g.resetPosition(1920, 1080);
  std::vector<_aidline> lines;
  g.layout(1920, 1080, 1, 1, lines);
  EXPECT_EQ(g.x3, 960);
  EXPECT_EQ(g.y3, 540 + 490);
  EXPECT_EQ(g.x2 - g.x3, 480);
  EXPECT_EQ(g.x3 - g.x1, 480);
}

TEST(Guides, HandleDragsAndTheSpacingFloor) {
  _guides g;
  g.resetPosition(1920, 1080);
  std::vector<_aidline> lines;
  g.layout(1920, 1080, 0, 1, lines);
  EXPECT_EQ(g.handleAt({double(g.x3), double(g.y3)}, 8), 2);
  EXPECT_EQ(g.handleAt({double(g.x), double(g.y)}, 8), 0);
  // A diagonal drag up and right keeps the spacing; right or down widens.
  g.dragHandle(2, {960, 1030}, {970, 1020});
  EXPECT_EQ(g.spacing, 490);
  g.dragHandle(2, {960, 1030}, {970, 1040});
  EXPECT_EQ(g.spacing, 510);
  // A side handle turns the horizon by the pointer's turn about the centre.
  g.dragHandle(1, {1060, 540}, {1060, 640});
  EXPECT_NEAR(g.angle, 3.14159265 / 4, 1e-5);
  g.dragHandle(2, {0, 0}, {-600, 0});
  EXPECT_LT(g.spacing, 0.1f);
  g.layout(1920, 1080, 0, 1, lines);
  EXPECT_FLOAT_EQ(g.spacing, 0.1f);
}

TEST(ShiftLine, PreviewSegmentsAndTheEmptyLineAtItsStart) {
  _shiftdraw s;
  s.lastx = 100, s.lasty = 100;
  std::vector<_vec2d> pts;
  struct Case {
    double x, y;
    size_t segments;
  } cases[] = {{1100, 100, 50}, {100, 300, 200}, {100, 700, 300}, {100.5, 100.5, 0}, {101, 100, 0}};
  for (const Case& c : cases) {
    s.previewPoints({c.x, c.y}, pts);
    EXPECT_EQ(pts.empty() ? 0 : pts.size() - 1, c.segments) << c.x << "," << c.y;
    if (!pts.empty()) {
      EXPECT_EQ(pts.front().x, 100);
      EXPECT_NEAR(pts.back().x, c.x, 1e-9);
      EXPECT_NEAR(pts.back().y, c.y, 1e-9);
    }
  }
  EXPECT_EQ(shiftLineGrey({10, 10, 10, 255}, false), 0.7f);
  EXPECT_EQ(shiftLineGrey({250, 250, 250, 255}, false), 0.3f);
}
