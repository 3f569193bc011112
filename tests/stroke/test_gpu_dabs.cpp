// Round dabs on the GPU: which tiles a dab box reaches, and agreement with
// the CPU round dab for a table of brushes, compared texel for texel.
#include <GL/glew.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "brush/double_brush.h"
#include "gpu_fixture.h"

using gputest::GpuTest;

TEST(GpuDabPasses, TilesComeFromTruncatingDivision) {
  // A box across the corner of four tiles.
  auto p = _mshaders::dabPasses(1000.f, 1010.f, 40.f, 3, 3);
  // The box runs from 1000 to 1040 and from 1010 to 1050, so it crosses 1024 on both axes and
  // needs four passes.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].col, 0);
  EXPECT_EQ(p[0].row, 0);
  EXPECT_EQ(p[3].col, 1);
  EXPECT_EQ(p[3].row, 1);
  // The viewport is placed at the box corner measured from the tile's own corner: 1000 - 1024 =
  // -24 and 1010 - 1024 = -14. Its side is the same in all four tiles, so each pass draws the
  // whole dab and the tile cuts off what lies outside it.
  EXPECT_EQ(p[3].vx, -24);
  EXPECT_EQ(p[3].vy, -14);
  for (const auto& q : p) EXPECT_EQ(q.side, 44);
  // x = -5.5 truncates to column 0 with the viewport at -5.
  p = _mshaders::dabPasses(-5.5f, 10.f, 20.f, 2, 2);
  // Rounding down instead would give column -1 and a viewport at -6, and would add a pass.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].col, 0);
  EXPECT_EQ(p[0].vx, -5);
  // x = -1500 starts in column -1, which is skipped.
  p = _mshaders::dabPasses(-1500.f, 10.f, 1000.f, 2, 2);
  // The left edge gives -1500 / 1024 = -1 and the right edge -500 / 1024 = 0, so column 0 gets a
  // pass although the box ends left of it.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].col, 0);
  // Here both edges, -3000 and -2980, truncate to column -2, so no column of the grid is left.
  EXPECT_EQ(_mshaders::dabPasses(-3000.f, 10.f, 20.f, 2, 2).size(), 0u);
}

TEST(GpuDabPasses, ASqueezeNearZeroStaysFinite) {
  struct _case {
    float squeeze, factor;
  };
  // The factor is 1 / squeeze held within 1000 either way: 0.5 gives 2, while 0.0004 would give
  // 2500 and stops at 1000. The sign survives the limit, and zero counts as positive.
  const _case cases[] = {{0.5f, 2}, {-0.25f, -4}, {0, 1000}, {-0.0001f, -1000}, {0.0004f, 1000}};
  for (const _case& c : cases) {
    EXPECT_TRUE(std::isfinite(_mshaders::squeezeFactor(c.squeeze))) << c.squeeze;
    EXPECT_FLOAT_EQ(_mshaders::squeezeFactor(c.squeeze), c.factor) << c.squeeze;
  }
  // A form dab's box holds its bitmap of at least 10 pixels and the shift border.
  _brush b;
  b.tipKind = 2;
  // max(4, 10) + 2 = 12, while size 60 is above the minimum and gives 60 + 2. A round tip gets
  // neither the minimum nor the border.
  EXPECT_FLOAT_EQ(_mshaders::dabBoxSize(b, 4), 12);
  EXPECT_FLOAT_EQ(_mshaders::dabBoxSize(b, 60), 62);
  b.tipKind = 1;
  EXPECT_FLOAT_EQ(_mshaders::dabBoxSize(b, 4), 4);
}

namespace {

// Opacity is on a 0 to 255 scale here, hardness and transparency on 0 to 1. Successive dabs move
// by step in x and by half of it in y.
struct _dabcase {
  const char* what;
  float size, hardness, opacity255, transparency;
  float x, y;    // first dab; the rest follow at a step
  float step;
  int count;
};

}  // namespace

TEST_F(GpuTest, RoundDabsAgreeWithTheCpu) {
  // 1100 pixels need two tiles each way, which the case at 1000, 1000 relies on to cross a corner.
  openDocument(1100, 1100);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  const _dabcase cases[] = {
      {"hard round", 60, 1, 255, 1, 200.5f, 300, 11, 6},
      {"soft round", 60, 0.5f, 255, 1, 200, 300.25f, 13, 6},
      {"opacity 0.3, transparency 0.5", 50, 0.8f, 0.3f * 255, 0.5f, 210, 310, 9, 7},
      {"tiny", 2.5f, 1, 255, 1, 100, 100, 1.5f, 5},
      {"across the tile corner", 80, 0.7f, 200, 1, 1000, 1000, 12, 5},
  };
  const float colour[4] = {200, 40, 90, 1};
  for (const auto& c : cases) {
    _brush& b = *brush;
    b.tipKind = 1;
    b.size = {c.size, c.size, 0, 1000};
    b.hardness = {c.hardness, c.hardness, 0, 1};
    b.opacity = {1, c.opacity255, 0, 1};
    b.blending = {c.transparency, c.transparency, 0, 1};
    b.blur = {1, 1, 0, 1};
    b.hardnessCurveOn = 0;
    // Dabs build up on what is already there, so both the CPU's stroke buffer and the GPU's stroke
    // tiles must start empty for each case.
    doc[cd].clearLdataf();
    shad.clearShaderTexture();
    for (int k = 0; k < c.count; ++k) {
      const float x = c.x + k * c.step, y = c.y + k * c.step * 0.5f;
      cpuCircle(x, y, colour[0], colour[1], colour[2], colour[3]);
      shad.drawShader_Circle(x, y, _rgbaf{colour[0], colour[1], colour[2], colour[3]});
    }
    // Compare the region the dabs reach, tile by tile.
    const int x1 = int(c.x - c.size) - 4, y1 = int(c.y - c.size) - 4;
    // The far edges are held to the document. In the tile corner case 1000 + 60 + 80 + 4 = 1144
    // becomes 1100; without that the index into ldataf would run into the next row.
    const int x2 = std::min(1100, int(c.x + c.count * c.step + c.size) + 4);
    const int y2 = std::min(1100, int(c.y + c.count * c.step * 0.5f + c.size) + 4);
    int worst = 0;
    double sum = 0;
    long n = 0, painted = 0;
    for (const auto& part : _mshaders::tileParts(x1, y1, x2, y2, shad.tileCols, shad.tileRows)) {
      std::vector<uint16_t> gpu(size_t(part.w) * size_t(part.h) * 4);
      shad.readStroke16(part.row * shad.tileCols + part.col, part.x, part.y, part.w, part.h,
                        gpu.data());
      for (int yy = 0; yy < part.h; ++yy)
        for (int xx = 0; xx < part.w; ++xx) {
          // Tile position back to document position: texel 10 of column 1 is document x 1034.
          const int dx = part.col * 1024 + part.x + xx, dy = part.row * 1024 + part.y + yy;
          const uint16_t* cpu = doc[cd].ldataf + (size_t(dy) * 1100 + size_t(dx)) * 4;
          const uint16_t* g = &gpu[(size_t(yy) * size_t(part.w) + size_t(xx)) * 4];
          const bool cpuTouched = cpu[3] > 0;
          if (cpuTouched) ++painted;
          for (int ch = 0; ch < 4; ++ch) {
            // Where the CPU painted nothing, colour has no meaning and is left out. Alpha is still
            // compared there, so GPU paint outside the CPU's dab counts as a difference.
            if (!cpuTouched && ch < 3) continue;
            // Both sides are 16-bit; the high bytes are compared, so the limits below are in steps
            // of 255.
            const int diff = std::abs(int(cpu[ch] >> 8) - int(g[ch] >> 8));
            worst = std::max(worst, diff);
            sum += diff;
            ++n;
          }
        }
    }
    EXPECT_GT(painted, 0) << c.what;
    EXPECT_LE(worst, 3) << c.what;
    // The mean catches a small error spread over the whole dab, which the limit on the worst texel
    // would let through.
    EXPECT_LT(sum / double(std::max(n, 1L)), 0.5) << c.what;
  }
}

TEST_F(GpuTest, ADabOnATileCornerIsDrawnOncePerTile) {
  openDocument(1100, 1100);
  shad.cheackSupportFunc();
  const int before = shad.dabPassCount;
  shad.drawShader_Circle(1024.5f, 1024.5f, _rgbaf{255, 0, 0, 1});
  EXPECT_EQ(shad.dabPassCount - before, 4);
  EXPECT_FALSE(shad.strokeTexturesClear);
  // Each of the four tiles got its quarter: the four texels around the
  // centre are equally far from it and come out alike.
  uint16_t first[4] = {};
  shad.readStroke16(0, 1023, 1023, 1, 1, first);
  // Without paint here, the comparison below would also pass on four empty texels.
  EXPECT_GT(first[3], 0);
  for (int tile = 1; tile < 4; ++tile) {
    // Tile 1 is right, 2 below and 3 diagonal, so the texel touching the corner is (0, 1023),
    // (1023, 0) and (0, 0).
    const int x = tile % 2 ? 0 : 1023, y = tile / 2 ? 0 : 1023;
    uint16_t px[4];
    shad.readStroke16(tile, x, y, 1, 1, px);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(px[ch], first[ch]) << tile;
  }
}

TEST_F(GpuTest, HardnessCurveDabsAgreeWithTheCpuUpToTheRim) {
  openDocument(600, 600);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  const float sizes[] = {12, 45, 150};
  for (float size : sizes) {
    _brush& b = *brush;
    b.tipKind = 1;
    b.size = {size, size, 0, 1000};
    b.opacity = {1, 255, 0, 1};
    b.blending = {1, 1, 0, 1};
    b.blur = {1, 1, 0, 1};
    b.hardnessCurveOn = 1;
    // The falloff is computed once the brush is set up and then uploaded, so that the GPU samples
    // this case's curve.
    b.makeCircleFade();
    shad.createCircleFadeTexture(0);
    doc[cd].clearLdataf();
    shad.clearShaderTexture();
    cpuCircle(300.5f, 300, 30, 160, 250, 0.8f);
    shad.drawShader_Circle(300.5f, 300, _rgbaf{30, 160, 250, 0.8f});
    // The square is centred on 300 in both axes, so x1 serves for y too. At size 150 it spans 146
    // to 453, inside the document and inside tile 0.
    const int x1 = int(300 - size) - 4, w = int(2 * size) + 8;
    std::vector<uint16_t> gpu(size_t(w) * size_t(w) * 4);
    shad.readStroke16(0, x1, x1, w, w, gpu.data());
    int worst = 0;
    double sum = 0;
    long painted = 0;
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) {
        const uint16_t* cpu = doc[cd].ldataf + (size_t(x1 + y) * 600 + size_t(x1 + x)) * 4;
        const uint16_t* g = &gpu[(size_t(y) * size_t(w) + size_t(x)) * 4];
        if (cpu[3]) ++painted;
        // Alpha alone is compared, at every texel of the square, so the rim and the empty surround
        // count as well.
        const int diff = std::abs(int(cpu[3] >> 8) - int(g[3] >> 8));
        worst = std::max(worst, diff);
        sum += diff;
      }
    EXPECT_GT(painted, 0) << size;
    EXPECT_LE(worst, 3) << size;
    EXPECT_LT(sum / double(w * w), 0.5) << size;
  }
}

TEST_F(GpuTest, AMaskingPartnerWritesOnlyTheMaskAndTheMainBrushPaintsThroughIt) {
  openDocument(300, 300);
  brushf.resize(2);
  for (_brush& b : brushf) {
    b.tipKind = 1;
    b.size = {40, 40, 0, 1000};
    b.opacity = {1, 255, 0, 1};
    b.blending = {1, 1, 0, 1};
    b.hardness = {1, 1, 0, 1};
    b.blur = {1, 1, 0, 1};
    b.colorAmount = {1, 1, 1, 1};
  }
  brushf[0].doubleOn = kDoubleMasking;
  brushf[0].partnerCopy = 1;
  brushf[0].doubleEffect = {1, 1, 0, 1};
  // Resizing the vector may move its brushes, so the pointer is set again afterwards.
  brush = &brushf[0];
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  // The partner's dab raises the mask and leaves the stroke alone.
  cm = 1;
  // cm and brush change together: cm = 1 goes with the partner, cm = 0 with the main brush.
  brush = &brushf[1];
  shad.drawShader_Circle(100, 100, _rgbaf{0, 0, 255, 1});
  EXPECT_TRUE(shad.strokeTexturesClear);
  uint16_t px[4];
  shad.readStroke16(0, 100, 100, 1, 1, px);
  EXPECT_EQ(px[3], 0);
  EXPECT_EQ(read(shad.maskTextures[0], 100, 100, 1, 1)[0], 255);
  // The main brush paints where the mask is up, and nowhere else.
  cm = 0;
  brush = &brushf[0];
  shad.drawShader_Circle(100, 100, _rgbaf{255, 0, 0, 1});
  shad.drawShader_Circle(200, 200, _rgbaf{255, 0, 0, 1});
  shad.readStroke16(0, 100, 100, 1, 1, px);
  EXPECT_EQ(px[3], 65535);
  EXPECT_EQ(px[0], 65535);
  shad.readStroke16(0, 200, 200, 1, 1, px);
  // The partner never painted at 200, 200, so the mask is still zero there and the same dab leaves
  // nothing.
  EXPECT_EQ(px[3], 0);
}
