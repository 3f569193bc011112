// The fill texture on the GPU: the tile the fill samples, and the preview of
// the tiling drawn over the canvas while a tile slider is dragged.
#include <gtest/gtest.h>

#include <vector>

#include "../brush/forms_test_support.h"
#include "../gldraw/gl_target.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "selection/fills.h"

using formtest::LibraryScope;
using formtest::writePng;
using gltest::Target;

namespace {

constexpr int kW = 64, kH = 32;

// A grey texture of w x h whose left half is black and right half white.
std::vector<uint8_t> halves(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? 0 : 255;
  return px;
}

class FillTextureGL : public gltest::DrawTest {
 protected:
  void SetUp() override {
    gltest::DrawTest::SetUp();
    CV_REQUIRE_GL();
    shirf.init();
    ASSERT_TRUE(shirf.enabled);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(kW, kH, 1);
    _canvas& c = doc[1].canvas;
    c.posx = c.posy = 0;
    c.scale = 1;
    c.angle = 0;
    WindowWidth = kW;
    WindowHeight = kH;
  }
  void TearDown() override {
    if (fill.previewTexture) glDeleteTextures(1, &fill.previewTexture);
    fill.previewTexture = 0;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    maintool = tool = 1;
    gltest::DrawTest::TearDown();
  }
  LibraryScope lib;
  _filltex fill;
};

}  // namespace

TEST_F(FillTextureGL, AGreyTextureAsOpacityIsOpaqueOverBlackAndClearOverWhite) {
  lib.addTexture(writePng("h.png", 64, 32, 1, halves(64, 32)), L"d/h.png");
  fill.mode = 3;
  const _rgbaf main{200, 100, 50, 255};
  struct Row {
    float size;
    int tileW, tileH;
    int blackX, whiteX;  // canvas columns over a black and a white texel
  };
  // At half size the tile is 32 x 16 and column 40 lies over its black half.
  for (const Row& r : {Row{64, 64, 32, 8, 56}, Row{32, 32, 16, 40, 24}}) {
    SCOPED_TRACE(r.size);
    fill.tileSizeParam.val = r.size;
    fill.makeTexdata(false);
    ASSERT_NE(fill.pixels, nullptr);
    EXPECT_EQ(fill.tileWidth, r.tileW);
    EXPECT_EQ(fill.tileHeight, r.tileH);
    uint8_t out[4];
    fill.getTexPixel(out, r.blackX, 5, main, false);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[3], 255);
    fill.getTexPixel(out, r.whiteX, 5, main, false);
    EXPECT_EQ(out[3], 0);
  }
  // A very flat texture keeps a tile at least one pixel high.
  fill.releaseTexdata();
  lib.addTexture(writePng("flat.png", 64, 2, 1, halves(64, 2)), L"d/flat.png");
  fill.texture = 1;
  fill.tileSizeParam.val = 8;
  fill.makeTexdata(false);
  ASSERT_NE(fill.pixels, nullptr);
  EXPECT_EQ(fill.tileWidth, 8);
  EXPECT_EQ(fill.tileHeight, 1);
  // Mode 0 fills with the main colour and takes no tile.
  fill.releaseTexdata();
  fill.mode = 0;
  fill.makeTexdata(false);
  EXPECT_EQ(fill.pixels, nullptr);
}

TEST_F(FillTextureGL, ThePreviewShowsTheTilingAtHalfOpacityOnlyWhileATileSliderIsDragged) {
  lib.addTexture(writePng("h.png", 16, 8, 1, halves(16, 8)), L"d/h.png");
  fill.mode = 1;
  fill.tileSizeParam.val = 16;
  maintool = kToolFill;
  tool = kToolSliderDrag;
  irf->dragIndex = 237;
  // Over white: black texels at half opacity give mid grey, white ones white.
  struct Row {
    const char* what;
    uint8_t mirror;
    float offsetX;
    uint8_t mirrorView;
    int greyX[2], whiteX[2];
  };
  const Row rows[] = {
      {"repeated", 0, 0, 0, {4, 20}, {12, 28}},
      {"mirrored", 1, 0, 0, {4, 28}, {12, 20}},
      {"offset by a quarter tile", 0, 0.25f, 0, {0, 19}, {5, 8}},
      {"mirrored view", 0, 0, 1, {12, 28}, {4, 20}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fill.mirror = r.mirror;
    fill.offsetXParam.val = r.offsetX;
    doc[1].mirrorView = r.mirrorView;
    Target t(kW, kH);
    ASSERT_TRUE(t.complete());
    t.clear(1, 1, 1, 1);
    fill.drawPreview();
    glFinish();
    EXPECT_NE(fill.previewTexture, 0u);
    for (int x : r.greyX) EXPECT_NEAR(t.at(x, 5).r, 128, 2) << x;
    for (int x : r.whiteX) EXPECT_EQ(t.at(x, 5).r, 255) << x;
    EXPECT_EQ(t.at(r.greyX[0], 5).a, 255) << "the canvas's alpha is written over";
  }
  // Another slider, or the end of the drag: the preview goes.
  irf->dragIndex = 240;
  fill.drawPreview();
  EXPECT_EQ(fill.previewTexture, 0u);
  irf->dragIndex = 238;
  fill.drawPreview();
  EXPECT_NE(fill.previewTexture, 0u);
  tool = maintool;
  Target t(kW, kH);
  t.clear(1, 1, 1, 1);
  fill.drawPreview();
  EXPECT_EQ(fill.previewTexture, 0u);
  EXPECT_EQ(t.at(4, 5).r, 255);
}
