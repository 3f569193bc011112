// GPU blur dabs: the gathering and blur passes over a picture put straight
// into the blend texture (as the grab under a dab leaves it), checked
// against the CPU blur grid, the state the passes carry from dab to dab and
// stroke to stroke, and the stroke-start preparation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/layer_actions.h"
#include "gpu_fixture.h"
#include "stroke/blur_accumulator.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke_harness.h"

namespace {

using gputest::GpuTest;

// A straight colour, 0..1 per channel.
struct _px {
  float r, g, b, a;
};

class GpuBlur : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    ASSERT_TRUE(shad.Enable(0));
    setBrush(0.98f, 42);
    brush->hale = {0.5f, 0.5f, 0, 1};
    brush->colorAmount = {0, 0, 0, 1};
    brush->brushColor = {255, 0, 0, 1};
    maincolor = {0, 255, 0, 1};
    dilurfl = 0;
    for (_mazok& e : mazok) {
      e.pointsDrawn = 0;
      e.blur.firstDab = 1;
    }
    shad.prepareBlur();
  }
  void TearDown() override {
    shad.cleanBrushDab = 0;
    shad.blurPingPong = shad.partnerBlurPingPong = 0;
    GpuTest::TearDown();
  }
  static void setBrush(float blur, float size) {
    brush->blur = {blur, blur, 0, 1};
    brush->size = {size, size, 0, 1000};
  }
  // Puts a D x D picture into the blend square: each colour times its
  // alpha, the alpha as the weight.
  static void grab(int D, const std::vector<_px>& picture) {
    std::vector<float> texels(size_t(D) * size_t(D) * 4);
    for (size_t i = 0; i < picture.size(); ++i) {
      const _px& p = picture[i];
      texels[i * 4 + 0] = p.r * p.a;
      texels[i * 4 + 1] = p.g * p.a;
      texels[i * 4 + 2] = p.b * p.a;
      texels[i * 4 + 3] = p.a;
    }
    upload(shad.blendTexture, D, texels);
  }
  static void upload(uint32_t texture, int D, const std::vector<float>& texels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, D, D, GL_RGBA, GL_FLOAT, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  static void fill(uint32_t texture, int D, _px c) {
    std::vector<float> t(size_t(D) * size_t(D) * 4);
    for (size_t i = 0; i < t.size(); i += 4) t[i] = c.r, t[i + 1] = c.g, t[i + 2] = c.b, t[i + 3] = c.a;
    upload(texture, D, t);
  }
  // The D x D square of a texture, bottom row first, 0..1.
  static std::vector<_px> readBack(uint32_t texture, int D) {
    std::vector<_px> out(size_t(D) * size_t(D));
    glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadPixels(0, 0, D, D, GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
  }
  static std::vector<_px> blurred(int D) { return readBack(shad.currentBlurTexture(0), D); }
  static std::vector<_px> edge(int D) {
    std::vector<_px> p(size_t(D) * size_t(D));
    for (int y = 0; y < D; ++y)
      for (int x = 0; x < D; ++x) {
        const float v = x < D / 2 ? 0.f : 1.f;
        p[size_t(y * D + x)] = {v, v, v, 1};
      }
    return p;
  }
  // Whether box pixel (x, y) of a dab of side D (its box corner at the
  // origin) lies in the disc a round dab picks up from.
  static bool inDisc(int D, int x, int y, float inset = 0) {
    const float c = float(D) / 2, dx = float(x) + 1 - c, dy = float(y) + 1 - c;
    return dx * dx + dy * dy < (c - inset) * (c - inset);
  }
  // The CPU blur grid over the same picture for a first dab, gathered from
  // the pick-up disc as the round blur dab gathers it.
  static std::vector<_px> cpuBlur(int D, const std::vector<_px>& picture) {
    _blur& bl = mazok[0].blur;
    const float size = float(D - 4), h = size / 2 + 3, c = float(D) / 2;
    bl.resetQuadsToZero(size);
    float sums[4] = {}, count = 0;
    for (int y = 0; y < D; ++y)
      for (int x = 0; x < D; ++x) {
        if (!inDisc(D, x, y)) continue;
        const _px& p = picture[size_t(y * D + x)];
        bl.calculateCurquadBlend(float(x) + 1 - c + h, float(y) + 1 - c + h, 2 * h);
        if (_blurquad* q = bl.current()) {
          q->r += p.r * 255 * p.a, q->g += p.g * 255 * p.a, q->b += p.b * 255 * p.a;
          q->a += p.a;
          q->colorWeight += p.a;
          q->alphaWeight += 1;
        }
        sums[0] += p.r * 255 * p.a, sums[1] += p.g * 255 * p.a, sums[2] += p.b * 255 * p.a;
        sums[3] += p.a;
        count += 1;
      }
    // The dab's own colour: what it picked up over the whole disc.
    const float w = sums[3] > 0 ? sums[3] : 1;
    bl.calculateAfter(_rgbaf{sums[0] / w, sums[1] / w, sums[2] / w, sums[3] / count});
    std::vector<_px> out(picture.size());
    for (int y = 0; y < D; ++y)
      for (int x = 0; x < D; ++x) {
        bl.calculateCurquadPut(float(x) + 1 - c + h, float(y) + 1 - c + h, 2 * h);
        float r = 0, g = 0, b = 0, a = 0;
        bl.calculateColor(r, g, b, a);
        out[size_t(y * D + x)] = {r / 255, g / 255, b / 255, a};
      }
    bl.firstDab = 1;
    return out;
  }
  static GLint uniformI(const char* name) {
    GLint v = -7;
    glGetUniformiv(shad.progBlur, glGetUniformLocation(shad.progBlur, name), &v);
    return v;
  }
  static float uniformF(const char* name) {
    GLfloat v = -7;
    glGetUniformfv(shad.progBlur, glGetUniformLocation(shad.progBlur, name), &v);
    return v;
  }
};

TEST_F(GpuBlur, AnEdgeIsBlurredAsTheCpuGridBlursIt) {
  struct Case {
    float blur, size;
  };
  // Quads of one to 37 pixels, and blur widths of two to five passes or
  // none (blur 0.5: a reach of 1).
  const Case cases[] = {{0.98f, 42}, {0.95f, 96}, {0.99f, 146}, {0.5f, 90}, {0.9f, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " size " << c.size);
    setBrush(c.blur, c.size);
    const int D = int(c.size) + 4;
    shad.prepareBlur();
    grab(D, edge(D));
    shad.blurCircle(0, 0, D);
    const std::vector<_px> gpu = blurred(D), cpu = cpuBlur(D, edge(D));
    float worst = 0, sum = 0;
    int inside = 0;
    for (int y = 0; y < D; ++y)
      for (int x = 0; x < D; ++x) {
        if (!inDisc(D, x, y, 2)) continue;
        const size_t i = size_t(y * D + x);
        const float d = std::fabs(gpu[i].r - cpu[i].r) * 255;
        worst = std::max(worst, d);
        sum += d;
        ++inside;
        ASSERT_NEAR(gpu[i].a, 1, 0.01) << i;
      }
    // The GPU gathers the very pixels each CPU quad gathers; the CPU rounds
    // the colour it paints to a whole level, the GPU keeps it: half a level
    // apart (and a sliver for the 16-bit texels).
    EXPECT_LE(worst, 0.51f) << "worst";
    EXPECT_LT(sum / float(inside), 0.3f) << "mean";
    // The edge is spread over more than the one pixel it had.
    const int row = D / 2;
    int between = 0;
    for (int x = 0; x < D; ++x) {
      const float v = gpu[size_t(row * D + x)].r;
      if (v > 0.05f && v < 0.95f) ++between;
    }
    if (c.blur > 0.9f) {
      EXPECT_GE(between, 4);
    }
  }
}

TEST_F(GpuBlur, TheDiscsRimKeepsTheCanvasAlpha) {
  // The grab leaves the pixels outside the dab's disc empty; over an opaque
  // canvas the blurred picture is opaque inside the disc all the same, as
  // the CPU grid, which counts only the pixels it picked up from, has it.
  const int D = 46;
  std::vector<_px> disc(size_t(D) * D, _px{0, 0, 0, 0});
  for (int y = 0; y < D; ++y)
    for (int x = 0; x < D; ++x)
      if (inDisc(D, x, y)) disc[size_t(y * D + x)] = {1, 1, 1, 1};
  grab(D, disc);
  shad.blurCircle(0, 0, D);
  const std::vector<_px> out = blurred(D);
  float lowest = 1;
  for (int y = 0; y < D; ++y)
    for (int x = 0; x < D; ++x) {
      const float dx = float(x) + 0.5f - D / 2.f, dy = float(y) + 0.5f - D / 2.f;
      if (dx * dx + dy * dy < (D / 2.f - 3) * (D / 2.f - 3)) lowest = std::min(lowest, out[size_t(y * D + x)].a);
    }
  EXPECT_GT(lowest, 0.9f);
}

TEST_F(GpuBlur, AnEmptyNeighbourLowersTheAlphaNotTheColour) {
  // White paint beside empty canvas: where the picture fades out it stays
  // white, or the brush would carry a dark rim along the stroke.
  const int D = 46;
  std::vector<_px> half(size_t(D) * D, _px{0, 0, 0, 0});
  for (int y = 0; y < D; ++y)
    for (int x = D / 2; x < D; ++x) half[size_t(y * D + x)] = {1, 1, 1, 1};
  grab(D, half);
  shad.blurCircle(0, 0, D);
  const std::vector<_px> out = blurred(D);
  int faded = 0;
  for (const _px& p : out) {
    if (p.a < 0.02f) continue;
    EXPECT_GT(p.r, 0.97f);
    if (p.a < 0.9f) ++faded;
  }
  EXPECT_GT(faded, D) << "the edge fades over some pixels";
}

TEST_F(GpuBlur, PassUniformsAndTheCarriedBoxSide) {
  const int D = 46;
  grab(D, edge(D));
  const uint32_t before = shad.currentBlurTexture(0);
  shad.blurCircle(0, 0, D);
  EXPECT_NE(shad.currentBlurTexture(0), before);  // the dab wrote the other texture
  EXPECT_EQ(uniformI("thst"), 1);
  EXPECT_FLOAT_EQ(uniformF("putw"), 46);
  EXPECT_FLOAT_EQ(uniformF("oldputw"), 46);
  EXPECT_EQ(shad.blurRestart, 0);
  EXPECT_EQ(shad.blurSteps, 46);
  // A bigger second dab carries the first one's side.
  setBrush(0.98f, 60);
  shad.blurCircle(0, 0, 64);
  EXPECT_EQ(shad.currentBlurTexture(0), before);
  EXPECT_EQ(uniformI("thst"), 0);
  EXPECT_FLOAT_EQ(uniformF("oldputw"), 46);
  EXPECT_FLOAT_EQ(uniformF("putw"), 64);
  setBrush(0.5f, 90);
  shad.blurCircle(0, 0, 94);
  // The partner's engine keeps its own textures and state.
  cm = 1;
  shad.blurCircle(0, 0, 94);
  cm = 0;
  EXPECT_EQ(shad.partnerBlurSteps, 94);
  EXPECT_EQ(shad.currentBlurTexture(1), shad.blurTextures[3]);
}

TEST_F(GpuBlur, TheHaleMixesThePreviousDabsPicture) {
  // A white dab, then one over black: the hale says how much of the new
  // picture replaces what the brush carries.
  struct Case {
    float hale, expected;
  };
  const Case cases[] = {{0.5f, 0.5f}, {0.f, 1.f}, {0.25f, 0.75f}, {1.f, 0.f}};
  const int D = 46;
  std::vector<_px> white(size_t(D) * D, _px{1, 1, 1, 1}), black(size_t(D) * D, _px{0, 0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hale);
    brush->hale = {c.hale, c.hale, 0, 1};
    shad.prepareBlur();
    grab(D, white);
    shad.blurCircle(0, 0, D);
    // The brush carries paint once the stroke is past its first points.
    mazok[0].pointsDrawn = 2;
    grab(D, black);
    shad.blurCircle(0, 0, D);
    mazok[0].pointsDrawn = 0;
    const std::vector<_px> out = blurred(D);
    EXPECT_NEAR(out[size_t(D / 2 * D + D / 2)].r, c.expected, 0.01);
    EXPECT_NEAR(out[size_t(D / 2 * D + D / 2)].a, 1, 0.01);
  }
  // The colour amount mixes the brush colour in; over an empty canvas the
  // dab carries nothing.
  brush->hale = {0.5f, 0.5f, 0, 1};
  brush->colorAmount = {1, 1, 0, 1};
  shad.prepareBlur();
  grab(D, black);
  shad.blurCircle(0, 0, D);
  _px p = blurred(D)[size_t(D * D / 2)];
  EXPECT_NEAR(p.r, 1, 0.01);
  EXPECT_NEAR(p.g, 0, 0.01);
  brush->colorAmount = {0, 0, 0, 1};
  grab(D, std::vector<_px>(size_t(D) * D, _px{0, 0, 0, 0}));
  shad.blurCircle(0, 0, D);
  EXPECT_NEAR(blurred(D)[size_t(D * D / 2)].a, 0, 0.01);
}

TEST_F(GpuBlur, StrokeStartClearsUnlessTheBrushKeepsItsDirt) {
  const int D = 46;
  const _px grey{0.5f, 0.5f, 0.5f, 1};
  for (uint32_t t : shad.blurTextures) fill(t, D, grey);
  shad.blurRestart = 0;
  shad.blurSteps = 46;
  // A brush that does not blur leaves everything as it was.
  setBrush(1, 42);
  shad.prepareBlur();
  EXPECT_EQ(shad.blurRestart, 0);
  EXPECT_NEAR(readBack(shad.blurTextures[0], D)[0].r, 0.5f, 0.01);
  // A blurring brush clears its two textures; the partner's stay.
  setBrush(0.9f, 42);
  shad.prepareBlur();
  EXPECT_EQ(shad.blurRestart, 1);
  EXPECT_EQ(shad.blurSteps, -1);
  for (int i : {0, 1}) EXPECT_EQ(readBack(shad.blurTextures[i], D)[0].a, 0) << i;
  for (int i : {2, 3}) EXPECT_NEAR(readBack(shad.blurTextures[i], D)[0].a, 1, 0.01) << i;
  // A brush that keeps its dirt keeps them, and its partner's too.
  brushf.push_back(brushf[0]);
  brush = &brushf[0];
  brush->doubleOn = 1;
  brush->partnerCopy = 1;
  brushf[1].doubleOn = 0;
  for (uint32_t t : shad.blurTextures) fill(t, D, grey);
  brush->dirty = 1;
  brushf[1].dirty = 1;
  shad.partnerBlurSteps = 7;
  shad.prepareBlur();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(readBack(shad.blurTextures[i], D)[0].r, 0.5f, 0.01) << i;
  EXPECT_EQ(shad.partnerBlurRestart, 1);
  EXPECT_EQ(shad.partnerBlurSteps, -1);
  brushf[1].dirty = 0;
  shad.prepareBlur();
  for (int i : {2, 3}) EXPECT_EQ(readBack(shad.blurTextures[i], D)[0].a, 0) << i;
}

TEST_F(GpuBlur, ABrushThatKeepsDirtStartsFromThePreviousStroke) {
  const int D = 46;
  brush->dirty = 1;
  brush->hale = {0.5f, 0.5f, 0, 1};
  std::vector<_px> black(size_t(D) * D, _px{0, 0, 0, 1});
  // Its first dab is loaded with the main colour.
  grab(D, black);
  shad.blurCircle(0, 0, D);
  _px p = blurred(D)[size_t(D * D / 2)];
  EXPECT_NEAR(p.g, 1, 0.01);
  EXPECT_NEAR(p.r, 0, 0.01);
  EXPECT_EQ(mazok[0].blur.firstDab, 0);
  // The next stroke (its first dab already taken, as after an area pick)
  // starts from that picture, not from nothing.
  shad.prepareBlur();
  brush->dirtStrength = {2, 2, 0, 2};
  grab(D, black);
  shad.blurCircle(0, 0, D);
  EXPECT_EQ(uniformI("thst"), 1);
  p = blurred(D)[size_t(D * D / 2)];
  EXPECT_NEAR(p.g, 0.5f, 0.01);
  // Without dirt the first dab of a stroke starts from the canvas alone.
  brush->dirty = 0;
  shad.prepareBlur();
  grab(D, black);
  shad.blurCircle(0, 0, D);
  EXPECT_NEAR(blurred(D)[size_t(D * D / 2)].g, 0, 0.01);
  // While the brush is refilled the dab is the main colour.
  shad.cleanBrushDab = 1;
  grab(D, black);
  shad.blurCircle(0, 0, D);
  EXPECT_NEAR(blurred(D)[size_t(D * D / 2)].g, 1, 0.01);
}

TEST_F(GpuBlur, TheDabPaintsTheBlurredPicture) {
  openDocument(64, 64);
  setBrush(0.5f, 20);
  brush->opacity = {1, 255, 0, 1};
  brush->hardness = {1, 1, 0, 1};
  brush->blending = {1, 1, 0, 1};
  // The dab box of a size-20 dab at (32, 32) starts at 20: the picture's
  // left half blue and opaque, its right half green at half alpha.
  const int D = 24;
  std::vector<float> t(size_t(D) * D * 4);
  for (int y = 0; y < D; ++y)
    for (int x = 0; x < D; ++x) {
      float* p = &t[size_t(y * D + x) * 4];
      if (x < D / 2)
        p[2] = 1, p[3] = 1;
      else
        p[1] = 1, p[3] = 0.5f;
    }
  upload(shad.currentBlurTexture(0), D, t);
  shad.brushUnsupported = 0;
  shad.drawShader_Circle(32, 32, _rgbaf{255, 0, 0, 1});
  uint16_t left[4] = {}, right[4] = {};
  shad.readStroke16(0, 27, 32, 1, 1, left);
  shad.readStroke16(0, 37, 32, 1, 1, right);
  EXPECT_EQ(left[0], 0);
  EXPECT_EQ(left[2], 65535);
  EXPECT_EQ(left[3], 65535);
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(right[1], 65535);
  EXPECT_NEAR(right[3], 32768, 400);
  // A brush that does not blur keeps its own colour.
  setBrush(1, 20);
  shad.drawShader_Circle(32, 32, _rgbaf{255, 0, 0, 1});
  shad.readStroke16(0, 37, 32, 1, 1, right);
  EXPECT_EQ(right[0], 65535);
}

}  // namespace

// ---- Whole strokes ----------------------------------------------------------------

namespace {

struct _blurcase {
  const char* what;
  float blur, colorAmount, hale, size;
  int pickUp = 0;  // the brush picks up the whole picture
  int withLayer = 0;  // the brush mixes with the layer
  float blending = -1;  // below 0: as the brush has it
  int selection = 0;  // a selection across the stroke's way
  int mask = 0;  // the stroke paints on a mask of the layer: 1 on white, 2 on black
};

// Strokes of blurring brushes with GPU painting on and off, merged into
// the layer and compared.
struct GpuBlurStrokeTest : GpuStrokeTestBase {
  static constexpr int W = 240, H = 160;

  // Black on the left, white on the right, the canvas empty along the
  // bottom; with a selection, every fifth column unselected and the one
  // after it half selected. A mask added to that layer (the mask command
  // makes a white one, or a black one from an active selection) is dark
  // grey on the left and light grey on the right.
  void open(int k, bool gpu, bool selection = false, int mask = 0) {
    _layer* l = &freshDocument(k, W, H);
    const auto select = [&] {
      d().selection = new uint8_t[size_t(W) * H];
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          d().selection[size_t(y) * W + x] = x % 5 == 0 ? 0 : x % 5 == 1 ? 128 : 255;
      d().selectionActive = 1;
    };
    if (selection && mask != 1) select();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint8_t* p = pixelForWrite(*l, x, y);
        const uint8_t v = x < W / 2 ? 0 : 255;
        p[0] = p[1] = p[2] = v;
        p[3] = y >= 110 ? 0 : 255;
      }
    if (mask) {
      newMaskLayer();
      l = &layer();
      ASSERT_TRUE(l->isMask);
      ASSERT_EQ(l->maskBlack, mask == 2);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint8_t* p = pixelForWrite(*l, x, y);
          p[0] = p[1] = p[2] = x < W / 2 ? 60 : 190;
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

  static void setBrush(const _blurcase& c) {
    _brush& b = brushf[0];
    plainBrush(b);
    b.size = {c.size, c.size, 0, 1000};
    b.hardness = {0.5f, 0.5f, 0, 1};
    b.spacing = {4, 4, 0, 5000};
    b.blur = {c.blur, c.blur, 0, 1};
    b.colorAmount = {c.colorAmount, c.colorAmount, 0, 1};
    b.hale = {c.hale, c.hale, 0, 1};
    b.brushColor = {240, 120, 20, 1};
    b.reservoirValid = 0;
    b.gpuFl = 1;
    b.pickUp = c.pickUp;
    b.ownBlend = uint8_t(c.withLayer);
    if (c.blending >= 0) b.blending = {c.blending, c.blending, 0, 1};
    maincolor = {240, 120, 20, 255};
  }

  // From the black across the edge into the white and on into the empty
  // canvas, the wet state clean first as at a pen-down.
  void stroke() {
    for (_mazok& e : mazok) idle(e);
    shad.clearTexture(&shad.blendTexture);
    shad.clearTexture(&shad.partnerBlendTexture);
    shad.putDirty();
    shad.prepareBlur();
    // As a pen-down decides it: a stroke mixing with the layer starts its
    // GPU stroke textures as the layer.
    dilurfl = directMixing();
    if (dilurfl && shad.Enable(1)) shad.copyLaytexturesToMtextures();
    d().canvas.strokeActive.store(1);
    penDown(50, 50);
    for (int i = 1; i <= 20; ++i) turn(50 + 7.f * float(i), 50 + 4.f * float(i));
    penUp(190, 130);
    ASSERT_GT(finish(190, 130), 0);
    d().canvas.strokeActive.store(0);
  }

  void paint(int k, bool gpu, const _blurcase& c) {
    setBrush(c);
    open(k, gpu, c.selection != 0, c.mask);
    const int passes = shad.dabPassCount;
    stroke();
    if (gpu) {
      EXPECT_GT(shad.dabPassCount - passes, 20) << "the GPU painted the dabs";
    }
  }

  // Every channel of two documents' layers: the worst difference and the
  // mean. Colours count as much as they show: the colour of a pixel that
  // is transparent in both is no difference at all.
  static void differ(int a, int b, int& worst, double& mean) {
    worst = 0;
    double sum = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const _rgba p = _rgba::fromPacked(doc[a].getPixelFromLayer(x, y, doc[a].currentLayer));
        const _rgba q = _rgba::fromPacked(doc[b].getPixelFromLayer(x, y, doc[b].currentLayer));
        const int shown = std::max(p.a, q.a);
        const auto seen = [shown](int c) { return (c * shown + 127) / 255; };
        const int dv[4] = {seen(p.r - q.r), seen(p.g - q.g), seen(p.b - q.b), p.a - q.a};
        for (int v : dv) {
          worst = std::max(worst, std::abs(v));
          sum += std::abs(v);
        }
      }
    mean = sum / (double(W) * H * 4);
  }
};

}  // namespace

TEST_F(GpuBlurStrokeTest, BlurStrokesAcrossAnEdgeAgreeWithTheCpu) {
  const _blurcase cases[] = {
      {"strong blur", 0.95f, 0, 0.5f, 30},
      {"blur 0.78", 0.78f, 0, 0.5f, 30},
      {"blur 0.5", 0.5f, 0, 0.5f, 30},
      {"colour amount 0.5", 0.78f, 0.5f, 0.5f, 30},
      {"light blur, long smear", 0.2f, 0, 0.78f, 40},
      // All brush colour: the dab picks nothing up and paints its colour
      // flat, whatever an earlier stroke's picture holds.
      {"colour amount 1", 0.78f, 1, 0.5f, 30},
      // Loaded with the main colour at the start, which it smears on.
      {"picking up the whole picture", 0.78f, 0, 0.5f, 30, 1},
      // Its brush colour follows what it holds from dab to dab.
      {"colour amount 0.5, picking up the whole picture", 0.78f, 0.5f, 0.5f, 30, 1},
      // Blurring in the layer's own pixels.
      {"mixing with the layer", 0.78f, 0, 0.5f, 30, 0, 1},
      // Across a selection's edge: outside it the layer counts as empty,
      // a brush that picks up the whole picture passes over what is not
      // wholly selected, and one mixing with the layer over what is not
      // selected at all.
      {"across a selection", 0.78f, 0, 0.5f, 30, 0, 0, -1, 1},
      {"across a selection, picking up the whole picture", 0.78f, 0, 0.5f, 30, 1, 0, -1, 1},
      {"across a selection, mixing with the layer", 0.78f, 0, 0.5f, 30, 0, 1, -1, 1},
      // On a mask, outside the selection counts as the mask's background,
      // wholly there.
      {"across a selection on a white mask", 0.78f, 0, 0.5f, 30, 0, 0, -1, 1, 1},
      {"across a selection on a black mask", 0.78f, 0, 0.5f, 30, 0, 0, -1, 1, 2},
      // From size 100 a dab mixing with the layer gathers two pixels past
      // its box on every side; its picture still lies over the box.
      {"mixing with the layer, size 110", 0.78f, 0, 0.5f, 110, 0, 1},
  };
  for (const _blurcase& c : cases) {
    SCOPED_TRACE(c.what);
    paint(1, false, c);
    paint(2, true, c);
    int worst = 0;
    double mean = 0;
    differ(1, 2, worst, mean);
    // Each dab's grid gathers the CPU's pixels, and its colour is the
    // CPU's but for the CPU's rounding to a whole level; each dab picks up
    // what the dabs before it painted, so that rounding is carried on and
    // adds up along the stroke where it crosses the edge: up to 9 levels
    // at single pixels, hundredths of a level over the picture.
    EXPECT_LE(worst, 12);
    EXPECT_LT(mean, 0.1);
  }
  // Two GPU runs of one stroke give the same pixels.
  paint(1, true, cases[1]);
  paint(2, true, cases[1]);
  int worst = 0;
  double mean = 0;
  differ(1, 2, worst, mean);
  EXPECT_EQ(worst, 0);
}

TEST_F(GpuBlurStrokeTest, FormBlurStrokesAcrossAnEdgeAgreeWithTheCpu) {
  // A form blurs what lies under its whole box and paints it where its
  // bitmap covers: an oblong off its centre, so that a turn, a squeeze and
  // a misplaced picture show; a colour form covers by its alpha.
  struct _formcase {
    _blurcase blur;
    int form;  // 0 grey, 1 colour
    float angle, squeeze;
    // As the round strokes', and the form's coverage at its faint rim a
    // step apart now and then.
    int worst = 8;
  };
  const _formcase cases[] = {
      {{"form, blur 0.78", 0.78f, 0, 0.5f, 40}, 0, 0, 1},
      {{"form, strong blur", 0.95f, 0, 0.5f, 40}, 0, 0, 1},
      {{"form turned 40 degrees, squeezed 0.6", 0.78f, 0, 0.5f, 36}, 0, 40, 0.6f},
      // Its quads are a pixel or two wide, and a quad that picks up nothing
      // forgets its paint: one faint pixel on the rim of an earlier dab,
      // where the two form dabs' coverage lies one step apart at the cut,
      // decides whether a quad keeps its paint.
      {{"form, colour amount 0.5, long smear", 0.5f, 0.5f, 0.78f, 30}, 0, 0, 1, 18},
      {{"a small form, its box 10 pixels", 0.78f, 0, 0.5f, 8}, 0, 0, 1},
      {{"a colour form", 0.78f, 0, 0.5f, 40}, 1, 20, 0.8f},
      {{"form, colour amount 1", 0.78f, 1, 0.5f, 40}, 0, 0, 1},
      {{"form picking up the whole picture, light blur, long smear", 0.2f, 0, 0.78f, 60, 1}, 0, 0, 1},
      {{"form mixing with the layer", 0.78f, 0, 0.5f, 40, 0, 1}, 0, 0, 1},
      // What a quad picks up weighs by the blending when the brush mixes
      // with the layer.
      {{"form mixing with the layer, blending 0.78, a long smear", 0.525f, 0, 0.048f, 60, 0, 1, 0.78f}, 0, 0, 1},
      {{"form, colour amount 0.5, picking up the whole picture", 0.5f, 0.5f, 0.78f, 30, 1}, 0, 0, 1},
      {{"form across a selection", 0.78f, 0, 0.5f, 40, 0, 0, -1, 1}, 0, 0, 1},
      {{"form across a selection, picking up the whole picture", 0.78f, 0, 0.5f, 40, 1, 0, -1, 1}, 0, 0, 1},
      {{"form across a selection, mixing with the layer", 0.78f, 0, 0.5f, 40, 0, 1, -1, 1}, 0, 0, 1},
  };
  const gputest::ScopedForms forms(2, [](_brform& f, int k) { gputest::ellipseForm(f, k == 1, 22, 14); });
  const auto paintForm = [&](int k, bool gpu, const _formcase& c) {
    setBrush(c.blur);
    _brush& b = brushf[0];
    gputest::useForm(b, c.form, c.angle, c.squeeze);
    open(k, gpu, c.blur.selection != 0);
    if (gpu) shad.createBrformsTextures(true);
    const int passes = shad.dabPassCount;
    stroke();
    if (gpu) {
      EXPECT_GT(shad.dabPassCount - passes, 20) << "the GPU painted the dabs";
    }
  };
  for (const _formcase& c : cases) {
    SCOPED_TRACE(c.blur.what);
    paintForm(1, false, c);
    paintForm(2, true, c);
    int worst = 0;
    double mean = 0;
    differ(1, 2, worst, mean);
    EXPECT_LE(worst, c.worst);
    EXPECT_LT(mean, 0.1);
  }
  // Two GPU runs of one stroke give the same pixels.
  paintForm(1, true, cases[2]);
  paintForm(2, true, cases[2]);
  int worst = 0;
  double mean = 0;
  differ(1, 2, worst, mean);
  EXPECT_EQ(worst, 0);
}

TEST_F(GpuBlurStrokeTest, RoundAndFormBlurBrushesPaintOnTheGpu) {
  setBrush({"blur", 0.78f, 0, 0.5f, 30});
  open(2, true);
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1)) << "a round blur brush";
  brushf[0].tipKind = 2;
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1)) << "a form blur brush";
  brushf[0].colorAmount = {1, 1, 0, 1};
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1)) << "a form blur brush that mixes no colour";
  brushf[0].tipKind = 1;
}
