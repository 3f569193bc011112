// The area colour pick of a bristle brush, with GPU painting on and off:
// every bristle takes the colour under it, carries it into the next
// stroke, and both paths agree.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "brush/bristles.h"
#include "brush/main_colour.h"
#include "gpu_fixture.h"
#include "stroke/mshaders.h"
#include "stroke_harness.h"

namespace {

struct BristlePick : GpuStrokeTestBase {
  static constexpr int W = 300, H = 200;

  // Document k: a red patch left of x = 150 and a blue one right of it,
  // rows 20 to 100; transparent below, where the strokes run.
  void open(int k, bool gpu) {
    _layer& l = freshDocument(k, W, H);
    for (int y = 20; y < 100; ++y)
      for (int x = 60; x < 240; ++x) {
        uint8_t* p = pixelForWrite(l, x, y);
        p[0] = x < 150 ? 230 : 20, p[1] = 20, p[2] = x < 150 ? 20 : 220, p[3] = 255;
      }
    shad.gpuOn = gpu ? 1 : 0;
    if (gpu) {
      shad.docInit();
      shad.copyLayerToTextures(&l, -1, 0, 0, 0);
      shad.copyUnderlayerToTextures(-1, 0, 0, 0);
    }
  }

  // A bristle brush that goes back to its bristles' own colours at every
  // dab, painting what they carry.
  void setBrush(float size) {
    _brush& b = brushf[0];
    plainBrush(b);
    gputest::bristleBrush(b, size);
    b.pickUp = 1;
    b.spacing = {6, 6, 0, 5000};
    maincolor = {40, 200, 40, 255};
    b.brushColor = {40, 200, 40, 1};
    release(b);
    std::srand(11);
    shad.cheackSupportFunc();
    std::srand(11);
    b.genVors();
  }
  static void release(_brush& b) {
    delete[] b.vors;
    delete[] b.vorsOrder;
    b.vors = nullptr;
    b.vorsOrder = nullptr;
    b.vorsCount = -1;
  }
  // The cloud the CPU places, in the GPU's bristle texture as one layer, so
  // that both paths pick with the same bristles.
  static void lendCpuCloud(_brush& b) {
    release(b);
    shad.gpuOn = 0;
    std::srand(11);
    b.genVors();
    shad.gpuOn = 1;
    b.bristleData.assign(5, b.vorsCount);
    shad.createVorsTexture(0);
  }

  // Along the empty rows, away from the patches.
  void stroke() {
    std::srand(7);
    for (_mazok& e : mazok) idle(e);
    d().canvas.strokeActive.store(1);
    penDown(60, 150);
    for (int i = 1; i <= 14; ++i) turn(60 + 12.f * i, 150);
    penUp(228, 150);
    ASSERT_GT(finish(228, 150), 0);
    d().canvas.strokeActive.store(0);
  }

  // Painted pixels of document k's stroke rows: how many lean red, how many
  // blue, and the footprint's mean colour.
  struct _footprint {
    std::vector<uint8_t> on;
    long n = 0, red = 0, blue = 0, green = 0;
    double mean[3] = {};
  };
  static _footprint footprint(int k) {
    _footprint f;
    f.on.assign(size_t(W) * H, 0);
    for (int y = 110; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const _rgba p = _rgba::fromPacked(doc[k].getPixelFromLayer(x, y, doc[k].currentLayer));
        if (p.a < 24) continue;
        f.on[size_t(y) * W + size_t(x)] = 1;
        ++f.n;
        f.mean[0] += p.r, f.mean[1] += p.g, f.mean[2] += p.b;
        if (p.r > p.b + 60 && p.r > p.g + 60) ++f.red;
        if (p.b > p.r + 60 && p.b > p.g + 60) ++f.blue;
        if (p.g > p.r + 60 && p.g > p.b + 60) ++f.green;
      }
    for (double& m : f.mean) m /= double(f.n > 0 ? f.n : 1);
    return f;
  }
};

TEST_F(BristlePick, PickedColoursCarryIntoTheStrokeOnBothPaths) {
  struct {
    const char* what;
    bool ownCloud;  // the GPU places its own bristles
  } cases[] = {{"the same cloud", false}, {"the GPU's own cloud", true}};
  for (const auto& c : cases) {
    _footprint f[2];
    for (int k : {1, 2}) {
      const bool gpu = k == 2;
      open(k, gpu);
      setBrush(60);
      if (gpu) {
        ASSERT_TRUE(shad.Enable(2)) << c.what;
        if (!c.ownCloud) lendCpuCloud(brushf[0]);
      }
      const int picks = shad.bristlePicks;
      d().canvas.pickAreaColor(150, 60);
      EXPECT_EQ(shad.bristlePicks, picks + (gpu ? 1 : 0)) << c.what;
      EXPECT_EQ(shad.pickAreaState, 1) << c.what;
      stroke();
      f[k - 1] = footprint(k);
    }
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(::testing::Message() << c.what << (k ? ", GPU" : ", CPU"));
      ASSERT_GT(f[k].n, 500);
      // Both halves of the tip came away with their side's colour (the
      // streaks cross, and the later ones cover most of the blue); none
      // kept the brush colour.
      EXPECT_GT(f[k].red, f[k].n / 20);
      EXPECT_GT(f[k].blue, f[k].n / 20);
      EXPECT_LT(f[k].green, f[k].n / 50);
    }
    long both = 0, either = 0;
    for (size_t i = 0; i < f[0].on.size(); ++i) {
      both += f[0].on[i] && f[1].on[i];
      either += f[0].on[i] || f[1].on[i];
    }
    EXPECT_GE(double(both) / double(either), 0.8) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[0].mean[i], f[1].mean[i], 10) << c.what << " " << i;
  }
}

TEST_F(BristlePick, ThePickStateLastsUntilAFlatColourOrANewCloud) {
  for (bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GPU" : "CPU");
    open(1, gpu);
    setBrush(40);
    shad.pickAreaState = 0;
    d().canvas.pickAreaColor(150, 60);
    EXPECT_EQ(shad.pickAreaState, 1);
    setBrushColor(10, 10, 10);
    EXPECT_EQ(shad.pickAreaState, 0);
    d().canvas.pickAreaColor(150, 60);
    brushf[0].genVors();
    EXPECT_EQ(shad.pickAreaState, 0);
  }
}

TEST_F(BristlePick, APickAtTheCanvasEdgeColoursOnlyBristlesOnIt) {
  // The pick's dab hangs over the right and bottom edges of a canvas of
  // two tile columns: bristles past the edge keep their paint, the others
  // take the blue there; no tile off the grid is read or written.
  for (bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GPU" : "CPU");
    _layer& l = freshDocument(1, 1100, 300);
    for (int y = 0; y < 300; ++y)
      for (int x = 1000; x < 1100; ++x) {
        uint8_t* p = pixelForWrite(l, x, y);
        p[0] = 20, p[1] = 20, p[2] = 220, p[3] = 255;
      }
    shad.gpuOn = gpu ? 1 : 0;
    if (gpu) {
      shad.docInit();
      shad.copyLayerToTextures(&l, -1, 0, 0, 0);
      shad.copyUnderlayerToTextures(-1, 0, 0, 0);
    }
    setBrush(80);
    _brush& b = brushf[0];
    if (gpu) lendCpuCloud(b);
    d().canvas.pickAreaColor(1090, 290);
    std::vector<_rgbaf> paint;
    if (gpu) {
      std::vector<float> t(size_t(1024) * 1024);
      glBindTexture(GL_TEXTURE_2D, shad.bristleTextures[0]);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, t.data());
      glBindTexture(GL_TEXTURE_2D, 0);
      for (int j = 0; j <= b.vorsCount; ++j) {
        const float* r = &t[size_t(j / 53) * 1024 + size_t(j % 53) * 19];
        paint.push_back({r[11] * 255, r[12] * 255, r[13] * 255, 1});
      }
    } else {
      for (int j = 0; j <= b.vorsCount; ++j) paint.push_back(b.vors[j].color);
    }
    int blue = 0, kept = 0;
    for (const _rgbaf& c : paint) {
      if (std::fabs(c.b - 220) < 2 && std::fabs(c.r - 20) < 2) ++blue;
      else if (std::fabs(c.g - 200) < 2) ++kept;
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(kept, 20);
    EXPECT_EQ(blue + kept, int(paint.size()));
  }
}

}  // namespace
