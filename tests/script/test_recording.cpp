// Recording: the kinds each stroke writes, the growth of the list, the lazy
// brush, aid and flip actions, the replacing colour action, and strokes on
// the mixing pad.
#include <gtest/gtest.h>

#include "brush/double_brush.h"
#include "script_fixture.h"

namespace {

using Kinds = std::vector<int>;

// The first stroke brings eight opening actions with it, so the strokes sit at indices 8 and 9.
// The second adds only itself because nothing changed in between.
TEST_F(ScriptTest, TwoStrokesWithAnUnchangedBrushWriteTheOpeningActionsOnce) {
  openDoc(1, 1000, 1000);
  script->startRecord();
  stroke(100, 100, 300, 200);
  stroke(400, 400, 600, 450);
  EXPECT_EQ(kinds(), (Kinds{14, 8, 15, 4, 1, 3, 6, 7, 0, 0}));
  const _action& s = script->actions[8];
  EXPECT_EQ(s.step, 1);
  EXPECT_GE(s.points.size(), 3u);
  EXPECT_EQ(s.slot, 0);
  EXPECT_EQ(script->pos, 10);
  EXPECT_FLOAT_EQ(script->recWidth, 1000);
}

TEST_F(ScriptTest, TheListGrowsInBlocksOfAHundredAheadOfTheCount) {
  script->init();
  // Recording is switched on directly, since startRecord would write opening actions and shift the
  // counts.
  script->mode = 3;
  // Pairs of records written so far and expected list size. From the second record on, these sizes
  // leave at least a hundred spare entries: 200 after record 100, 300 after record 101.
  const std::vector<std::pair<int, size_t>> sizes = {{1, 100}, {2, 200}, {100, 200}, {101, 300}};
  int done = 0;
  for (auto [record, size] : sizes) {
    // done carries over between the pairs, so only the missing records are added each time.
    for (; done < record; ++done) script->addRecord(16);
    EXPECT_EQ(script->actions.size(), size) << "after record " << record;
    EXPECT_EQ(script->pos, record);
  }
}

TEST_F(ScriptTest, ChangedBrushValuesAreRecordedBeforeTheStrokeControlsFirst) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  const int before = script->count;
  brushf[0].opacity.val = 0.5f;
  brushf[0].size.val = 33;
  brushf[0].ctrl[3].usePressure = 1;
  stroke(100, 300, 300, 400);
  // Three brush changes, then the stroke. The opacity is changed first here, yet the list has the
  // control (100), the size (0) and the opacity (17), so the order does not follow that of the
  // edits.
  EXPECT_EQ(kinds(before), (Kinds{2, 2, 2, 0}));
  const _action& c = script->actions[size_t(before)];
  EXPECT_EQ(c.subtype, 100);
  ASSERT_EQ(c.fvals.size(), 23u);
  // The first of the 23 values is the number of the control.
  EXPECT_EQ(c.fvals[0], 3);
  EXPECT_EQ(script->actions[size_t(before + 1)].subtype, 0);
  // A value change stores the old value and then the new one.
  EXPECT_EQ(script->actions[size_t(before + 1)].fvals, (std::vector<float>{20, 33}));
  EXPECT_EQ(script->actions[size_t(before + 2)].subtype, 17);
}

TEST_F(ScriptTest, ManyChangesBeforeOneStrokeAllFindRoom) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  // Every control and a run of values change at once: far more than the
  // hundred spare entries.
  for (int c = 0; c < kControls; ++c) brushf[0].ctrl[c].useRandom ^= 1, brushf[0].ctrl[c].useSpeed ^= 1;
  for (_property* p : {&brushf[0].size, &brushf[0].opacity, &brushf[0].spacing, &brushf[0].jitter,
                       &brushf[0].angle, &brushf[0].hale, &brushf[0].blending, &brushf[0].squeeze})
    p->val *= 0.5f, p->min += 0.01f;
  const int before = script->count;
  stroke(100, 300, 300, 400);
  // Eight properties change both value and minimum, which gives 16 actions besides the controls;
  // the last one is the stroke.
  EXPECT_EQ(script->count - before, kControls + 16 + 1);
  EXPECT_EQ(script->actions[size_t(script->count - 1)].type, 0);
  EXPECT_GT(script->actions.size(), size_t(script->count));
}

// The brush panel's checks go under the numbers whose texts the Script panel
// shows for them.
TEST_F(ScriptTest, BrushChecksAreRecordedUnderTheirPanelNumbers) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  _brush& b = brushf[0];
  const std::pair<uint8_t*, int> cases[] = {
      {&b.strokeFlags[0], 53}, {&b.strokeFlags[1], 54}, {&b.ownBlend, 63}, {&b.pickUp, 71}};
  for (auto [flag, number] : cases) {
    SCOPED_TRACE(number);
    *flag = *flag ? 0 : 1;
    const int before = script->count;
    // The call in the condition does the work, repeated until it returns nonzero. Ten rounds at
    // most keep a comparison that never settles from hanging the test.
    for (int i = 0; i < 10 && script->compareBrushParams() == 0; ++i) {
    }
    ASSERT_EQ(script->count, before + 1);
    const _action& a = script->actions[size_t(before)];
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.subtype, number);
    // The flag has already been switched, so its negation is the old value, which comes first.
    EXPECT_EQ(a.fvals, (std::vector<float>{float(!*flag), float(*flag)}));
    *flag = *flag ? 0 : 1;
    // Records the switch back too, so that the next flag starts from a brush the script already
    // knows.
    script->compareBrushParams();
  }
  script->stopRecord();
}

// One byte holds double mode (70) and, while it is on, whether the partner
// masks rather than paints (78): a change records each of the two it
// switched, and replaying them onto the brush as it was gives the same byte.
TEST_F(ScriptTest, DoubleModeAndPartnerMaskingAreRecordedApart) {
  struct Case {
    uint8_t from, to;
    std::vector<int> numbers;
  };
  // Leaving masking for off writes 70 alone, because partner masking counts only while double mode
  // is on. Going from off to masking needs both numbers, 70 first.
  const Case cases[] = {
      {kDoubleOff, kDoublePainting, {70}},      {kDoubleOff, kDoubleMasking, {70, 78}},
      {kDoublePainting, kDoubleMasking, {78}},  {kDoubleMasking, kDoublePainting, {78}},
      {kDoubleMasking, kDoubleOff, {70}},
  };
  script->startRecord();
  stroke(100, 100, 300, 200);
  _brush& b = brushf[0];
  auto recordAll = [&] {
    for (int i = 0; i < 10 && script->compareBrushParams() == 0; ++i) {
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " to " << int(c.to));
    // The starting state is recorded before the count is taken, so only the change from it to the
    // target is examined.
    b.doubleOn = c.from;
    recordAll();
    const int before = script->count;
    b.doubleOn = c.to;
    recordAll();
    std::vector<int> numbers;
    for (int i = before; i < script->count; ++i) numbers.push_back(script->actions[size_t(i)].subtype);
    EXPECT_EQ(numbers, c.numbers);
    b.doubleOn = c.from;
    // Plays just the new actions onto the starting state, without a full playback. The position
    // ends at the count, where the next case goes on recording.
    for (script->pos = before; script->pos < script->count; ++script->pos) script->play_changeBrushParam();
    EXPECT_EQ(b.doubleOn, c.to);
  }
  script->stopRecord();
}

TEST_F(ScriptTest, ABrushMetAgainWritesOnlyTheChange) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  currentBrush = 1;
  brush = &brushf[1];
  int before = script->count;
  stroke(100, 300, 300, 400);
  // A brush not met before is written in full (3) after the choice of it (1). On the return to
  // brush 0 only the choice is needed, since its values have not changed.
  EXPECT_EQ(kinds(before), (Kinds{1, 3, 0}));
  currentBrush = 0;
  brush = &brushf[0];
  before = script->count;
  stroke(100, 500, 300, 600);
  EXPECT_EQ(kinds(before), (Kinds{1, 0}));
  EXPECT_EQ(script->actions[size_t(before)].ivals, (std::vector<int>{0}));
  EXPECT_EQ(script->brushes, (std::vector<int>{0, 1}));
}

TEST_F(ScriptTest, FiveColourPicksLeaveOneColourActionWithTheLastColour) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  const int before = script->count;
  for (int i = 1; i <= 5; ++i) {
    maincolor = {float(10 * i), 20, 30, 255};
    script->addRecord(4);
  }
  // Each pick overwrites the colour action before it, so the single one left holds the fifth red,
  // 10 * 5 = 50.
  EXPECT_EQ(kinds(before), (Kinds{4}));
  EXPECT_EQ(script->actions[size_t(before)].fvals[0], 50);
}

TEST_F(ScriptTest, AViewFlipBetweenStrokesComesBeforeTheBrushActions) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  const int before = script->count;
  d().mirrorView = 1;
  brushf[0].size.val = 30;
  stroke(100, 300, 300, 400);
  EXPECT_EQ(kinds(before), (Kinds{11, 2, 0}));
  // A view flip is no history step, so it has step 0; its integer is the new state of the view.
  EXPECT_EQ(script->actions[size_t(before)].step, 0);
  EXPECT_EQ(script->actions[size_t(before)].ivals, (std::vector<int>{1}));
}

TEST_F(ScriptTest, AStrokeOnTheMixingPadWritesNothing) {
  script->startRecord();
  const int pos = script->pos, count = script->count;
  // Document 0 is the mixing pad. The current document is put back before the checks, so a failure
  // there does not leave the pad selected.
  cd = 0;
  script->addRecord(0);
  cd = 1;
  EXPECT_EQ(script->pos, pos);
  EXPECT_EQ(script->count, count);
}

// Outside a recording deny returns false and stays silent; while recording it returns true and
// shows one message, so callers can use the result to stop.
TEST_F(ScriptTest, DenyTellsOnlyWhileRecording) {
  EXPECT_FALSE(script->deny());
  EXPECT_TRUE(messages.empty());
  script->startRecord();
  EXPECT_TRUE(script->deny());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Can not perform this action while recording the script");
}

}  // namespace
