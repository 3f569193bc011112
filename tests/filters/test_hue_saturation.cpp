#include "filters_fixture.h"

namespace {

class HueSaturation : public FilterTest {
 protected:
  // Opens hue/saturation over an 8 x 8 layer of one colour, sets the
  // sliders and recomputes once.
  _px adjusted(_px c, float hue, float sat, float bri) {
    if (!doc) open(8, 8);
    paint(0, 0, 8, 8, c);
    EXPECT_TRUE(ctrlu.start(false));
    ctrlu.hue.val = hue, ctrlu.sat.val = sat, ctrlu.bri.val = bri;
    ctrlu.Set(true);
    const _px out = pixel(3, 3);
    ctrlu.Cancel();
    return out;
  }
};

TEST_F(HueSaturation, SlidersOnOnePixel) {
  struct Case {
    _px in;
    float hue, sat, bri;
    _px out;
  };
  const Case cases[] = {
      {{200, 50, 50, 255}, 100, 100, 100, {200, 50, 50, 255}},    // neutral recomputes exactly
      {{200, 50, 50, 255}, 100, 100, 200, {255, 255, 255, 255}},  // full brightness is white
      {{200, 50, 50, 255}, 100, 0, 100, {200, 200, 200, 255}},    // no saturation is grey
      {{90, 90, 90, 77}, 0, 100, 100, {90, 90, 90, 77}},          // greys ignore the hue, alpha kept
      {{90, 90, 90, 77}, 200, 100, 100, {90, 90, 90, 77}},
      {{0, 0, 0, 255}, 30, 100, 100, {0, 0, 0, 255}},             // black stays black
  };
  for (const Case& c : cases) {
    const _px out = adjusted(c.in, c.hue, c.sat, c.bri);
    EXPECT_EQ(out, c.out) << int(c.in[0]) << " hue " << c.hue << " sat " << c.sat << " bri " << c.bri;
  }
}

TEST_F(HueSaturation, Tables) {
  _ctrlu u;
  u.init();
  u.hue.val = 0;
  u.buildTables();
  EXPECT_EQ(u.huetable[0], 127);  // -128 steps, wrapped at 255
  EXPECT_EQ(u.huetable[200], 72);
  u.hue.val = 200;
  u.buildTables();
  EXPECT_EQ(u.huetable[0], 128);
  EXPECT_EQ(u.huetable[127], 0);
  EXPECT_EQ(u.huetable[200], 73);
  // Brightness 150 lifts every V by 254: V >= 2 goes past 255 by V - 1.
  u.hue.val = 100, u.bri.val = 150;
  u.buildTables();
  for (int v : {1, 2, 100, 255}) EXPECT_EQ(u.britable[v] - 255, v - 1) << v;
  // Neutral saturation sliders leave the table the identity.
  u.bri.val = 100;
  u.buildTables();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(u.sattable[i], i);
  // Raising the weak-saturation slider acts on unsaturated input only.
  u.sats.val = 200;
  u.buildTables();
  EXPECT_GT(u.sattable[10], 10);
  EXPECT_EQ(u.sattable[255], 255);
}

TEST_F(HueSaturation, HsbBytes) {
  uint8_t out[3];
  rgbToHsbBytes(200, 50, 50, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 191);
  EXPECT_EQ(out[2], 200);
  rgbToHsbBytes(0, 255, 0, out);
  EXPECT_EQ(out[0], 85);  // a third of the circle
  rgbToHsbBytes(255, 0, 1, out);
  EXPECT_EQ(out[0], 254);  // just below red
}

TEST_F(HueSaturation, SelectionBlendsByMask) {
  open(8, 8);
  paint(0, 0, 8, 8, {200, 50, 50, 255});
  std::vector<uint8_t> m(64, 0);
  m[1 * 8 + 1] = 255;
  m[1 * 8 + 2] = 128;
  setMask(m);
  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.sat.val = 0;
  ctrlu.Set(true);
  EXPECT_EQ(pixel(1, 1), (_px{200, 200, 200, 255}));
  const _px half = pixel(2, 1);
  EXPECT_EQ(half[0], 200);
  EXPECT_GT(half[1], 110);
  EXPECT_LT(half[1], 140);
  EXPECT_EQ(pixel(3, 1), (_px{200, 50, 50, 255}));  // unselected: never written
  ctrlu.Cancel();
}

TEST_F(HueSaturation, SelectionCellsOffCanvasDoNothing) {
  open(300, 200);
  struct Case {
    _rectd sel;
    bool none;
    int cols, rows;
  };
  const Case cases[] = {
      {{0, 0, 300, 200}, false, 4, 3},  // columns 0..3 (300 / 128 + 1), rows 0..2
      {{301, 0, 400, 50}, true, 0, 0},
      {{-50, -50, -1, 20}, true, 0, 0},
      {{10, 250, 20, 260}, true, 0, 0},
      {{200, 10, 210, 20}, false, 2, 2},  // cells 1..2 across, 0..1 down
  };
  for (const Case& c : cases) {
    const _selcells s = selectionCells(d(), c.sel);
    EXPECT_EQ(s.none, c.none) << c.sel.x1 << "," << c.sel.y1;
    if (!c.none) {
      EXPECT_EQ(s.cols, c.cols) << c.sel.x1;
      EXPECT_EQ(s.rows, c.rows) << c.sel.x1;
    }
  }
  // A cell past the grid's last column has no tile.
  layer().offsetX = int64_t(tilegrid::gridPixels) - 256;
  const _selcells s = selectionCells(d(), {0, 0, 300, 200});
  int column, row;
  EXPECT_TRUE(s.tileOf(layer(), 1, column, row));
  EXPECT_EQ(column, 511);
  EXPECT_FALSE(s.tileOf(layer(), 2, column, row));
}

TEST_F(HueSaturation, PoolEqualsOneThread) {
  // 8 x 7 tiles: enough for the pool.
  open(1024, 896);
  auto run = [&](bool pool, bool masked) {
    delete[] d().selection;
    d().selection = nullptr;
    d().selectionActive = 0;
    for (int y = 0; y < 896; y += 64)
      for (int x = 0; x < 1024; x += 64)
        paint(x, y, x + 64, y + 64, {uint8_t(x / 4), uint8_t(y / 4), uint8_t((x + y) / 8), 200});
    if (masked) {
      std::vector<uint8_t> m(size_t(1024) * 896);
      for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 7);
      setMask(m);
    }
    const uint8_t keep = opt.multiThread;
    opt.multiThread = pool ? 1 : 0;
    if (pool) mthr.startLiveThreads();
    EXPECT_TRUE(ctrlu.start(false));
    ctrlu.hue.val = 140, ctrlu.sat.val = 130, ctrlu.bri.val = 80;
    ctrlu.Set(true);
    opt.multiThread = keep;
    _tilesnap s = snapshot();
    ctrlu.Cancel();
    return s;
  };
  EXPECT_TRUE(run(true, false) == run(false, false));
  EXPECT_TRUE(run(true, true) == run(false, true));
}

TEST_F(HueSaturation, CancelAndUndoAreExact) {
  open(200, 150);
  paint(10, 10, 190, 140, {200, 50, 50, 255});
  paint(50, 20, 120, 90, {13, 200, 77, 128});
  const _tilesnap before = snapshot();
  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.hue.val = 30, ctrlu.sat.val = 160;
  ctrlu.Set(true);
  EXPECT_FALSE(snapshot() == before);
  ctrlu.Cancel();
  EXPECT_EQ(ctrlu.active, 0);
  EXPECT_TRUE(snapshot() == before);

  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.hue.val = 30, ctrlu.sat.val = 160;
  ctrlu.Set(true);
  const _tilesnap after = snapshot();
  ctrlu.finish();
  EXPECT_TRUE(snapshot() == after);
  undoOnce();
  EXPECT_TRUE(snapshot() == before);
  redoOnce();
  EXPECT_TRUE(snapshot() == after);
}

TEST_F(HueSaturation, EnterCommitsTheValuesItRecords) {
  open(16, 16);
  paint(0, 0, 16, 16, {200, 50, 50, 255});
  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.sat.val = 0;  // moved, never previewed
  ctrlu.finish();
  EXPECT_EQ(pixel(5, 5), (_px{200, 200, 200, 255}));
  // Confirming untouched sliders leaves the pixels as they were.
  paint(0, 0, 16, 16, {201, 51, 49, 255});
  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.finish();
  EXPECT_EQ(pixel(5, 5), (_px{201, 51, 49, 255}));
}

TEST_F(HueSaturation, ReplayWithTheLiveThreadRunning) {
  open(16, 16);
  paint(0, 0, 16, 16, {200, 50, 50, 255});
  const float values[7] = {100, 100, 0, 100, 100, 100, 100};  // bri, hue, sat, ...
  ctrlu.replay(values);
  EXPECT_EQ(ctrlu.active, 0);
  EXPECT_EQ(pixel(5, 5), (_px{200, 200, 200, 255}));
  // The live thread recomputes alone while open, and finish stops it.
  ASSERT_TRUE(ctrlu.start(true));
  ctrlu.bri.val = 200;
  // The pixels are the thread's until it hands them over for upload, and
  // are looked at only then, as the idle turn does.
  for (int i = 0; i < 2000; ++i) {
    if (d().needUpload.load()) {
      if (pixel(5, 5)[1] == 255) break;
      d().needUpload.store(0);
    }
    _mthr::sleepForMilisec(1);
  }
  ctrlu.finish();
  EXPECT_EQ(pixel(5, 5), (_px{255, 255, 255, 255}));
}

TEST_F(HueSaturation, MaskLayerRefused) {
  open(8, 8);
  layer().isMask = 1;
  EXPECT_FALSE(ctrlu.start(false));
  EXPECT_EQ(ctrlu.active, 0);
}

}  // namespace

namespace {

class HueSaturationLab : public FilterTest {};

TEST_F(HueSaturationLab, BrightnessMovesAbTowardsNeutral) {
  open(8, 8);
  d().colorMode = 1;
  paint(0, 0, 8, 8, {100, 160, 90, 255});
  ASSERT_TRUE(ctrlu.start(false));
  ctrlu.bri.val = 200;
  ctrlu.Set(true);
  EXPECT_EQ(pixel(2, 2), (_px{255, 128, 128, 255}));
  ctrlu.bri.val = 100;
  ctrlu.Set(true);
  const _px back = pixel(2, 2);  // recomputed from the saved bytes, not compounded
  EXPECT_NEAR(back[0], 100, 3);
  EXPECT_NEAR(back[1], 160, 3);
  EXPECT_NEAR(back[2], 90, 3);
  ctrlu.Cancel();
  EXPECT_EQ(pixel(2, 2), (_px{100, 160, 90, 255}));
}

}  // namespace
