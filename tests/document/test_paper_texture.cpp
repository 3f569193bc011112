// The paper texture: its texels with offsets and mirrored repetition, the
// dab modulation, the under and over passes, the settings switches, and the
// document-tab preview.
#include <gtest/gtest.h>

#include <cstring>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "compositing_fixture.h"
#include "brush/textures.h"
#include "foundation/options.h"
#include "../common/test_support.h"

namespace {

class PaperTexture : public DocTest {
 protected:
  _doctex& paper() { return d().paperTexture; }
  // A grey paper of w x h texels, every texel `grey`, on and under.
  void greyPaper(int w, int h, uint8_t grey) {
    _doctex& t = paper();
    delete[] t.paperData;
    t.paperData = new uint8_t[size_t(w) * size_t(h)];
    std::memset(t.paperData, grey, size_t(w) * size_t(h));
    t.width = w;
    t.height = h;
    t.enabled = 1;
  }
};

}  // namespace

TEST_F(PaperTexture, MirroredRepetitionRepeatsTheEdgeTexel) {
  openDocument(64, 64, 1);
  _doctex& t = paper();
  t.width = 10;
  t.height = 6;
  int u1, v1, u2, v2;
  t.texel(9, 0, &u1, &v1);  // last texel of the first repetition
  t.texel(10, 0, &u2, &v2);  // first of the second
  EXPECT_EQ(u1, 9);
  EXPECT_EQ(u2, 0);
  t.mirrored = 1;
  t.texel(9, 0, &u1, &v1);
  t.texel(10, 0, &u2, &v2);
  EXPECT_EQ(u1, u2);
  t.texel(3, 6, &u1, &v1);
  EXPECT_EQ(v1, 5);
  t.mirrored = 0;
  t.offsetXPx = 4;
  t.texel(-5, -1, &u1, &v1);  // left of the canvas still finds a texel
  EXPECT_EQ(u1, 9);
  EXPECT_EQ(v1, 5);
}

// The brush's paper mode weakens a dab value by the texel m and the
// strength s; other modes leave it.
TEST_F(PaperTexture, DabValueByBrushMode) {
  openDocument(64, 64, 1);
  _doctex& t = paper();
  t.width = t.height = 2;
  t.brushData = new uint8_t[4]{51, 51, 51, 51};  // m = 0.2
  _brush b;
  b.paperTexture.val2 = 0.5f;
  _brush* saved = brush;
  brush = &b;
  struct Case {
    int mode;
    float in, out;
  };
  for (const Case c : {Case{3, 0.8f, 0.8f * (1 - 0.1f)}, Case{21, 0.8f, 0.7f}, Case{21, 0.05f, 0.f},
                       Case{50, 0.8f, (0.8f - 0.2f * 0.2f) * 0.5f + 0.4f}, Case{12, 0.8f, 0.8f}}) {
    b.paperBlend = c.mode;
    float v = c.in;
    t.calculate(1, 1, v);
    EXPECT_NEAR(v, c.out, 1e-6) << c.mode;
  }
  brush = saved;
}

// With the defaults the under pass multiplies the paper into the background
// and the over pass is off.
TEST_F(PaperTexture, DefaultsMultiplyUnderTheLayers) {
  openDocument(64, 64, 1);
  greyPaper(8, 8, 128);
  d().fillUnderlayerByBgc();
  // trunc(255 x 0 + 1 x 128 x 255 x 0.0039215686) = trunc(127.99999) = 127
  EXPECT_EQ(px(d().underlayer, 64, 5, 5), rgba(127, 127, 127, 255));
  std::vector<uint8_t> copy(d().underlayer, d().underlayer + 64 * 64 * 4);
  paper().addOverlayLayer(d().underlayer, 0, 0, 64, 64, false);
  EXPECT_TRUE(std::vector<uint8_t>(d().underlayer, d().underlayer + 64 * 64 * 4) == copy);
}

TEST_F(PaperTexture, GreyPaperInALabDocumentKeepsAAndBNeutral) {
  openDocument(32, 32, 1);
  d().colorMode = 1;
  d().bgMode = 2;
  d().bgColor = _rgba{200, 90, 160, 255};
  greyPaper(4, 4, 100);
  paper().underBlend = 0;
  d().fillUnderlayerByBgc();
  EXPECT_EQ(px(d().underlayer, 32, 3, 3), rgba(100, 128, 128, 255));
}

TEST_F(PaperTexture, CancellingAfterEnablingDisablesAgain) {
  openDocument(64, 64, 2);
  greyPaper(8, 8, 0);
  d().currentLayer = 1;
  d().remakeUnderlayerInstant();
  ASSERT_EQ(px(d().underlayer, 64, 1, 1), rgba(0, 0, 0, 255));
  _doctex saved;  // as the window found it: off
  paper().cancelDocprop(&saved);
  EXPECT_EQ(paper().enabled, 0);
  EXPECT_EQ(paper().paperData, nullptr);
  EXPECT_EQ(px(d().underlayer, 64, 1, 1), rgba(255, 255, 255, 255));
  EXPECT_TRUE(paper().compare(&saved));
}

TEST_F(PaperTexture, TabPreviewKeepsTheAspectRatio) {
  CV_REQUIRE_GL();
  openDocument(200, 100, 1);
  opt.docPreviews = 1;
  d().refresh();
  d().canvas.layerToData();
  d().canvas.scale = 3;
  d().menuPreview.makeTexture(128);
  EXPECT_EQ(d().menuPreview.width, 128);
  EXPECT_EQ(d().menuPreview.height, 64);
  EXPECT_NE(d().menuPreview.glTexture, 0u);
  EXPECT_FLOAT_EQ(d().canvas.scale, 3);  // the view comes back
}

// Enabling the paper with its defaults scales the library picture and
// multiplies it into the background; cancelling the window takes it away.
TEST_F(PaperTexture, EnablingScalesTheLibraryPicture) {
  CV_REQUIRE_GL();
  openDocument(64, 64, 2);
  d().currentLayer = 1;
  _texture t;
  t.width = t.height = 4;
  t.grey = new uint8_t[16];
  std::memset(t.grey, 128, 16);
  t.loaded = 1;
  texturef.assign(1, t);
  numberOfTextures = 1;
  _doctex saved;
  paper().size = 32;
  paper().doEnable();
  EXPECT_EQ(paper().width, 32);
  EXPECT_EQ(paper().height, 32);
  ASSERT_NE(paper().paperData, nullptr);
  const auto under = px(d().underlayer, 64, 7, 7);
  EXPECT_NEAR(under[0], 127, 2);
  EXPECT_EQ(under[0], under[2]);
  EXPECT_EQ(d().needUpload.load(), 1);
  paper().cancelDocprop(&saved);
  EXPECT_EQ(paper().enabled, 0);
  EXPECT_EQ(px(d().underlayer, 64, 7, 7), rgba(255, 255, 255, 255));
  delete[] texturef[0].grey;
  texturef.clear();
  numberOfTextures = 0;
}
