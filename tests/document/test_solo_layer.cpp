// Solo and isolate view: solo keeps what belongs to the chosen layer and
// gives every flag back, isolate dims the rest in the composite and follows
// the current layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/test_support.h"
#include "doc_fixture.h"
#include "document/solo_layer.h"
#include "files/cvd_format.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Stack, bottom up: 0 paper, 1 clip base, 2 clipped onto 1, 3 inside folder
// 5, 4 mask of 3 (inside 5), 5 the folder, 6 hidden at the top.
class SoloTest : public DocTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    openDocument(256, 128, 7);
    _layer* L = d().layers;
    L[2].clipping = 1;
    L[3].parent = 5;
    L[4].parent = 5;
    L[4].isMask = 1;
    L[5].isFolder = 1;
    L[6].visible = 0;
    // The tile at the canvas origin.
    const int t = tilegrid::gridMargin >> tilegrid::tileShift;
    for (int s : {0, 1, 2, 3, 6}) {
      fillTiles(L[s], {{t, t}});
      L[s].calculateMinmaxtileAll();
      L[s].calculateOpt();
    }
    d().currentLayer = 0;
    d().bundle.slots.assign(1, 0);
  }
  void TearDown() override {
    DocTest::TearDown();
    delete[] wnd;
    wnd = nullptr;
  }
  std::vector<int> flags() {
    std::vector<int> v;
    for (int s = 0; s < 7; ++s) v.push_back(d().layers[s].visible);
    return v;
  }
  _sololayer& solo() { return d().solo; }
};

}  // namespace

TEST_F(SoloTest, SoloKeepsWhatBelongsToTheLayer) {
  struct Case {
    int target;
    std::vector<int> visible;
  };
  const Case cases[] = {
      {3, {0, 0, 0, 1, 1, 1, 0}},  // inside a folder: the folder chain stays
      {5, {0, 0, 0, 1, 1, 1, 0}},  // a folder: everything inside it
      {2, {0, 1, 1, 0, 1, 0, 0}},  // a clipped layer: its clip base
      {6, {0, 0, 0, 0, 1, 0, 1}},  // a hidden layer is shown while solo is on
  };
  const std::vector<int> before = flags();
  for (const Case& c : cases) {
    solo().enterToSolo(c.target);
    EXPECT_EQ(flags(), c.visible) << "solo on " << c.target;
    solo().exitFromSolo();
    EXPECT_EQ(flags(), before) << "after solo on " << c.target;
  }
  EXPECT_EQ(solo().soloOn, 0);
}

TEST_F(SoloTest, NestedSoloRestoresTheFlagsFromBeforeTheFirst) {
  const std::vector<int> before = flags();
  solo().enterToSolo(3);
  ASSERT_EQ(d().layers[0].visible, 0);
  // A second solo on a hidden layer starts from the flags before the first.
  solo().enterToSolo(0);
  EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(solo().soloOn, 1);
  // While solo is on, files get the flags from before solo.
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(_sololayer::getRealLayerVisible(1, s), bool(before[size_t(s)])) << "slot " << s;
  // Solo on the visible layer leaves solo.
  solo().enterToSolo(0);
  EXPECT_EQ(solo().soloOn, 0);
  EXPECT_EQ(flags(), before);
  EXPECT_EQ(_sololayer::getRealLayerVisible(1, 6), false);
}

TEST_F(SoloTest, QuickMaskBlocksEnteringOnly) {
  d().quickMask.on = 1;
  solo().enterToSolo(3);
  EXPECT_EQ(solo().soloOn, 0);
  solo().enterToIsolate(3, false, true);
  EXPECT_EQ(solo().isolateOn, 0);
  d().quickMask.on = 0;
  solo().enterToSolo(3);
  d().quickMask.on = 1;
  solo().enterToSolo(3);  // visible: leaves
  EXPECT_EQ(solo().soloOn, 0);
  d().quickMask.on = 0;
}

TEST_F(SoloTest, IsolateDimsTheOthersInTheComposite) {
  _layer* L = d().layers;
  L[3].visible = 0;  // leave the paper layer alone over the white background
  L[1].visible = L[2].visible = 0;
  solo().enterToIsolate(0, false, true);
  ASSERT_EQ(solo().isolateOn, 1);
  EXPECT_EQ(solo().calcOpacForLayer(0), 1.0f) << "the current layer is never dimmed";
  EXPECT_EQ(solo().calcOpacForLayer(5), 1.0f) << "folders are not dimmed";
  EXPECT_EQ(solo().calcOpacForLayer(4), 1.0f) << "masks are not dimmed";
  EXPECT_EQ(solo().calcOpacForLayer(6), 0.2f);
  EXPECT_EQ(solo().calcOpacForLayer(-1), 1.0f);
  EXPECT_EQ(solo().calcOpacForLayer(300), 1.0f);
  EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 1, 1, 0})) << "isolate changed a flag";

  // Grey 128 over white: the current layer at full strength, a dimmed one at
  // a fifth.
  auto composite = [&] {
    d().refresh();
    d().remakeUnderlayerInstant();
    d().makeRenderData();
    return int(d().renderdata[0]);
  };
  EXPECT_NEAR(composite(), 128, 1);
  L[6].visible = 1;
  L[0].visible = 0;
  EXPECT_NEAR(composite(), 255 - 0.2 * 127, 2);
  solo().exitFromIsolate();
  EXPECT_NEAR(composite(), 128, 1);
}

TEST_F(SoloTest, IsolateFollowsTheCurrentLayerWithinATenthOfASecond) {
  solo().enterToIsolate(0, false, true);
  ASSERT_TRUE(solo().isLayerInStartbuf(0));
  d().currentLayer = 6;
  FPSherz = 0.06;
  solo().calcOnChangeLayerIso(false);
  EXPECT_TRUE(solo().isLayerInStartbuf(0)) << "re-evaluated before 0.1 s";
  solo().calcOnChangeLayerIso(false);
  EXPECT_FALSE(solo().isLayerInStartbuf(0)) << "not re-evaluated after 0.1 s";
  EXPECT_EQ(solo().calcOpacForLayer(6), 1.0f);
  // With the set empty only the current layer stays at full opacity.
  solo().calcOnChangeLayerIso(true);
  EXPECT_EQ(solo().calcOpacForLayer(0), 0.2f);
  EXPECT_EQ(solo().calcOpacForLayer(6), 1.0f);
  // A folder made current keeps its members at full opacity.
  d().currentLayer = 5;
  solo().calcOnChangeLayerIso(true);
  EXPECT_EQ(solo().calcOpacForLayer(3), 1.0f);
  EXPECT_EQ(solo().calcOpacForLayer(1), 0.2f);
  FPSherz = 0;
}

TEST_F(SoloTest, SavingDuringSoloKeepsTheRealVisibility) {
  macProfilePath();
  gtemp.quietFl = 1;  // no progress box: there is no interface
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  const std::vector<int> before = flags();
  solo().enterToSolo(3);
  ASSERT_NE(flags(), before);
  const std::string folder = cvtest::freshFolder("solo_save");
  const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"/solo.cvd";
  ASSERT_TRUE(saveCvdFormat(path));
  EXPECT_EQ(solo().soloOn, 1) << "saving left solo";
  d().modified = 2;
  d().path.clear();
  ASSERT_EQ(loadCvdFormat(path), 1);
  ASSERT_EQ(cd, 2);
  for (int s = 0; s < 7; ++s) EXPECT_EQ(int(doc[2].layers[s].visible), before[size_t(s)]) << "slot " << s;
  messageBoxHook = nullptr;
  gtemp.quietFl = 0;
}
