// The hovered-layer highlight: the coverage it computes per window pixel,
// masks and covering layers, the thread's cancel, which results may be
// shown, and the flash and upload of the program's idle turn.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../document/layer_fixture.h"
#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "app/aids_slots.h"
#include "platform/platform_globals.h"

using namespace layerpaint;

namespace {

class Highlight : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    if (::testing::Test::IsSkipped()) return;
    shinel = _shinelayers();
    saved = shinelRectHook;
    savedUpload = shinelUploadHook;
    shinelRectHook = nullptr;
    shinelUploadHook = nullptr;
  }
  void TearDown() override {
    shinel.Cancel();
    shinel = _shinelayers();
    shinelRectHook = saved;
    shinelUploadHook = savedUpload;
    LayerFixture::TearDown();
  }
  // The view at 100 % with the canvas at the window's origin.
  _shineview view() { return _shineview{0, 0, 0, 1, 0}; }
  bool compute(int slot, bool cover) {
    return shinel.compute(d(), slot, view(), cover, shinel.generation.load());
  }
  int at(const uint8_t* b, int x, int y) { return b[y * shinel.rWidth + x]; }
  void (*saved)(int&, int&, int&, int&) = nullptr;
  void (*savedUpload)() = nullptr;
};

}  // namespace

TEST_F(Highlight, CoverageIsExactlyTheLayersPixels) {
  build({{"A", 'l'}}, 300, 200);
  fillAlpha(L("A"), 50, 40, 60, 50, 255);
  fillAlpha(L("A"), 100, 100, 101, 101, 77);
  shinel.setRectTo(0, 0, 300, 200);
  ASSERT_TRUE(compute(S("A"), false));
  int covered = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const int v = at(shinel.buf, x, y);
      const bool inside = x >= 50 && x < 60 && y >= 40 && y < 50;
      if (inside) EXPECT_EQ(v, 255) << x << "," << y;
      else if (x == 100 && y == 100) EXPECT_EQ(v, 77);
      else EXPECT_EQ(v, 0) << x << "," << y;
      covered += v == 255;
    }
  EXPECT_EQ(covered, 100);
  // A rectangle that starts further in keeps its own origin.
  shinel.setRectTo(40, 30, 300, 200);
  ASSERT_TRUE(compute(S("A"), false));
  EXPECT_EQ(at(shinel.buf, 10, 10), 255);
  EXPECT_EQ(at(shinel.buf, 9, 10), 0);
}

TEST_F(Highlight, MaskPolarityAndCoveringLayers) {
  build({{"A", 'l'}, {"M", 'm'}, {"C", 'l'}, {"D", 'l'}}, 100, 100);
  fillAlpha(L("A"), 0, 0, 40, 40, 255);
  const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
  fill(L("M"), 0, 0, 10, 10, white);
  fill(L("M"), 10, 0, 20, 10, black);
  shinel.setRectTo(0, 0, 100, 100);
  L("M").maskBlack = 1;
  ASSERT_TRUE(compute(S("M"), false));
  EXPECT_EQ(at(shinel.buf, 5, 5), 255) << "white areas";
  EXPECT_EQ(at(shinel.buf, 15, 5), 0);
  L("M").maskBlack = 0;
  ASSERT_TRUE(compute(S("M"), false));
  EXPECT_EQ(at(shinel.buf, 5, 5), 0) << "black areas";
  EXPECT_GE(at(shinel.buf, 15, 5), 254);

  // Above A: C opaque and normal over x < 20, D in another blend mode over
  // 20 <= x < 30.
  fillAlpha(L("C"), 0, 0, 20, 40, 255);
  fillAlpha(L("D"), 20, 0, 30, 40, 255);
  L("D").blendmode = 3;
  L("M").visible = 0;
  ASSERT_TRUE(compute(S("A"), true));
  ASSERT_NE(shinel.upBuf, nullptr);
  EXPECT_EQ(at(shinel.upBuf, 5, 20), 255);
  EXPECT_EQ(at(shinel.upBuf, 25, 20), 127);
  EXPECT_EQ(at(shinel.upBuf, 35, 20), 0);
  EXPECT_EQ(at(shinel.upBuf, 60, 20), 0) << "only where the layer itself covers";
}

TEST_F(Highlight, CancelStopsTheThreadAndOnlyAMatchingResultShows) {
  build({{"A", 'l'}, {"B", 'l'}}, 1600, 1000);
  fillAlpha(L("A"), 0, 0, 1600, 1000, 255);
  fillAlpha(L("B"), 0, 0, 1600, 1000, 128);
  shinel.setRectTo(0, 0, 1600, 1000);
  d().canvas.scale = 1, d().canvas.posx = d().canvas.posy = 0, d().canvas.angle = 0;
  shinel.startMakeBuf_forThread(S("A"));
  EXPECT_EQ(shinel.state.load(), 1);
  const auto t0 = std::chrono::steady_clock::now();
  shinel.Cancel();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(took, 0.15);
  EXPECT_EQ(shinel.state.load(), 0);
  EXPECT_EQ(shinel.layer, -1);
  EXPECT_EQ(shinel.running.load(), 0) << "no worker is left reading the document";

  // A finished computation is shown only for its document, layer and view.
  shinel.setRectTo(0, 0, 200, 100);
  shinel.startMakeBuf_forThread(S("A"));
  for (int i = 0; i < 2000 && shinel.state.load() == 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(shinel.state.load(), 2);
  shinel.onTimer(0.01f, true, false);  // the upload (no GL here: the buffers are taken)
  EXPECT_EQ(shinel.state.load(), 0);
  EXPECT_TRUE(shinel.showFor(cd, view(), true));
  _shineview zoomed = view();
  zoomed.scale = 2;
  EXPECT_FALSE(shinel.showFor(cd, zoomed, true)) << "another view";
  EXPECT_FALSE(shinel.showFor(cd + 1, view(), true)) << "another document";
  shinel.layer = S("B");
  EXPECT_FALSE(shinel.showFor(cd, view(), true)) << "another layer";
  shinel.layer = S("A");
  EXPECT_FALSE(shinel.showFor(cd, view(), false)) << "the pick mode has ended";
}

// The program's idle turn runs the flash by the turn's time and takes a
// finished coverage over once; a rebuilding underlayer holds the flash at
// its start and a slow turn leaves it where it was.
TEST_F(Highlight, TheIdleTurnRunsTheFlashAndTakesAResultOnce) {
  build({{"A", 'l'}}, 100, 100);
  fillAlpha(L("A"), 0, 0, 10, 10, 255);
  const double savedHerz = FPSherz;
  shinel.flash = 1, shinel.flashTime = 0;
  FPSherz = 0.02;
  aidsIdleTurn();
  EXPECT_FLOAT_EQ(shinel.flashTime, 0.02f);
  aidsIdleTurn();
  EXPECT_NEAR(shinel.flashTime, 0.02f + (1 - 0.02f * 0.02f * 0.02f) * 0.02f, 1e-6);
  FPSherz = 0.2;  // a slow turn
  const float before = shinel.flashTime;
  aidsIdleTurn();
  EXPECT_FLOAT_EQ(shinel.flashTime, before);
  d().rebuildUnder = 1;
  FPSherz = 0.02;
  aidsIdleTurn();
  EXPECT_FLOAT_EQ(shinel.flashTime, 0) << "the flash starts over while the underlayer is rebuilt";
  d().rebuildUnder = 0;
  int turns = 0;
  while (shinel.flash && turns < 1000) aidsIdleTurn(), ++turns;
  EXPECT_FALSE(shinel.flash);
  EXPECT_GT(turns, 25) << "a little over half a second at 50 turns a second";
  EXPECT_LT(turns, 40);

  // A finished pick-mode coverage is taken over by the next turn.
  shinel.setRectTo(0, 0, 100, 100);
  ASSERT_TRUE(compute(S("A"), false));
  shinel.layer = S("A");
  shinel.state.store(2);
  aidsIdleTurn();
  EXPECT_EQ(shinel.state.load(), 0);
  EXPECT_EQ(shinel.buf, nullptr) << "the buffers went to the textures";
  EXPECT_EQ(shinel.texLayer, S("A"));
  FPSherz = savedHerz;
}
