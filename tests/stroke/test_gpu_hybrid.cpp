// The hybrid composite ("hybr"): the current layer with the live stroke
// over the under-layer, made on the GPU and read into the render buffer,
// against the CPU display composite of the same layer, stroke buffer and
// under-layer, for layer and brush blend modes, opacity, the eraser,
// preserve opacity, the selection and Lab.
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu_fixture.h"

using gputest::GpuTest;

namespace {

struct GpuHybrid : GpuTest {
  static constexpr int W = 96, H = 64;

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    openDocument(W, H);
    shad.cheackSupportFunc();
    ASSERT_TRUE(shad.Enable(1));
  }
  // A layer of every kind of pixel: opaque, half and wholly transparent.
  static void paintLayer(_layer& l) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int a = (x / 8) % 4 == 0 ? 0 : (x / 8) % 4 == 1 ? 255 : (37 * x + 11 * y) % 256;
        put(l, x, y, uint8_t(x * 3 + y), uint8_t(255 - y * 2), uint8_t((x * y) % 256), uint8_t(a));
      }
  }
  static void paintUnder(uint8_t* u) {
    for (int i = 0; i < W * H; ++i) {
      u[i * 4] = uint8_t(i * 7);
      u[i * 4 + 1] = uint8_t(200 - i % 150);
      u[i * 4 + 2] = uint8_t((i / W) * 4);
      u[i * 4 + 3] = 255;
    }
  }
  // A stroke of every kind of pixel, some rows untouched.
  static std::vector<uint16_t> strokePattern() {
    std::vector<uint16_t> s(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint16_t* p = &s[(size_t(y) * W + size_t(x)) * 4];
        const bool empty = (y / 8) % 4 == 0;
        p[0] = uint16_t(empty ? 0 : 257 * ((x * 7 + y * 3) % 256));
        p[1] = uint16_t(empty ? 1 : 257 * ((200 + x - y) % 256) + 100);
        p[2] = uint16_t(empty ? 0 : (x * 409 + y * 97) % 65536);
        p[3] = uint16_t(empty ? 0 : (y / 8) % 4 == 1 ? 65535 : (x * 331 + y * 1013) % 65536);
      }
    return s;
  }
};

}  // namespace

TEST_F(GpuHybrid, TheHybridCompositeAgreesWithTheCpuComposite) {
  struct Case {
    const char* what;
    int layerMode, brushMode;
    float opacity = 1;
    bool eraser = false, preserve = false, selection = false;
    int colorMode = 0;
  };
  std::vector<Case> cases;
  for (int m = 0; m < 27; ++m)
    if (m != 1) cases.push_back({"layer mode", m, 0, 0.7f});  // dissolve picks its own pixels
  for (int m : {2, 3, 8, 12, 14, 19, 23, 26}) cases.push_back({"brush mode", 0, m});
  cases.push_back({"eraser", 0, 0, 0.8f, true});
  cases.push_back({"preserve opacity", 3, 0, 1, false, true});
  cases.push_back({"selection", 0, 0, 1, false, false, true});
  cases.push_back({"selection, eraser", 8, 0, 0.5f, true, false, true});
  for (int m : {3, 5, 8, 11}) {
    cases.push_back({"Lab layer", m, 0, 0.9f, false, false, false, 1});
    cases.push_back({"Lab brush", 0, m, 0.9f, false, false, false, 1});
  }

  _DOCUMENT& d = doc[1];
  ASSERT_NE(d.renderdata, nullptr);
  ASSERT_NE(d.underlayer, nullptr);
  d.selection = new uint8_t[size_t(W) * H];
  for (int i = 0; i < W * H; ++i) d.selection[i] = uint8_t(i % 7 == 0 ? 0 : (i * 13) % 256);
  const std::vector<uint16_t> stroke = strokePattern();
  paintUnder(d.underlayer);
  _layer& l = layer();
  paintLayer(l);
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  shad.copyLayerToTextures(&l, -1, 0, 0, 0);
  glBindTexture(GL_TEXTURE_2D, shad.strokeTextures[0]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_SHORT, stroke.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  shad.strokeTexturesClear = 0;
  d.canvas.strokeActive.store(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.layerMode << " " << c.brushMode);
    d.colorMode = c.colorMode;
    d.selectionActive = c.selection ? 1 : 0;
    shad.copyMdatToTextures(-1, 0, 0, 0);
    l.blendmode = c.layerMode;
    l.opacity = c.opacity;
    l.preserveopacity = c.preserve ? 1 : 0;
    brush->blendMode = c.brushMode;
    brush->eraser = c.eraser ? 1 : 0;
    // The CPU composite of the live stroke.
    std::memcpy(d.ldataf, stroke.data(), stroke.size() * 2);
    d.refreshRect(0, 0, W, H);
    shad.hybridAllowed = 0;
    d.makeRenderData();
    shad.hybridAllowed = 1;
    const std::vector<uint8_t> cpu(d.renderdata, d.renderdata + size_t(W) * H * 4);
    // The display composite takes the GPU's, over a buffer that shows what
    // it left out.
    std::memset(d.renderdata, 7, size_t(W) * H * 4);
    std::memset(d.ldataf, 0, stroke.size() * 2);
    const int before = shad.readParts;
    d.refreshRect(0, 0, W, H);
    d.makeRenderData();
    EXPECT_EQ(shad.readParts - before, 1);
    int worst = 0, wx = 0, wy = 0;
    long changed = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const size_t i = (size_t(y) * W + size_t(x)) * 4;
        for (int k = 0; k < 3; ++k)
          if (std::abs(cpu[i + k] - d.renderdata[i + k]) > worst)
            worst = std::abs(cpu[i + k] - d.renderdata[i + k]), wx = x, wy = y;
        if (std::memcmp(&cpu[i], d.underlayer + i, 3) != 0) ++changed;
      }
    const size_t wi = (size_t(wy) * W + size_t(wx)) * 4;
    EXPECT_LE(worst, 1) << "at " << wx << " " << wy << ": CPU " << int(cpu[wi]) << " "
                        << int(cpu[wi + 1]) << " " << int(cpu[wi + 2]) << ", GPU "
                        << int(d.renderdata[wi]) << " " << int(d.renderdata[wi + 1]) << " "
                        << int(d.renderdata[wi + 2]);
    EXPECT_GT(changed, W * H / 5);  // the composite did its work
  }
  d.canvas.strokeActive.store(0);
}

TEST_F(GpuHybrid, TheCompositeReadsOnlyTheRefreshRectangleAndKeepsOutOfDirectCanvas) {
  _DOCUMENT& d = doc[1];
  paintUnder(d.underlayer);
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  std::memset(d.renderdata, 7, size_t(W) * H * 4);
  d.refreshRect(10, 5, 30, 9);
  shad.readDataFromShaderToRenderdata(false);
  // An empty layer and stroke leave the under-layer, inside the rectangle only.
  EXPECT_EQ(std::memcmp(d.renderdata + (size_t(5) * W + 10) * 4, d.underlayer + (size_t(5) * W + 10) * 4, 3), 0);
  EXPECT_EQ(d.renderdata[(size_t(4) * W + 10) * 4], 7);
  EXPECT_EQ(d.renderdata[(size_t(5) * W + 30) * 4], 7);
  const int before = shad.readParts;
  shad.directCanvas = 1;
  d.refreshRect(0, 0, W, H);
  shad.readDataFromShaderToRenderdata(false);
  EXPECT_EQ(shad.readParts, before);
  EXPECT_EQ(d.needUpload.load(), 0);
  // The layer kinds the hybrid composite does not paint.
  shad.directCanvas = 0;
  EXPECT_TRUE(shad.hybridEnable() && shad.hybridCanbe());
  layer().isMask = 1;
  EXPECT_FALSE(shad.hybridCanbe());
  layer().isMask = 0;
  layer().clipping = 1;
  EXPECT_FALSE(shad.hybridCanbe());
  layer().clipping = 0;
  d.quickMask.on = 1;
  EXPECT_FALSE(shad.hybridCanbe());
  d.quickMask.on = 0;
  shad.directCanvas = 1;
  EXPECT_FALSE(shad.hybridEnable());
}
