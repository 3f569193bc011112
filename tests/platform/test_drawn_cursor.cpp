// The drawn cursor: its pictures load from the data folder and are drawn
// with their hot spot at the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../gldraw/gl_target.h"
#include "stb_image_write.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"

using gltest::DrawTest;
using gltest::messages;
using gltest::Target;

namespace {

// Draws cursor pictures into a small target and measures the box of lit pixels, so a wrong size,
// offset or texture shows as a wrong number. The fixture fills irf->cursorTex from the picture
// table before each test and adds a plain white texture for exact measurements. Drawing tests
// place the pointer, choose a texture by its GL name with setMyCursor, and only then call
// drawCursors. Pointer, chosen cursor and remembered slot are globals, so TearDown puts them back
// for the next test.
class DrawnCursor : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (!cvtest::hasGL()) return;
    for (int slot = 0; slot < kCursorPictures; ++slot)
      LoadTextureForCursor(slot, cursorPictures[slot].file);
    glGenTextures(1, &opaque);
    glBindTexture(GL_TEXTURE_2D, opaque);
    // One white pixel stretched over the whole cursor makes the lit box equal the drawn rectangle;
    // a real picture may have transparent edges.
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      // glDeleteTextures ignores the name 0, so a test may clear a slot to 0 before this runs.
      glDeleteTextures(kCursorPictures, irf->cursorTex);
      glDeleteTextures(1, &opaque);
    }
    globcursor = 0;
    toolcursor_after = -1;
    mousex = mousey = 0;
    DrawTest::TearDown();
  }
  GLuint opaque = 0;
};

TEST_F(DrawnCursor, EveryPictureLoadsIntoItsOwnTexture) {
  CV_REQUIRE_GL();
  EXPECT_TRUE(messages().empty());
  for (int slot = 0; slot < kCursorPictures; ++slot) {
    glBindTexture(GL_TEXTURE_2D, irf->cursorTex[slot]);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    // A texture that received no image would report width 0.
    EXPECT_EQ(w, 32) << slot;
    for (int other = 0; other < slot; ++other)
      EXPECT_NE(irf->cursorTex[slot], irf->cursorTex[other]) << slot << " " << other;
  }
}

TEST_F(DrawnCursor, PictureIsDrawnWithItsHotSpotAtThePointer) {
  CV_REQUIRE_GL();
  Target t(200, 200);
  irf->uiScale = 1;
  mousex = 100;
  mousey = 100;
  int x1, y1, x2, y2;
  // The colour picker's tip (0, 32) is the bottom left corner: the picture
  // lies 24 pixels above the pointer.
  setMyCursor(int32_t(irf->cursorTex[7]));
  drawCursors();
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The box is inclusive: 24 pixels from 100 end at 123, and 24 rows above the pointer run from 76
  // to 99.
  EXPECT_GE(x1, 100);
  EXPECT_LE(x2, 123);
  EXPECT_GE(y1, 76);
  EXPECT_LE(y2, 99);
  EXPECT_LE(x1, 101) << "the tip reaches the pointer";
  EXPECT_GE(y2, 98);

  // The arrow's tip (1, 0) is at the pointer too.
  t.clear(0, 0, 0, 0);
  setMyCursor(int32_t(irf->cursorTex[0]));
  drawCursors();
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The tip at 1 of 32 lies 24 / 32 = 0.75 pixel into the drawn picture, hence the tolerance of
  // one.
  EXPECT_NEAR(x1, 100, 1);
  EXPECT_NEAR(y1, 100, 1);
}

TEST_F(DrawnCursor, DrawnSizeAndOffsetsFollowTheInterfaceScale) {
  CV_REQUIRE_GL();
  Target t(200, 200);
  mousex = 100;
  mousey = 100;
  // setMyCursor takes a texture name, so the name has to sit in slot 7 for that slot's hot spot to
  // apply.
  irf->cursorTex[7] = opaque;  // the picker's slot, fully opaque
  struct Case {
    float scale;
    int x1, y1, x2, y2;
  };
  // The side is 24 * scale. At scale 2 it is 48, so x runs from 100 to 147 and y from 100 - 48 =
  // 52 to 99.
  const Case cases[] = {{1, 100, 76, 123, 99}, {2, 100, 52, 147, 99}};
  for (const Case& c : cases) {
    t.clear(0, 0, 0, 0);
    irf->uiScale = c.scale;
    setMyCursor(int32_t(opaque));
    drawCursors();
    int x1, y1, x2, y2;
    ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
    EXPECT_EQ(x1, c.x1) << c.scale;
    EXPECT_EQ(y1, c.y1) << c.scale;
    EXPECT_EQ(x2, c.x2) << c.scale;
    EXPECT_EQ(y2, c.y2) << c.scale;
  }
  // TearDown deletes this texture through opaque, so the slot gives up the name.
  irf->cursorTex[7] = 0;
}

TEST_F(DrawnCursor, HiddenCursorDrawsNothing) {
  CV_REQUIRE_GL();
  Target t(100, 100);
  mousex = mousey = 50;
  setMyCursor(int32_t(irf->cursorTex[3]));
  drawCursors();
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(DrawnCursor, RememberedSlotAppliesOnlyWithinTheTable) {
  CV_REQUIRE_GL();
  setMyCursor(int32_t(irf->cursorTex[0]));
  irf->cursorHeld = 1;
  // Slot 60 is refused and the cursor stays, yet completing still releases the hold.
  setMyCursor_after(60);
  setMyCursor_after_complete();
  EXPECT_EQ(globcursor, int32_t(irf->cursorTex[0]));
  EXPECT_EQ(irf->cursorHeld, 0);
  setMyCursor_after(5);
  setMyCursor_after_complete();
  EXPECT_EQ(globcursor, int32_t(irf->cursorTex[5]));
}

TEST_F(DrawnCursor, UndecodablePictureIsReportedAndItsSlotShowsNothing) {
  CV_REQUIRE_GL();
  messages().clear();
  // Frees the picture SetUp loaded here, so nothing of it can be drawn after the failed load.
  glDeleteTextures(1, &irf->cursorTex[9]);
  LoadTextureForCursor(9, L"/Cursors/not_there.png");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"cannot load cursor");
  Target t(100, 100);
  mousex = mousey = 50;
  setMyCursor(int32_t(irf->cursorTex[9]));
  drawCursors();
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(DrawnCursor, GreyPictureIsUploadedByItsOwnChannelCount) {
  CV_REQUIRE_GL();
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = std::getenv("CORVENDALE_DATA");
  const std::filesystem::path data = cvtest::freshFolder("greydata");
  std::filesystem::create_directories(data / "Cursors");
  const std::vector<unsigned char> grey(8 * 8, 200);
  ASSERT_TRUE(stbi_write_png((data / "Cursors/grey.png").c_str(), 8, 8, 1, grey.data(), 8));
  setenv("CORVENDALE_DATA", data.c_str(), 1);
  glDeleteTextures(1, &irf->cursorTex[30]);
  LoadTextureForCursor(30, L"/Cursors/grey.png");
  setenv("CORVENDALE_DATA", saved.c_str(), 1);
  EXPECT_TRUE(messages().empty());
  Target t(100, 100);
  irf->uiScale = 1;
  mousex = mousey = 50;  // the slot's hot spot is (0, 0)
  setMyCursor(int32_t(irf->cursorTex[30]));
  drawCursors();
  // This point is well inside the square. Red and blue must both be 200; an upload of the red
  // channel alone would leave blue at 0.
  const gltest::Pixel p = t.at(60, 60);
  EXPECT_NEAR(p.r, 200, 2);
  EXPECT_NEAR(p.b, 200, 2);
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The 8 pixel picture is still drawn 24 pixels wide, from 50 to 73.
  EXPECT_EQ(x1, 50);
  EXPECT_EQ(x2, 73);
}

}  // namespace
