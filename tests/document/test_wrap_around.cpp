// Wrap-around mode: splitting the changed rectangle into pieces inside the
// canvas, wrapping rectangles and points, and a dab painted across an edge.
#include <gtest/gtest.h>

#include <vector>

#include <GL/glew.h>

#include "compositing_fixture.h"
#include "aids/mirror.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "../common/test_support.h"

namespace {

bool same(const _rectd& a, const _rectd& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

TEST(WrapAround, ChangedRectangleSplitsIntoPieces) {
  struct Case {
    _rectd in;
    std::vector<_rectd> pieces;
  };
  const Case cases[] = {
      {{100, 100, 200, 200}, {{100, 100, 200, 200}}},
      {{950, 100, 1050, 200}, {{0, 100, 50, 200}, {950, 100, 1000, 200}}},
      {{-30, 100, 30, 200}, {{0, 100, 30, 200}, {970, 100, 1000, 200}}},
      {{100, 980, 200, 1010}, {{100, 0, 200, 10}, {100, 980, 200, 1000}}},
      {{-30, -30, 30, 30},
       {{0, 0, 30, 30}, {970, 0, 1000, 30}, {970, 970, 1000, 1000}, {0, 970, 30, 1000}}},
      {{-100, -50, 1100, 50}, {{0, 0, 1000, 1000}}},  // wider than the canvas, across a corner
      {{2950, 100, 3050, 200}, {{0, 100, 50, 200}, {950, 100, 1000, 200}}},  // far outside
      {{20000, 20000, -20000, -20000}, {{20000, 20000, -20000, -20000}}},  // empty stays empty
  };
  for (const Case& c : cases) {
    _rectd out[4];
    const int n = _seamless::splitRect(c.in, 1000, 1000, out);
    ASSERT_EQ(n, int(c.pieces.size())) << c.in.x1 << "," << c.in.y1;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(same(out[i], c.pieces[i])) << c.in.x1 << " piece " << i;
  }
}

TEST(WrapAround, SpansWrapIntoTheCanvas) {
  struct Case {
    int a, b, wa, wb;
  };
  for (const Case c : {Case{-20, 40, 0, 1000}, Case{1100, 1150, 100, 150}, Case{-300, -200, 700, 800},
                       Case{10, 40, 10, 40}, Case{900, 1100, 0, 1000}, Case{-1500, -1400, 0, 1000}}) {
    int a = c.a, b = c.b;
    _seamless::wrapSpan(&a, &b, 1000);
    EXPECT_EQ(a, c.wa) << c.a;
    EXPECT_EQ(b, c.wb) << c.a;
  }
}

class WrapDoc : public DocTest {
 protected:
  void TearDown() override {
    seaml = _seamless();
    DocTest::TearDown();
  }
};

TEST_F(WrapDoc, PointsWrapIntoTheCanvas) {
  openDocument(1000, 500, 1);
  int off = 0;
  seaml.xyToTmp(-1, 0, &off);
  EXPECT_EQ(off, 3996);
  seaml.xyToTmp(1000, 501, &off);
  EXPECT_EQ(off, (0 + 1000 * 1) * 4);
  int x = -2001, y = 1499;
  seaml.xyToNewXySimple(&x, &y);
  EXPECT_EQ(x, 999);
  EXPECT_EQ(y, 499);
  float fx = 0.25f, fy = 0.5f;
  seaml.calculateTmpForVorsTh(-0.25f, 3.5f, &off, &fx, &fy);
  EXPECT_EQ(off, (0 + 1000 * 3) * 4);  // trunc(-0.25) is 0: W is added once, then reduced
  EXPECT_FLOAT_EQ(fx, 0.75f);
  EXPECT_FLOAT_EQ(fy, 0.5f);
}

TEST_F(WrapDoc, SwitchingOnTurnsSymmetryOff) {
  openDocument(64, 64, 1);
  d().mirror->on = 1;
  seaml.onOff();
  EXPECT_EQ(seaml.on, 1);
  EXPECT_EQ(d().mirror->on, 0);
  seaml.onOff();
  EXPECT_EQ(seaml.on, 0);
  EXPECT_EQ(d().mirror->on, 0);
}

// A dab across the right edge, written through the wrapped offsets, shows at
// both edges of the composite, and both sides reach the canvas textures.
TEST_F(WrapDoc, DabAcrossTheRightEdgeAppearsAtTheLeftEdge) {
  CV_REQUIRE_GL();
  const int W = 600, H = 300;
  openDocument(W, H, 1);
  d().refresh();
  d().canvas.layerToData();  // everything once: white
  seaml.on = 1;
  for (int y = 100; y < 110; ++y)
    for (int x = W - 5; x < W + 5; ++x) {
      int off = 0;
      seaml.xyToTmp(x, y, &off);
      uint16_t* s = d().ldataf + off;  // ldataf holds four values per pixel too
      s[0] = s[1] = s[2] = 0;
      s[3] = 65535;
    }
  d().canvas.strokeActive.store(1);
  d().canvas.putx1 = W - 5;
  d().canvas.putx2 = W + 5;
  d().canvas.puty1 = 100;
  d().canvas.puty2 = 110;
  d().needUpload.store(1);
  d().canvas.drawSubImage();
  d().canvas.strokeActive.store(0);
  EXPECT_EQ(seaml.pieceCount, 2);
  EXPECT_EQ(d().needUpload.load(), 0);
  for (int x : {0, 4, W - 5, W - 1}) EXPECT_EQ(px(d().renderdata, W, x, 105), rgba(0, 0, 0, 255)) << x;
  EXPECT_EQ(px(d().renderdata, W, 5, 105), rgba(255, 255, 255, 255));
  // Texture columns: canvas x 0 is texel 0 of texture 0; canvas x 599 is
  // texel 599 - 2 x 255 = 89 of texture 2.
  ASSERT_EQ(d().canvas.texCountX, 3);
  std::vector<uint8_t> tex(256 * 256 * 4);
  glBindTexture(GL_TEXTURE_2D, d().canvas.textures[0]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  EXPECT_EQ(px(tex.data(), 256, 0, 105), rgba(0, 0, 0, 255));
  glBindTexture(GL_TEXTURE_2D, d().canvas.textures[2]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  EXPECT_EQ(px(tex.data(), 256, 89, 105), rgba(0, 0, 0, 255));
}
