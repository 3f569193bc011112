#include <gtest/gtest.h>

#include <cmath>

#include "brush/rope_overlay.h"

namespace {

TEST(RopeOverlay, SlackRopeEndsAtTheStrokePointAndSags) {
  const _ropeshape r = ropeShape({100, 100}, {130, 100}, 100, 1);
  EXPECT_NEAR(r.E.x, 130, 1e-3);
  EXPECT_NEAR(r.E.y, 100, 1e-3);
  // The middle hangs below both ends, between them.
  EXPECT_GT(r.M.y, 120);
  EXPECT_GT(r.M.x, 100);
  EXPECT_LT(r.M.x, 130);
  EXPECT_LE(std::hypot(r.M.x - 100, r.M.y - 100) + std::hypot(r.M.x - 130, r.M.y - 100), 100 + 1e-6);
}

TEST(RopeOverlay, TautRopeEndsAtItsLengthAndIsNearlyStraight) {
  const _ropeshape r = ropeShape({100, 100}, {400, 100}, 100, 1);
  EXPECT_NEAR(r.E.x, 200, 1e-3);
  EXPECT_NEAR(r.E.y, 100, 1e-3);
  EXPECT_LT(std::fabs(r.M.y - 100), 1.0);
}

TEST(RopeOverlay, ZoomTwoSagsInFinerSteps) {
  // At zoom 2 the steps are 0.2 pixels: the sag ends within 0.2 of the
  // length limit, at zoom 1 within 0.4.
  for (double z : {1.0, 2.0}) {
    const _ropeshape r = ropeShape({0, 0}, {40, 0}, 60, z);
    const double len = std::hypot(r.M.x, r.M.y) + std::hypot(r.M.x - 40, r.M.y);
    EXPECT_LE(len, 60 + 1e-6);
    EXPECT_GT(len, 60 - 0.4 / z * 2);
  }
}

}  // namespace
