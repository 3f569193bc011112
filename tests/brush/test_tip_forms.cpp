// Tip forms: the square a picture becomes, its copies, the colour bleed,
// the resource ids and the fallback for pictures that cannot be read.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "forms_test_support.h"
#include "platform/file_records.h"

namespace {

using formtest::LibraryScope;
using formtest::writePng;

// Loads small generated pictures as brush tips and checks the bytes that come out. addForm takes a
// written PNG and returns a form whose picture is centred in a larger square, with reduced copies
// of 32, 64 and 128 where that square is big enough. A picture that cannot be used becomes an
// empty 16 by 16 form and raises a message. The lookup test works on the global list of forms
// instead, and the texture test needs an OpenGL context.
TEST(TipForms, GreyPictureBecomesCentredCoverageSquare) {
  LibraryScope lib;
  std::vector<uint8_t> px(100 * 60, 255);
  px[0] = 0;                // black: full paint
  // Row 5, column 7 of the picture; it must reappear at the same offset from the centred origin,
  // as 255 - 100 = 155.
  px[5 * 100 + 7] = 100;    // grey 100: coverage 155
  const std::wstring path = writePng("grey.png", 100, 60, 1, px);
  _brform& f = lib.addForm(path, L"t/grey.png");
  EXPECT_EQ(f.loaded, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.imageSide, 100);
  // 100 times the square root of 2 is 141.4, rounded up to 142, which leaves room for the picture
  // at any rotation. The margins are (142 - 100) / 2 = 21 and (142 - 60) / 2 = 41.
  ASSERT_EQ(f.side, 142);
  // The picture sits at column 21, row 41; everything around it is empty.
  EXPECT_EQ(f.square[41 * 142 + 21], 255);
  EXPECT_EQ(f.square[(41 + 5) * 142 + 21 + 7], 155);
  EXPECT_EQ(f.square[41 * 142 + 22], 0);
  EXPECT_EQ(f.square[40 * 142 + 21], 0);
  EXPECT_EQ(f.square[41 * 142 + 20], 0);
  EXPECT_NE(f.copy32, nullptr);
  EXPECT_NE(f.copy64, nullptr);
  EXPECT_NE(f.copy128, nullptr);
}

// A copy is made only when the square is at least as large as the copy: 44 gives 62.2, so 63 and
// no 64 copy, while 45 gives 63.6, so 64 and a copy.
TEST(TipForms, SquareSideDecidesTheCopies) {
  struct Row {
    int m, n;
    bool c32, c64, c128;
  };
  const Row rows[] = {{100, 142, true, true, true}, {22, 32, true, false, false},
                      {44, 63, true, false, false}, {45, 64, true, true, false},
                      {90, 128, true, true, true},  {21, 30, false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.m);
    EXPECT_EQ(formSquareSide(r.m), r.n);
    LibraryScope lib;
    // One pixel high, so the longer side alone must set the square.
    const std::wstring path = writePng("side.png", r.m, 1, 1, std::vector<uint8_t>(size_t(r.m), 0));
    _brform& f = lib.addForm(path, L"t/side.png");
    EXPECT_EQ(f.side, r.n);
    EXPECT_EQ(f.copy32 != nullptr, r.c32);
    EXPECT_EQ(f.copy64 != nullptr, r.c64);
    EXPECT_EQ(f.copy128 != nullptr, r.c128);
  }
}

TEST(TipForms, ReducedCopyOfAFullDiscIsFullInside) {
  LibraryScope lib;
  // The picture fills rows and columns 19 to 108 of its 128 square, about 5 to 27 in the 32 copy,
  // so entry (16, 16) lies well inside the paint.
  const std::wstring path = writePng("black.png", 90, 90, 1, std::vector<uint8_t>(90 * 90, 0));
  _brform& f = lib.addForm(path, L"t/black.png");
  ASSERT_NE(f.copy32, nullptr);
  // The centre of the copy lies inside the picture: full paint; a corner
  // lies outside the inscribed circle and gets nothing.
  EXPECT_EQ(f.copy32[16 * 32 + 16], 255);
  EXPECT_EQ(f.copy32[0], 0);
  f.scaleForm(64);
  EXPECT_EQ(f.copy64[32 * 64 + 32], 255);
}

// A long enough number as file name is the id itself, without leading zeros. In the hashed rows
// the form id is the same for both kinds of slash, while the texture id differs.
TEST(TipForms, ResourceIds) {
  struct Row {
    const wchar_t* path;
    int32_t form, texture;
  };
  const Row rows[] = {
      {L"a/b.png", 13346, 24381},
      {L"a\\b.png", 13346, 25866},
      {L"f/123456.png", 123456, 123456},
      {L"f/0012345.png", 12345, 12345},
      {L"t/200001.png", 200001, 200001},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(brushtest::narrow(r.path));
    EXPECT_EQ(formResourceId(r.path), r.form);
    EXPECT_EQ(textureResourceId(r.path), r.texture);
  }
  // Short or small numbers are hashed like any name.
  for (const wchar_t* p : {L"f/1001.png", L"f/000900.png"}) {
    // substr(2) drops "f/" and _wtoi stops at the dot, which gives 1001 and 900, the values the
    // ids must not take.
    EXPECT_NE(formResourceId(p), _wtoi(std::wstring(p).substr(2)));
    EXPECT_NE(formResourceId(p), 900);
  }
}

// The result is an index into brformf, not an id. An unknown id gives 0, which is also the index
// of the first form, so the result alone does not tell a caller whether the id was found.
TEST(TipForms, FindIdbyWriTakesTheFirstMatchAndFallsBackToZero) {
  LibraryScope lib;
  brformf.resize(3);
  numberOfBrforms = 3;
  brformf[0].id = 5;
  brformf[1].id = 7;
  brformf[2].id = 7;
  EXPECT_EQ(findIdbyWri(7), 1);
  EXPECT_EQ(findIdbyWri(99), 0);
  // Entries past numberOfBrforms are not looked at.
  numberOfBrforms = 1;
  EXPECT_EQ(findIdbyWri(7), 0);
}

// A failed load still ends with loaded at 1 and a valid blank square, so the preview can be made
// from it as from other forms. Each of the two files raises one message.
TEST(TipForms, UnreadablePictureBecomesEmptyFallback) {
  LibraryScope lib;
  brushtest::MessageCapture messages;
  std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"missing.png", {}}, {"junk.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}}};
  for (auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    std::wstring path = brushtest::widen(cvtest::homeDir() + "/" + name);
    // missing.png has no bytes and is not written, so one pass meets an absent file and the other
    // a file with wrong contents.
    if (!bytes.empty()) brushtest::writeBytes(brushtest::narrow(path), bytes);
    _brform f;
    // Starts at 4 so that the 1 checked below must come from the fallback.
    f.channels = 4;
    f.loadData(path);
    EXPECT_EQ(f.loaded, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.side, 16);
    EXPECT_EQ(f.imageSide, 16);
    EXPECT_EQ(f.copy32, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(f.square[i], 0);
    f.makePreviewTextureData();
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(f.preview[i], 0);
    // This form was not made through lib.addForm, so the test releases it itself.
    f.destructor();
  }
  ASSERT_EQ(messages.texts().size(), 2u);
  EXPECT_EQ(messages.texts()[0], L"cannot load form | Application");
}

TEST(TipForms, OversizedPictureIsRefused) {
  LibraryScope lib;
  brushtest::MessageCapture messages;
  const int w = kMaxFormImageSide + 1;
  const std::wstring path = writePng("wide.png", w, 1, 1, std::vector<uint8_t>(size_t(w), 0));
  _brform& f = lib.addForm(path, L"t/wide.png");
  EXPECT_EQ(f.side, 16);
  EXPECT_EQ(messages.texts().size(), 1u);
}

// Red spreads from the 4 by 4 opaque block into the transparent pixels and the added margin;
// without that, filtering at the block's edge would mix in black. Alpha must not spread, so
// exactly 4 x 4 = 16 pixels stay opaque.
TEST(TipForms, ColourBleedFillsTransparentPixelsAndKeepsAlpha) {
  LibraryScope lib;
  const int w = 20;
  std::vector<uint8_t> px(size_t(w) * w * 4, 0);
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) {
      uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  _brform& f = lib.addForm(writePng("red.png", w, w, 4, px), L"t/red.png");
  ASSERT_EQ(f.channels, 4);
  const int n = f.side;
  int opaque = 0;
  for (int i = 0; i < n * n; ++i) {
    const uint8_t* p = f.square + size_t(i) * 4;
    ASSERT_EQ(p[0], 255) << i;
    ASSERT_EQ(p[1], 0) << i;
    ASSERT_EQ(p[2], 0) << i;
    opaque += p[3] == 255;
    ASSERT_TRUE(p[3] == 0 || p[3] == 255);
  }
  EXPECT_EQ(opaque, 16);
}

// The channel count of the file does not carry over: grey with alpha widens to four channels, RGB
// without alpha shrinks to one of coverage.
TEST(TipForms, TwoAndThreeChannelPicturesBecomeColourAndGreyForms) {
  LibraryScope lib;
  _brform& ga = lib.addForm(writePng("ga.png", 4, 4, 2, std::vector<uint8_t>(32, 200)), L"t/ga.png");
  EXPECT_EQ(ga.channels, 4);
  _brform& rgb =
      lib.addForm(writePng("rgb.png", 4, 4, 3, std::vector<uint8_t>(48, 0)), L"t/rgb.png");
  EXPECT_EQ(rgb.channels, 1);
  // Black RGB is full paint like black grey.
  EXPECT_EQ(rgb.square[(rgb.side / 2) * rgb.side + rgb.side / 2], 255);
}

TEST(TipForms, ListTextureIsMadeAndReleased) {
  CV_REQUIRE_GL();
  LibraryScope lib;
  formtest::BrushScope scope;
  _brform& f = lib.addForm(writePng("tex.png", 50, 50, 1, std::vector<uint8_t>(2500, 0)),
                           L"t/tex.png");
  f.makeTexture(0);
  ASSERT_NE(f.listTexture, 0u);
  glBindTexture(GL_TEXTURE_2D, f.listTexture);
  GLint w = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 64);
  std::vector<uint8_t> red(64 * 64);
  // Rows are read back without padding, so pixel (x, y) is at y * 64 + x in red.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
  EXPECT_EQ(red[32 * 64 + 32], 255);  // the picture's middle is full paint
  glBindTexture(GL_TEXTURE_2D, 0);
  // destructor() sets listTexture to 0, so the name is kept to ask OpenGL whether the texture is
  // gone.
  const uint32_t name = f.listTexture;
  f.destructor();
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(f.listTexture, 0u);
  EXPECT_EQ(scope.b.size.val, 25);  // the brush's size is given back
}

}  // namespace
