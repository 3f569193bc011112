// The dynamics file ".cdat" and the two preview pictures ".pdat" and ".idat".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "brush/brush.h"
#include "brush_test_support.h"
#include "stb_image.h"

using brushtest::Bytes;

namespace {

// A control record as the dynamics file keeps it (without the last three
// bytes): sources from a bit mask, a recognisable fade length.
void handDynamicsControl(Bytes& b, int sources, float fadeLength) {
  // Bits 0 to 8 of sources become nine bytes and eight zero bytes follow, so the record starts
  // with 17 one-byte switches. The mask 1 << 5 | 1 << 6 sets the sixth and seventh of them.
  for (int k = 0; k < 9; ++k) b.u8((sources >> k) & 1);
  for (int k = 9; k < 17; ++k) b.u8(0);
  b.f32(5).f32(95).f32(1.5f).f32(fadeLength);
  // A zero here says that no curve follows for that graph, which keeps the record at 40 bytes: 17
  // switches, 16 bytes of floats and these seven flags.
  for (int k = 0; k < 7; ++k) b.u8(0);
}

// count goes into the header while records is what is really written, so a test can make the two
// disagree. The flags stand behind all the records in two blocks, first one byte per control and
// then two per control.
Bytes handDynamics(int32_t count, int records) {
  Bytes b;
  b.i32(142).i32(count);
  for (int i = 0; i < records; ++i) handDynamicsControl(b, 1 << 5 | 1 << 6, 300 + i);  // random, fade
  for (int i = 0; i < records; ++i) b.u8(1);                                    // off
  for (int i = 0; i < records; ++i) b.u8(1).u8(0);                              // fade flags
  return b;
}

class DynamicsFiles : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the folder and the list of captured messages both
  // start empty.
  void SetUp() override { dir = cvtest::freshFolder("dynamics"); }
  std::wstring path(const std::string& name) { return brushtest::widen(dir + "/" + name); }
  std::string dir;
  brushtest::MessageCapture messages;
};

}  // namespace

TEST_F(DynamicsFiles, SavedControlsLoadBackEqual) {
  _brush b;
  b.ctrl[3].useTilt = 1;
  // The curve travels only with its flag: in the file a flag byte stands for each graph, and curve
  // data follows a set one.
  b.ctrl[3].graphEdited[kTiltGraph] = 1;
  b.ctrl[3].graph[kTiltGraph].reset(1);
  b.ctrl[29].off = 1;
  b.ctrl[29].fadeMax = 1;
  b.ctrl[17].fadeBySize = 0;
  b.ctrl[26].storedValue = 6.5f;
  ASSERT_TRUE(b.saveBrushCtrl(path("a.cdat").c_str()));
  const std::vector<uint8_t> bytes = brushtest::readBytes(path("a.cdat"));
  EXPECT_EQ(brushtest::i32At(bytes, 0), 142);
  EXPECT_EQ(brushtest::i32At(bytes, 4), 30);
  // Off flags and then the fade pairs close the file.
  EXPECT_EQ(bytes[bytes.size() - 60 - 1], 1);  // off of control 29
  EXPECT_EQ(bytes[bytes.size() - 2], 1);       // fade as maximum of control 29

  _brush r;
  ASSERT_EQ(r.loadBrushCtrl(path("a.cdat").c_str()), 1);
  EXPECT_EQ(r.ctrl[3].sourceIcon, 18);  // ctrl_tilt
  EXPECT_NEAR(r.ctrl[3].graph[kTiltGraph].returnXY(0.8).y, 0.5, 1e-12);
  EXPECT_EQ(r.ctrl[29].off, 1);
  EXPECT_EQ(r.ctrl[29].fadeMax, 1);
  EXPECT_EQ(r.ctrl[17].fadeBySize, 0);
  EXPECT_FLOAT_EQ(r.ctrl[26].storedValue, 6.5f);
  EXPECT_EQ(r.ctrl[29].id, 29);
  // Saving the loaded brush must give the same bytes, which also covers the stored fields not
  // compared one by one above.
  ASSERT_TRUE(r.saveBrushCtrl(path("b.cdat").c_str()));
  EXPECT_EQ(brushtest::readBytes(path("b.cdat")), bytes);
}

// A file may hold fewer than 30 controls. With 12, controls 0 to 11 take the file's values
// (control 11 gets fade length 311) and controls 12 to 29 keep those of a fresh brush, such as
// 100.
TEST_F(DynamicsFiles, CountsFillThatManyControls) {
  for (int count : {30, 12}) {
    SCOPED_TRACE(count);
    _brush b;
    b.ctrl[20].useSpeed = 1;
    const std::wstring p = brushtest::writeBytes(dir + "/n.cdat", handDynamics(count, count).b);
    ASSERT_EQ(b.loadBrushCtrl(p.c_str()), 1);
    for (int i = 0; i < 30; ++i) {
      const bool read = i < count;
      EXPECT_EQ(b.ctrl[i].off, read ? 1 : 0) << i;
      EXPECT_EQ(b.ctrl[i].fadeMax, read ? 1 : 0) << i;
      EXPECT_FLOAT_EQ(b.ctrl[i].fadeLength, read ? 300.f + i : 100.f) << i;
      // Random and fade together show the several-sources icon.
      if (read) {
        EXPECT_EQ(b.ctrl[i].sourceIcon, 27) << i;
      }
    }
    // The records have no speed source, so a full file clears the one set on control 20, while a
    // file of 12 never reaches it.
    EXPECT_EQ(b.ctrl[20].useSpeed, count == 30 ? 0 : 1);
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DynamicsFiles, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // One control whose first curve flag is set and whose curve claims 2^31-1 points, with the file
  // ending right there. The count has to be refused before it is used as a size.
  Bytes curveBomb;
  curveBomb.i32(142).i32(1);
  for (int k = 0; k < 17; ++k) curveBomb.u8(0);
  curveBomb.f32(0).f32(100).f32(0).f32(100).u8(1).i32(0x7fffffff);
  // The 31 records of the first case are all present, so only the limit of 30 controls can refuse
  // it. The smallest int32_t is written as a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {{"31 controls", handDynamics(31, 31)},
                        {"-1 controls", handDynamics(-1, 2)},
                        {"2^31-1 controls", handDynamics(0x7fffffff, 2)},
                        {"-2^31 controls", handDynamics(-2147483647 - 1, 2)},
                        {"count past the end", handDynamics(30, 3)},
                        {"curve past the end", curveBomb},
                        {"no version", Bytes()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _brush b;
    b.ctrl[0].usePressure = 1;
    messages.texts().clear();
    const std::wstring p = brushtest::writeBytes(dir + "/bad.cdat", c.bytes.b);
    // Refusal means one message and an untouched brush. In the case of 30 controls with 3 records,
    // control 0 is readable and has no pressure source, so applying records while reading would
    // clear usePressure.
    EXPECT_EQ(b.loadBrushCtrl(p.c_str()), 0);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(b.ctrl[0].usePressure, 1);
    EXPECT_EQ(b.ctrl[0].off, 0);
  }
  _brush b;
  EXPECT_EQ(b.loadBrushCtrl(path("missing.cdat").c_str()), 0);
}

TEST_F(DynamicsFiles, PreviewsArePngFilesOfTheirSize) {
  CV_REQUIRE_GL();
  _brush b;
  b.initTextures();
  std::vector<uint8_t> stroke(size_t(kPreviewWidth) * kPreviewHeight * 4);
  // The pattern wraps at 256 (byte 37 is 259 - 256 = 3) and runs through alpha too, so a picture
  // that was flipped, shifted or had its channels swapped would not compare equal later.
  for (size_t i = 0; i < stroke.size(); ++i) stroke[i] = uint8_t(i * 7);
  std::vector<uint8_t> icon(size_t(kIconSide) * kIconSide * 4, 200);
  glBindTexture(GL_TEXTURE_2D, b.previewTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPreviewWidth, kPreviewHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, stroke.data());
  glBindTexture(GL_TEXTURE_2D, b.iconTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kIconSide, kIconSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               icon.data());
  ASSERT_TRUE(b.saveBrushPreview(path("a.pdat").c_str()));
  ASSERT_TRUE(b.saveBrushCirclefadePreview(path("a.idat").c_str()));

  const std::vector<uint8_t> png = brushtest::readBytes(path("a.pdat"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  int w = 0, h = 0, n = 0;
  stbi_uc* decoded = stbi_load((dir + "/a.idat").c_str(), &w, &h, &n, 0);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, kIconSide);
  EXPECT_EQ(h, kIconSide);
  EXPECT_EQ(n, 4);
  stbi_image_free(decoded);

  // Decoding, then the upload on the main thread.
  _brush r;
  // Loading only decodes into previewPixels and iconPixels. putPreviewDataToTextures then uploads
  // both and leaves the pointers null.
  ASSERT_TRUE(r.loadBrushPreview(path("a.pdat").c_str()));
  ASSERT_TRUE(r.loadBrushCirclefadePreview(path("a.idat").c_str()));
  ASSERT_NE(r.previewPixels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(r.previewPixels, r.previewPixels + stroke.size()), stroke);
  r.putPreviewDataToTextures();
  EXPECT_EQ(r.previewPixels, nullptr);
  EXPECT_EQ(r.iconPixels, nullptr);
  std::vector<uint8_t> back(stroke.size());
  glBindTexture(GL_TEXTURE_2D, r.previewTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, stroke);

  // A picture of another size is not a preview; a missing one leaves none.
  _brush x;
  EXPECT_FALSE(x.loadBrushPreview(path("a.idat").c_str()));
  EXPECT_FALSE(x.loadBrushCirclefadePreview(path("none.idat").c_str()));
  EXPECT_EQ(x.previewPixels, nullptr);
  x.putPreviewDataToTextures();  // still makes the textures, to be drawn later
  EXPECT_NE(x.previewTexture, 0u);

  // Released before its upload (the library reloaded while the loader had
  // decoded it): the decoded pictures go with the brush.
  _brush y;
  ASSERT_TRUE(y.loadBrushPreview(path("a.pdat").c_str()));
  ASSERT_TRUE(y.loadBrushCirclefadePreview(path("a.idat").c_str()));
  // destructor is an ordinary method called by hand. Here it must release the decoded pictures
  // although no upload took them over.
  y.destructor();
  EXPECT_EQ(y.previewPixels, nullptr);
  EXPECT_EQ(y.iconPixels, nullptr);
  b.destructor();
  r.destructor();
  x.destructor();
  EXPECT_EQ(x.previewTexture, 0u);
}
