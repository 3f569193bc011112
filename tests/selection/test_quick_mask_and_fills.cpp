// Quick mask, the gradient fill and the texture fill.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/textures.h"
#include "selection/fills.h"
#include "selection_fixture.h"

// ======== Quick mask ================================================================

TEST_F(SelectionTest, QuickMaskEnterAndLeaveKeepsTheMask) {
  open(32, 32);
  std::vector<uint8_t> m(32 * 32, 0);
  // 7 shares no factor with 256, so the 1024 pixels take each byte value four times. The round
  // trip therefore has to preserve every partial value, not only 0 and 255.
  for (int i = 0; i < 32 * 32; ++i) m[i] = uint8_t((i * 7) % 256);
  setMask(m);
  d().quickMask.Start();
  ASSERT_TRUE(d().quickMask.on);
  EXPECT_EQ(d().currentLayer, kQuickMaskSlot);
  // While the quick mask is on there is no selection buffer. The mask is held in the layer until
  // Confirm builds the selection from it again.
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_EQ(maincolor.r, 0);
  d().quickMask.Confirm(true);
  EXPECT_FALSE(d().quickMask.on);
  EXPECT_EQ(d().currentLayer, 0);
  ASSERT_NE(d().selection, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(d().selection, d().selection + 32 * 32), m);
  EXPECT_LT(d().layers[kQuickMaskSlot].arrange, 0);
}

TEST_F(SelectionTest, QuickMaskWithoutSelectionSelectsAllAndUndoRemovesTheLayer) {
  open(16, 16);
  const int count = d().layersCount;
  d().quickMask.Start();
  EXPECT_EQ(d().layersCount, count + 1);
  d().quickMask.Confirm(true);
  // Entering without a selection and leaving unpainted yields the whole canvas, 16 x 16 = 256
  // pixels.
  EXPECT_EQ(selectedCount(), 256);
  // Drop that full selection so the second Start again begins without a mask.
  d().selectDisable();
  // Enter again, then one undo takes the entering back.
  d().quickMask.Start();
  ASSERT_TRUE(d().quickMask.on);
  undoOnce();
  EXPECT_FALSE(d().quickMask.on);
  EXPECT_EQ(d().layersCount, count);
  EXPECT_LT(d().layers[kQuickMaskSlot].arrange, 0);
  EXPECT_NE(d().currentLayer, kQuickMaskSlot);
}

TEST_F(SelectionTest, QuickMaskBlackPaintDeselects) {
  open(20, 20);
  // Select the whole canvas first, so a zero found later can only come from the black paint.
  dragRect(0, 0, 20, 20);
  d().quickMask.Start();
  const uint8_t black[4] = {0, 0, 0, 255};
  // Opaque black over columns 0 to 9 only: x = 5 falls inside the painted half, x = 15 outside.
  paintRect(d().layers[kQuickMaskSlot], 0, 0, 10, 20, black);
  d().quickMask.Confirm(true);
  EXPECT_EQ(sel(5, 5), 0);
  EXPECT_EQ(sel(15, 5), 255);
}

// ======== Gradient ==================================================================

namespace {

_gradientmini blackToWhite() {
  _gradientmini g;
  g.count = 2;
  // Colours and positions run from 0 to 1. The first stop is black because its r, g and b stay
  // zero after the reset.
  g.stops[0] = {};
  g.stops[0].a = 1, g.stops[0].pos = 0;
  g.stops[1] = {};
  g.stops[1].r = g.stops[1].g = g.stops[1].b = 1, g.stops[1].a = 1, g.stops[1].pos = 1;
  return g;
}

}  // namespace

TEST(GradientFill, LinearRampBetweenTheEnds) {
  const int W = 160, H = 4;
  std::vector<uint16_t> out(size_t(W) * H * 4, 7);
  _cgradglob g;
  g.startX = 20, g.startY = 1, g.endX = 120, g.endY = 1;
  g.fill(out.data(), W, {0, 0, W, H}, -1, 1, blackToWhite(), false);
  // Channels are 16 bits wide with full scale 65535 = 255 * 257, so dividing by 257 gives the byte
  // value.
  auto red = [&](int x) { return out[(size_t(2) * W + x) * 4] / 257; };
  for (int x = 0; x < 20; ++x) EXPECT_EQ(red(x), 0) << x;
  for (int x = 120; x < W; ++x) EXPECT_EQ(red(x), 255) << x;
  // Monotone within one level of dither.
  for (int x = 21; x < 120; ++x) EXPECT_GE(red(x) + 1, red(x - 1)) << x;
  // Halfway along the ramp: (70 - 20) / 100 = 0.5, or 127.5 of 255. The margin of 2 leaves room
  // for rounding and dither.
  EXPECT_NEAR(red(70), 128, 2);
}

TEST(GradientFill, CircleOfZeroLengthIsTheEndColourButAtTheStart) {
  const int W = 9, H = 9;
  std::vector<uint16_t> out(size_t(W) * H * 4, 0);
  _cgradglob g;
  g.kind = 2;
  // With start and end on the same pixel there is no length to divide by: the centre keeps the
  // start colour and every other pixel gets the end colour.
  g.startX = g.endX = 4, g.startY = g.endY = 4;
  g.fill(out.data(), W, {0, 0, W, H}, -1, 1, blackToWhite(), false);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(out[(size_t(y) * W + x) * 4], (x == 4 && y == 4) ? 0 : 255 * 257) << x << "," << y;
}

TEST(GradientFill, BandsCoverTheRowsAndValidateRepairsIndexes) {
  const int W = 8, H = 11;
  std::vector<uint16_t> out(size_t(W) * H * 4, 1);
  _cgradglob g;
  g.kind = 1;
  g.startX = 0, g.startY = 0, g.endX = 0, g.endY = 11;
  // Eleven rows do not divide evenly by three. A row skipped where two bands meet would keep its
  // prefilled alpha of 1 and fail the check below.
  for (int band = 0; band < 3; ++band) g.fill(out.data(), W, {0, 0, W, H}, band, 3, blackToWhite(), false);
  for (int y = 0; y < H; ++y) EXPECT_EQ(out[(size_t(y) * W) * 4 + 3], 65535) << y;
  g.gradient = 1 << 20;
  g.kind = 9;
  g.validate();
  EXPECT_EQ(g.gradient, 0);
  EXPECT_EQ(g.kind, 0);
}

TEST_F(SelectionTest, GradientInsideASelectionIsWeightedByIt) {
  open(40, 20);
  if (grmini.empty()) grmini.resize(1);
  grmini[0] = blackToWhite();
  // Start from default settings, so nothing another test left in this global affects the result.
  gradglob = _cgradglob{};
  std::vector<uint8_t> m(40 * 20, 0);
  // Rows 5 to 14 are selected, fully in columns 10 to 19 and at half strength in columns 20 to 29.
  for (int y = 5; y < 15; ++y)
    for (int x = 10; x < 30; ++x) m[size_t(y) * 40 + x] = x < 20 ? 255 : 128;
  setMask(m);
  // The ramp is one pixel long at the left edge, so all selected pixels lie beyond its end and
  // take plain white. Only alpha then shows the mask's weight.
  gradglob.startX = 0, gradglob.startY = 0, gradglob.endX = 1, gradglob.endY = 0;
  gradglob.putGradient();
  const _layer& l = d().layers[0];
  EXPECT_EQ(pixelAt(l, 5, 10)[3], 0);      // outside the selection
  EXPECT_EQ(pixelAt(l, 15, 10)[3], 255);
  EXPECT_EQ(pixelAt(l, 15, 10)[0], 255);   // the end colour
  EXPECT_NEAR(pixelAt(l, 25, 10)[3], 128, 1);
}

// ======== Texture fill ==============================================================

namespace {

// A tile of 4 x 2 grey texels numbered 0..7 (times 30).
_filltex numberedTile(bool mirror) {
  _filltex t;
  t.mode = 1;
  t.tileWidth = 4, t.tileHeight = 2;
  t.channels = 1;
  t.mirror = mirror;
  t.pixels = new uint8_t[8];
  for (int i = 0; i < 8; ++i) t.pixels[i] = uint8_t(i * 30);
  return t;
}

uint8_t greyAt(const _filltex& t, int x, int y) {
  uint8_t out[4];
  t.getTexPixel(out, x, y, {0, 0, 0, 255}, false);
  return out[0];
}

}  // namespace

TEST(TextureFill, MirrorFlipsEveryOtherTile) {
  _filltex t = numberedTile(true);
  EXPECT_EQ(greyAt(t, 0, 0), 0);
  // x = 4 is column 0 of the second tile, which mirroring turns into column 3, so texel 3.
  EXPECT_EQ(greyAt(t, 4, 0), 3 * 30);  // second column of tiles: mirrored
  EXPECT_EQ(greyAt(t, 7, 0), 0);
  // y = 2 is row 0 of the second tile row, flipped to row 1, whose first texel is number 4.
  EXPECT_EQ(greyAt(t, 0, 2), 4 * 30);  // second row: flipped
  _filltex plain = numberedTile(false);
  EXPECT_EQ(greyAt(plain, 4, 0), 0);
  // Without mirroring the position just wraps: (5, 3) becomes (1, 1), texel 1 * 4 + 1 = 5.
  EXPECT_EQ(greyAt(plain, 5, 3), 5 * 30);
}

TEST(TextureFill, AnOffsetOfOneEqualsZero) {
  _filltex t = numberedTile(false);
  _texture tex;
  tex.width = 4, tex.height = 2;
  t.tileSizeParam.val = 4;
  // Offsets are fractions of a tile, so 1 means one whole tile: 4 pixels across here.
  t.offsetXParam.val = 1, t.offsetYParam.val = 1;
  t.tileGeometry(tex);
  EXPECT_EQ(t.offsetX, 4);
  for (int x = 0; x < 8; ++x) {
    const int shifted = greyAt(t, x, 1);
    t.offsetX = t.offsetY = 0;
    EXPECT_EQ(shifted, greyAt(t, x, 1));
    // Put the full-tile offset back, since the next pass reads its shifted value first.
    t.offsetX = 4, t.offsetY = 2;
  }
}

TEST(TextureFill, GreyTextureAsOpacityTakesTheMainColour) {
  _filltex t;
  // In this mode the colour comes from the main colour and the grey value only sets alpha,
  // inverted: 0 gives 255 and 255 gives 0.
  t.mode = 3;
  t.tileWidth = 2, t.tileHeight = 1;
  t.channels = 1;
  t.pixels = new uint8_t[2]{0, 255};
  uint8_t out[4];
  t.getTexPixel(out, 0, 0, {200, 100, 50, 255}, false);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(out[3], 255);  // black texel: opaque
  t.getTexPixel(out, 1, 0, {200, 100, 50, 255}, false);
  EXPECT_EQ(out[3], 0);    // white texel: transparent
}

TEST(TextureFill, SettingsFromOutsideAreBroughtIntoRange) {
  _filltex t;
  t.texture = -4;
  t.tileSizeParam.val = 0;
  // Offsets go to the nearest end of 0 to 1: 3 becomes 1 and -1 becomes 0.
  t.offsetXParam.val = 3;
  t.offsetYParam.val = -1;
  // An unknown mode falls back to 0 instead of the nearest valid one.
  t.mode = 17;
  t.validate();
  EXPECT_EQ(t.texture, 0);
  EXPECT_EQ(t.tileSizeParam.val, 1);
  EXPECT_EQ(t.offsetXParam.val, 1);
  EXPECT_EQ(t.offsetYParam.val, 0);
  EXPECT_EQ(t.mode, 0);
}
