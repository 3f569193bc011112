// The colour-correction action: the float list it writes and the state it
// restores, also for long curves, several masks and damaged lists.
#include <gtest/gtest.h>

#include <cmath>

#include "colourcorrection/fraw.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "script/script_hooks.h"
#include "script_fixture.h"

namespace {

class ColourActionTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!fraw) {
      own = new _fraw;
      fraw = own;
    }
  }
  void TearDown() override {
    if (own) {
      fraw = nullptr;
      delete own;
      own = nullptr;
    }
    ScriptTest::TearDown();
  }
  // The action a confirmed correction of the current state writes.
  const _action& recordOne() {
    script->init();
    script->startRecord();
    script->addRecord(13);
    script->stopRecord();
    return script->actions[size_t(script->count - 1)];
  }
  _fraw* own = nullptr;
};

// Walks curve records from `at`, returning the position after `n` of them.
size_t skipCurves(const std::vector<float>& v, size_t at, int n, std::vector<int>* sizes = nullptr) {
  for (int i = 0; i < n && at < v.size(); ++i) {
    const int points = int(v[at]);
    if (sizes) sizes->push_back(points);
    at += 1 + 7 * size_t(points);
  }
  return at;
}

TEST_F(ColourActionTest, SlidersAloneStoreFifteenCurvesAndNoMasks) {
  fraw->masks.clear();
  fraw->sliders[kSlotBrightness].val = 0.7f;
  const _action& a = recordOne();
  ASSERT_EQ(a.type, 13);
  EXPECT_EQ(a.step, 1);
  ASSERT_GT(a.fvals.size(), 14u);
  EXPECT_EQ(a.fvals[0], 172);
  EXPECT_EQ(a.fvals[7], 0.7f);  // slot 2 after the opacity and slots 0, 1
  std::vector<int> sizes;
  const size_t after = skipCurves(a.fvals, 14, 15, &sizes);
  EXPECT_EQ(sizes.size(), 15u);
  for (int c : {5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(sizes[size_t(c)], 2) << c;
  ASSERT_LT(after + 13, a.fvals.size());
  EXPECT_EQ(a.fvals[after + 13], 0);  // the mask count
}

TEST_F(ColourActionTest, MasksAndLongCurvesReplayAsRecorded) {
  fraw->masks.assign(2, _colormaskrec());
  fraw->masks[1].useLum = true;
  fraw->masks[1].maskShift2.val = 0.8f;
  _graphminibase& master = fraw->curves[kCurveRgbMaster];
  master.points.clear();
  for (int i = 0; i < 200; ++i) master.points.push_back(curvePoint(i / 199.0, 1 - i / 199.0));
  master.count = 200;
  fraw->blendMode = 3;
  const _action& a = recordOne();

  fraw->masks.assign(5, _colormaskrec());
  master.reset(0);
  fraw->blendMode = 0;
  ASSERT_TRUE(script->applyColorcorrection(a));
  ASSERT_EQ(fraw->masks.size(), 2u);
  EXPECT_TRUE(fraw->masks[1].useLum);
  EXPECT_EQ(fraw->masks[1].maskShift2.val, 0.8f);
  EXPECT_EQ(fraw->curMask, 0);
  EXPECT_EQ(fraw->curves[kCurveRgbMaster].points.size(), 200u);
  EXPECT_EQ(fraw->blendMode, 3);

  // The curve functions read and write one record at a position.
  script->pos = script->count - 1;
  int at = 14;
  _graphminibase g;
  ASSERT_TRUE(script->graphminibaseFromParamf(&g, &at));
  EXPECT_EQ(g.points.size(), fraw->curves[0].points.size());
}

// A correction over a stroke, recorded and replayed on an equal document,
// gives the same pixels; the window's editors show the replayed curves.
TEST_F(ColourActionTest, ACorrectionReplaysToTheSamePixelsAndShowsItsCurves) {
  auto layer = [this] {
    std::vector<uint32_t> px;
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 300; x += 3) px.push_back(d().getPixelFromLayer(x, y, d().currentLayer));
    return px;
  };
  script->init();
  script->startRecord();
  stroke(40, 150, 260, 150);
  ASSERT_TRUE(fraw->Start());
  _graphminibase& red = fraw->curves[kCurveRgbMaster + 1];
  red.points = {curvePoint(0, 0), curvePoint(0.4, 0.8), curvePoint(1, 1)};
  red.count = 3;
  fraw->rgbUsed = true;
  fraw->setPolzunParam(185, 0.85f);
  while (fraw->tablesDone < kTableSlices) fraw->createTables();
  fraw->confirm();
  script->stopRecord();
  ASSERT_FALSE(subtypesOf(13).empty());
  const std::vector<uint32_t> recorded = layer();

  openDoc(2, 300, 300);
  ccwin::editors()[1].copyFromGraphminibase(_graphminibase());
  scripthooks.showCorrectionCurves = ccwin::loadCurveEditors;
  const bool played = playAll();
  scripthooks.showCorrectionCurves = nullptr;
  ASSERT_TRUE(played);
  EXPECT_FALSE(fraw->running);
  EXPECT_EQ(cd, 2);
  EXPECT_EQ(layer(), recorded);
  EXPECT_EQ(ccwin::editors()[1].count, 3);
}

TEST_F(ColourActionTest, DamagedListsChangeNothing) {
  fraw->masks.assign(1, _colormaskrec());
  const _action good = recordOne();
  fraw->masks.assign(4, _colormaskrec());
  fraw->blendMode = 5;
  std::vector<std::vector<float>> bad;
  for (size_t n : {size_t(0), size_t(1), size_t(13), size_t(20), good.fvals.size() / 2, good.fvals.size() - 1})
    bad.emplace_back(good.fvals.begin(), good.fvals.begin() + std::ptrdiff_t(n));
  std::vector<float> huge = good.fvals;
  huge[14] = 1e9f;  // a curve of more points than the list holds
  bad.push_back(huge);
  std::vector<float> nan = good.fvals;
  nan[5] = std::nanf("");
  bad.push_back(nan);
  std::vector<float> layout = good.fvals;
  layout[0] = 171;
  bad.push_back(layout);
  for (size_t i = 0; i < bad.size(); ++i) {
    _action a;
    a.type = 13;
    a.fvals = bad[i];
    EXPECT_FALSE(script->applyColorcorrection(a)) << i;
    EXPECT_EQ(fraw->masks.size(), 4u) << i;
    EXPECT_EQ(fraw->blendMode, 5) << i;
  }
}

}  // namespace
