// Making another layer current, showing and hiding layers, and picking the
// layer under a point: what the compositor is asked to rebuild, and which
// layer a click finds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layer_fixture.h"
#include "platform/platform_globals.h"

using namespace layerpaint;

class LayerCurrent : public LayerFixture {
 protected:
  // A at tile (0, 0), B at tile (1, 0), C at tile (0, 1) of a 512 x 512 canvas.
  void threeLayers() {
    build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}}, 512, 512);
    fillAlpha(L("A"), 0, 0, 128, 128, 255);
    fillAlpha(L("B"), 130, 10, 140, 20, 255);
    fillAlpha(L("C"), 5, 300, 10, 310, 255);
  }
  std::vector<uint8_t> underlayer() {
    const size_t n = size_t(d().canvas.width) * d().canvas.height * 4;
    return std::vector<uint8_t>(d().underlayer, d().underlayer + n);
  }
  void setRect(int x1, int y1, int x2, int y2) {
    _canvas& c = d().canvas;
    c.putx1 = x1, c.puty1 = y1, c.putx2 = x2, c.puty2 = y2;
  }
  void expectRect(int x1, int y1, int x2, int y2) {
    const _canvas& c = d().canvas;
    EXPECT_EQ(c.putx1, x1);
    EXPECT_EQ(c.puty1, y1);
    EXPECT_EQ(c.putx2, x2);
    EXPECT_EQ(c.puty2, y2);
  }
};

TEST_F(LayerCurrent, ChoosingAHigherLayerResumesWithoutClearing) {
  threeLayers();
  _DOCUMENT& D = d();
  D.changeLayer(S("A"));
  for (const char* to : {"B", "C"}) {
    SCOPED_TRACE(to);
    const int old = D.layers[D.currentLayer].arrange;
    D.rebuildUnder = 0;
    std::memset(D.underlayer, 77, size_t(512) * 512 * 4);
    const std::vector<uint8_t> before = underlayer();
    D.changeLayer(S(to));
    EXPECT_EQ(current(), to);
    EXPECT_EQ(D.rebuildUnder, 1);
    EXPECT_EQ(D.rebuildPos, old);  // below the old current layer all is in the underlayer
    EXPECT_EQ(underlayer(), before);
    EXPECT_EQ(bundle(), to);
  }
}

TEST_F(LayerCurrent, ChoosingALowerLayerRebuildsTheTilesBetween) {
  threeLayers();
  _DOCUMENT& D = d();
  std::memset(D.underlayer, 77, size_t(512) * 512 * 4);
  D.changeLayer(S("B"));
  EXPECT_EQ(D.rebuildUnder, 1);
  EXPECT_EQ(D.rebuildInRect, 1);
  EXPECT_EQ(D.rebuildPos, 0);
  expectRect(128, 0, 256, 128);  // position 1 down to B: B's tile
  // From C down to A the boxes of B and A are rebuilt; outside them the
  // underlayer is untouched.
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}}, 512, 512);
  fillAlpha(L("A"), 0, 0, 10, 10, 255);
  fillAlpha(L("B"), 130, 10, 140, 20, 255);
  std::memset(d().underlayer, 77, size_t(512) * 512 * 4);
  d().changeLayer(S("A"));
  expectRect(0, 0, 256, 128);
  EXPECT_EQ(d().rebuildInRect, 1);
  EXPECT_EQ(d().underlayer[(300 * 512 + 300) * 4], 77);

  // A mask between whose empty area hides makes it the whole canvas.
  build({{"A", 'l'}, {"B", 'l'}, {"BM", 'M'}, {"C", 'l'}}, 512, 512);
  fillAlpha(L("A"), 0, 0, 10, 10, 255);
  d().changeLayer(S("A"));
  EXPECT_EQ(d().rebuildInRect, 0);
  EXPECT_EQ(d().rebuildPos, 0);
  EXPECT_EQ(d().rebuildRefresh, 1);
}

TEST_F(LayerCurrent, AnOutOfStackSlotIsIgnored) {
  threeLayers();
  d().layers[200].arrange = -1;
  d().changeLayer(200);
  d().changeLayer(-5);
  EXPECT_EQ(current(), "C");
  EXPECT_EQ(d().rebuildUnder, 0);
}

TEST_F(LayerCurrent, HidingAboveUploadsBelowRebuilds) {
  threeLayers();
  _DOCUMENT& D = d();
  D.changeLayer(S("B"));
  D.rebuildUnder = 0;
  D.needUpload.store(0);
  L("C").visible = 0;
  D.layerVisible(S("C"), false);
  EXPECT_EQ(D.rebuildUnder, 0);
  EXPECT_EQ(D.needUpload.load(), 1);
  expectRect(0, 256, 128, 384);  // C's tile, one tile added to the maxima
  EXPECT_EQ(script->iargs[0], 12);
  EXPECT_EQ(script->iargs[1], 2);

  D.needUpload.store(0);
  L("A").visible = 0;
  D.layerVisible(S("A"), false);
  EXPECT_EQ(D.rebuildUnder, 1);
  EXPECT_EQ(D.rebuildInRect, 1);
  EXPECT_EQ(D.rebuildRefresh, 1);
  EXPECT_EQ(D.needUpload.load(), 1);
  expectRect(0, 0, 128, 128);
  EXPECT_EQ(D.underlayer[0], 255);  // cleared to the white background
}

TEST_F(LayerCurrent, HidingAFolderEmptiesItsMembersOpaqueTiles) {
  build({{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}, {"T", 'l'}}, 512, 512);
  fillAlpha(L("A"), 0, 0, 384, 384, 255);
  fillAlpha(L("B"), 0, 0, 384, 384, 255);
  L("A").calculateOpt();
  L("B").calculateOpt();
  ASSERT_GT(L("A").optCount, 0);
  L("F").visible = 0;
  d().layerVisible(S("F"), false);
  EXPECT_EQ(L("A").optCount, 0);
  EXPECT_EQ(L("B").optCount, 0);
  L("F").visible = 1;
  d().layerVisible(S("F"), true);
  EXPECT_GT(L("A").optCount, 0);
  EXPECT_GT(L("B").optCount, 0);
}

TEST_F(LayerCurrent, PickingTable) {
  struct Case {
    const char* what;
    void (*setup)(LayerFixture&);
    const char* expected;
  };
  // BOT is opaque everywhere; X has an opaque pixel at (20, 20) unless the case says otherwise.
  const Case cases[] = {
      {"plain", [](LayerFixture&) {}, "X"},
      {"alpha 10 is missed", [](LayerFixture& f) { fillAlpha(f.L("X"), 20, 20, 21, 21, 10); }, "BOT"},
      {"alpha 11 is found", [](LayerFixture& f) { fillAlpha(f.L("X"), 20, 20, 21, 21, 11); }, "X"},
      {"locked", [](LayerFixture& f) { f.L("X").locked = 1; }, "BOT"},
      {"hidden", [](LayerFixture& f) { f.L("X").visible = 0; }, "BOT"},
      {"hidden folder", [](LayerFixture& f) { f.L("F").visible = 0; }, "BOT"},
      {"folder mask luma 9",
       [](LayerFixture& f) {
         const uint8_t px[4] = {9, 9, 9, 255};
         fill(f.L("FM"), 0, 0, 64, 64, px);
       },
       "BOT"},
      {"folder mask luma 10",
       [](LayerFixture& f) {
         const uint8_t px[4] = {10, 10, 10, 255};
         fill(f.L("FM"), 0, 0, 64, 64, px);
       },
       "X"},
      {"own mask luma 9",
       [](LayerFixture& f) {
         const uint8_t px[4] = {9, 9, 9, 255};
         fill(f.L("XM"), 0, 0, 64, 64, px);
       },
       "BOT"},
      {"own mask hides where empty", [](LayerFixture& f) { f.L("XM").maskBlack = 1; }, "BOT"},
      {"a mask or folder with pixels is not a candidate",
       [](LayerFixture& f) {
         f.L("X").visible = 0;
         fillAlpha(f.L("XM"), 0, 0, 64, 64, 255);
         fillAlpha(f.L("F"), 0, 0, 64, 64, 255);
       },
       "BOT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"BOT", 'l'}, {"X", 'l', "F"}, {"XM", 'm', "F"}, {"F", 'f'}, {"FM", 'm'}});
    fillAlpha(L("BOT"), 0, 0, 64, 64, 255);
    fillAlpha(L("X"), 20, 20, 21, 21, 255);
    c.setup(*this);
    const int found = d().layerUnderPoint(20.5, 20.5);
    EXPECT_EQ(nameOf(found), c.expected);
  }
}

TEST_F(LayerCurrent, PickingRingsFollowTheZoom) {
  build({{"X", 'l'}});
  // Three pixels to the right at zoom 1: the second ring (radius 3).
  fillAlpha(L("X"), 13, 10, 14, 11, 255);
  d().canvas.scale = 1;
  EXPECT_EQ(nameOf(d().layerUnderPoint(10.5, 10.5)), "X");
  d().canvas.scale = 0.5f;  // radius 6 and 20: both rings miss
  EXPECT_EQ(d().layerUnderPoint(10.5, 10.5), -1);

  // At zoom 4 the second ring's radius is 2, not 0.75: only it reaches (12, 10).
  build({{"X", 'l'}});
  fillAlpha(L("X"), 12, 10, 13, 11, 255);
  d().canvas.scale = 4;
  EXPECT_EQ(nameOf(d().layerUnderPoint(10.5, 10.5)), "X");
}

TEST_F(LayerCurrent, PointsOffTheGridAreTransparent) {
  build({{"X", 'l'}});
  fillAlpha(L("X"), 0, 0, 64, 64, 255);
  d().canvas.scale = 0.001f;  // rings of radius 3000 and 10000 reach past the grid
  EXPECT_EQ(d().layerUnderPoint(-60000.0, 5.0), -1);
  EXPECT_EQ(d().layerUnderPoint(70000.0, 70000.0), -1);
  EXPECT_EQ(nameOf(d().layerUnderPoint(5.0, 5.0)), "X");
  L("X").offsetX = 1;  // the layer moved far left: canvas points past the grid's left edge
  EXPECT_EQ(d().layerUnderPoint(-100.0, 5.0), -1);
}

TEST_F(LayerCurrent, PickingInsideTwoClosedFoldersOpensBothAsUndoSteps) {
  build({{"BOT", 'l'}, {"X", 'l', "IN"}, {"IN", 'F', "OUT"}, {"OUT", 'F'}, {"TOP", 'l'}});
  fillAlpha(L("X"), 20, 20, 21, 21, 255);
  _DOCUMENT& D = d();
  D.canvas.scale = 1;
  D.canvas.posx = D.canvas.posy = 0;
  D.canvas.angle = 0;
  mousex = 20.5f;
  mousey = 20.5f;
  const int before = D.ctrlz.pos;
  EXPECT_EQ(D.layerFastSelect(true), S("X"));
  EXPECT_EQ(current(), "X");
  EXPECT_EQ(L("IN").open, 1);
  EXPECT_EQ(L("OUT").open, 1);
  EXPECT_EQ(D.ctrlz.pos - before, 5);  // two folders of two steps, then the layer
  // Undo the choice, then each folder's opening.
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(current(), "IN");
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(L("IN").open, 0);
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(L("OUT").open, 0);
  EXPECT_EQ(current(), "OUT");
  // Without select only the answer comes back.
  EXPECT_EQ(D.layerFastSelect(false), S("X"));
  EXPECT_EQ(current(), "OUT");
}
