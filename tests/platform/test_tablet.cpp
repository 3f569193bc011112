// The pen state, its conversion from stylus axes, and the press snapshot.
#include <memory>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/document.h"
#include "document/document_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

// Feeds raw stylus axes through stylusMotionToTablet, and checks what mouseFlags records at a
// press. The conversion divides each axis by the maximum in _lstylus and writes pressure and
// angles to the pen, with the position returned separately. The pen keeps state between motions:
// once tilt has been seen, later motions are treated differently, so the order of calls matters.
// For the press, the interface, the current document and the tools are arranged first, then
// set_onMouseDown takes the snapshot, and only then is it queried.
constexpr float kPi = std::numbers::pi_v<float>;

// A device that has every axis, with all maxima above 0; tests spoil one maximum at a time.
_lstylus fullStylus() {
  _lstylus s;
  s.xMax = 10000;
  s.yMax = 5000;
  s.pressureMax = 2047;
  s.tiltXMax = 127;
  s.tiltYMax = 127;
  s.rotationMax = 1000;
  return s;
}

TEST(Tablet, PenStartsWithTheAnglesOfAMouse) {
  _wacom pen;
  EXPECT_EQ(pen.pressure, 0);
  EXPECT_EQ(pen.tiltDirection, 0);
  EXPECT_EQ(pen.tiltAmount, 60);
  EXPECT_EQ(pen.rotation, 0);
  EXPECT_EQ(pen.pressureLevels, 1023);
  EXPECT_EQ(pen.strokeWord, 0.5f);
  EXPECT_EQ(pen.penDown, 0);
  EXPECT_EQ(pen.threadedInput, 0);
}

TEST(Tablet, MotionGivesPositionPressureAndAngles) {
  _wacom pen;
  float x = 0, y = 0;
  // Half-way on both axes of a 1600 x 900 screen, window at (100, 50).
  const int axes[6] = {5000, 2500, 2047 / 2, 64, 0, 500};
  ASSERT_TRUE(stylusMotionToTablet(axes, fullStylus(), 1600, 900, 100, 50, pen, x, y));
  // 5000 / 10000 * 1600 - 100 = 700 across and 2500 / 5000 * 900 - 50 = 400 down, so the result is
  // relative to the window.
  EXPECT_FLOAT_EQ(x, 700);
  EXPECT_FLOAT_EQ(y, 400);
  // 2047 / 2 is 1023 in integers, and 1023 / 2047 falls just short of a half.
  EXPECT_NEAR(pen.pressure, 0.5f, 0.001f);
  // Tilt only along x: ty is 0, so no tilt is seen yet and the angles are 0.
  EXPECT_EQ(pen.tiltSeen, 0);
  EXPECT_EQ(pen.tiltDirection, 0);
  EXPECT_EQ(pen.tiltAmount, 0);
  // The rotation axis reads 500, but it is not used until tilt has been seen.
  EXPECT_EQ(pen.rotation, 0);

  const int tilted[6] = {0, 0, 4000, -64, 32, 500};
  stylusMotionToTablet(tilted, fullStylus(), 1600, 900, 0, 0, pen, x, y);
  EXPECT_EQ(pen.pressure, 1.0f);  // clamped
  EXPECT_EQ(pen.tiltSeen, 1);
  // Tilt is divided by its maximum plus one, 127 + 1 = 128. The 64 of x gives 90 here, not the 32
  // of y.
  EXPECT_NEAR(pen.tiltAmount, 180.0f * 64 / 128, 1e-4);
  // The arctangent of a ratio cannot tell opposite tilts apart, so a negative x adds half a turn:
  // atan(-0.5) + pi / 2 is about 1.107, and with pi added about 4.249.
  float expectedDir = float(std::atan(double((32.0f / 128) / (-64.0f / 128))) + kPi / 2) + kPi;
  EXPECT_NEAR(pen.tiltDirection, expectedDir, 1e-5);
  EXPECT_GT(pen.tiltDirection, kPi);
  EXPECT_LT(pen.tiltDirection, 2 * kPi);
  // 500 of 1000 adds a quarter turn to 3 pi. The sum is 3.5 pi and is not wrapped into one turn.
  EXPECT_NEAR(pen.rotation, 3 * kPi + 2 * kPi * 0.25f, 1e-5);

  // The latch stays: later motions without tilt keep reporting angles.
  const int flat[6] = {0, 0, 0, 0, 0, 0};
  stylusMotionToTablet(flat, fullStylus(), 1600, 900, 0, 0, pen, x, y);
  EXPECT_EQ(pen.tiltSeen, 1);
  EXPECT_NEAR(pen.tiltDirection, float(std::atan(0.0) + kPi / 2), 1e-6);  // tx 0 counts as tiny
  EXPECT_EQ(pen.pressure, 0);
}

TEST(Tablet, AbsentAxesNeverDivide) {
  struct Case {
    const char* name;
    float _lstylus::*axis;
    float maximum;
  };
  const Case cases[] = {
      {"pressure 0", &_lstylus::pressureMax, 0},   {"pressure -1", &_lstylus::pressureMax, -1},
      {"tilt x -1", &_lstylus::tiltXMax, -1},      {"tilt y -1", &_lstylus::tiltYMax, -1},
      {"rotation 0", &_lstylus::rotationMax, 0},   {"x 0", &_lstylus::xMax, 0},
      {"y -5", &_lstylus::yMax, -5},
  };
  for (const Case& c : cases) {
    _lstylus s = fullStylus();
    s.*c.axis = c.maximum;
    _wacom pen;
    // -7 is a marker: it must survive when no position can be computed.
    float x = -7, y = -7;
    const int axes[6] = {3000, 3000, 800, 40, 40, 300};
    bool hasPosition = stylusMotionToTablet(axes, s, 1600, 900, 0, 0, pen, x, y);
    EXPECT_TRUE(std::isfinite(pen.pressure) && std::isfinite(pen.tiltDirection) &&
                std::isfinite(pen.tiltAmount) && std::isfinite(pen.rotation))
        << c.name;
    // Only a missing x or y maximum costs the position; without pressure, tilt or rotation the
    // pointer still moves.
    if (c.axis == &_lstylus::xMax || c.axis == &_lstylus::yMax) {
      EXPECT_FALSE(hasPosition) << c.name;
      EXPECT_EQ(x, -7) << c.name;
    } else {
      EXPECT_TRUE(hasPosition && std::isfinite(x) && std::isfinite(y)) << c.name;
    }
  }
  // A device that never reported any axis: full pressure, no tilt.
  _wacom pen;
  float x, y;
  const int axes[6] = {10, 10, 10, 10, 10, 10};
  EXPECT_FALSE(stylusMotionToTablet(axes, _lstylus{}, 1600, 900, 0, 0, pen, x, y));
  EXPECT_EQ(pen.pressure, 1.0f);
  EXPECT_EQ(pen.tiltSeen, 0);
  EXPECT_EQ(pen.tiltAmount, 0);
}

// The press snapshot of a live interface and document.
class PressSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals will point at members of this fixture, so the old pointers must be put back
    // before it is destroyed.
    savedIrf_ = irf;
    savedDoc_ = doc;
    savedCd_ = cd;
    irf = &interface_;
    doc = docs_;
    // Document 1 is current, so code that looked at the first document and ignored cd would miss
    // the pending states.
    cd = 1;
  }
  void TearDown() override {
    irf = savedIrf_;
    doc = savedDoc_;
    cd = savedCd_;
    tool = 1;
    maintool = 1;
  }
  _INTERFACE interface_;
  _DOCUMENT docs_[2];
  _INTERFACE* savedIrf_ = nullptr;
  _DOCUMENT* savedDoc_ = nullptr;
  int32_t savedCd_ = 0;
};

TEST_F(PressSnapshot, OnlyAnUntroubledPressIsAPlainCanvasClick) {
  struct Case {
    const char* name;
    void (*arrange)(_INTERFACE&, _DOCUMENT&);
    bool plain;
  };
  const Case cases[] = {
      {"nothing pending", [](_INTERFACE&, _DOCUMENT&) {}, true},
      {"active window", [](_INTERFACE& i, _DOCUMENT&) { i.activeWnd = 9; }, false},
      // A popup is up even though no window is active.
      {"popup open", [](_INTERFACE& i, _DOCUMENT&) { i.modalOpen = 1; }, false},
      {"widget capture", [](_INTERFACE& i, _DOCUMENT&) { i.pointerCaptured = 1; }, false},
      {"stroke in progress", [](_INTERFACE&, _DOCUMENT& d) { d.canvas.strokeActive = 1; }, false},
      {"upload pending", [](_INTERFACE&, _DOCUMENT& d) { d.needUpload = 1; }, false},
      {"rebuild pending", [](_INTERFACE&, _DOCUMENT& d) { d.rebuildUnder = 1; }, false},
  };
  for (const Case& c : cases) {
    // Rebuilt in place, the interface gets its starting values again while irf stays valid. For
    // the document only the three fields that the cases change are reset.
    std::destroy_at(&interface_);
    std::construct_at(&interface_);
    docs_[1].canvas.strokeActive = 0;
    docs_[1].needUpload = 0;
    docs_[1].rebuildUnder = 0;
    c.arrange(interface_, docs_[1]);
    // Leftovers of an earlier press. Taking the snapshot must reset both, whether or not the press
    // counts as plain.
    mouseFlags.doubleClick = 1;
    mouseFlags.pressTool = 14;
    mouseFlags.set_onMouseDown();
    EXPECT_EQ(mouseFlags.isNormalClickOnCanvas(), c.plain) << c.name;
    EXPECT_EQ(mouseFlags.doubleClick, 0) << c.name;
    EXPECT_EQ(mouseFlags.pressTool, -1) << c.name;
  }
}

TEST_F(PressSnapshot, TakesToolsAndFeedsTheGhostRuler) {
  tool = 1;
  maintool = 28;
  mouseFlags.set_onMouseDown();
  EXPECT_EQ(mouseFlags.tool, 1);
  EXPECT_EQ(mouseFlags.mainTool, 28);
  EXPECT_EQ(mouseFlags.activeWindow, -1);
  EXPECT_TRUE(showGhostRuler());
  // The snapshot is not taken again, so the answer follows the live interface and tool. Window 0
  // is a real window; -1 stands for none.
  interface_.activeWnd = 0;
  EXPECT_FALSE(showGhostRuler());
  interface_.activeWnd = -1;
  tool = 2;
  EXPECT_FALSE(showGhostRuler());
}

}  // namespace
