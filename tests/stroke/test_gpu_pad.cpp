// The mixing pad on the GPU: its four textures stand in tile 0 of the user
// document's grid while the pad is worked on and go back afterwards; its
// paint survives the engine's rebuilds; a pad larger than a tile paints on
// the CPU; a pad stroke never reaches the user document's tile 0.
#include <GL/glew.h>

#include <array>
#include <vector>

#include "gpu_fixture.h"

using gputest::GpuTest;

namespace {

struct GpuPad : GpuTest {
  // A pad of side x side with one painted pixel, and user document 1.
  void openPad(int w, int h) {
    doc[0].init(w, h, 1);
    doc[0].clearLdataf();
    cd = 0;
    put(doc[0].layers[doc[0].currentLayer], 7, 5, 10, 200, 30, 255);
    cd = 1;
  }
  std::array<uint32_t, 5> tile0() const {
    return {shad.strokeTextures[0], shad.underTextures[0], shad.layerTextures[0],
            shad.maskTextures[0], shad.selectTextures[0]};
  }
  std::array<uint32_t, 4> padTextures() const {
    return {shad.mixerStrokeTexture, shad.mixerUnderTexture, shad.mixerLayerTexture,
            shad.mixerMaskTexture};
  }
  // The pad's grid made anew from its layer, back on document 1.
  void loadPad() {
    cd = 0;
    shad.onLoadMixer(1);
    EXPECT_EQ(cd, 0);
    cd = 1;
  }
};

}  // namespace

TEST_F(GpuPad, EnteringAndReturningLeaveTileZeroAsItWas) {
  openDocument(1100, 300);
  openPad(512, 512);
  loadPad();
  const auto user = tile0();
  const auto pad = padTextures();
  for (uint32_t t : pad) EXPECT_TRUE(glIsTexture(t));
  shad.enterToMixer(false);
  EXPECT_EQ(cd, 0);
  ASSERT_TRUE(shad.padInTile0());
  EXPECT_EQ(shad.strokeTextures[0], pad[0]);
  EXPECT_EQ(shad.underTextures[0], pad[1]);
  EXPECT_EQ(shad.layerTextures[0], pad[2]);
  EXPECT_EQ(shad.maskTextures[0], pad[3]);
  EXPECT_EQ(shad.selectTextures[0], user[4]);  // the selection stays the user document's
  // A second entry, as a pad operation inside a pad stroke makes, keeps
  // the user document's textures saved.
  shad.enterToMixer(false);
  cd = 1;
  shad.returnFromMixer(false);
  EXPECT_FALSE(shad.padInTile0());
  EXPECT_EQ(tile0(), user);
  EXPECT_EQ(padTextures(), pad);
  // Returning again changes nothing.
  shad.returnFromMixer(false);
  EXPECT_EQ(tile0(), user);
}

TEST_F(GpuPad, APadStrokeStartsEmptyAndPaintsThePadsTexturesOnly) {
  openDocument(1100, 300);
  openPad(512, 512);
  loadPad();
  // The pad's layer came up from its own pixels.
  EXPECT_EQ(read(shad.mixerLayerTexture, 7, 5, 1, 1), (std::vector<uint8_t>{10, 200, 30, 255}));
  const uint32_t userStroke = shad.strokeTextures[0];
  const uint32_t userLayer = shad.layerTextures[0];
  doc[0].ldataf[0] = 999;
  shad.enterToMixer(true);
  // Its stroke buffer, 512 x 512 of four channels, holds no stroke.
  const size_t n = size_t(512) * 512 * 4;
  size_t untouched = 0;
  for (size_t i = 0; i < n; i += 4)
    untouched += isUntouched(doc[0].ldataf + i);
  EXPECT_EQ(untouched, n / 4);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  // A stroke that mixes with the layer seeds the pad's stroke texture from
  // the pad's layer, never the user document's.
  shad.copyLaytexturesToMtextures();
  uint16_t px[4];
  shad.readStroke16(0, 7, 5, 1, 1, px);
  EXPECT_EQ(px[1], 200 * 257);
  shad.drawShader_Circle(100, 100, _rgbaf{255, 0, 0, 1});
  shad.readStroke16(0, 100, 100, 1, 1, px);
  EXPECT_GT(px[3], 0);
  cd = 1;
  shad.returnFromMixer(true);
  EXPECT_EQ(shad.strokeTextures[0], userStroke);
  EXPECT_EQ(read(userStroke, 100, 100, 1, 1)[3], 0);
  EXPECT_EQ(read(userStroke, 7, 5, 1, 1)[3], 0);
  EXPECT_EQ(read(userLayer, 7, 5, 1, 1)[3], 0);
}

TEST_F(GpuPad, LoadingThePadBuildsTheUserDocumentsGridAgain) {
  openPad(512, 512);
  doc[3].init(2100, 1500, 1);
  cd = 0;
  shad.onLoadMixer(3);
  EXPECT_EQ(cd, 0);
  EXPECT_EQ(shad.tileCols, 3);
  EXPECT_EQ(shad.tileRows, 2);
  ASSERT_EQ(shad.strokeTextures.size(), 6u);
  // The pad's textures are its own, none of the grid's.
  for (uint32_t t : padTextures()) {
    EXPECT_TRUE(glIsTexture(t));
    for (const auto* a : {&shad.strokeTextures, &shad.layerTextures, &shad.underTextures,
                          &shad.maskTextures, &shad.selectTextures})
      for (uint32_t g : *a) EXPECT_NE(g, t);
  }
  // A rebuild of the work textures keeps the pad's paint.
  cd = 3;
  opt.maxBrushSize.val = 1500;
  shad.onChangedMaxBrushSize();
  EXPECT_EQ(shad.workSize, 2048);
  EXPECT_EQ(cd, 3);
  EXPECT_EQ(shad.tileCols, 3);
  EXPECT_EQ(read(shad.mixerLayerTexture, 7, 5, 1, 1), (std::vector<uint8_t>{10, 200, 30, 255}));
}

TEST_F(GpuPad, APadLargerThanATilePaintsOnTheCpu) {
  openDocument(1100, 300);
  struct Case {
    int w, h;
    bool gpu;
  };
  const Case cases[] = {{1024, 1024, true}, {1025, 600, false}, {600, 1100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    doc[0].deleteDoc();
    openPad(c.w, c.h);
    loadPad();
    const auto user = tile0();
    shad.enterToMixer(true);
    EXPECT_EQ(shad.padInTile0(), c.gpu);
    if (!c.gpu) {
      EXPECT_EQ(tile0(), user);
    }
    shad.cheackSupportFunc();
    EXPECT_EQ(shad.Enable(1), c.gpu);
    cd = 1;
    shad.returnFromMixer(true);
    EXPECT_EQ(tile0(), user);
    shad.cheackSupportFunc();
  }
}
