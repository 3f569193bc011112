// Layer thumbnails: the 128 x 128 picture read back from the texture.
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <vector>

#include "../common/test_support.h"
#include "doc_fixture.h"
#include "foundation/lab_tables.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "document/document_globals.h"

namespace {

// The buffer starts at 77 in every byte, so a readback that writes nothing cannot pass for a
// transparent, white or black picture.
std::vector<uint8_t> readThumbnail(const _layer& l) {
  std::vector<uint8_t> px(128 * 128 * 4, 77);
  glBindTexture(GL_TEXTURE_2D, l.previewTexture);
  GLint w = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 128);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// Rows are stored one after another, four bytes a pixel: at(px, 5, 64) starts at byte (64 x 128 +
// 5) x 4 = 32788. The pointer leads into the vector, so it must not outlive it.
const uint8_t* at(const std::vector<uint8_t>& px, int i, int j) { return &px[(j * 128 + i) * 4]; }

// The ASSERT leaves this helper at the first wrong pixel, which gives one message instead of up to
// 16384; the calling test carries on.
void expectAll(const std::vector<uint8_t>& px, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (int i = 0; i < 128 * 128; ++i) {
    const uint8_t* p = &px[i * 4];
    ASSERT_TRUE(p[0] == r && p[1] == g && p[2] == b && p[3] == a)
        << "pixel " << i << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]);
  }
}

}  // namespace

class Thumbnail : public DocTest {
 protected:
  // A skip in SetUp also keeps the test body from running, so no GL call is made without a
  // context.
  void SetUp() override {
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  }
};

// The longer side sets the scale: 1000 / 128 = 7.8125 canvas pixels per thumbnail pixel. The
// height of 500 then fills 500 / 7.8125 = 64 rows, 0 to 63, and the rest stay transparent.
TEST_F(Thumbnail, WideCanvasLeavesTheLowerHalfTransparent) {
  openDocument(1000, 500, 1);
  _layer& l = d().layers[0];
  auto buf = solidBuffer(1000, 500, 200, 0, 0, 255);
  l.loadFonNotInvert(1000, 500, buf.data());
  l.makePreviewTexture();
  auto px = readThumbnail(l);
  EXPECT_EQ(at(px, 127, 63)[0], 200);  // row 63 shows canvas row 492
  EXPECT_EQ(at(px, 127, 63)[3], 255);
  for (int j = 64; j < 128; ++j) EXPECT_EQ(at(px, 5, j)[3], 0) << j;
}

// With no tiles painted, the picture comes from the flags alone: an ordinary layer is transparent,
// while a mask shows its opaque background, white or, with maskBlack, black.
TEST_F(Thumbnail, EmptyLayersAndMasks) {
  openDocument(100, 100, 3);
  _DOCUMENT& D = d();
  D.layers[1].isMask = 1;
  D.layers[2].isMask = 1;
  D.layers[2].maskBlack = 1;
  for (int s = 0; s < 3; ++s) D.layers[s].makePreviewTexture();
  expectAll(readThumbnail(D.layers[0]), 0, 0, 0, 0);
  expectAll(readThumbnail(D.layers[1]), 255, 255, 255, 255);
  expectAll(readThumbnail(D.layers[2]), 0, 0, 0, 255);
}

TEST_F(Thumbnail, SmallCanvasRepeatsCanvasPixels) {
  openDocument(100, 100, 1);
  _layer& l = d().layers[0];
  std::vector<uint8_t> buf(100 * 100 * 4);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      uint8_t* p = &buf[(y * 100 + x) * 4];
      // Red holds the column and green the row, so each thumbnail pixel tells which canvas pixel
      // it was taken from.
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0, p[3] = 255;
    }
  l.loadFonNotInvert(100, 100, buf.data());
  l.makePreviewTexture();
  auto px = readThumbnail(l);
  // The step is 100 / 128 = 0.78125 and the position truncates: columns 0 and 1 both read canvas
  // column 0, column 2 reads 1 (1.5625), column 127 reads 99.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(at(px, i, 9)[0], int(float(i) * 0.78125f)) << i;
  EXPECT_EQ(at(px, 0, 127)[1], 99);
}

TEST_F(Thumbnail, MaskPixelsShowTheirGrey) {
  openDocument(128, 128, 1);
  _layer& l = d().layers[0];
  l.isMask = 1;
  auto grey = solidBuffer(128, 128, 128, 128, 128, 255);
  l.insertBufToMaskXY(0, 0, 128, 128, grey.data());
  l.makePreviewTexture();
  auto px = readThumbnail(l);
  // The tile holds 128; 0.299 x 128 + 0.587 x 128 + 0.114 x 128 in doubles
  // falls just below 128 and truncates.
  EXPECT_EQ(at(px, 3, 3)[0], 127);
  EXPECT_EQ(at(px, 3, 3)[3], 255);
}

TEST_F(Thumbnail, FitToContentFillsTheThumbnailWithTheDot) {
  openDocument(500, 300, 1);
  _INTERFACE ui;
  viewset.fitThumbnailToContent = 1;
  irf = &ui;
  _layer& l = d().layers[0];
  const uint8_t dot[4] = {9, 8, 7, 255};
  l.loadFonNotInvert(1, 1, dot);
  // A smaller offset moves the content right on the canvas.
  l.offsetX -= 250;  // the dot now lies at canvas (250, 0)
  l.makePreviewTexture();
  // The interface object lives on this test's stack, so the global pointer is cleared, and the
  // view settings are reset, before later tests run.
  irf = nullptr;
  viewset = _viewsettings{};
  expectAll(readThumbnail(l), 9, 8, 7, 255);
}

TEST_F(Thumbnail, FoldersAndTextLayersKeepTheirPicture) {
  openDocument(100, 100, 2);
  _DOCUMENT& D = d();
  auto buf = solidBuffer(100, 100, 1, 2, 3, 255);
  for (int s = 0; s < 2; ++s) {
    D.layers[s].loadFonNotInvert(100, 100, buf.data());
    D.layers[s].makePreviewTexture();
  }
  // The flags are set only after both layers have a picture. With the tiles freed, an ordinary
  // layer would now turn transparent; these two must still read back red 1.
  D.layers[0].isFolder = 1;
  D.layers[1].isText = 1;
  for (int s = 0; s < 2; ++s) {
    D.layers[s].freeTiles();
    D.layers[s].makePreviewTexture();
    EXPECT_EQ(at(readThumbnail(D.layers[s]), 0, 0)[0], 1) << s;
  }
}

// A LAB document's layer shows on its thumbnail (and so in the layer
// picker's preview) in the colours the canvas shows, not as raw LAB bytes.
TEST_F(Thumbnail, LabPixelsShowAsTheirScreenColour) {
  openDocument(100, 100, 1);
  _layer& l = d().layers[0];
  _mlab::useMode(1);
  _rgba lab;
  _mlab::RGB2LAB_table(_rgba{200, 40, 10, 255}, &lab);
  auto buf = solidBuffer(100, 100, lab.r, lab.g, lab.b, 255);
  l.loadFonNotInvert(100, 100, buf.data());
  l.makePreviewTexture();
  // The mode is global, so it stays on until the thumbnail is made and goes back to 0 before the
  // checks. Those allow a difference of 1 because the colour has been through LAB bytes and back.
  _mlab::useMode(0);
  const auto px = readThumbnail(l);
  EXPECT_NEAR(at(px, 10, 10)[0], 200, 1);
  EXPECT_NEAR(at(px, 10, 10)[1], 40, 1);
  EXPECT_NEAR(at(px, 10, 10)[2], 10, 1);
  EXPECT_EQ(at(px, 10, 10)[3], 255);
}
