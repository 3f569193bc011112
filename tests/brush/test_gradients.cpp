// Colour gradients: evaluation, stop searches, inversion, the texture row and
// the gradient file with its damaged forms.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "brush/gradients.h"
#include "brush_test_support.h"
#include "platform/user_folders.h"

using brushtest::Bytes;

namespace {

// Checks how a gradient gives a colour at a position, how its stops are searched and inverted, how
// it becomes a 32 x 32 block of pixels, and how it is stored in a file. Colours are compared
// within 1e-5, and test stops derive green and blue from red, so one number fixes a whole colour.
// The file tests call readFile and writeFile directly for the format, then load and save for the
// messages they add on failure. The last test needs a GL context, because load also builds the
// texture there.
void expectColour(_rgbaf c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-5);
  EXPECT_NEAR(c.g, g, 1e-5);
  EXPECT_NEAR(c.b, b, 1e-5);
  EXPECT_NEAR(c.a, a, 1e-5);
}

// Builds an opaque stop whose channels differ: r = 0.1 gives (0.1, 0.05, 0.9), so mixed-up
// channels would show.
_gradstop stop(float pos, float r, uint8_t kind = 0, float value = 1) {
  _gradstop s;
  s.pos = pos;
  s.r = r;
  s.g = r / 2;
  s.b = 1 - r;
  s.a = 1;
  s.kind = kind;
  s.value = value;
  return s;
}

}  // namespace

TEST(Gradients, DefaultGradientEvaluation) {
  const _gradientmini g;
  // Halfway between the two default stops, at 0 and 1, each channel is the plain average; red is
  // (0.784314 + 1) / 2 = 0.892157.
  expectColour(g.getRgbaf(0.5f), (0.784314f + 1) / 2, (0.0784314f + 0.603922f) / 2,
               (0.27451f + 0.188235f) / 2, 1);
  expectColour(g.getRgbaf(0), 0.784314f, 0.0784314f, 0.27451f, 1);
  expectColour(g.getRgbaf(1), 1, 0.603922f, 0.188235f, 1);
  // Outside 0..1 is clamped.
  expectColour(g.getRgbaf(-3), 0.784314f, 0.0784314f, 0.27451f, 1);
  expectColour(g.getRgbaf(9), 1, 0.603922f, 0.188235f, 1);
}

TEST(Gradients, StopSearchesAndTies) {
  _gradientmini g;
  // The stops are deliberately out of order: the searches go by position, not by place in the
  // array.
  g.count = 4;
  g.stops[0] = stop(0, 0.1f);
  g.stops[1] = stop(1, 0.9f);
  g.stops[2] = stop(0, 0.5f);    // another stop at 0
  g.stops[3] = stop(0.5f, 0.7f);
  // findLeft wants a stop strictly to the left, so the stops at 0 do not count for position 0. -2
  // here and 222 below mean that no stop was found; neither may be used as an index.
  EXPECT_EQ(g.findLeft(0), -2);
  EXPECT_EQ(g.findLeft(0.3f), 0);      // first of the tied stops at 0
  EXPECT_EQ(g.findRight(0), 2);        // last of the tied stops at 0
  EXPECT_EQ(g.findRight(1.5f), 222);
  // The other stop at 0 is passed over in favour of the one at 0.5. Nothing lies beyond position
  // 1, so the next call gives 0.
  EXPECT_EQ(g.findNext(0), 3);
  EXPECT_EQ(g.findNext(1), 0);
  // t = 0 gives stop 0 even with another stop there.
  EXPECT_NEAR(g.getRgbaf(0).r, 0.1f, 1e-6);
  // 0.25 is halfway from stop 0 at 0 to stop 3 at 0.5, so red is 0.1 + 0.6 * 0.5 = 0.4.
  EXPECT_NEAR(g.getRgbaf(0.25f).r, 0.1f + (0.7f - 0.1f) * 0.5f, 1e-6);
}

TEST(Gradients, InvertingTwiceGivesTheOriginal) {
  _gradientmini g;
  g.count = 3;
  g.stops[0] = stop(0.1f, 0.2f, 7, 0.5f);
  g.stops[1] = stop(0.95f, 0.8f, 17, 0.25f);
  g.stops[2] = stop(0.3f, 0.6f, 3, 2.0f);
  _gradientmini once = g;
  once.doInvert();
  // Slots 0 and 1 trade their stops while positions are mirrored: 0.95 becomes 0.05 in slot 0 and
  // 0.1 becomes 0.9 in slot 1. Stop 2 keeps its slot and goes from 0.3 to 0.7.
  EXPECT_EQ(once.stops[0].kind, 17);
  EXPECT_NEAR(once.stops[0].pos, 1 - 0.95f, 1e-6);
  EXPECT_NEAR(once.stops[1].pos, 1 - 0.1f, 1e-6);
  EXPECT_NEAR(once.stops[2].pos, 0.7f, 1e-6);
  once.doInvert();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(once.stops[i].kind, g.stops[i].kind) << i;
    EXPECT_FLOAT_EQ(once.stops[i].r, g.stops[i].r) << i;
    EXPECT_FLOAT_EQ(once.stops[i].value, g.stops[i].value) << i;
    // 1 - (1 - pos) can round in float, so the position gets a tolerance.
    EXPECT_NEAR(once.stops[i].pos, g.stops[i].pos, 1e-6) << i;
  }
}

TEST(Gradients, TextureRowStopsAt31Of32AndTruncates) {
  _gradientmini g;
  g.stops[0] = stop(0, 0);
  g.stops[1] = stop(1, 1);
  uint8_t px[32 * 32 * 4];
  g.makeTexturePixels(px);
  EXPECT_EQ(px[0], 0);
  // Column x is the colour at x / 32, so the last one sits at 0.96875: 0.96875 * 255 = 247.03, cut
  // to 247.
  EXPECT_EQ(px[31 * 4], uint8_t(int(31.f / 32 * 255)));  // not the colour at 1
  EXPECT_EQ(px[(31 * 32 + 31) * 4], px[31 * 4]);         // every row the same
  // A stop read from a damaged file holding any float still gives bytes.
  g.stops[1].r = NAN;
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so values must be
  // limited first; 1e9 ends as 255.
  g.stops[0].r = 1e9f;
  g.makeTexturePixels(px);
  EXPECT_EQ(px[0], 255);
}

TEST(Gradients, FileRoundTripAndOlderVersion) {
  const std::string dir = cvtest::freshFolder("grad");
  _gradientmini g;
  g.count = 3;
  g.flag = 5;
  g.stops[2] = stop(0.4f, 0.3f, 11, 0.75f);
  const std::wstring path = brushtest::widen(dir + "/a.grad");
  ASSERT_TRUE(_gradientmini::writeFile(path.c_str(), g));
  std::vector<uint8_t> bytes = brushtest::readBytes(path);
  // Version, count, three stops of 28 bytes and the flag: 96 bytes.
  ASSERT_EQ(bytes.size(), 4 + 4 + 3 * 28 + 4u);
  EXPECT_EQ(brushtest::i32At(bytes, 0), 200);
  // The data goes through a ".tmp" file, which must be gone after a successful write.
  EXPECT_FALSE(std::ifstream(dir + "/a.grad.tmp").good());

  // Version 150 is read exactly as 200.
  int32_t v150 = 150;
  std::memcpy(bytes.data(), &v150, 4);
  const std::wstring old = brushtest::writeBytes(dir + "/old.grad", bytes);
  _gradientmini r;
  ASSERT_TRUE(_gradientmini::readFile(old.c_str(), r));
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.flag, 5);
  EXPECT_EQ(r.stops[2].kind, 11);
  EXPECT_FLOAT_EQ(r.stops[2].value, 0.75f);
  EXPECT_FLOAT_EQ(r.stops[2].pos, 0.4f);
}

TEST(Gradients, DamagedFilesChangeNothing) {
  const std::string dir = cvtest::freshFolder("gradbad");
  struct Case {
    const char* what;
    int32_t count;
    int stopsPresent;
  };
  // The cases with 25 stops and one stop carry all their bytes, so the count itself is what gets
  // refused. "Stops past the end" claims 5 * 28 = 140 bytes where 60 follow.
  const Case cases[] = {{"25 stops", 25, 25}, {"-1 stops", -1, 0},   {"2^31-1 stops", 0x7fffffff, 2},
                        {"one stop", 1, 1},    {"stops past the end", 5, 2}};
  for (const Case& c : cases) {
    Bytes b;
    b.i32(200).i32(c.count);
    for (int i = 0; i < c.stopsPresent; ++i) {
      const _gradstop s = stop(0.5f, 0.5f);
      b.raw(&s, sizeof s);
    }
    b.i32(9);
    const std::wstring path = brushtest::writeBytes(dir + "/bad.grad", b.b);
    _gradientmini g;
    // 42 differs from the 9 stored in the file, so a read that filled in fields before finding the
    // damage would show.
    g.flag = 42;
    EXPECT_FALSE(_gradientmini::readFile(path.c_str(), g)) << c.what;
    EXPECT_EQ(g.count, 2) << c.what;
    EXPECT_EQ(g.flag, 42) << c.what;
    EXPECT_FLOAT_EQ(g.stops[1].pos, 1) << c.what;
  }
  brushtest::MessageCapture messages;
  _gradientmini g;
  EXPECT_FALSE(g.load(brushtest::widen(dir + "/missing.grad").c_str()));
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], L"Error open gradient | Error");
}

TEST(Gradients, FailedSaveKeepsTheOldFileAndReports) {
  ASSERT_TRUE(GETProfilePath());
  const std::string dir = cvtest::freshFolder("Corvendale/Gradients");
  const std::wstring path = brushtest::writeBytes(dir + "/keep.grad", {'O', 'L', 'D'});
  // A folder where the temporary file would go makes the write fail.
  ASSERT_EQ(mkdir((dir + "/keep.grad.tmp").c_str(), 0755), 0);
  brushtest::MessageCapture messages;
  _gradientmini g;
  g.name = L"keep.grad";
  EXPECT_FALSE(g.save());
  // The old bytes survive because the target is not touched until the temporary file has been
  // written.
  EXPECT_EQ(brushtest::readBytes(path), (std::vector<uint8_t>{'O', 'L', 'D'}));
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], L"Error save gradient | Error");

  // Another name has another temporary path, which nothing blocks, so the same gradient now saves
  // in the same folder.
  g.name = L"new.grad";
  EXPECT_TRUE(g.save());
  EXPECT_EQ(brushtest::readBytes(brushtest::widen(dir + "/new.grad")).size(), 4 + 4 + 2 * 28 + 4u);
}

TEST(Gradients, LoadBuildsTheTexture) {
  CV_REQUIRE_GL();
  const std::string dir = cvtest::freshFolder("gradgl");
  const std::wstring path = brushtest::widen(dir + "/t.grad");
  ASSERT_TRUE(_gradientmini::writeFile(path.c_str(), _gradientmini()));
  _gradientmini g;
  ASSERT_TRUE(g.load(path.c_str()));
  EXPECT_NE(g.texture, 0u);
  // destructor() is an ordinary method called by hand; it must also reset the handle to 0, the GL
  // name for no texture.
  g.destructor();
  EXPECT_EQ(g.texture, 0u);
}
