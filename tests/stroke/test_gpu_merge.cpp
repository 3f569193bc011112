// The stroke merged into the layer on the GPU ("mtolay") against the CPU
// merge of the same stroke buffer into the same layer, for every blend mode
// and the eraser, preserve-opacity, selection and Lab variants.
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu_fixture.h"
#include "stroke/mazok.h"

using gputest::GpuTest;

namespace {

struct GpuMerge : GpuTest {
  static constexpr int W = 160, H = 120;

  // A layer of every kind of pixel: opaque, half and wholly transparent,
  // and colours across the range.
  static void paintLayer(_layer& l) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int a = (x / 8) % 4 == 0 ? 0 : (x / 8) % 4 == 1 ? 255 : (37 * x + 11 * y) % 256;
        put(l, x, y, uint8_t(x * 3 + y), uint8_t(255 - y * 2), uint8_t((x * y) % 256), uint8_t(a));
      }
  }
  // A stroke buffer of every kind of stroke pixel, some left empty.
  static std::vector<uint16_t> strokePattern() {
    std::vector<uint16_t> s(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint16_t* p = &s[(size_t(y) * W + size_t(x)) * 4];
        const bool empty = (y / 10) % 5 == 0;
        p[0] = uint16_t(empty ? 0 : 257 * ((x * 7 + y * 3) % 256));
        p[1] = uint16_t(empty ? 1 : 257 * ((200 + x - y) % 256) + 100);
        p[2] = uint16_t(empty ? 0 : (x * 409 + y * 97) % 65536);
        p[3] = uint16_t(empty ? 0 : (y / 10) % 5 == 1 ? 65535 : (x * 331 + y * 1013) % 65536);
      }
    return s;
  }
};

}  // namespace

TEST_F(GpuMerge, TheMergeProgramMergesAsTheCpu) {
  struct Case {
    const char* what;
    int mode;
    bool eraser = false, preserve = false, selection = false;
    int colorMode = 0;
  };
  std::vector<Case> cases;
  for (int m = 0; m < 27; ++m)
    if (m != 1) cases.push_back({"mode", m});  // dissolve draws its own random pixels
  cases.push_back({"eraser", 0, true});
  cases.push_back({"preserve opacity", 0, false, true});
  cases.push_back({"preserve opacity, screen", 8, false, true});
  cases.push_back({"selection", 0, false, false, true});
  cases.push_back({"selection, eraser", 0, true, false, true});
  for (int m : {3, 5, 6, 8, 10, 11}) cases.push_back({"Lab", m, false, false, false, 1});

  const std::vector<uint16_t> stroke = strokePattern();
  // One document for every case: each paints its layer afresh.
  openDocument(W, H);
  _DOCUMENT& d = doc[1];
  d.selection = new uint8_t[size_t(W) * H];
  for (int i = 0; i < W * H; ++i) d.selection[i] = uint8_t(i % 7 == 0 ? 0 : (i * 13) % 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.mode);
    d.colorMode = c.colorMode;
    d.selectionActive = c.selection ? 1 : 0;
    _layer& l = layer();
    l.preserveopacity = c.preserve ? 1 : 0;
    brush->blendMode = c.mode;
    brush->eraser = c.eraser ? 1 : 0;
    // The GPU merge of the stroke textures into the layer textures.
    paintLayer(l);
    shad.copyLayerToTextures(&l, -1, 0, 0, 0);
    shad.copyMdatToTextures(-1, 0, 0, 0);
    const std::vector<uint8_t> before = read(shad.layerTextures[0], 0, 0, W, H);
    glBindTexture(GL_TEXTURE_2D, shad.strokeTextures[0]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_SHORT, stroke.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    shad.tileFlags.assign(shad.tileFlags.size(), 1);
    shad.copyMtexturesToLaytextures();
    EXPECT_EQ(shad.tileFlags[0], 0);
    const std::vector<uint8_t> gpu = read(shad.layerTextures[0], 0, 0, W, H);
    // The CPU merge of the same stroke buffer into the same layer.
    paintLayer(l);
    std::memcpy(d.ldataf, stroke.data(), stroke.size() * 2);
    mazok[0].strokeRect[0] = mazok[0].strokeRect[1] = 0;
    mazok[0].strokeRect[2] = W;
    mazok[0].strokeRect[3] = H;
    shad.gpuOn = 0;
    mazok[0].mlayerToClayer();
    shad.gpuOn = 1;
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const _rgba p = _rgba::fromPacked(doc[1].getPixelFromLayer(x, y, doc[1].currentLayer));
        const uint8_t* g = &gpu[(size_t(y) * W + size_t(x)) * 4];
        const int cpu[4] = {p.r, p.g, p.b, p.a};
        for (int k = 0; k < 4; ++k)
          if (std::abs(cpu[k] - g[k]) > worst) worst = std::abs(cpu[k] - g[k]), wx = x, wy = y;
      }
    // The normal mode and erasing merge byte for byte. The other modes'
    // products the CPU works out in double precision, which the merge
    // program has not: a result on a byte's edge may truncate one level
    // lower or higher. The stroke's merge then sends the layer's own bytes
    // to its textures (GpuStrokeTest checks the layer textures exactly).
    EXPECT_LE(worst, c.mode == 0 ? 0 : 1) << "at " << wx << " " << wy;
    // The merge did its work: most pixels under paint changed.
    int changed = 0;
    for (size_t i = 0; i < before.size(); i += 4)
      if (std::memcmp(&before[i], &gpu[i], 4) != 0) ++changed;
    EXPECT_GT(changed, W * H / 3);
  }
}
