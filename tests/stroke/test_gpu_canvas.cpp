// Direct canvas drawing: the canvas drawn straight from the GPU tiles
// against the CPU display composite of the same layer, stroke and
// under-layer, across a tile border; no seam between tiles at several
// zooms, mirrored and rotated; the bands and the tile placement.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu_fixture.h"

using gputest::GpuTest;

TEST(GpuCanvasPlan, TilesLandWhereTheViewPutsTheirDocumentPixels) {
  // Window point of unit-square point (u, v) of tile (col, row).
  auto place = [](const _gpucanvasview& v, int col, int row, float u, float w, float& x, float& y) {
    float m[16];
    _mshaders::canvasTileMatrix(v, col, row, m);
    const float cx = m[0] * u + m[4] * w + m[12], cy = m[1] * u + m[5] * w + m[13];
    x = (cx + 1) * 0.5f * float(v.windowWidth);
    y = (1 - cy) * 0.5f * float(v.windowHeight);
  };
  struct Case {
    const char* what;
    _gpucanvasview view;
    int col, row;
    float u, w;
    float x, y;  // expected window point
  };
  const Case cases[] = {
      {"plain", {10, 20, 1, 0, false, 2100, 800, 600}, 1, 0, 0, 0, 1034, 20},
      {"zoomed, far corner", {10, 20, 0.5f, 0, false, 2100, 800, 600}, 1, 1, 1, 1, 1034, 1044},
      // Mirrored: document x 1024 lies at W - 1024 from the view's left.
      {"mirrored", {0, 0, 1, 0, true, 2100, 800, 600}, 1, 0, 0, 0, 1076, 0},
      {"mirrored, right edge", {0, 0, 1, 0, true, 2100, 800, 600}, 1, 0, 1, 0, 52, 0},
      // A quarter turn clockwise takes document +x to window +y.
      {"rotated", {100, 100, 1, 90, false, 2100, 800, 600}, 1, 0, 0, 0, 100, 1124},
  };
  for (const Case& c : cases) {
    float x = 0, y = 0;
    place(c.view, c.col, c.row, c.u, c.w, x, y);
    EXPECT_NEAR(x, c.x, 0.01) << c.what;
    EXPECT_NEAR(y, c.y, 0.01) << c.what;
  }
  // Rows from the top; within a row from the left, or from the right when
  // the view is mirrored.
  EXPECT_EQ(_mshaders::canvasTileOrder(3, 2, false), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(_mshaders::canvasTileOrder(3, 2, true), (std::vector<int>{2, 1, 0, 5, 4, 3}));
  // The bands meet the tiles on the whole-pixel view position.
  for (float zoom : {1.f, 2.f}) {
    float bx = 0, by = 0;
    _mshaders::canvasBandOrigin(10.7f, -3.2f, zoom, bx, by);
    EXPECT_FLOAT_EQ(bx, 10) << zoom;
    EXPECT_FLOAT_EQ(by, -3) << zoom;
  }
}

namespace {

constexpr int WW = 200, WH = 60;  // the window the canvas is drawn into
const _rgbaf kBand{1, 0, 0, 1}, kBackground{0, 0, 1, 1};

struct GpuCanvas : GpuTest {
  GLuint fbo = 0, colour = 0;
  int keptW = 0, keptH = 0;
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    keptW = WindowWidth, keptH = WindowHeight;
    WindowWidth = WW, WindowHeight = WH;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WW, WH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shad.canvasColours = [](_rgbaf& background, _rgbaf& bands) {
      background = kBackground;
      bands = kBand;
    };
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &colour);
      WindowWidth = keptW, WindowHeight = keptH;
      shad.canvasColours = nullptr;
    }
    GpuTest::TearDown();
  }
  // The window as drawn, top row first.
  std::vector<uint8_t> draw() {
    EXPECT_TRUE(shad.renderCanvasTo(fbo));
    std::vector<uint8_t> px(size_t(WW) * WH * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, WW, WH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> top(px.size());
    for (int y = 0; y < WH; ++y)
      std::memcpy(&top[size_t(y) * WW * 4], &px[size_t(WH - 1 - y) * WW * 4], size_t(WW) * 4);
    return top;
  }
  // Uploads a w x h 16-bit stroke picture of the document into the tiles.
  void uploadStroke(const std::vector<uint16_t>& s, int w, int h) {
    for (const _gputilepart& p : _mshaders::tileParts(0, 0, w, h, shad.tileCols, shad.tileRows)) {
      std::vector<uint16_t> part(size_t(p.w) * size_t(p.h) * 4);
      for (int y = 0; y < p.h; ++y)
        std::memcpy(&part[size_t(y) * size_t(p.w) * 4],
                    &s[(size_t(p.row * 1024 + p.y + y) * size_t(w) + size_t(p.col * 1024 + p.x)) * 4],
                    size_t(p.w) * 8);
      glBindTexture(GL_TEXTURE_2D, shad.strokeTextures[size_t(p.row * shad.tileCols + p.col)]);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
      glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_SHORT, part.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    shad.strokeTexturesClear = 0;
  }
  static int diff(const uint8_t* a, const uint8_t* b) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
    return worst;
  }
};

}  // namespace

TEST_F(GpuCanvas, TheCanvasAgreesWithTheCpuCompositeAcrossATileBorder) {
  constexpr int W = 1100, H = 40;
  openDocument(W, H);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  _DOCUMENT& d = doc[1];
  ASSERT_NE(d.underlayer, nullptr);
  // Under-layer, layer and stroke of every kind of pixel, in the visible
  // stretch from x 950 to 1099 across the border at 1024.
  for (int i = 0; i < W * H; ++i) {
    d.underlayer[i * 4] = uint8_t(i * 7);
    d.underlayer[i * 4 + 1] = uint8_t(200 - i % 150);
    d.underlayer[i * 4 + 2] = uint8_t((i / W) * 4);
    d.underlayer[i * 4 + 3] = 255;
  }
  _layer& l = layer();
  std::vector<uint16_t> stroke(size_t(W) * H * 4);
  for (int y = 0; y < H; ++y)
    for (int x = 940; x < W; ++x) {
      const int a = (x / 8) % 4 == 0 ? 0 : (x / 8) % 4 == 1 ? 255 : (37 * x + 11 * y) % 256;
      put(l, x, y, uint8_t(x * 3 + y), uint8_t(255 - y * 2), uint8_t((x * y) % 256), uint8_t(a));
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint16_t* p = &stroke[(size_t(y) * W + size_t(x)) * 4];
      const bool empty = (y / 8) % 4 == 0 || x < 940;
      p[0] = uint16_t(empty ? 0 : 257 * ((x * 7 + y * 3) % 256));
      p[1] = uint16_t(empty ? 1 : 257 * ((200 + x - y) % 256) + 100);
      p[2] = uint16_t(empty ? 0 : (x * 409 + y * 97) % 65536);
      p[3] = uint16_t(empty ? 0 : (y / 8) % 4 == 1 ? 65535 : (x * 331 + y * 1013) % 65536);
    }
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  shad.copyLayerToTextures(&l, -1, 0, 0, 0);
  uploadStroke(stroke, W, H);
  d.selection = new uint8_t[size_t(W) * H];
  for (int i = 0; i < W * H; ++i) d.selection[i] = uint8_t(i % 7 == 0 ? 0 : (i * 13) % 256);
  // The view: document x 950 at the window's left, y 0 at row 10.
  d.canvas.posx = -950.4f, d.canvas.posy = 10.8f, d.canvas.scale = 1, d.canvas.angle = 0;
  d.canvas.strokeActive.store(1);

  struct Case {
    const char* what;
    int layerMode, brushMode;
    float opacity = 1;
    bool eraser = false, preserve = false, selection = false;
  };
  const Case cases[] = {
      {"normal", 0, 0},
      {"layer multiply at 0.7", 3, 0, 0.7f},
      {"brush screen", 0, 8},
      {"eraser", 0, 0, 0.8f, true},
      {"preserve opacity", 3, 0, 1, false, true},
      {"selection", 0, 0, 1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.selectionActive = c.selection ? 1 : 0;
    shad.copyMdatToTextures(-1, 0, 0, 0);
    l.blendmode = c.layerMode;
    l.opacity = c.opacity;
    l.preserveopacity = c.preserve ? 1 : 0;
    brush->blendMode = c.brushMode;
    brush->eraser = c.eraser ? 1 : 0;
    std::memcpy(d.ldataf, stroke.data(), stroke.size() * 2);
    d.refreshRect(0, 0, W, H);
    shad.hybridAllowed = 0;
    d.makeRenderData();
    shad.hybridAllowed = 1;
    const std::vector<uint8_t> win = draw();
    int worst = 0, wx = 0, wy = 0;
    for (int y = 10; y < 10 + H; ++y)
      for (int x = 0; x < W - 950; ++x) {
        const int e = diff(&win[(size_t(y) * WW + size_t(x)) * 4],
                           d.renderdata + (size_t(y - 10) * W + size_t(x + 950)) * 4);
        if (e > worst) worst = e, wx = x, wy = y;
      }
    EXPECT_LE(worst, 2) << "at window " << wx << " " << wy;
    // The bands cover what lies beyond the document.
    const uint8_t band[3] = {255, 0, 0};
    EXPECT_EQ(diff(&win[(size_t(20) * WW + size_t(W - 950)) * 4], band), 0);
    EXPECT_EQ(diff(&win[(size_t(9) * WW + 5) * 4], band), 0);
    EXPECT_EQ(diff(&win[(size_t(10 + H) * WW + 5) * 4], band), 0);
  }
  d.canvas.strokeActive.store(0);
}

TEST_F(GpuCanvas, NoSeamShowsWhereFourTilesMeet) {
  // A flat under-layer under a transparent layer: any seam at the tile
  // borders x = 1024 and y = 1024 would differ from the flat colour.
  constexpr int W = 1100, H = 1100;
  openDocument(W, H);
  _DOCUMENT& d = doc[1];
  for (int i = 0; i < W * H; ++i) {
    d.underlayer[i * 4] = 90;
    d.underlayer[i * 4 + 1] = 160;
    d.underlayer[i * 4 + 2] = 30;
    d.underlayer[i * 4 + 3] = 255;
  }
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  struct Case {
    const char* what;
    float zoom, angle;
    bool mirrored;
  };
  const Case cases[] = {{"zoom 1", 1, 0, false},      {"zoom 1.37", 1.37f, 0, false},
                        {"zoom 0.61", 0.61f, 0, false}, {"zoom 2.5 mirrored", 2.5f, 0, true},
                        {"rotated", 1.3f, 13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _canvas& v = d.canvas;
    v.scale = c.zoom, v.angle = c.angle;
    d.mirrorView = c.mirrored ? 1 : 0;
    // The meeting point at window (100, 30).
    const double a = double(c.angle) * M_PI / 180;
    const double X = (c.mirrored ? W - 1024 : 1024) * c.zoom, Y = 1024 * c.zoom;
    v.posx = float(100 - (X * std::cos(a) - Y * std::sin(a)));
    v.posy = float(30 - (X * std::sin(a) + Y * std::cos(a)));
    const std::vector<uint8_t> win = draw();
    const uint8_t flat[3] = {90, 160, 30};
    int worst = 0, wx = 0, wy = 0;
    for (int y = 12; y < 48; ++y)
      for (int x = 82; x < 118; ++x) {
        const int e = diff(&win[(size_t(y) * WW + size_t(x)) * 4], flat);
        if (e > worst) worst = e, wx = x, wy = y;
      }
    EXPECT_LE(worst, 1) << "at window " << wx << " " << wy;
  }
}

TEST_F(GpuCanvas, ClearStrokeTexturesDoNotReplaceTheLayer) {
  // A stroke that mixes with the layer replaces it with the stroke
  // textures, but only once they hold the layer.
  openDocument(64, 32);
  _DOCUMENT& d = doc[1];
  for (int i = 0; i < 64 * 32; ++i) std::memset(d.underlayer + i * 4, 255, 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) put(layer(), x, y, 200, 0, 0, 255);
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  d.canvas.posx = 0, d.canvas.posy = 0, d.canvas.scale = 1, d.canvas.angle = 0;
  const uint8_t kept = dilurfl;
  dilurfl = 1;
  struct Case {
    uint8_t clear;
    int dilurfl;
    uint8_t shown[3];
  };
  // Cleared stroke textures, not yet seeded: the layer shows; a stroke
  // texture of zeros taken as the layer shows the under-layer.
  const Case cases[] = {{1, 0, {200, 0, 0}}, {0, 1, {255, 255, 255}}};
  for (const Case& c : cases) {
    shad.strokeTexturesClear = c.clear;
    EXPECT_EQ(shad.canvasDilurfl(), c.dilurfl);
    const std::vector<uint8_t> win = draw();
    EXPECT_EQ(diff(&win[(size_t(10) * WW + 20) * 4], c.shown), 0) << int(c.clear);
  }
  dilurfl = kept;
  // Without the engine, or with a grid of another document, nothing is drawn.
  shad.gpuOn = 0;
  EXPECT_FALSE(shad.renderCanvasTo(fbo));
  shad.gpuOn = 1;
  d.canvas.width = 2100;
  EXPECT_FALSE(shad.renderCanvasTo(fbo));
  d.canvas.width = 64;
}

TEST_F(GpuCanvas, ZoomedInFarTheUnderLayerShowsWholePixels) {
  // Under-layer columns alternately black and white: filtered, a zoomed
  // view shows greys between them; pixelated, only black and white.
  openDocument(64, 32);
  _DOCUMENT& d = doc[1];
  for (int i = 0; i < 64 * 32; ++i) {
    std::memset(d.underlayer + i * 4, (i % 64) % 2 ? 255 : 0, 3);
    d.underlayer[i * 4 + 3] = 255;
  }
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  d.canvas.posx = 0, d.canvas.posy = 0, d.canvas.angle = 0;
  const float threshold = (1 - opt.pixelizeZoom.val) * 31;
  for (float zoom : {threshold - 1, threshold + 1}) {
    d.canvas.scale = zoom;
    const std::vector<uint8_t> win = draw();
    int greys = 0;
    for (int x = 0; x < WW; ++x) {
      const uint8_t v = win[(size_t(10) * WW + size_t(x)) * 4];
      greys += v > 2 && v < 253;
    }
    if (zoom > threshold)
      EXPECT_EQ(greys, 0);
    else
      EXPECT_GT(greys, WW / 4);
  }
}
