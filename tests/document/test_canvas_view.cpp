// The canvas view: the texture grid and its uploads, the window-to-canvas
// mapping, zoom limits, the upload throttle and colour picks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <GL/glew.h>

#include "compositing_fixture.h"
#include "document/canvas_view.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/tablet_thread.h"
#include "foundation/theme_colours.h"
#include "platform/platform_globals.h"
#include "../common/test_support.h"

namespace {

class CanvasView : public DocTest {
 protected:
  _canvas& view() { return d().canvas; }
  std::vector<uint8_t> texture(int i) {
    std::vector<uint8_t> t(256 * 256 * 4);
    glBindTexture(GL_TEXTURE_2D, view().textures[i]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    return t;
  }
};

}  // namespace

TEST(CanvasGrid, TexturesOverlapByOnePixel) {
  struct Case {
    int width, columns;
  };
  for (const Case c : {Case{1, 1}, Case{255, 1}, Case{256, 2}, Case{510, 2}, Case{511, 3}}) {
    _canvas v;
    v.init(c.width, 10);
    EXPECT_EQ(v.texCountX, c.columns) << c.width;
    EXPECT_EQ(v.texCountY, 1);
    v.deleteTextures();
  }
}

// A change at canvas column 255 is the last texel of texture column 0 and
// the first of column 1; both receive it.
TEST_F(CanvasView, ColumnSharedByTwoTexturesReachesBoth) {
  CV_REQUIRE_GL();
  openDocument(256, 20, 1);
  ASSERT_EQ(view().texCountX, 2);
  d().refresh();
  view().layerToData();  // everything once: white
  paintRect(d().layers[0], 255, 5, 1, 1, _rgba{10, 20, 30, 255});
  d().refreshRect(255, 5, 256, 6);
  view().drawSubImage();
  EXPECT_EQ(d().needUpload.load(), 0);
  EXPECT_EQ(view().putx1, 20000);  // the rectangle is empty again
  const auto t0 = texture(0), t1 = texture(1);
  EXPECT_EQ(px(t0.data(), 256, 255, 5), rgba(10, 20, 30, 255));
  EXPECT_EQ(px(t1.data(), 256, 0, 5), rgba(10, 20, 30, 255));
  EXPECT_EQ(px(t0.data(), 256, 254, 5), rgba(255, 255, 255, 255));
  EXPECT_EQ(px(t1.data(), 256, 0, 4), rgba(255, 255, 255, 255));
}

// The lower levels follow a change: a zoomed-out view shows the stroke, not
// the texture as it was. Each level's texel is the mean of the four below
// it (GL's own mipmaps may round otherwise: tolerance 1).
TEST_F(CanvasView, TheLowerLevelsShowTheChange) {
  CV_REQUIRE_GL();
  openDocument(300, 200, 1);  // texture 0 full, texture 1 past the right edge
  d().refresh();
  view().layerToData();
  paintRect(d().layers[0], 8, 8, 32, 16, _rgba{200, 40, 0, 255});
  paintRect(d().layers[0], 290, 10, 10, 10, _rgba{0, 0, 250, 255});
  d().refreshRect(0, 0, 300, 200);
  view().layerToData();
  for (int t : {0, 1}) {
    std::vector<uint8_t> expect(256 * 256 * 4);
    textureFromComposite(d().renderdata, 300, 200, t, 0, 256, 255, expect.data());
    glBindTexture(GL_TEXTURE_2D, view().textures[t]);
    for (int level = 1, side = 128; side >= 1; ++level, side /= 2) {
      halveRgba(expect.data(), side * 2, expect.data());
      std::vector<uint8_t> got(size_t(side) * side * 4);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
      int worst = 0;
      for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expect[i]));
      EXPECT_LE(worst, 1) << "texture " << t << " level " << level;
    }
  }
  // Level 1 of texture 0 at the red rectangle: red.
  std::vector<uint8_t> one(128 * 128 * 4);
  glBindTexture(GL_TEXTURE_2D, view().textures[0]);
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, one.data());
  EXPECT_EQ(px(one.data(), 128, 10, 6), rgba(200, 40, 0, 255));
}

TEST(CanvasMipmaps, HalvingAndTheCanvasEdge) {
  // 2 x 2 of four values: their rounded mean; a 1 x 1 level from 2 x 2.
  const std::vector<uint8_t> four = {0, 10, 255, 1, 1, 10, 255, 2, 2, 10, 0, 3, 4, 11, 0, 4};
  uint8_t out[4];
  halveRgba(four.data(), 2, out);
  EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), (std::vector<int>{2, 10, 128, 3}));
  // A 3 x 2 canvas in a 4 x 4 texture: the last column and row repeated.
  std::vector<uint8_t> canvas(3 * 2 * 4);
  for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = uint8_t(i);
  std::vector<uint8_t> tex(4 * 4 * 4);
  textureFromComposite(canvas.data(), 3, 2, 0, 0, 4, 3, tex.data());
  EXPECT_EQ(tex[(0 * 4 + 3) * 4], canvas[(0 * 3 + 2) * 4]);
  EXPECT_EQ(tex[(3 * 4 + 1) * 4], canvas[(1 * 3 + 1) * 4]);
  EXPECT_EQ(tex[(3 * 4 + 3) * 4 + 2], canvas[(1 * 3 + 2) * 4 + 2]);
}

TEST_F(CanvasView, EmptyRectangleTouchesNoTexture) {
  CV_REQUIRE_GL();
  openDocument(64, 64, 1);
  view().putx1 = 0;
  view().putx2 = 64;
  view().puty1 = 0;
  view().puty2 = 64;
  view().layerToData();
  paintRect(d().layers[0], 0, 0, 64, 64, _rgba{1, 2, 3, 255});
  view().layerToData();  // the empty rectangle it left behind
  EXPECT_EQ(px(texture(0).data(), 256, 0, 0), rgba(255, 255, 255, 255));
}

namespace {

// The side of level 0 of a canvas texture: 1 for a texture of one colour.
int textureSide(uint32_t name) {
  GLint side = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
  return side;
}

int fullTextures(const _canvas& c) {
  int n = 0;
  for (int i = 0; i < c.texCountX * c.texCountY; ++i) n += textureSide(c.textures[i]) == 256;
  return n;
}

// Every texture as the screen samples it against the texture cut from the
// composite: level 0 texel for texel (a texture of one texel stands for all
// of them), and for a full texture its last level, the mean of all
// (tolerance 1, as GL's own mipmaps may round otherwise).
void expectTexturesShowTheComposite(const _DOCUMENT& d, const char* when) {
  const _canvas& c = d.canvas;
  std::vector<uint8_t> expect(256 * 256 * 4);
  for (int ty = 0; ty < c.texCountY; ++ty)
    for (int tx = 0; tx < c.texCountX; ++tx) {
      const uint32_t name = c.textures[tx + ty * c.texCountX];
      const int side = textureSide(name);
      ASSERT_TRUE(side == 1 || side == 256) << when << " texture " << tx << "," << ty << " side " << side;
      textureFromComposite(d.renderdata, c.width, c.height, tx, ty, 256, 255, expect.data());
      std::vector<uint8_t> got(size_t(side) * size_t(side) * 4);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
      int wrong = 0;
      for (size_t p = 0; p < expect.size(); p += 4)
        wrong += std::memcmp(&expect[p], &got[side == 1 ? 0 : p], 4) != 0;
      EXPECT_EQ(wrong, 0) << when << " texture " << tx << "," << ty << " side " << side;
      if (side == 1) continue;
      for (int s = 256; s > 1; s /= 2) halveRgba(expect.data(), s, expect.data());
      uint8_t last[4] = {};
      glGetTexImage(GL_TEXTURE_2D, 8, GL_RGBA, GL_UNSIGNED_BYTE, last);
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(last[k], expect[size_t(k)], 1) << when << " texture " << tx << "," << ty << " last level";
    }
}

int64_t residentBytes() {
  long total = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int n = std::fscanf(f, "%ld %ld", &total, &resident);
  std::fclose(f);
  return n == 2 ? int64_t(resident) * sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace

// A texture whose part of the composite is one colour is held as a single
// texel of it; paint makes it full, showing the whole of its part, not only
// the changed rectangle; erased again, it goes back to one texel. The
// rectangles sent are only the painted ones, as during painting.
TEST_F(CanvasView, TexturesOfOneColourHoldOneTexel) {
  CV_REQUIRE_GL();
  openDocument(2600, 1300, 1);  // 11 x 6 textures
  ASSERT_EQ(view().texCountX * view().texCountY, 66);
  d().refresh();
  view().layerToData();
  expectTexturesShowTheComposite(d(), "fresh");
  EXPECT_EQ(fullTextures(view()), 0);
  struct Step {
    const char* what;
    int x, y, w, h;
    _rgba colour;
    int full;  // full textures after the step
  };
  const Step steps[] = {
      {"a dot inside texture (3, 2)", 800, 560, 4, 4, _rgba{200, 0, 0, 255}, 1},
      {"the column textures 0 and 1 share", 255, 700, 1, 3, _rgba{0, 150, 0, 255}, 3},
      {"the bottom right corner, repeated past the edge", 2596, 1297, 4, 3, _rgba{0, 0, 250, 255}, 4},
      // All of texture (5, 1), with the rows and columns its eight
      // neighbours share: it is one colour again, they are not.
      {"the whole part of texture (5, 1)", 1275, 255, 256, 256, _rgba{90, 90, 90, 255}, 12},
  };
  for (const Step& s : steps) {
    paintRect(d().layers[0], s.x, s.y, s.w, s.h, s.colour);
    d().refreshRect(s.x, s.y, s.x + s.w, s.y + s.h);
    view().layerToData();
    expectTexturesShowTheComposite(d(), s.what);
    EXPECT_EQ(fullTextures(view()), s.full) << s.what;
  }
  EXPECT_EQ(textureSide(view().textures[5 + 1 * view().texCountX]), 1);
  for (const Step& s : steps) paintRect(d().layers[0], s.x, s.y, s.w, s.h, _rgba{0, 0, 0, 0});
  d().refresh();
  view().layerToData();
  expectTexturesShowTheComposite(d(), "erased");
  EXPECT_EQ(fullTextures(view()), 0);
}

// A fresh big canvas with a painted dot: its textures take memory for the
// dot's texture only. The composites (underlayer and render data, 288 MB)
// are written whole; full textures for the grid of 576 would add 200 MB.
TEST_F(CanvasView, ABigCanvasHoldsTexturesOnlyWhereItIsPainted) {
  CV_REQUIRE_GL();
  const int64_t before = residentBytes();
  ASSERT_GT(before, 0);
  openDocument(6000, 6000, 1);
  paintRect(d().layers[0], 3000, 3000, 40, 40, _rgba{200, 0, 0, 255});
  d().refresh();
  view().layerToData();
  EXPECT_EQ(fullTextures(view()), 1);
  const int64_t composites = int64_t(6000) * 6000 * 4 * 2;
  const int64_t more = residentBytes() - before - composites;
  std::printf("resident beyond the composites: %lld MB\n", (long long)(more >> 20));
  EXPECT_LT(more, int64_t(48) << 20);
}

// The window point where canvas pixel (0, 0) is drawn maps back to (0, 0),
// and the point where (10, 0) is drawn to (10, 0), at any zoom and angle;
// mirrored, x counts from the right edge.
TEST_F(CanvasView, WindowToCanvasUndoesTheView) {
  openDocument(300, 200, 1);
  for (float scale : {0.05f, 1.f, 3.7f, 30.f})
    for (float angle : {0.f, 30.f, 90.f, 181.f, 359.f}) {
      view().scale = scale;
      view().angle = angle;
      view().posx = 412.5f;
      view().posy = -37.f;
      const double a = angle * M_PI / 180;
      _point p = calPoint(view().posx, view().posy);
      EXPECT_NEAR(p.x, 0, 1e-3);
      EXPECT_NEAR(p.y, 0, 1e-3);
      p = calPoint(float(view().posx + 10 * scale * std::cos(a)), float(view().posy + 10 * scale * std::sin(a)));
      EXPECT_NEAR(p.x, 10, 1e-2) << scale << " " << angle;
      EXPECT_NEAR(p.y, 0, 1e-2) << scale << " " << angle;
      d().mirrorView = 1;
      p = calPoint(view().posx, view().posy);
      EXPECT_NEAR(p.x, 300, 1e-3);
      EXPECT_NEAR(p.y, 0, 1e-3);
      d().mirrorView = 0;
    }
  EXPECT_FLOAT_EQ(calPoint(0, 0).pressure, 0.99f);  // the mouse
}

TEST_F(CanvasView, ZoomStaysWithinItsLimits) {
  openDocument(100, 100, 1);
  smoothzoom = 1.0f;
  view().zoomStep = 1.01f;
  view().scale = 29.9f;
  view().zoomMotion = 1;
  view().canvasZoomIn(true);
  EXPECT_FLOAT_EQ(view().scale, 29.9f);
  EXPECT_EQ(view().zoomMotion, 1);  // the motion goes on
  view().scale = 0.0100f;
  view().zoomMotion = 2;
  view().canvasZoomOut(true);
  EXPECT_FLOAT_EQ(view().scale, 0.0100f);
  EXPECT_EQ(view().zoomMotion, 0);
  view().scale = 1;
  view().canvasZoomIn(false);
  EXPECT_FLOAT_EQ(view().scale, 1.01f);
}

TEST_F(CanvasView, SmoothZoomEndsWhenItsFactorCrossesOne) {
  openDocument(100, 100, 1);
  smoothzoom = 0.5f;
  view().zoomMotion = 1;
  int frames = 0;
  while (view().zoomMotion == 1 && frames < 1000) {
    FPSherz = 0.01;
    view().canvasZoomIn(false);
    ++frames;
  }
  EXPECT_EQ(view().zoomMotion, 0);
  EXPECT_FLOAT_EQ(smoothzoom, 1.0f);
  EXPECT_GT(frames, 5);
  FPSherz = 0;
}

TEST_F(CanvasView, PicksOutsideTheCanvasGiveTheWorkspaceColour) {
  openDocument(40, 30, 1);
  d().renderdata[(5 * 40 + 39) * 4] = 77;
  EXPECT_EQ(view().pickColorRgbaPoint(39, 5).r, 77);
  EXPECT_EQ(view().pickColorRgbaPoint(39, 5).a, 255);
  const _rgba outside = view().pickColorRgbaPoint(40, 5);
  EXPECT_EQ(outside.r, uint8_t(defc_BGROUND.r * 255));
  EXPECT_EQ(outside.a, 255);
}

// The eyedropper hands the picked bytes to the colour slot, or without one
// sets the main colour itself; a point beside the canvas picks nothing.
TEST_F(CanvasView, EyedropperHandsThePickToTheColourSlot) {
  openDocument(40, 30, 1);
  view().scale = 1, view().angle = 0, view().posx = 0, view().posy = 0;
  uint8_t* p = d().renderdata + (5 * 40 + 7) * 4;
  p[0] = 10, p[1] = 20, p[2] = 30;
  static std::vector<int> got;
  got.clear();
  const _canvasslots before = canvasslots;
  canvasslots.colourPicked = [](uint8_t r, uint8_t g, uint8_t b) { got = {r, g, b}; };
  const _rgbaf mainBefore = maincolor;
  maincolor = _rgbaf{1, 2, 3, 255};
  mousex = 7.5f, mousey = 5.5f;
  view().pickColor();
  EXPECT_EQ(got, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(maincolor.r, 1);  // the slot owns the main colour
  got.clear();
  mousex = 40.5f;  // beside the canvas, on row 5
  view().pickColor();
  EXPECT_TRUE(got.empty());
  canvasslots.colourPicked = nullptr;
  mousex = 7.5f;
  view().pickColor();
  EXPECT_EQ(maincolor.r, 10);
  EXPECT_EQ(maincolor.g, 20);
  EXPECT_EQ(maincolor.b, 30);
  canvasslots = before;
  maincolor = mainBefore;
}

// Past 100 pixels of backlog the upload waits 20 frames, past 1000 pixels
// 500; a short backlog uploads every frame.
TEST(UploadThrottle, BacklogThinsUploads) {
  struct Case {
    double length;
    int skipped;
  };
  for (const Case c : {Case{50, 0}, Case{101, 20}, Case{1000, 500}, Case{5000, 500}}) {
    _point path[3];
    path[1].x = c.length / 2;
    path[2].x = c.length;
    _strokeoptimize t;
    int skipped = 0;
    while (!t.decide(path, 3, 0) && skipped < 10000) ++skipped;
    EXPECT_EQ(skipped, c.skipped) << c.length;
  }
  _strokeoptimize t;
  _point path[3];
  EXPECT_TRUE(t.decide(path, 3, 1));  // everything but the last point is drawn
  // The backlog counts as the window shows it: 800 canvas pixels at a zoom
  // of 0.1 are 80 window pixels, uploaded every frame; at 2, 1600.
  path[1].x = 400;
  path[2].x = 800;
  EXPECT_TRUE(t.decide(path, 3, 0, 0.1));
  int skipped = 0;
  while (!t.decide(path, 3, 0, 2) && skipped < 10000) ++skipped;
  EXPECT_EQ(skipped, 500);
}

// Points of a stroke read by a tablet thread go through the view taken at
// the press, whatever the main thread does to the view meanwhile; without
// a snapshot, through the document's own view.
TEST_F(CanvasView, AThreadedStrokeConvertsThroughThePressView) {
  openDocument(300, 200, 1);
  view().scale = 2, view().posx = 100, view().posy = 50, view().angle = 0;
  const _locDocParams plain;
  EXPECT_EQ(plain.scale, 2);
  EXPECT_EQ(plain.posx, 100);
  wacomThread.runThread(true, [] { std::this_thread::sleep_for(std::chrono::microseconds(50)); });
  ASSERT_TRUE(wacomThread.doEnableNow(true, cd, 1, {2, 100, 50, 0, 0}));
  view().scale = 4, view().posx = -30;  // a zoom during the stroke
  _point p = calPoint_THREAD(140, 90, _locDocParams{});
  EXPECT_NEAR(p.x, 20, 1e-3);
  EXPECT_NEAR(p.y, 20, 1e-3);
  wacomThread.endStroke();
  p = calPoint_THREAD(50, 90, _locDocParams{});
  EXPECT_NEAR(p.x, 20, 1e-3);
  EXPECT_NEAR(p.y, 10, 1e-3);
  wacomThread.stopThread();
}
