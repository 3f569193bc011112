// Reading the GPU stroke back: the refresh rectangle is clamped and read
// tile part by tile part into the document's stroke buffer.
#include <GL/glew.h>

#include <array>

#include "gpu_fixture.h"
#include "stroke/mazok.h"

using gputest::GpuTest;

namespace {

// A pattern coded by position: red x mod 251, green y mod 251.
void paint(GpuTest&, _layer& l, int x1, int y1, int x2, int y2,
           void (*put)(_layer&, int, int, uint8_t, uint8_t, uint8_t, uint8_t)) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) put(l, x, y, uint8_t(x % 251), uint8_t(y % 251), 9, 255);
}

}  // namespace

class GpuReadBack : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    openDocument(1100, 1050);
    shad.cheackSupportFunc();
    ASSERT_TRUE(shad.Enable(1));
    // The stroke textures hold the pattern around the corner of four tiles.
    paint(*this, layer(), 1000, 1000, 1060, 1040, &GpuTest::put);
    shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
    shad.copyLaytexturesToMtextures();
  }
  // The stroke buffer's pixel at (x, y) in 8-bit steps.
  std::array<int, 4> at(int x, int y) const {
    const uint16_t* p = doc[cd].ldataf + (size_t(y) * 1100 + size_t(x)) * 4;
    return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
  }
  void setRect(int x1, int y1, int x2, int y2) { doc[cd].refreshRect(x1, y1, x2, y2); }
};

TEST_F(GpuReadBack, FourTilePartsMakeTheWholeRectangle) {
  setRect(1010, 1010, 1050, 1030);
  const int before = shad.readParts;
  shad.readDataFromShaderToLdataf(true);
  EXPECT_EQ(shad.readParts - before, 4);
  long lit = 0;
  for (int y = 990; y < 1050; ++y)
    for (int x = 990; x < 1100; ++x) {
      const auto p = at(x, y);
      const bool inside = x >= 1010 && x < 1050 && y >= 1010 && y < 1030;
      if (!inside) {
        ASSERT_EQ(p[3], 0) << x << "," << y;
        continue;
      }
      ASSERT_EQ(p[0], x % 251) << x << "," << y;
      ASSERT_EQ(p[1], y % 251) << x << "," << y;
      ASSERT_EQ(p[3], 255) << x << "," << y;
      ++lit;
    }
  EXPECT_EQ(lit, 40L * 20);
}

TEST_F(GpuReadBack, TheRectangleIsClampedAndOutsideReadsNothing) {
  setRect(1040, 1020, 5000, 5000);
  shad.readDataFromShaderToLdataf(true);
  EXPECT_EQ(doc[cd].canvas.putx2, 1100);
  EXPECT_EQ(doc[cd].canvas.puty2, 1050);
  EXPECT_EQ(at(1059, 1039)[0], 1059 % 251);
  // Past the pattern no dab reached: the buffer keeps its empty value.
  const uint16_t* untouched = doc[cd].ldataf + (size_t(1045) * 1100 + 1080) * 4;
  EXPECT_TRUE(isUntouched(untouched));
  const int before = shad.readParts;
  setRect(-300, -300, -10, -10);
  shad.readDataFromShaderToLdataf(true);
  setRect(2000, 10, 3000, 20);
  shad.readDataFromShaderToLdataf(true);
  EXPECT_EQ(shad.readParts, before);
}

TEST_F(GpuReadBack, DirectCanvasSkipsTheUnforcedReadOnly) {
  shad.directCanvas = 1;
  setRect(1000, 1000, 1060, 1040);
  const int before = shad.readParts;
  shad.readDataFromShaderToLdataf(false);
  EXPECT_EQ(shad.readParts, before);
  EXPECT_EQ(doc[cd].needUpload.load(), 0);
  EXPECT_EQ(at(1001, 1001)[3], 0);
  setRect(1000, 1000, 1060, 1040);
  shad.readDataFromShaderToLdataf(true);
  EXPECT_GT(shad.readParts, before);
  EXPECT_EQ(at(1001, 1001)[3], 255);
}

TEST_F(GpuReadBack, AStrokeOffTheCanvasLeavesNoGpuDabsBehind) {
  ASSERT_FALSE(shad.strokeTexturesClear);
  _mazok& e = mazok[0];
  const int32_t off[4] = {-500, -500, -100, -100};
  for (int k = 0; k < 4; ++k) e.strokeRect[k] = off[k];
  e.mlayerToClayer();
  EXPECT_TRUE(shad.strokeTexturesClear);
  EXPECT_GT(e.strokeRect[0], e.strokeRect[2]);
  uint16_t px[4];
  shad.readStroke16(0, 1001, 1001, 1, 1, px);
  EXPECT_EQ(px[3], 0);
}
