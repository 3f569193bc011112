// The shader-based interface layer: loading its programs from the data
// folder, its matrices, the slider gradient, and shapes read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "gl_target.h"
#include "gldraw/primitives.h"
#include "platform/file_records.h"

using gltest::DrawTest;
using gltest::messages;
using gltest::Target;

namespace {

namespace fs = std::filesystem;

// Maps the point (x, y, 0, 1) by VP = projection x model.
void mapPoint(const _mshadersirf& s, float x, float y, float& cx, float& cy) {
  // The matrix is stored by columns, so elements 0, 4 and 12 make up the first row. The third
  // column drops out because z is 0, and no division by w is needed for an orthographic
  // projection.
  float vp[16];
  sirfMultiply(s.projection, s.model, vp);
  cx = vp[0] * x + vp[4] * y + vp[12];
  cy = vp[1] * x + vp[5] * y + vp[13];
}

TEST(ShaderMatrices, OrthoMapsTheTargetCornersToClipCorners) {
  _mshadersirf s;
  s.prepareOrtho(0, 0, 800, 600);
  s.resetMatrix();
  float cx, cy;
  mapPoint(s, 0, 0, cx, cy);
  // Pixel y runs downward while clip y runs upward, so the pixel origin is the upper left corner
  // at (-1, 1).
  EXPECT_FLOAT_EQ(cx, -1);
  EXPECT_FLOAT_EQ(cy, 1);
  mapPoint(s, 800, 600, cx, cy);
  EXPECT_FLOAT_EQ(cx, 1);
  EXPECT_FLOAT_EQ(cy, -1);
  EXPECT_FLOAT_EQ(s.base[14], -1);

  // The variant for drawing into a texture does not flip y: the origin goes to -1 instead of 1.
  s.prepareOrtho_ForRenderToTexture(0, 0, 800, 600);
  s.resetMatrix();
  mapPoint(s, 0, 0, cx, cy);
  EXPECT_FLOAT_EQ(cy, -1);
}

TEST(ShaderMatrices, TranslateThenScaleCoversThePixelRectangle) {
  _mshadersirf s;
  s.prepareOrtho(0, 0, 100, 100);
  s.resetMatrix();
  // The call made last acts on the point first. The corner (1, 1) is scaled to (30, 40) and then
  // moved to (40, 60), which gives clip x = 2 * 40 / 100 - 1 = -0.2 and y = 1 - 2 * 60 / 100 =
  // -0.2. With the calls swapped, the offset would be scaled too.
  s.sirfTranslate(10, 20);
  s.sirfScale(30, 40);
  float x0, y0, x1, y1;
  mapPoint(s, 0, 0, x0, y0);
  mapPoint(s, 1, 1, x1, y1);
  EXPECT_NEAR(x0, -0.8f, 1e-6);  // pixel 10
  EXPECT_NEAR(y0, 0.6f, 1e-6);   // pixel 20
  EXPECT_NEAR(x1, -0.2f, 1e-6);  // pixel 40
  EXPECT_NEAR(y1, -0.2f, 1e-6);  // pixel 60
  EXPECT_FLOAT_EQ(s.model[10], 0);  // the third column is cleared
}

TEST(ShaderMatrices, RotationTurnsTheFirstAxisTowardTheSecond) {
  // Neither a projection nor a reset is set up, so the test also relies on a new object starting
  // with identity matrices.
  _mshadersirf s;
  s.sirfRotate(90);
  // Identity projection: the unit x vector of the model goes to +y.
  float cx, cy;
  mapPoint(s, 1, 0, cx, cy);
  EXPECT_NEAR(cx, 0, 1e-6);
  EXPECT_NEAR(cy, 1, 1e-6);
}

TEST(SliderGradient, TwentyStopsFillFortyOneTexelsInOrderOfPosition) {
  _gradientmini g;
  g.count = 20;
  for (int i = 0; i < 20; ++i) {
    // Stops 0 and 1 are the ends; the inner ones come in reverse order.
    const float pos = i == 0 ? 0.0f : (i == 1 ? 1.0f : (21 - i) / 20.0f);
    // Red repeats the position, so a colour that was not moved along with its stop shows up below.
    g.stops[i] = _gradstop{uint8_t(i % 3), {}, pos, 0, 1 - pos, 1, pos, float(i)};
  }
  static float texels[256 * 4];
  sliderGradTexels(g, texels);
  // Texel 0 holds the number of stops, texels 1 to 20 their data with the position in the second
  // channel, and texels 21 to 40 their colours in the same order. That makes 1 + 20 + 20 = 41.
  EXPECT_EQ(texels[0], 20);
  float lastPos = -1;
  for (int k = 0; k < 20; ++k) {
    const float* info = texels + (1 + k) * 4;
    EXPECT_GT(info[1], lastPos) << k;
    lastPos = info[1];
    const float* col = texels + (21 + k) * 4;
    EXPECT_FLOAT_EQ(col[0], info[1]) << "colour follows its stop";
  }
  EXPECT_FLOAT_EQ(texels[1 * 4 + 1], 0);   // stop 0 first
  EXPECT_FLOAT_EQ(texels[20 * 4 + 1], 1);  // stop 1 last
  // The rest of the 256 texels must be zero.
  for (int i = 41 * 4; i < 256 * 4; ++i) ASSERT_EQ(texels[i], 0) << i;
}

// Initialises the shared shader layer before each test, and afterwards puts back the global state
// that tests here change: the data folder's environment variable and the preset list.
class ShaderLayer : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (!cvtest::hasGL()) return;
    shirf.init();
  }
  void TearDown() override {
    const char* env = std::getenv("CORVENDALE_DATA");
    // If the test did not save a path, the current one is taken, and setting it again changes
    // nothing.
    if (savedData.empty() && env) savedData = env;
    if (!savedData.empty()) setenv("CORVENDALE_DATA", savedData.c_str(), 1);
    grmini.clear();
    DrawTest::TearDown();
  }
  // Filled by a test before it redirects CORVENDALE_DATA, so that TearDown() can restore the
  // folder even if an assertion ends the test early.
  std::string savedData;
};

TEST_F(ShaderLayer, InitLoadsEveryProgramFromTheDataFolder) {
  CV_REQUIRE_GL();
  EXPECT_TRUE(shirf.enabled);
  EXPECT_TRUE(messages().empty());
  // The programs of tools and dialogs that may never open wait for their
  // first use; every one then builds.
  for (int slot : {kProgFillTexture, kProgShinel, kProgKaleidoscope, kProgPaperPreview})
    EXPECT_EQ(shirf.programs[slot], 0u) << "slot " << slot;
  // The loop reads through program(), which builds a program that is still waiting, whereas the
  // array read above shows the bare slot. The check for 0 therefore has to come before this loop.
  for (int slot = 1; slot < kProgSlots; ++slot) {
    GLint linked = 0;
    glGetProgramiv(shirf.program(slot), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << "slot " << slot;
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(glIsTexture(shirf.sliderGradTexture) || shirf.sliderGradTexture != 0);
}

TEST_F(ShaderLayer, MissingFileIsReportedThenTheDriverMessageOnceAndOnlyPrimitivesDraw) {
  CV_REQUIRE_GL();
  savedData = std::getenv("CORVENDALE_DATA");
  // The shader folder is copied, and the file is removed from the copy only, so the real data
  // stays whole.
  const fs::path copy = fs::path(cvtest::homeDir()) / "datacopy";
  fs::create_directories(copy / "Sdata");
  fs::copy(fs::path(savedData) / "Sdata" / "Shadersirf", copy / "Sdata" / "Shadersirf",
           fs::copy_options::recursive);
  fs::remove(copy / "Sdata" / "Shadersirf" / "capsule_f.vsh");
  setenv("CORVENDALE_DATA", copy.c_str(), 1);

  // SetUp() has already run init() with the complete folder. Messages are cleared so that only
  // those of the second run count.
  messages().clear();
  shirf.init();
  EXPECT_FALSE(shirf.enabled);
  const std::wstring missing =
      L"Error load shader at " + stringToWstring((copy / "Sdata/Shadersirf/capsule_f.vsh").string());
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0], missing);
  EXPECT_EQ(messages()[1], L"Unable to initialize OpenGL. Please install latest video card driver");

  Target t(100, 100);
  // Starts at -1, so the 0 expected below must come from the query: shape calls on a disabled
  // layer leave no program bound.
  GLint before = -1;
  shirf.drawCircle(50, 50, 10, _rgbaf{1, 1, 1, 1}, 0, false);
  shirf.drawRect(10, 10, 50, 50, _rgbaf{1, 1, 1, 1}, false, false, 0);
  shirf.drawCapsule(10, 10, 50, 10, _rgbaf{1, 1, 1, 1}, 0);
  glGetIntegerv(GL_CURRENT_PROGRAM, &before);
  EXPECT_EQ(before, 0);
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
  // This primitive needs no shader program, so it still lights the target after the shapes above
  // left it dark.
  drawRectSimple(10, 10, 20, 20, _rgbaf{1, 1, 1, 1});
  EXPECT_TRUE(t.litBox(x1, y1, x2, y2));
}

TEST_F(ShaderLayer, CircleOfRadiusTenLightsItsCentreRowOutToTheRadius) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  Target t(100, 100);
  shirf.drawCircle(50, 50, 10, _rgbaf{1, 1, 1, 1}, 0, false);
  // Pixel 40 has its centre at 40.5, which is 9.5 from the middle and inside the radius; pixel 39
  // is 10.5 away and must stay dark. The same holds for 59 and 60 on the other side.
  for (int x = 40; x < 60; ++x) EXPECT_GT(t.at(x, 50).r, 200) << x;
  EXPECT_EQ(t.at(39, 50).r, 0);
  EXPECT_EQ(t.at(60, 50).r, 0);
  EXPECT_EQ(t.at(50, 50).a, 0) << "the alpha channel stays protected";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderLayer, RingLeavesItsMiddleEmpty) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  Target t(100, 100);
  // The ring lies outside the radius, within the quad's frame margin.
  shirf.drawCircle(50, 50, 20, _rgbaf{1, 1, 1, 1}, 3, false);
  EXPECT_EQ(t.at(50, 50).r, 0);
  // The radius ends at x = 70. Pixel 67 lies inside it and stays dark, while pixel 71 lies in the
  // ring of width 3 beyond it.
  EXPECT_EQ(t.at(67, 50).r, 0);
  EXPECT_GT(t.at(71, 50).r, 200);
}

TEST_F(ShaderLayer, RectInsetShrinksEachSideByTheInset) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  Target t(100, 100);
  shirf.drawRect(10, 10, 40, 30, _rgbaf{1, 0, 0, 1}, false, false, 2);
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // litBox gives inclusive bounds. The left side is 10 + 2 = 12 and the right one 10 + 40 - 2 =
  // 48, whose last lit pixel is 47. Downward, 10 + 30 - 2 = 38 gives 37.
  EXPECT_EQ(x1, 12);
  EXPECT_EQ(y1, 12);
  EXPECT_EQ(x2, 47);
  EXPECT_EQ(y2, 37);
}

TEST_F(ShaderLayer, FrameOnlyRectLeavesItsInsideEmpty) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  Target t(100, 100);
  shirf.drawRect(10, 10, 40, 30, _rgbaf{1, 0, 0, 1}, true, true, 0);
  // This pixel is on the left edge halfway down, and (30, 25) is the middle of the rectangle.
  EXPECT_GT(t.at(10, 25).r, 200);
  EXPECT_EQ(t.at(30, 25).r, 0);
}

TEST_F(ShaderLayer, LayoutPassDrawsNoShape) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  Target t(100, 100);
  // This flag is global: while it is set, the shape calls must return without touching the target.
  notRealDrawFl = true;
  shirf.drawCircle(50, 50, 10, _rgbaf{1, 1, 1, 1}, 0, false);
  shirf.drawRect(10, 10, 50, 50, _rgbaf{1, 1, 1, 1}, false, false, 0);
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(ShaderLayer, GradientCapsuleShowsTheSliderGradientAlongItsLength) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  _gradientmini& g = irf->sliderGradient;
  g.count = 2;
  // Red at position 0 and blue at position 1.
  g.stops[0] = _gradstop{0, {}, 1, 0, 0, 1, 0, 1};
  g.stops[1] = _gradstop{0, {}, 0, 0, 1, 1, 1, 1};
  // The capsule samples a texture, so the texture has to be made anew after the stops change and
  // before the draw.
  shirf.createSlidersGradTexture(g);
  Target t(200, 40);
  shirf.drawCapsuleGrad(10, 10, 180, 20, _rgbaf{1, 1, 1, 1}, 0);
  // The capsule spans x from 10 to 190. Pixel 25 is about 8 percent along and nearly pure red,
  // pixel 175 about 92 percent along and nearly pure blue, and pixel 5 lies outside.
  EXPECT_GT(t.at(25, 20).r, 200);
  EXPECT_LT(t.at(25, 20).b, 60);
  EXPECT_GT(t.at(175, 20).b, 200);
  EXPECT_EQ(t.at(5, 20).r + t.at(5, 20).b, 0);
}

TEST_F(ShaderLayer, GradientPanelFromThePreferencesTakesItsPresetIntoTheSliders) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  grmini.resize(2);
  // Three stops set the preset apart from the slider gradient, whose count is 2 until the preset
  // is copied.
  grmini[1].count = 3;
  grmini[1].stops[2] = _gradstop{0, {}, 0, 1, 0, 1, 0.5f, 1};
  irf->gradientPreset = 1;
  // Cleared so that a mark found later was set by the calls below.
  for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 0;
  wnd[13].shown = 1;
  wnd[13].gradientOpener = -2;  // opened from the tool options bar
  cheackGradChanged(13);
  EXPECT_EQ(irf->sliderGradient.count, 2);
  EXPECT_EQ(wnd[4].dirty, 0);

  wnd[13].gradientOpener = -3;
  // The opener is now the accepted one, but the call names window 12, so nothing is copied.
  cheackGradChanged(12);
  EXPECT_EQ(irf->sliderGradient.count, 2);

  cheackGradChanged(13);
  EXPECT_EQ(irf->sliderGradient.count, 3);
  EXPECT_FLOAT_EQ(irf->sliderGradient.stops[2].g, 1);
  // The copy marks window 4 for redrawing but not the gradient panel itself.
  EXPECT_EQ(wnd[4].dirty, 1);
  EXPECT_EQ(wnd[13].dirty, 0);

  // A preset index beyond a list that was reloaded shorter is left alone.
  irf->gradientPreset = 5;
  // Set back from 3 to 2, so that an unwanted copy of the preset would be noticed.
  irf->sliderGradient.count = 2;
  cheackGradChanged(13);
  EXPECT_EQ(irf->sliderGradient.count, 2);
}

TEST_F(ShaderLayer, TexturedRectTintsItsTexture) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // White leaves the tint unchanged, so the pixel read back is the tint itself.
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  Target t(100, 100);
  shirf.resetMatrix();
  shirf.drawRectTextured(20, 20, 30, 30, 0, _rgbaf{0, 1, 0, 1}, false, int(tex));
  EXPECT_GT(t.at(35, 35).g, 240);
  EXPECT_EQ(t.at(35, 35).r, 0);
  EXPECT_EQ(t.at(10, 10).g, 0);
  glDeleteTextures(1, &tex);
}

}  // namespace
