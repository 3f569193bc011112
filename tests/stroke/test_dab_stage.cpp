// Round and form dabs pass their pixels through one stage (mask weight,
// texture, paper, writer): over the same footprint they must paint the same
// pixels alike, but for the thresholds and rounding each tip keeps.
#include <cstdlib>
#include <string>

#include "brush/textures.h"
#include "dab_fixture.h"

namespace {

constexpr int kSide = 48;

class DabStage : public DabTest {
 protected:
  std::vector<uint8_t> form, texGrey, texColour;
  uint8_t *savedBuf = nullptr, *savedAa = nullptr;
  int savedChannels = 1;

  void SetUp() override {
    DabTest::SetUp();
    savedBuf = mazok[0].formBuf;
    savedAa = mazok[0].formBufAa;
    savedChannels = mazok[0].formCacheChannels;
  }
  void TearDown() override {
    mazok[0].formBuf = savedBuf;
    mazok[0].formBufAa = savedAa;
    mazok[0].formCacheChannels = savedChannels;
    brushTexGrey[0] = brushTexColour[0] = nullptr;
    texturef.clear();
    numberOfTextures = 0;
    DabTest::TearDown();
  }

  // A round dab of size 8 at the integer point (x, y) without antialiasing
  // paints the pixels with (col + 1 - x)^2 + (row + 1 - y)^2 < 16. The form
  // of side 10 for the same point is that disc, full where it paints.
  void lendDiscForm() {
    form.assign(10 * 10, 0);
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) {
        const int dx = c - 5 + 1, dy = r - 5 + 1;  // the box starts 5 left of and above the point
        if (dx * dx + dy * dy < 16) form[size_t(r * 10 + c)] = 255;
      }
    mazok[0].formBuf = form.data();
    mazok[0].formBufAa = form.data();
    mazok[0].formCacheChannels = 1;
    mazok[0].brformSide = 10;
  }
  void lendTexture(int channels) {
    texturef.assign(1, _texture());
    _texture& t = texturef[0];
    t.width = 7, t.height = 5, t.channels = channels;
    numberOfTextures = 1;
    brushTexSize[0] = 7;
    int tw = 0, th = 0;
    t.getTextureWidthHeightByScale(7, tw, th);
    texGrey.resize(size_t(tw * th));
    texColour.resize(size_t(tw * th * 4));
    for (size_t i = 0; i < texGrey.size(); ++i) texGrey[i] = uint8_t(37 * i + 11);
    for (size_t i = 0; i < texColour.size(); ++i) texColour[i] = uint8_t(53 * i + 90);
    brushTexGrey[0] = texGrey.data();
    brushTexColour[0] = texColour.data();
    b.textureOn = 1;
    b.textureIndex = 0;
    b.texture.val2 = 0.6f;
  }
  void lendPaper() {
    _doctex& p = d().paperTexture;
    p.brushData = new uint8_t[5 * 3];
    for (int i = 0; i < 15; ++i) p.brushData[i] = uint8_t(29 * i + 3);
    p.width = 5, p.height = 3;
    p.enabled = 1;
    b.usePaperTexture = 1;
    b.paperBlend = 50;
    b.paperTexture.val2 = 0.7f;
  }
  void lendSelection() {
    const size_t n = size_t(kSide) * kSide;
    d().selection = new uint8_t[n];
    for (size_t i = 0; i < n; ++i) d().selection[i] = uint8_t(97 * i);
    d().selectionActive = 1;
  }
  // Paint already in the stroke buffer, different from pixel to pixel.
  void underpaint() {
    uint16_t* p = d().ldataf;
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
      p[i * 4] = uint16_t(977 * i), p[i * 4 + 1] = uint16_t(30000 + 13 * i);
      p[i * 4 + 2] = uint16_t(65535 - 101 * i), p[i * 4 + 3] = uint16_t(i % 3 == 0 ? 0 : 7919 * i);
    }
  }
};

TEST_F(DabStage, RoundAndFormOfOneFootprintAgree) {
  struct Case {
    const char* name;
    int texChannels;  // 0: no texture
    int texMode;
    bool texColour, texTransparency, paper, direct, selection, seamless;
    float x;
  } cases[] = {
      {"grey texture on opacity", 1, 3, false, false, false, false, false, false, 20},
      {"grey texture on colour", 1, 21, true, false, false, false, false, false, 20},
      {"colour texture with alpha", 4, 50, true, true, false, false, false, false, 20},
      {"paper", 0, 3, false, false, true, false, false, false, 20},
      {"direct mode in a selection", 1, 3, true, false, true, true, true, false, 20},
      {"across the seamless edge", 3, 3, true, false, true, false, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> out[2];
    for (int tip = 0; tip < 2; ++tip) {
      openDocument(kSide, kSide);
      underpaint();
      b.opacity.val2 = 200;  // never near either tip's opaque threshold
      b.blending.val2 = 0.6f;
      b.textureOn = 0;
      if (c.texChannels) lendTexture(c.texChannels);
      b.textureBlend = c.texMode;
      b.textureAffectsColor = c.texColour;
      b.textureAffectsTransparency = c.texTransparency;
      b.usePaperTexture = 0;
      if (c.paper) lendPaper();
      if (c.selection) lendSelection();
      dilurfl = c.direct;
      seaml.on = c.seamless;
      if (tip == 0) {
        b.size.val2 = 8;
        layer().putCircle(c.x, 20, 230, 120, 40, 1);
      } else {
        b.size.val2 = 10;
        lendDiscForm();
        layer().putbrForm(c.x, 20, 10, 230, 120, 40, 1);
      }
      out[tip].assign(d().ldataf, d().ldataf + size_t(kSide) * kSide * 4);
      delete[] doc;
      doc = nullptr;
    }
    int painted = 0;
    for (size_t i = 0; i < out[0].size(); ++i) {
      // The round tip rounds its colour mix, the form tip truncates it, and
      // they read the alpha a hair apart: one step at most.
      ASSERT_LE(std::abs(int(out[0][i]) - int(out[1][i])), 1)
          << "pixel " << i / 4 % kSide << "," << i / 4 / kSide << " channel " << i % 4;
      painted += out[0][i] != 0 && i % 4 == 3;
    }
    EXPECT_GT(painted, 20);
  }
}

// Where the tips' rules differ, the stage keeps each tip's own: the form
// tip is opaque from 0.99 and holds its ceiling only below 0.99, the round
// tip needs 0.999 for both.
TEST_F(DabStage, EachTipKeepsItsOwnThresholds) {
  struct Case {
    float opacity, transparency;
    uint16_t roundAlpha, formAlpha;
  } cases[] = {
      // Over alpha 32768 with op 0.995: the form tip overwrites, the round tip mixes.
      {0.995f * 255, 1, 65371, 65535},
      // A ceiling of 0.995 divides the round tip's alpha first (0.5 / 0.995).
      {127.5f, 0.995f, 48988, 48906},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opacity << " " << c.transparency);
    for (int tip = 0; tip < 2; ++tip) {
      openDocument(kSide, kSide);
      for (size_t i = 0; i < size_t(kSide) * kSide; ++i) d().ldataf[i * 4 + 3] = 32768;
      b.opacity.val2 = c.opacity;
      b.blending.val2 = c.transparency;
      if (tip == 0) {
        b.size.val2 = 8;
        layer().putCircle(20, 20, 255, 0, 0, 1);
      } else {
        b.size.val2 = 10;
        lendDiscForm();
        layer().putbrForm(20, 20, 10, 255, 0, 0, 1);
      }
      EXPECT_NEAR(px(19, 19)[3], tip == 0 ? c.roundAlpha : c.formAlpha, 1) << (tip == 0 ? "round" : "form");
      delete[] doc;
      doc = nullptr;
    }
  }
}

// The gradient mixes into each pixel's own colour: pixels at the same
// distance from the centre of a radial gradient get the same colour.
TEST_F(DabStage, HalfRadialGradientIsSymmetric) {
  openDocument(kSide, kSide);
  b.size.val2 = 16;
  b.gradientMode = 0;
  b.gradientPos.val2 = 0.5f;
  layer().putCircle(20, 20, 0, 0, 255, 1);
  // Column 19 + d and 19 - d lie at the same distance from the centre.
  for (int y = 13; y < 26; ++y)
    for (int dx = 1; dx < 7; ++dx)
      for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(px(19 + dx, y)[ch], px(19 - dx, y)[ch]) << dx << "," << y;
  // The dab's own blue still shows at half strength.
  EXPECT_GE(px(19, 19)[2], 32767);
}

}  // namespace
