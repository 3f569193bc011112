// Colour pick-up and mixing on the GPU: the pick-up of one dab against the
// CPU's for dab boxes inside one tile, over two and four tiles and at the
// canvas edge; the area pick seeding the work textures once; whole mixing
// strokes with GPU painting on and off.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "brush/main_colour.h"
#include "document/layer_actions.h"
#include "stroke/colour_mixing.h"
#include "gpu_fixture.h"
#include "stroke/mazok.h"
#include "stroke_harness.h"

using gputest::GpuTest;

namespace {

// The colour a dab paints after the GPU mixing passes: texel 2 of the
// blend texture's top row, r, g, b in 0..255 and alpha.
_rgbaf gpuDabColour() {
  float t[4];
  shad.getPixelFormTexture(shad.blendTexture, 2, shad.workSize - 1, t);
  return {t[0] * 255, t[1] * 255, t[2] * 255, t[3]};
}

// A brush that paints what it picks up and nothing of its own colour.
void pickingBrush(_brush& b, float size) {
  b.tipKind = 1;
  b.size = {size, size, 0, 1000};
  b.colorAmount = {0, 0, 0, 1};
  b.hale = {1, 1, 0, 1};  // the current value as the mixing reads it: all of the average
  b.blur = {1, 1, 0, 1};
  b.blending = {1, 1, 0, 1};
  b.brushColor = {10, 200, 30, 1};
  b.reservoirValid = 0;
  b.dirty = 0;
}

struct GpuMixingTest : GpuTest {
  // A layer whose colour and alpha run across the canvas, so that a pixel
  // taken from the wrong place or left out moves the average.
  void rampLayer(int w, int h) {
    openDocument(w, h);
    _layer& l = layer();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        put(l, x, y, uint8_t(x * 200 / w + 20), uint8_t(y * 200 / h + 30), uint8_t((x + y) % 97 + 100),
            uint8_t(90 + (x * 7 + y * 3) % 160));
    shad.copyLayerToTextures(&l, -1, 0, 0, 0);
    shad.brushUnsupported = 0;
  }
  _rgbaf cpuPick(float x, float y) {
    shad.brushUnsupported = 1;
    const _rgbaf c = layer().blendSaiCircle(x, y);
    shad.brushUnsupported = 0;
    return c;
  }
};

}  // namespace

TEST_F(GpuMixingTest, OneDabPicksUpWhatTheCpuPicksUp) {
  struct _case {
    const char* what;
    float x, y, size;
    bool pickUnder;
    size_t reductions;  // passes the mixing runs
    bool withLayer = false;  // the dab mixes with the layer's own pixels
  };
  const _case cases[] = {
      {"box of 16 inside a tile: no reduction", 150, 100, 12, false, 0},
      {"box of 104 over two tiles", 1024, 300, 100, false, 2},
      {"box corner half a pixel past a texel", 1019.5f, 300.5f, 20, false, 1},
      {"box of 404 over four tiles", 1020, 1030, 400, false, 3},
      {"picking up the whole picture", 1030, 1030, 60, true, 1},
      {"half outside the canvas", 6, 1095, 40, false, 1},
      // From size 100 a dab mixing with the layer picks up two pixels past
      // its box on every side; a grab without them lowers the alpha.
      {"mixing with the layer, size 100", 300.5f, 300.5f, 100, false, 2, true},
      {"mixing with the layer, size 151 off a pixel's centre", 400.3f, 400.7f, 151, false, 2, true},
      {"mixing with the layer, size 120 past the left edge", 60, 1040, 120, false, 2, true},
  };
  rampLayer(1100, 1100);
  for (const _case& c : cases) {
    SCOPED_TRACE(c.what);
    pickingBrush(*brush, c.size);
    brush->pickUp = c.pickUnder ? 1 : 0;
    brush->ownBlend = c.withLayer ? 1 : 0;
    // As a pen-down decides it: mixing with the layer, the GPU stroke
    // textures start as the layer, as the CPU's untouched stroke buffer
    // reads.
    dilurfl = directMixing();
    if (dilurfl) shad.copyLaytexturesToMtextures();
    const _rgbaf want = cpuPick(c.x, c.y);
    shad.clearTexture(&shad.blendTexture);
    shad.drawShader_blendCircle(c.x, c.y);
    const _rgbaf got = gpuDabColour();
    // The next case starts from clean stroke buffers.
    if (dilurfl) {
      shad.clearShaderTexture();
      doc[cd].clearLdataf();
      dilurfl = 0;
    }
    EXPECT_EQ(shad.lastReductions.size(), c.reductions);
    // The largest box reduces its first level from every second texel.
    const float tolerance = c.size >= 400 ? 1.5f : 0.3f;
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, c.size >= 400 ? 0.01f : 0.002f);
  }
}

TEST_F(GpuMixingTest, ARefilledDabStartsFromTheMainColourAsOnTheCpu) {
  // The brush has carried the colour of one dab; the next is refilled with
  // the main colour (the fill-while-drawing key) and mixes from that, not
  // from what it carried.
  rampLayer(300, 200);
  pickingBrush(*brush, 30);
  brush->colorAmount = {0.5f, 0.5f, 0, 1};
  brush->hale = {0.5f, 0.5f, 0, 1};
  maincolor = {250, 240, 5, 255};
  const _rgbaf refill{250, 240, 5, 1};
  cpuPick(60, 50);
  brush->reservoirColor = brush->brushColor = refill;
  const _rgbaf want = cpuPick(200, 150);

  brush->brushColor = {10, 200, 30, 1};
  shad.clearTexture(&shad.blendTexture);
  shad.drawShader_blendCircle(60, 50);
  brush->brushColor = refill;
  shad.cleanBrushDab = 1;
  shad.drawShader_blendCircle(200, 150);
  shad.cleanBrushDab = 0;
  const _rgbaf got = gpuDabColour();
  EXPECT_NEAR(got.r, want.r, 0.5f);
  EXPECT_NEAR(got.g, want.g, 0.5f);
  EXPECT_NEAR(got.b, want.b, 0.5f);
  EXPECT_NEAR(got.a, want.a, 0.003f);
}

TEST_F(GpuMixingTest, AnAreaPickSeedsTheWorkTexturesOnce) {
  openDocument(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) put(layer(), x, y, 40, 90, 200, 255);
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  shad.brushUnsupported = 0;
  pickingBrush(*brush, 30);
  brush->blur = {0.5f, 0.5f, 0, 1};
  shad.areaPickPending = [] { return true; };
  shad.pickarea(150, 100);
  // The counts run on over the program's life: they are read from here.
  const int calcs = shad.mixCalcCount, seeds = shad.seedCount;
  for (int i = 0; i < 3; ++i) shad.drawShader_blendCircle(140.f + float(i) * 5, 100);
  EXPECT_EQ(shad.seedCount, seeds + 1);
  // A blurring dab runs the blur passes, not the mixing reduction.
  EXPECT_EQ(shad.mixCalcCount, calcs);
  // Every work texture holds the picked colours at its origin.
  for (uint32_t t : {shad.blendTexture, shad.partnerBlendTexture, shad.blurTextures[0],
                     shad.blurTextures[3]}) {
    float px[4];
    shad.getPixelFormTexture(t, 17, 17, px);
    EXPECT_NEAR(px[0] * 255, 40, 1.5f);
    EXPECT_NEAR(px[2] * 255, 200, 1.5f);
  }
  // A new pick seeds again; a flat brush does not.
  shad.pickarea(100, 100);
  shad.drawShader_blendCircle(120, 100);
  EXPECT_EQ(shad.seedCount, seeds + 2);
  brush->blur = {1, 1, 0, 1};
  shad.pickarea(100, 100);
  shad.drawShader_blendCircle(120, 100);
  EXPECT_EQ(shad.seedCount, seeds + 2);
  EXPECT_EQ(shad.mixCalcCount, calcs + 1);
}

// ---- Whole strokes ----------------------------------------------------------------

namespace {

struct _mixcase {
  const char* what;
  float colorAmount, hale;  // the settings; hale 0 takes the colour under each dab at once
  bool pickUnder;
  bool uniformRed;  // the whole canvas red: the stroke paints red
  bool empty = false;  // an empty layer: the brush loads up transparency
  bool withLayer = false;  // the brush mixes with the layer's own pixels
  bool selection = false;  // a selection fading in across the stroke, none in its top rows
  int mask = 0;  // the stroke paints on a mask of the layer: 1 on white, 2 on black
  int worst = 12;  // the bounds of the difference: the worst channel and the mean
  double mean = 3;
  float size = 26;
};

struct GpuMixingStrokeTest : GpuStrokeTestBase {
  static constexpr int W = 300, H = 200;

  // Document k: red on the left, blue on the right (or red all over), a
  // half-transparent band along the bottom. A mask added to that layer
  // (the mask command makes a white one, or a black one from an active
  // selection) is dark grey on the left and light grey on the right: its
  // background shows only where the mixing takes it. The selection fades
  // in across the stroke, none in its top rows, or with a feather, is that
  // deep in the top rows and whole below.
  void open(int k, bool gpu, bool uniformRed, bool empty = false, bool selection = false, int mask = 0,
            uint8_t feather = 0) {
    _layer* l = &freshDocument(k, W, H);
    const auto select = [&] {
      d().selection = new uint8_t[size_t(W) * H];
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint8_t fading = y < 118 ? 0 : uint8_t(std::min(255, x));
          d().selection[size_t(y) * W + x] = feather ? (y < 118 ? feather : 255) : fading;
        }
      d().selectionActive = 1;
    };
    if (selection && mask != 1) select();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool red = uniformRed || x < 150;
        uint8_t* p = pixelForWrite(*l, x, y);
        p[0] = red ? 230 : 20, p[1] = red ? 20 : 40, p[2] = red ? 10 : 220;
        p[3] = empty ? 0 : y >= 150 ? 140 : 255;
      }
    if (mask) {
      newMaskLayer();
      l = &layer();
      ASSERT_TRUE(l->isMask);
      ASSERT_EQ(l->maskBlack, mask == 2);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint8_t* p = pixelForWrite(*l, x, y);
          p[0] = p[1] = p[2] = x < 150 ? 70 : 180;
          p[3] = 255;
        }
    }
    if (selection && mask == 1) select();
    shad.gpuOn = gpu ? 1 : 0;
    if (gpu) {
      shad.docInit();
      shad.copyLayerToTextures(l, -1, 0, 0, 0);
      if (selection) shad.copyMdatToTextures(-1, 0, 0, 0);
      shad.cheackSupportFunc();
      ASSERT_TRUE(shad.Enable(1));
    }
  }

  void setBrush(const _mixcase& c) {
    _brush& b = brushf[0];
    plainBrush(b);
    b.size = {c.size, c.size, 0, 1000};
    b.hardness = {0.6f, 0.6f, 0, 1};
    b.spacing = {4, 4, 0, 5000};
    b.colorAmount = {c.colorAmount, c.colorAmount, 0, 1};
    b.hale = {c.hale, c.hale, 0, 1};
    b.pickUp = c.pickUnder ? 1 : 0;
    b.brushColor = {40, 200, 60, 1};
    b.reservoirColor = {1, 1, 1, 1};
    b.reservoirValid = 0;
    b.gpuFl = 1;
    b.ownBlend = c.withLayer ? 1 : 0;
    maincolor = {40, 200, 60, 255};
  }

  // A stroke from the red into the blue, clean wet state first.
  void stroke() {
    std::srand(11);
    for (_mazok& e : mazok) idle(e);
    shad.clearTexture(&shad.blendTexture);
    shad.clearTexture(&shad.partnerBlendTexture);
    shad.putDirty();
    // As a pen-down decides it: a stroke mixing with the layer starts its
    // GPU stroke textures as the layer.
    dilurfl = directMixing();
    if (dilurfl && shad.Enable(1)) shad.copyLaytexturesToMtextures();
    d().canvas.strokeActive.store(1);
    penDown(60, 120);
    for (int i = 1; i <= 24; ++i) turn(60 + 7.5f * float(i), 120 + 1.5f * float(i));
    penUp(240, 156);
    ASSERT_GT(finish(240, 156), 0);
    d().canvas.strokeActive.store(0);
  }

  void paint(int k, bool gpu, const _mixcase& c) {
    setBrush(c);
    open(k, gpu, c.uniformRed, c.empty, c.selection, c.mask);
    const int calcs = shad.mixCalcCount, passes = shad.dabPassCount;
    stroke();
    // The GPU painted the dabs and mixed their colours.
    if (!gpu) return;
    EXPECT_GT(shad.dabPassCount - passes, 30);
    if (c.colorAmount < 1) {
      EXPECT_GT(shad.mixCalcCount - calcs, 30);
    }
  }

  // Every channel of two documents' layers: the worst difference and the mean.
  static void differ(int a, int b, int& worst, double& mean) {
    worst = 0;
    double sum = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const _rgba p = _rgba::fromPacked(doc[a].getPixelFromLayer(x, y, doc[a].currentLayer));
        const _rgba q = _rgba::fromPacked(doc[b].getPixelFromLayer(x, y, doc[b].currentLayer));
        const int dv[4] = {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a};
        for (int v : dv) {
          worst = std::max(worst, std::abs(v));
          sum += std::abs(v);
        }
      }
    mean = sum / (double(W) * H * 4);
  }
};

}  // namespace

TEST_F(GpuMixingStrokeTest, MixingStrokesAgreeWithTheCpu) {
  const _mixcase cases[] = {
      {"colour amount 0", 0, 0, false, false},
      {"colour amount 0.5", 0.5f, 0.2f, false, false},
      {"colour amount 1", 1, 0, false, false},
      {"hale 0.5", 0.3f, 0.5f, false, false},
      {"picking up the whole picture", 0.4f, 0.3f, true, false},
      {"over an empty layer", 0.5f, 0.4f, false, false, true},
      {"picking up the whole picture over an empty layer", 0.5f, 0.4f, true, false, true},
      {"mix with layer", 0.5f, 0.3f, false, false, false, true},
      {"mix with layer, colour amount 0", 0, 0.2f, false, false, false, true},
      {"mix with layer under a partial selection", 0.3f, 0.2f, false, false, false, true, true},
      // The rows below pick up what the CPU picks up: their dab colours
      // agree to hundredths of a level, as one dab's do. A merged pixel is
      // rounded to a byte on each side, so one whose colour lies at a half
      // may come out a level apart, and a dab that picks up such a pixel
      // may carry it one level further: 2 at worst, at few pixels.
      //
      // Outside the selection a mask counts as its background, wholly
      // there; picking up the whole picture passes over those pixels.
      {"on a white mask under a partial selection", 0.3f, 0.2f, false, false, false, false, true, 1, 2, 0.05},
      {"on a black mask under a partial selection", 0.3f, 0.2f, false, false, false, false, true, 2, 2, 0.05},
      {"picking up the whole picture on a mask under a partial selection", 0.4f, 0.3f, true, false,
       false, false, true, 1, 2, 0.05},
      // From size 100 a dab mixing with the layer picks up two pixels past
      // its box on every side.
      {"mix with layer, size 110", 0.3f, 0.2f, false, false, false, true, false, 0, 2, 0.05, 110},
  };
  for (const _mixcase& c : cases) {
    SCOPED_TRACE(c.what);
    paint(1, false, c);
    paint(2, true, c);
    int worst = 0;
    double mean = 0;
    differ(1, 2, worst, mean);
    EXPECT_LE(worst, c.worst);
    EXPECT_LT(mean, c.mean);
    // The stroke painted: the path's middle left pure red and pure blue.
    const _rgba mid = _rgba::fromPacked(doc[2].getPixelFromLayer(150, 128, doc[2].currentLayer));
    if (c.colorAmount < 1) {
      EXPECT_NE(mid.r, 230);
    }
  }
}

TEST_F(GpuMixingStrokeTest, PickingUpRedPaintsRedAndRepeats) {
  const _mixcase c{"colour amount 0 over red", 0, 0, false, true};
  paint(2, true, c);
  for (int x = 60; x < 240; x += 9) {
    const _rgba p = _rgba::fromPacked(doc[2].getPixelFromLayer(x, 120 + (x - 60) / 5, doc[2].currentLayer));
    EXPECT_NEAR(p.r, 230, 1) << x;
    EXPECT_NEAR(p.g, 20, 1) << x;
    EXPECT_NEAR(p.b, 10, 1) << x;
  }
  // Two GPU runs of one stroke give the same pixels.
  const _mixcase mixed{"hale 0.5", 0.3f, 0.5f, false, false};
  paint(1, true, mixed);
  paint(2, true, mixed);
  int worst = 0;
  double mean = 0;
  differ(1, 2, worst, mean);
  EXPECT_EQ(worst, 0);
}

TEST_F(GpuMixingStrokeTest, TheBrushTakesUpAnAreaPickAsACpuBrushLoadedWithItsColour) {
  // The stroke starts in the colour picked and turns to what the brush
  // picks up on its way: as a CPU brush whose reservoir holds the colour
  // its own pick-up finds over the picked area.
  struct _pickcase {
    const char* what;
    float x, y;  // the pick
    _rgbaf loaded;  // what the CPU pick-up finds there, all one colour
    int mask = 0;  // as in the mixing rows, with their selection
    int worst = 12;  // the bounds of the difference: the worst channel and the mean
    double mean = 3;
    bool pickUnder = false, withLayer = false;
    uint8_t feather = 0;  // a plain layer under a selection this deep in the top rows, whole below
  };
  const _pickcase cases[] = {
      {"picked in the blue", 250, 60, {20, 40, 220, 1}},
      // On a mask a pixel not wholly selected is the mask's background,
      // wholly there, to the pick as to a dab; the strokes pick up what the
      // CPU picks up, as the mask rows of the mixing table do: 2 and 0.05.
      // Centred on the selection's top edge where the mask's light grey is
      // wholly selected, the pick is half white, half grey.
      {"picked across the selection's edge on a white mask", 270, 118, {217.5f, 217.5f, 217.5f, 1}, 1, 2,
       0.05},
      {"picked where a black mask is partly selected", 200, 170, {0, 0, 0, 1}, 2, 2, 0.05},
      // A partly selected pixel is to the pick what it is to a dab's
      // pick-up; these strokes too pick up what the CPU picks up, and keep
      // to the mask rows' 2 and 0.05. Mixing with the layer, only an
      // unselected pixel is passed over: the blue under a selection 100
      // deep is picked.
      {"mixing with the layer, picked in the blue selected under half", 250, 60, {20, 40, 220, 1}, 0, 2,
       0.05, false, true, 100},
      // Picking up the whole picture passes over every pixel not wholly
      // selected: nothing is picked (alpha 0: the CPU brush starts empty).
      {"picking up the whole picture, picked in the blue selected over half", 250, 60, {0, 0, 0, 0}, 0, 2,
       0.05, true, false, 200},
      // Otherwise the layer there counts as empty, and where nothing is
      // picked up the brush's own colour shows: its main colour.
      {"picked in the blue selected over half", 250, 60, {40, 200, 60, 1}, 0, 2, 0.05, false, false, 200},
      // Centred on the feather's lower edge the pick is half the brush's
      // colour, half the wholly selected blue.
      {"picked across the edge of a selection under half", 250, 118, {30, 120, 140, 1}, 0, 2, 0.05, false,
       false, 100},
  };
  int worst = 0, taken = 0;
  double mean = 0;
  for (const _pickcase& p : cases) {
    SCOPED_TRACE(p.what);
    const _mixcase c{"colour amount 0, hale 0.2", 0, 0.2f, p.pickUnder, false, false, p.withLayer};
    const bool selection = p.mask != 0 || p.feather != 0;
    setBrush(c);
    brushf[0].reservoirColor = p.loaded;
    brushf[0].reservoirValid = p.loaded.a > 0 ? 1 : 0;
    open(1, false, false, false, selection, p.mask, p.feather);
    stroke();

    setBrush(c);
    open(2, true, false, false, selection, p.mask, p.feather);
    taken = shad.takeUpCount;
    d().canvas.pickAreaColor(p.x, p.y);
    EXPECT_TRUE(shad.pickPending());
    stroke();
    EXPECT_EQ(shad.takeUpCount, taken + 1);
    differ(1, 2, worst, mean);
    EXPECT_LE(worst, p.worst);
    EXPECT_LT(mean, p.mean);
    if (p.mask || p.feather) continue;
    const _rgba start = _rgba::fromPacked(doc[2].getPixelFromLayer(66, 121, doc[2].currentLayer));
    EXPECT_GT(start.b, 120);
    EXPECT_LT(start.r, 120);
  }

  // Taken up once: the next stroke mixes from the canvas alone, as a CPU
  // brush with an empty reservoir; a flat colour ends the pick.
  const _mixcase c{"colour amount 0, hale 0.2", 0, 0.2f, false, false};
  setBrush(c);
  open(1, false, false);
  stroke();
  setBrush(c);
  open(2, true, false);
  stroke();
  EXPECT_EQ(shad.takeUpCount, taken + 1);
  differ(1, 2, worst, mean);
  EXPECT_LE(worst, 12);
  EXPECT_LT(mean, 3);
  setBrushColor(40, 200, 60);
  EXPECT_FALSE(shad.pickPending());

  // Without the engine an area pick picks nothing.
  shad.gpuOn = 0;
  d().canvas.pickAreaColor(250, 60);
  EXPECT_FALSE(shad.pickPending());
}

TEST_F(GpuMixingStrokeTest, FormMixingStrokesAgreeWithTheCpu) {
  // An oblong form off its centre, turned and squeezed, picks up where its
  // bitmap covers (a colour form by its alpha); a small form's box is 10
  // pixels.
  struct _formcase {
    const char* what;
    int form;  // 0 grey, 1 colour
    float size, angle, squeeze;
    _mixcase mix;
  };
  const _formcase cases[] = {
      {"colour amount 0.3, hale 0.4", 0, 40, 30, 0.6f, {"", 0.3f, 0.4f, false, false}},
      {"colour amount 0", 0, 34, 0, 1, {"", 0, 0.2f, false, false}},
      {"picking up the whole picture", 0, 40, 60, 1, {"", 0.4f, 0.3f, true, false}},
      {"a small form", 0, 8, 0, 1, {"", 0.2f, 0.5f, false, false}},
      {"a colour form", 1, 40, 20, 0.8f, {"", 0.3f, 0.4f, false, false}},
      {"mixing with the layer", 0, 40, 30, 0.6f, {"", 0.3f, 0.4f, false, false, false, true}},
  };
  const gputest::ScopedForms forms(2, [](_brform& f, int k) { gputest::ellipseForm(f, k == 1, 20, 12); });
  for (const _formcase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto setForm = [&] {
      setBrush(c.mix);
      _brush& b = brushf[0];
      b.size = {c.size, c.size, 0, 1000};
      gputest::useForm(b, c.form, c.angle, c.squeeze);
    };
    setForm();
    open(1, false, false);
    stroke();
    setForm();
    open(2, true, false);
    shad.createBrformsTextures(true);
    const int calcs = shad.mixCalcCount;
    stroke();
    EXPECT_GT(shad.mixCalcCount - calcs, 20);
    int worst = 0;
    double mean = 0;
    differ(1, 2, worst, mean);
    // Picking up the pixels the CPU form picks up keeps the strokes close.
    EXPECT_LE(worst, 8);
    EXPECT_LT(mean, 3);
  }
}

TEST_F(GpuMixingStrokeTest, ADirtyBrushKeepsTheColourItsGpuStrokeEndedWith) {
  // Hale 0: each dab takes the colour under it.
  const _mixcase c{"colour amount 0", 0, 0, false, false};
  setBrush(c);
  _brush& b = brushf[0];
  b.dirty = 1;
  b.dirtStrength = {1, 1, 0, 1};
  b.dirtColor = {230, 20, 10, 1};
  open(2, true, false);
  stroke();
  shad.getDirty(2);
  // The stroke ended in the blue.
  EXPECT_NEAR(b.dirtColor.r, 20, 3);
  EXPECT_NEAR(b.dirtColor.g, 40, 3);
  EXPECT_NEAR(b.dirtColor.b, 220, 3);
  // Read once: a later call, or one after a CPU stroke, leaves it alone.
  b.dirtColor = {1, 2, 3, 1};
  shad.getDirty(2);
  EXPECT_FLOAT_EQ(b.dirtColor.b, 3);
}

TEST_F(GpuMixingStrokeTest, TheDefaultColourMixingBrushAgrees) {
  const std::string settings =
      cvtest::buildDir() + "/tools/default_library/home/Corvendale/Brush/Settings/Painting/100205";
  if (!std::filesystem::exists(settings + ".dat")) GTEST_SKIP() << "no default library built";
  const std::wstring file(settings.begin(), settings.end());
  for (int k : {1, 2}) {
    _brush& b = brushf[0];
    ASSERT_EQ(b.loadBrush((file + L".dat").c_str()), 1);
    ASSERT_EQ(b.loadBrushCtrl((file + L".cdat").c_str()), 1);
    // Without the library's textures, and each run from the same colour:
    // a brush that picks up the whole picture carries it on as its colour.
    b.textureOn = 0;
    b.brushColor = {255, 90, 0, 1};
    b.reservoirValid = 0;
    b.stab.strength.val = 0;
    b.stab.finishToRelease = 0;
    maincolor = {255, 90, 0, 255};
    open(k, k == 2, false);
    stroke();
    // The next stroke over it starts with the colour this one carried off
    // and its reservoir empty.
    shad.getDirty(2);
    b.reservoirValid = 0;
    stroke();
  }
  int worst = 0;
  double mean = 0;
  differ(1, 2, worst, mean);
  EXPECT_LE(worst, 12);
  EXPECT_LT(mean, 3);
  const _rgba mid = _rgba::fromPacked(doc[2].getPixelFromLayer(150, 128, doc[2].currentLayer));
  EXPECT_NE(mid.r, 230);
}
