// The brush preview: the real stroke engine paints the sample stroke into
// document 0, the picture lands in the brush's preview texture, and the
// program is left exactly as it was.
#include <GL/glew.h>

#include <memory>

#include "stroke_harness.h"

#include "brush/brush.h"
#include "brush/double_brush.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "document/wrap_around.h"
#include "stroke/brush_preview.h"

namespace {

// Lends the engine a preview layer and makes brush 0 red, so that white in the finished picture
// can only come from the preview's own colour and not from the brush.
class BrushPreviewTest : public StrokeTest {
 protected:
  void SetUp() override {
    StrokeTest::SetUp();
    previewlayer = new _layer;
    brushf[0].brushColor = {255, 0, 0, 1};
  }
  void TearDown() override {
    delete previewlayer;
    // The pointer is global, so it is cleared once the layer is freed and before the base fixture
    // takes the rest down.
    previewlayer = nullptr;
    StrokeTest::TearDown();
  }
  // The brush's preview texture, read back (256 x 64 RGBA).
  std::vector<uint8_t> picture(const _brush& b) {
    // The fill of 7 keeps a missing texture from passing as an empty picture: its alpha would be 7
    // everywhere, so the corner checks for 0 fail and rows() returns 0 and 63.
    std::vector<uint8_t> px(size_t(kPreviewWidth) * kPreviewHeight * 4, 7);
    if (!b.previewTexture) return px;
    glBindTexture(GL_TEXTURE_2D, b.previewTexture);
    // A row is 256 * 4 = 1024 bytes, a multiple of 4, so the rows arrive without padding and
    // alpha() can index them as one tight array.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  static uint8_t alpha(const std::vector<uint8_t>& px, int x, int y) {
    return px[(size_t(y) * kPreviewWidth + size_t(x)) * 4 + 3];
  }
  // The highest and lowest rows any alpha reaches.
  static std::pair<int, int> rows(const std::vector<uint8_t>& px) {
    // An empty picture keeps these starting values and returns {64, -1}, a top below its bottom,
    // so callers should check both ends.
    int top = kPreviewHeight, bottom = -1;
    for (int y = 0; y < kPreviewHeight; ++y)
      for (int x = 0; x < kPreviewWidth; ++x)
        if (alpha(px, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    return {top, bottom};
  }
};

TEST_F(BrushPreviewTest, TheSampleStrokeIsPaintedWhiteAndTheProgramIsLeftAsItWas) {
  const _rgbaf main = maincolor;
  // A copy of the open document's stroke buffer, four 16-bit channels for each of its 300 x 200
  // pixels, to compare with after the preview has run.
  const std::vector<uint16_t> strokeBefore(d().ldataf, d().ldataf + 300 * 200 * 4);
  brushf[0].makeBrushPreview();
  ASSERT_NE(brushf[0].previewTexture, 0u);
  ASSERT_FALSE(dabs.empty()) << "the stroke engine drew the stroke";
  const std::vector<uint8_t> px = picture(brushf[0]);

  // Along the S: painted, in white, and nowhere near the corners.
  for (int x : {20, 85, 128, 170, 236}) {
    // Finds the most opaque row of the column, since the S crosses each one at a different height.
    // A column without paint leaves best at 0 and fails the check below.
    int best = 0, at = 0;
    for (int y = 0; y < kPreviewHeight; ++y)
      if (alpha(px, x, y) > best) best = alpha(px, x, y), at = y;
    EXPECT_GT(best, 200) << "column " << x;
    const uint8_t* p = &px[(size_t(at) * kPreviewWidth + size_t(x)) * 4];
    EXPECT_GE(p[0], 250);
    EXPECT_GE(p[1], 250);
    EXPECT_GE(p[2], 250);
  }
  EXPECT_EQ(alpha(px, 0, 0), 0);
  EXPECT_EQ(alpha(px, 255, 63), 0);
  const auto [top, bottom] = rows(px);
  EXPECT_LT(top, 24) << "the upper bend reaches above the middle";
  EXPECT_GT(bottom, 40) << "the lower bend reaches below it";

  // Nothing of the preview is left behind.
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(cm, 0);
  EXPECT_EQ(brush, &brushf[0]);
  EXPECT_EQ(maincolor.r, main.r);
  EXPECT_EQ(maincolor.g, main.g);
  EXPECT_EQ(makePreviewBlackNOWfl, 0);
  EXPECT_EQ(mazok[0].maxDabsPerTurn, 50);
  EXPECT_EQ(mazok[0].pointsDrawn, 0);
  EXPECT_EQ(mazok[0].strokeRect[0], kEmptyRect[0]);
  EXPECT_FLOAT_EQ(brushf[0].size.val, 20);
  const _DOCUMENT& d0 = doc[0];
  for (int i = 0; i < d0.canvas.width * d0.canvas.height; ++i) {
    const uint16_t* p = d0.ldataf + size_t(i) * 4;
    ASSERT_EQ(p[3], 0) << "document 0's stroke buffer is clear again at pixel " << i;
  }
  EXPECT_TRUE(std::equal(strokeBefore.begin(), strokeBefore.end(), d().ldataf))
      << "the open document's stroke is untouched";
}

TEST_F(BrushPreviewTest, ABigBrushIsDrawnAtTheLimitAndKeepsItsSize) {
  // A dab 200 pixels wide would cover all 64 rows of the strip, so the empty rows checked below
  // show that the limit was applied, and the size check that it was lifted again.
  brushf[0].size = {200, 200, 0, 1000};
  brushf[0].spacing = {40, 40, 0, 5000};
  brushf[0].makeBrushPreview();
  const auto [top, bottom] = rows(picture(brushf[0]));
  // At 30 pixels the stroke keeps inside the strip, rows about 9 to 55.
  EXPECT_GT(top, 2);
  EXPECT_LT(bottom, 61);
  EXPECT_NEAR(brushf[0].size.val, 200, 0.01);
}

TEST_F(BrushPreviewTest, ADoubleBrushShowsBothStrokesUnlessItsPartnerFollowsEverything) {
  brushf[0].partnerCopy = 1;
  brushf[1].size = {8, 8, 0, 1000};
  // Wrap-around is switched on beforehand so that the check at the end of each case can tell a
  // restored setting from one that was off all along.
  seaml.on = 1;
  // The partner paints beside the brush, or only writes the mask it paints through.
  for (uint8_t kind : {kDoublePainting, kDoubleMasking})
    for (int all : {0, 1}) {
      brushf[0].doubleOn = kind;
      brushf[0].follow[0] = uint8_t(all);
      // The record of dabs grows from call to call, so it is emptied for each case; otherwise the
      // counts and the order would mix in the previous picture's dabs.
      dabs.clear();
      brushf[0].makeBrushPreview();
      int partnerDabs = 0, mainDabs = 0;
      for (const _dabrecord& r : dabs) (r.engine == 1 ? partnerDabs : mainDabs)++;
      EXPECT_GT(mainDabs, 0) << "all link " << all;
      EXPECT_GT(partnerDabs, 0) << "all link " << all;
      if (all) {
        EXPECT_EQ(partnerDabs, mainDabs) << "the partner paints inside the main brush's dabs";
      } else {
        // Its own stroke, drawn first: every partner dab comes before the main ones.
        size_t lastPartner = 0, firstMain = dabs.size();
        // With partner dabs at 0 to 9 and main dabs from 10 on, this finds 9 and 10. One partner
        // dab among the main ones would push lastPartner past firstMain.
        for (size_t i = 0; i < dabs.size(); ++i)
          if (dabs[i].engine == 1) lastPartner = i;
          else firstMain = std::min(firstMain, i);
        EXPECT_LT(lastPartner, firstMain);
      }
      // The picture keeps what was painted: only the mask is wiped after it.
      const std::vector<uint8_t> px = picture(brushf[0]);
      int painted = 0;
      // Starting at 3 and stepping by 4 reads only the alpha bytes; more than 400 of the 16384
      // pixels must be over half opaque.
      for (size_t i = 3; i < px.size(); i += 4) painted += px[i] > 128;
      EXPECT_GT(painted, 400) << "kind " << int(kind) << ", all link " << all;
      const _DOCUMENT& d0 = doc[0];
      for (int i = 0; i < d0.canvas.width * d0.canvas.height; ++i)
        ASSERT_EQ(d0.strokeMask[i], 0) << "no mask is left behind, pixel " << i;
      EXPECT_EQ(seaml.on, 1) << "wrap-around is back on";
      EXPECT_FLOAT_EQ(brushf[1].size.val, 8);
    }
  seaml.on = 0;
}

TEST_F(BrushPreviewTest, NothingIsPaintedWhileAScriptIsRecorded) {
  auto rec = std::make_unique<_script>();
  rec->mode = 3;
  script = rec.get();
  brushf[0].makeBrushPreview();
  // The global only borrows the script, so it is cleared before rec frees it, and before the
  // checks.
  script = nullptr;
  EXPECT_TRUE(dabs.empty());
  EXPECT_EQ(brushf[0].previewTexture, 0u);
}

TEST_F(BrushPreviewTest, ThePreviewLeavesTheDocumentsTheirHistoriesTheRecorderAndTheDirtAlone) {
  auto rec = std::make_unique<_script>();
  script = rec.get();
  rec->mode = 3;
  // A real stroke on the open document: one undo step and one recorded action.
  penDown(40, 100);
  for (float x = 50; x <= 200; x += 10) turn(x, 100);
  penUp(200, 100);
  ASSERT_GT(finish(200, 100), 0);
  const int pos = d().ctrlz.pos, top = d().ctrlz.top;
  const size_t actions = rec->actions.size();
  ASSERT_GT(pos, 0);
  ASSERT_GT(actions, 0u);
  // The layer is flattened row by row; the comparison at the end walks in the same order, so its
  // running index i meets the same pixel.
  std::vector<uint32_t> layer;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) layer.push_back(d().getPixelFromLayer(x, y, d().currentLayer));

  // The mixing pad (document 0) lends its stroke buffer and keeps its picture and history.
  doc[0].init(300, 200, 1);
  doc[0].clearLdataf();
  const int padPos = doc[0].ctrlz.pos, padTop = doc[0].ctrlz.top;
  // Gives the brush known dirt first, so that any colour the sample stroke picks up would show as
  // a change from 10, 20, 30.
  brushf[0].dirty = 1;
  brushf[0].dirtColor = {10, 20, 30, 1};

  // Both modes must leave the same state behind, but only mode 1 may draw dabs. The action count
  // is compared in both, since the script stays attached while the preview paints.
  for (int mode : {3, 1}) {  // recording (no preview at all), then idle
    rec->mode = mode;
    dabs.clear();
    brushf[0].makeBrushPreview();
    EXPECT_EQ(dabs.empty(), mode == 3) << "mode " << mode;
    EXPECT_EQ(rec->actions.size(), actions) << "mode " << mode;
    EXPECT_EQ(d().ctrlz.pos, pos);
    EXPECT_EQ(d().ctrlz.top, top);
    EXPECT_EQ(doc[0].ctrlz.pos, padPos);
    EXPECT_EQ(doc[0].ctrlz.top, padTop);
    EXPECT_EQ(cd, 1);
    EXPECT_EQ(brushf[0].dirtColor.r, 10) << "the sample stroke's dirt is not the brush's";
    EXPECT_EQ(brushf[0].dirtColor.b, 30);
  }
  // Differences are counted and checked once, so a damaged layer gives one failure with its extent
  // instead of up to 60000 messages.
  size_t changed = 0;
  for (int y = 0, i = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x, ++i) changed += d().getPixelFromLayer(x, y, d().currentLayer) != layer[size_t(i)];
  EXPECT_EQ(changed, 0u) << "the open document's layer";
  // The top byte of a layer pixel is its alpha, and only the 256 x 64 area the size of the preview
  // is looked at.
  for (int y = 0; y < kPreviewHeight; ++y)
    for (int x = 0; x < kPreviewWidth; ++x)
      ASSERT_EQ(doc[0].getPixelFromLayer(x, y, doc[0].currentLayer) >> 24, 0u) << "the pad at " << x << ", " << y;
  script = nullptr;
}

// Runs the conversion from 16-bit stroke to 8-bit picture on plain arrays, without the fixture.
// Alpha 32768 gives 32768 * 255 / 65535 = 127.5 and is cut to 127, and alpha 255 gives 0.99 and is
// cut to 0. The last pixel still keeps its green, because colour is dropped only where the
// stroke's own alpha is 0.
TEST(BrushPreviewPicture, AlphaIsTruncatedAndColourLaidOverNothing) {
  std::vector<uint16_t> stroke(size_t(kPreviewWidth) * kPreviewHeight * 4, 0);
  auto set = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    uint16_t* p = &stroke[(size_t(y) * kPreviewWidth + size_t(x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  };
  set(0, 0, 65535, 65535, 65535, 65535);
  set(1, 0, 65535, 0, 0, 32768);
  set(2, 0, 65535, 65535, 65535, 0);
  set(255, 63, 0, 65535, 0, 255);
  // Filled with 9 so that a pixel the conversion skips cannot pass for a cleared one: (2, 0) must
  // be written as zeros.
  std::vector<uint8_t> out(size_t(kPreviewWidth) * kPreviewHeight * 4, 9);
  previewPictureFromStroke(stroke.data(), kPreviewWidth, 0, out.data());
  auto at = [&](int x, int y) {
    const uint8_t* p = &out[(size_t(y) * kPreviewWidth + size_t(x)) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(at(1, 0), (std::vector<int>{255, 0, 0, 127}));
  EXPECT_EQ(at(2, 0), (std::vector<int>{0, 0, 0, 0})) << "no alpha, nothing laid";
  EXPECT_EQ(at(255, 63)[3], 0) << "255 / 65535 of alpha is below one step";
  EXPECT_EQ(at(255, 63)[1], 255);
}

}  // namespace
