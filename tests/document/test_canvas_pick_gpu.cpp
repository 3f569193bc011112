// The eyedropper while the canvas is drawn straight from the GPU tiles: the
// colour under the pointer comes from the tiles, not from the window, which
// holds what the last frame drew over the canvas there (the cursor, the
// brush outline) until the next frame, nor from the composite, which lags.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../stroke/gpu_fixture.h"
#include "document/canvas_view.h"

using gputest::GpuTest;

namespace {

constexpr int WW = 60, WH = 60;  // inside the test context's 64 x 64 window
constexpr int DW = 48, DH = 40;  // the document: red left of x 24, blue right

struct GpuPick : GpuTest {
  int keptW = 0, keptH = 0;
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    keptW = WindowWidth, keptH = WindowHeight;
    WindowWidth = WW, WindowHeight = WH;
  }
  void TearDown() override {
    if (cvtest::hasGL()) WindowWidth = keptW, WindowHeight = keptH;
    GpuTest::TearDown();
  }
};

}  // namespace

TEST_F(GpuPick, TheEyedropperReadsTheTilesUnderThePointerNotTheWindow) {
  openDocument(DW, DH);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(0));
  _DOCUMENT& d = doc[1];
  ASSERT_NE(d.underlayer, nullptr);
  for (int i = 0; i < DW * DH; ++i) std::memset(d.underlayer + i * 4, 255, 4);
  for (int y = 0; y < DH; ++y)
    for (int x = 0; x < DW; ++x) put(layer(), x, y, x < 24 ? 255 : 0, 0, x < 24 ? 0 : 255, 255);
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  // The composite has not caught up: it still shows green.
  for (int i = 0; i < DW * DH; ++i) {
    uint8_t* p = d.renderdata + i * 4;
    p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
  }
  shad.directCanvas = 1;

  struct Case {
    const char* what;
    float posx, posy, scale, angle;
    bool mirrored;
    float mx, my;  // the pointer
  };
  const Case cases[] = {
      {"left half", 6.7f, 8.2f, 1, 0, false, 12.5f, 20.5f},
      {"right half", 6.7f, 8.2f, 1, 0, false, 45.5f, 20.5f},
      {"zoomed in", 4, 4, 1.25f, 0, false, 50.5f, 30.5f},
      {"a quarter turn, left half", 50, 4, 1, 90, false, 30.5f, 14.5f},
      {"a quarter turn, right half", 50, 4, 1, 90, false, 30.5f, 44.5f},
      {"mirrored", 6, 8, 1, 0, true, 12.5f, 20.5f},
  };
  const _rgbaf keptMain = maincolor;
  const float keptX = mousex, keptY = mousey;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.canvas.posx = c.posx, d.canvas.posy = c.posy, d.canvas.scale = c.scale, d.canvas.angle = c.angle;
    d.mirrorView = c.mirrored ? 1 : 0;
    mousex = c.mx, mousey = c.my;
    const _point p = calPoint(mousex, mousey);
    ASSERT_TRUE(p.x >= 2 && p.y >= 2 && p.x < DW - 2 && p.y < DH - 2) << p.x << " " << p.y;
    ASSERT_GT(std::fabs(p.x - 24), 2) << "too near the colours' border";
    const bool red = p.x < 24;
    // What the last frame drew at the pointer: black.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    maincolor = _rgbaf{7, 7, 7, 255};
    d.canvas.pickColor();
    // The tiles' bytes through the canvas program: within 2 levels.
    EXPECT_NEAR(maincolor.r, red ? 255 : 0, 2);
    EXPECT_NEAR(maincolor.g, 0, 2);
    EXPECT_NEAR(maincolor.b, red ? 0 : 255, 2);
  }
  d.mirrorView = 0;
  maincolor = keptMain;
  mousex = keptX, mousey = keptY;
}
