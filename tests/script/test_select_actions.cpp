// Selection and fill actions: recorded with the tool settings the operation
// read, replayed scaled onto another canvas, the user's settings given back,
// and broken records skipped.
#include <gtest/gtest.h>

#include <functional>

#include "deform/warp_tool.h"
#include "filters/filters_globals.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "script_fixture.h"
#include "selection/clipboard.h"
#include "selection/colour_range.h"
#include "selection/refine_edge.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "selection/transform_gizmo.h"

namespace {

// Records selection, fill and transform operations, checks the action each one leaves in the
// script, and replays it to compare the resulting selection or pixels. A typical test records on
// one document, looks the action up with `last`, opens a second document so that nothing of the
// first result remains, and runs playAll. Tool settings such as `maintool`, `selopt`, `gradglob`
// and `grmini` are globals shared by recording, replay and the tests, so several tests change them
// between the two runs to show that the replay uses the recorded values and then gives the user's
// back.
class SelectActionTest : public ScriptTest {
 protected:
  // The mask holds one value per pixel, row by row at canvas width, and any value above zero
  // counts, so a partly selected pixel is selected too. The coordinates are not checked and must
  // lie on the canvas.
  bool selected(int x, int y) {
    const _DOCUMENT& dd = d();
    return dd.selection && dd.selectionActive && dd.selection[size_t(y) * dd.canvas.width + x] > 0;
  }
  void rect(int tool, float x1, float y1, float x2, float y2) {
    // The tool stays chosen after the call; a test that cares about the current tool has to set it
    // again before playback.
    maintool = tool;
    d().cut.rectStart[0] = x1, d().cut.rectStart[1] = y1;
    d().cut.rectEnd[0] = x2, d().cut.rectEnd[1] = y2;
    d().selectRect(tool, false);
  }
  // Searches from the end, so the newest match wins and strokes or selections recorded around it
  // are passed over. The result is null when nothing matches, and it points into the script's own
  // list, so it must not be kept once that list changes.
  const _action* last(int type, int subtype) const {
    for (int i = script->count - 1; i >= 0; --i) {
      const _action& a = script->actions[size_t(i)];
      if (a.type == type && a.subtype == subtype) return &a;
    }
    return nullptr;
  }
};

TEST_F(SelectActionTest, ARectangleReplaysAtHalfTheCoordinatesWithItsMode) {
  for (int tool : {kToolRectSelect, kToolRectSelectAdd}) {
    SCOPED_TRACE(tool);
    openDoc(1, 1000, 500);
    script->init();
    script->startRecord();
    rect(tool, 100, 50, 300, 250);
    script->stopRecord();
    const _action* a = last(9, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->step, 1);
    EXPECT_EQ(a->ivals[0], tool);
    EXPECT_EQ(a->fvals, (std::vector<float>{100, 50, 300, 250}));

    openDoc(2, 500, 250);
    rect(kToolRectSelect, 400, 200, 450, 240);  // the user's own selection
    maintool = kToolBrush;
    script->fitCanvas = true;
    ASSERT_TRUE(playAll());
    // The canvas is half as large each way, so 100,50 to 300,250 becomes 50,25 to 150,125. The
    // points 75,60 and 51,26 lie inside it, 160,60 is to its right and 75,130 below it.
    EXPECT_TRUE(selected(75, 60));
    EXPECT_TRUE(selected(51, 26));
    EXPECT_FALSE(selected(160, 60));
    EXPECT_FALSE(selected(75, 130));
    // The user's own rectangle covers 420,220. It survives only when the recorded tool adds to the
    // selection; the plain tool replaces it.
    EXPECT_EQ(selected(420, 220), tool == kToolRectSelectAdd);
    EXPECT_EQ(maintool, kToolBrush);
  }
}

TEST_F(SelectActionTest, AWandReplayLeavesTheUsersSettingsAsTheyWere) {
  script->startRecord();
  selopt.tolerance.val = 77;
  selopt.sampleAll = 1;
  maintool = kToolWand;
  d().Paint(150, 150, kToolWand);
  script->stopRecord();
  const _action* a = last(9, 6);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ivals[1], 150);
  EXPECT_EQ(a->fvals[0], 77);
  EXPECT_EQ(a->ivals[3], 1);

  // These differ from the recorded 77 and 1, so the checks after playback would notice recorded
  // values left behind in the user's settings.
  selopt.tolerance.val = 12;
  selopt.sampleAll = 0;
  selopt.sampleReference = 1;
  // Without this the selection made while recording would still be there and could pass for the
  // replay's.
  d().selectDisable();
  ASSERT_TRUE(playAll());
  EXPECT_TRUE(selected(150, 150));
  EXPECT_EQ(selopt.tolerance.val, 12);
  EXPECT_EQ(selopt.sampleAll, 0);
  EXPECT_EQ(selopt.sampleReference, 1);
  selopt.sampleAll = 0;
  selopt.tolerance.val = 30;
}

TEST_F(SelectActionTest, ALassoReplaysItsPointsAndItsAutoActionOnlyOnce) {
  selopt.lassoAutoAction = 1;  // fill
  script->startRecord();
  const int steps = d().ctrlz.pos;
  maintool = kToolLasso;
  // A flat list of x and y pairs: eight numbers for four corners.
  d().cut.lassoPts = {50, 50, 250, 50, 250, 250, 50, 250};
  d().selectLasso(kToolLasso);
  // Counts the history steps of the lasso together with those of the fill it triggers.
  const int recordedSteps = d().ctrlz.pos - steps;
  script->stopRecord();
  const _action* a = last(9, 4);
  ASSERT_NE(a, nullptr);
  ASSERT_GE(a->ivals.size(), 3u);
  // The first integer is the number of points, with two floats for each. The outline may hold more
  // points than the four given.
  EXPECT_GE(a->ivals[0], 4);
  EXPECT_EQ(a->fvals.size(), 2 * size_t(a->ivals[0]));
  ASSERT_TRUE(last(10, 0) || last(10, 1));

  openDoc(2, 300, 300);
  const int before = d().ctrlz.pos;
  ASSERT_TRUE(playAll());
  // The fill is in the script as an action of its own, and the automatic fill is still switched on
  // here. If the replayed lasso triggered it again, the history would grow by more than it did
  // while recording.
  EXPECT_EQ(d().ctrlz.pos - before, recordedSteps);
  EXPECT_NE(d().getPixelFromLayer(150, 150, d().currentLayer) >> 24, 0u);
  selopt.lassoAutoAction = 0;
}

TEST_F(SelectActionTest, ACopyIsNoHistoryStepAndACutIs) {
  stroke(50, 150, 250, 150);
  d().selectAll();
  script->startRecord();
  setClipBoard(false, false);
  ASSERT_NE(last(9, 8), nullptr);
  // `step` tells whether the action made a history step: 0 for the copy, 1 for the cut.
  EXPECT_EQ(last(9, 8)->step, 0);
  setClipBoard(true, false);
  // Looked up afresh, because the cut is recorded behind the copy under the same type and subtype.
  EXPECT_EQ(last(9, 8)->step, 1);
  EXPECT_EQ(last(9, 8)->ivals, (std::vector<int32_t>{1, 0}));
  script->stopRecord();
}

TEST_F(SelectActionTest, AQuickMoveReplaysAsAQuickMove) {
  script->startRecord();
  stroke(60, 100, 140, 100);
  rect(kToolRectSelect, 40, 80, 160, 120);
  ASSERT_TRUE(d().Cut());
  d().cut.Move(d(), 100, 50);
  d().cutAddcutdFastFinal();
  script->stopRecord();
  const _action* a = last(9, 10);
  ASSERT_NE(a, nullptr);
  // This entry is 333 after the fast finish used here and 0 after the ordinary finish of the
  // warped frame below.
  EXPECT_EQ(a->ivals[3], 333);
  EXPECT_EQ(a->dvals.size(), 40u);
  auto pixels = [this] {
    std::vector<uint32_t> px;
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 300; x += 2) px.push_back(d().getPixelFromLayer(x, y, d().currentLayer));
    return px;
  };
  const std::vector<uint32_t> recorded = pixels();
  // The stroke ran from x 60 to 140 at y 100 and was moved by 100,50. Its old middle at 100,100
  // must now be empty and its new middle at 200,150 painted; the top byte of a pixel is its alpha.
  EXPECT_EQ(d().getPixelFromLayer(100, 100, d().currentLayer) >> 24, 0u);
  EXPECT_NE(d().getPixelFromLayer(200, 150, d().currentLayer) >> 24, 0u);

  openDoc(2, 300, 300);
  // The stroke is part of the script, so the replay can start from an empty document and still
  // reach the same pixels.
  ASSERT_TRUE(playAll());
  EXPECT_FALSE(d().cut.active);
  EXPECT_EQ(pixels(), recorded);
}

TEST_F(SelectActionTest, AWarpedFrameReplaysItsMesh) {
  script->startRecord();
  stroke(60, 100, 140, 100);
  rect(kToolRectSelect, 40, 80, 160, 120);
  ASSERT_TRUE(d().Cut());
  warpOnBtnPress(d());
  ASSERT_TRUE(warpActive(d().cut));
  _warptool& w = warpOf(d().cut);
  // Moving one corner and one handle bends the mesh, so replaying a plain move would not give the
  // same pixels.
  w.corners[2].x += 40, w.corners[2].y += 30;
  w.handles[3].y += 25;
  d().cutAddcutdFinal();
  script->stopRecord();
  ASSERT_FALSE(d().cut.active);
  const _action* a = last(9, 10);
  ASSERT_NE(a, nullptr);
  ASSERT_GE(a->ivals.size(), 5u);
  // Entry 4 is the length n of a run that begins at entry 5, so what follows starts at n + 5. With
  // n = 5 the run fills entries 5 to 9, and the flag for a warp is entry 11.
  const size_t n = size_t(a->ivals[4]);
  ASSERT_GT(a->ivals.size(), n + 6);
  EXPECT_EQ(a->ivals[n + 6], 1);
  EXPECT_EQ(a->ivals[3], 0);
  auto pixels = [this] {
    std::vector<uint32_t> px;
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 300; x += 2) px.push_back(d().getPixelFromLayer(x, y, d().currentLayer));
    return px;
  };
  const std::vector<uint32_t> recorded = pixels();

  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  EXPECT_FALSE(d().cut.active);
  EXPECT_EQ(pixels(), recorded);
}

TEST_F(SelectActionTest, AFrameOnlyTransformReplaysFromItsQuadrilateral) {
  script->startRecord();
  stroke(60, 100, 140, 100);
  rect(kToolRectSelect, 40, 80, 160, 120);
  ASSERT_TRUE(d().Cut());
  // The pixels dropped, the frame turned alone, those inside it lifted and
  // the frame then enlarged.
  disableGizmo(d());
  d().cut.rotate(d(), 0.4f);
  ASSERT_TRUE(CutGizmo(d()));
  // Enlarges the frame about 100,100, the centre of the selected rectangle: a coordinate of 40
  // becomes 100 - 60 * 1.3 = 22.
  for (_vec2d& p : d().cut.corner) p = {100 + (p.x - 100) * 1.3, 100 + (p.y - 100) * 1.3};
  d().cutAddcutdFinal();
  script->stopRecord();
  ASSERT_FALSE(d().cut.active);
  const _action* a = last(9, 10);
  ASSERT_NE(a, nullptr);
  // This is the first entry behind the run whose length is entry 4, one before the warp flag
  // checked in the previous test.
  EXPECT_EQ(a->ivals[size_t(a->ivals[4]) + 5], 1);
  auto pixels = [this] {
    std::vector<uint32_t> px;
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 300; x += 2) px.push_back(d().getPixelFromLayer(x, y, d().currentLayer));
    return px;
  };
  const std::vector<uint32_t> recorded = pixels();

  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  EXPECT_FALSE(d().cut.active);
  EXPECT_EQ(pixels(), recorded);
}

TEST_F(SelectActionTest, AGradientReplaysItsOwnStopsAndLeavesThePreset) {
  // The preset list is global, so it is copied here and put back at the end.
  const std::vector<_gradientmini> kept = grmini;
  grmini.assign(1, _gradientmini());
  for (int i = 0; i < 2; ++i) {
    _gradstop& s = grmini[0].stops[i];
    s.kind = 0, s.pos = float(i), s.a = 1;
    s.r = i ? 1.0f : 0.0f, s.g = 0.5f, s.b = i ? 0.0f : 1.0f;
  }
  grmini[0].count = 2;
  gradglob.gradient = 0, gradglob.kind = 0, gradglob.blendMode = 0;
  gradglob.startX = 0, gradglob.startY = 0, gradglob.endX = 300, gradglob.endY = 0;
  script->startRecord();
  gradglob.putGradient();
  script->stopRecord();
  const _action* a = last(10, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ivals[1], 2);
  EXPECT_EQ(a->fvals.size(), 14u);
  const uint32_t recorded = d().getPixelFromLayer(250, 150, d().currentLayer);

  // The preset changes after the recording.
  grmini[0].stops[1].r = 0, grmini[0].stops[1].g = 1;
  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  // The gradient dithers with a fresh seed at each fill: the replay matches
  // within one level per channel, far from the changed preset's green.
  const uint32_t played = d().getPixelFromLayer(250, 150, d().currentLayer);
  // The channels are compared one by one, because a difference of one level in a high channel is a
  // huge difference in the packed value.
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_NEAR(int((played >> shift) & 255), int((recorded >> shift) & 255), 1) << shift;
  // The preset must still hold the values edited after the recording, not the recorded stops.
  EXPECT_EQ(grmini[0].stops[1].g, 1.0f);
  EXPECT_EQ(grmini[0].stops[1].r, 0.0f);
  grmini = kept;
}

// Adjustments, colour range, refine edge and a dragged selection outline,
// recorded over a stroke and replayed onto a fresh canvas of the same size,
// give the same layer and the same selection.
TEST_F(SelectActionTest, AdjustmentsAndRefinementsReplayToTheSamePixels) {
  struct Case {
    const char* name;
    int type, subtype;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"hue and saturation", 10, 3, [] {
         const float v[7] = {120, 160, 40, 100, 100, 90, 110};
         ctrlu.replay(v);
       }},
      {"colour balance", 10, 4, [] {
         float v[14];
         for (int i = 0; i < 14; ++i) v[i] = 100;
         v[0] = 160, v[6] = 40, v[9] = 130;
         ctrlb.replay(v);
       }},
      {"blur", 10, 5, [] { fblur.replay(0.05f, 0); }},
      {"colour range", 9, 11, [] {
         crange.start(_rgba{255, 0, 0, 255});
         crange.hueRange.val = 0.7f;
         crange.confirm();
       }},
      {"refine edge", 9, 12, [this] {
         // The rectangle is made while recording, so it becomes an action of its own and the
         // replay has the same selection to refine.
         rect(kToolRectSelect, 60, 60, 200, 200);
         const float v[5] = {0.8f, 0.5f, 0.3f, 0.2f, 0};
         refedge.replay(v);
       }},
      {"dragged outline", 9, 13, [this] {
         rect(kToolRectSelect, 60, 60, 200, 200);
         // The drag is written straight into the cut's fields instead of being built up from
         // pointer moves.
         d().cut.selDragRef = {100, 100};
         d().cut.selDragMoved = {25, -15};
         d().cut.moveSelection(d(), 514, _cutinput{});
       }},
  };
  auto layer = [this] {
    std::vector<uint32_t> px;
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 300; x += 3) px.push_back(d().getPixelFromLayer(x, y, d().currentLayer));
    return px;
  };
  // A document without an active selection gives an empty list, so a selection that is missing on
  // one side only also shows as a difference.
  auto mask = [this] {
    const _DOCUMENT& dd = d();
    return dd.selection && dd.selectionActive ? std::vector<uint8_t>(dd.selection, dd.selection + 300 * 300)
                                              : std::vector<uint8_t>();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openDoc(1, 300, 300);
    script->init();
    script->startRecord();
    // Drawn inside the recording, so that the fresh document gets the same pixels before the
    // operation is replayed on them.
    stroke(40, 150, 260, 150);
    c.act();
    script->stopRecord();
    ASSERT_NE(last(c.type, c.subtype), nullptr);
    EXPECT_EQ(last(c.type, c.subtype)->step, 1);
    // Both results have to be read before the second document opens, since `d()` then refers to
    // that one.
    const std::vector<uint32_t> recorded = layer();
    const std::vector<uint8_t> selection = mask();

    openDoc(2, 300, 300);
    ASSERT_TRUE(playAll());
    EXPECT_EQ(layer(), recorded);
    EXPECT_EQ(mask(), selection);
  }
}

TEST_F(SelectActionTest, BrokenRecordsReplayNothing) {
  // Starts without a selection, so that one found at the end can only come from a broken record.
  d().selectDisable();
  struct Case {
    int type, subtype;
    std::vector<int32_t> ivals;
    std::vector<float> fvals;
  };
  // Counts inside a record are not to be believed: the first one claims 1000 points, which would
  // need 2000 floats, and has four.
  const Case cases[] = {
      {9, 4, {1000, kToolLasso, 1}, {1, 2, 3, 4}},          // more points than values
      {9, 4, {-1, kToolLasso, 1}, {1, 2}},
      {9, 5, {kToolRectSelect}, {1, 2, 3, 4}},            // values missing
      {9, 5, {kToolRectSelect, 0, 0}, {1, 2, 3}},
      {9, 6, {kToolWand, 10, 10}, {30, 0, 0, 0}},
      {9, 0, {12345, 0, 0}, {}},                          // no layer at that position
      {10, 1, {0, 10, 10}, {30}},
      {10, 2, {0, 999, 0, 0, 10, 10, 0}, {}},             // stops that are not there
      {9, 10, {0, 0, 0, 333, 5, 0}, std::vector<float>(16, 1.0f)},  // a bundle past the list
      {9, 11, {0, 0, 1, 0, 11}, std::vector<float>(41, 0.5f)},   // eleven samples
      {9, 11, {0, 0, 1, 0, 3}, std::vector<float>(16, 0.5f)},    // samples past the list
      {9, 12, {}, {0.5f, 0.5f, 0.2f}},
      {9, 13, {}, {1, 2, 3}},
      {9, 13, {}, {3e9f, 0, 0, 0}},                      // a drag no int holds
      {10, 3, {}, {100, 100, 100}},
      {10, 4, {}, std::vector<float>(13, 120.0f)},
      {10, 5, {}, {0.5f}},
      {9, 77, {}, {}},
      {10, -3, {}, {}},
  };
  for (const Case& c : cases) {
    _action& a = push(c.type);
    a.subtype = c.subtype;
    // Marked as history steps like real records, although the history must not move when they are
    // skipped.
    a.step = 1;
    a.ivals = c.ivals;
    a.fvals = c.fvals;
  }
  const int steps = d().ctrlz.pos;
  // Playback has to run through to the end: a broken record is passed over and does not stop the
  // ones behind it.
  ASSERT_TRUE(playAll());
  EXPECT_EQ(d().ctrlz.pos, steps);
  EXPECT_FALSE(d().selectionActive && d().selection);
}

}  // namespace
