// Capturing a selection as a tip form or a texture: the box and its trim,
// the size checks, the grey and colour images, the file channels, names
// that are refused, repeated names, and a failed write.
#include <cstdlib>
#include <functional>

#include "library/capture_form.h"
#include "library_test_support.h"
#include "stb_image.h"

using namespace libtest;

namespace {

// A W x H canvas of RGBA pixels and its selection mask.
struct Canvas {
  int W, H;
  // Both start zeroed: every pixel is transparent black and nothing is selected. px holds 4 bytes
  // a pixel and mask one, both row by row from the top.
  std::vector<uint8_t> px, mask;
  Canvas(int w, int h) : W(w), H(h), px(size_t(w) * size_t(h) * 4, 0), mask(size_t(w) * size_t(h), 0) {}
  void paint(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The pixel is overwritten, not blended, and neither x nor y is checked against the canvas.
    uint8_t* p = &px[(size_t(y) * size_t(W) + size_t(x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  // x1 and y1 are exclusive, so select(5, 4, 25, 20) covers columns 5 to 24 and rows 4 to 19.
  // Earlier selections stay, so a test that wants a smaller one must clear the mask first.
  void select(int x0, int y0, int x1, int y1, uint8_t m = 255) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) mask[size_t(y) * size_t(W) + size_t(x)] = m;
  }
  _capturerows rows() {
    // The callable keeps a pointer to this canvas and reads px when it is called, so the canvas
    // must outlive it and later painting shows through. It copies n pixels, 4 * n bytes, of row y
    // from column x0.
    return [this](int y, int x0, int n, uint8_t* out) {
      std::copy_n(&px[(size_t(y) * size_t(W) + size_t(x0)) * 4], size_t(n) * 4, out);
    };
  }
};

int pngChannels(const std::wstring& path, std::vector<uint8_t>* first = nullptr) {
  int w = 0, h = 0, c = 0;
  // Each wide character is cut to one char, which holds only for plain ASCII paths.
  const std::string narrow(path.begin(), path.end());
  // Asking for 0 channels makes stb_image keep the file's own count, which c then reports; any
  // other request would convert the pixels.
  uint8_t* px = stbi_load(narrow.c_str(), &w, &h, &c, 0);
  // Only the first pixel is handed back, c bytes of it. A file that cannot be read leaves first as
  // it was and gives -1.
  if (px && first) first->assign(px, px + c);
  stbi_image_free(px);
  return px ? c : -1;
}

}  // namespace

TEST(Capture, BoxTrimAndSizeChecks) {
  Canvas c(40, 30);
  c.select(5, 4, 25, 20);
  const _capturebox box = capture::selectionBox(c.mask.data(), c.W, c.H);
  EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}), std::vector<int>({5, 4, 25, 20}));
  EXPECT_TRUE(capture::selectionBox(std::vector<uint8_t>(c.mask.size(), 0).data(), c.W, c.H).empty());

  // Nearly white paint (grey ink 253 and more) and nearly transparent
  // paint (colour ink 253) are no content: nothing, silently.
  for (int x = 5; x < 25; ++x) c.paint(x, 10, 253, 253, 253, 255);
  messages().clear();
  // Any question would be answered with yes, so a result of 0 below cannot come from a declined
  // prompt.
  messageBoxHook = answerYes;
  _captureform f;
  EXPECT_EQ(f.makeFrom(false, c.mask.data(), c.W, c.H, c.rows()), 0);
  Canvas t(40, 30);
  t.select(5, 4, 25, 20);
  // With alpha 2 the colour ink is 255 - 2 = 253, just on the empty side of the limit; alpha 3
  // further down gives 252.
  t.paint(6, 6, 0, 0, 0, 2);
  f.rgbaCapture = 1;
  EXPECT_EQ(f.makeFrom(true, t.mask.data(), t.W, t.H, t.rows()), 0);
  EXPECT_TRUE(messages().empty());

  // Ink 252 is content; the trim keeps only its row.
  t.paint(8, 12, 0, 0, 0, 3);
  t.paint(20, 12, 0, 0, 0, 3);
  // Columns 8 to 20 make a width of 13 and row 12 a height of 1. The alpha 2 pixel at (6, 6) is
  // still there and must not stretch the box.
  EXPECT_EQ(f.makeFrom(true, t.mask.data(), t.W, t.H, t.rows()), 1);
  EXPECT_EQ(f.width, 13);
  EXPECT_EQ(f.height, 1);
  // A grey capture trims to its dark pixels, the light row left out.
  f.rgbaCapture = 0;
  // Black at (8, 8) and grey 90 at (20, 14) span 13 columns and 7 rows. The light row 10 runs from
  // column 5 to 24, so counting it would widen the result to 20.
  c.paint(8, 8, 0, 0, 0, 255);
  c.paint(20, 14, 90, 90, 90, 255);
  EXPECT_EQ(f.makeFrom(false, c.mask.data(), c.W, c.H, c.rows()), 1);
  EXPECT_EQ(std::vector<int>({f.width, f.height}), std::vector<int>({13, 7}));

  // check is the code checkSize must return, 0 meaning accepted. 9 x 9 fails with 3 while 10 x 2
  // and 2 x 10 pass, so one side of 10 is enough; a texture may be 4096 wide but not 4097, and a
  // side of 0 has its own code.
  struct Case {
    int w, h;
    bool texture;
    int check;
  };
  for (const Case& k : {Case{9, 9, true, 3}, Case{10, 2, true, 0}, Case{2, 10, false, 0}, Case{4097, 20, true, 1},
                        Case{4096, 20, true, 0}, Case{1025, 20, false, 2}, Case{20, 0, true, 4}})
    EXPECT_EQ(capture::checkSize(k.w, k.h, k.texture), k.check) << k.w << " x " << k.h;
  // The hook outlives the test, so it is put back or later tests would inherit the automatic
  // answer.
  messageBoxHook = nullptr;
}

TEST(Capture, WholeSelectionKeepsMarginsAndRefusesNineByNineSilently) {
  Canvas c(30, 30);
  c.paint(12, 12, 0, 0, 0, 255);
  _captureform f;
  // With wholeRect set the selection box is taken as it is, without trimming to the ink.
  f.wholeRect = 1;
  messages().clear();
  messageBoxHook = answerYes;
  c.select(10, 10, 19, 19);
  EXPECT_EQ(f.makeFrom(false, c.mask.data(), c.W, c.H, c.rows()), 0);
  EXPECT_TRUE(messages().empty());
  // select() only adds, so without this the old 9 x 9 area would stay selected and the box would
  // reach down to row 18.
  c.mask.assign(c.mask.size(), 0);
  // Rows 10 and 11 hold only transparent pixels, yet the box is accepted as 10 x 2: the trim that
  // looks for ink is not applied.
  c.select(10, 10, 20, 12);
  ASSERT_EQ(f.makeFrom(false, c.mask.data(), c.W, c.H, c.rows()), 1);
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 2);
  // Without the whole box the same selection trims to the one black pixel,
  // which is too small.
  f.wholeRect = 0;
  EXPECT_EQ(f.makeFrom(false, c.mask.data(), c.W, c.H, c.rows()), 0);
  EXPECT_EQ(f.width, 10) << "a refused capture keeps the previous image";
  messageBoxHook = nullptr;
}

TEST(Capture, GreyAndColourImages) {
  Canvas c(12, 12);
  c.paint(0, 0, 0, 0, 0, 255);        // black, half selected (m = 128)
  c.paint(1, 0, 255, 0, 0, 200);      // red, fully selected
  c.select(0, 0, 12, 12);
  // This has to follow select(), which would set the value back to 255.
  c.mask[0] = 128;
  std::vector<uint8_t> out;
  // The box is the whole canvas, so byte 4 * x of out belongs to column x of the top row.
  const _capturebox box{0, 0, 12, 12};
  capture::fillImage(box, c.mask.data(), c.W, c.rows(), false, out);
  // Black at mask 128 is laid over white: 255 - 128 = 127. A grey image still has 4 bytes a pixel,
  // with alpha 255 in out[3].
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[8], 255) << "transparent paper is white";
  capture::fillImage(box, c.mask.data(), c.W, c.rows(), true, out);
  // In colour the mask scales alpha and leaves the colour alone: 255 * 128 / 255 = 128 for the
  // black pixel, while the fully selected red keeps its 200.
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 8), std::vector<int>({0, 0, 0, 128, 255, 0, 0, 200}));

  // Channels of a texture file, and the colours laid over white.
  EXPECT_EQ(capture::textureChannels({1, 2, 3, 254, 4, 5, 6, 255}, true), 3);
  EXPECT_EQ(capture::textureChannels({1, 2, 3, 253, 4, 5, 6, 255}, true), 4);
  EXPECT_EQ(capture::textureChannels({1, 2, 3, 253}, false), 1);
  const std::vector<uint8_t> rgb = capture::fileBytes({0, 100, 200, 254}, 3);
  // At alpha 254 white adds 1: 0 gives 1, 100 gives 99.6 + 1, rounded to 101, and 200 gives 199.2
  // + 1, rounded to 200. With one channel the first byte is taken unblended, so 9 stays 9.
  EXPECT_EQ(std::vector<int>(rgb.begin(), rgb.end()), std::vector<int>({1, 101, 200}));
  EXPECT_EQ(capture::fileBytes({9, 100, 200, 254}, 1), std::vector<uint8_t>({9}));
}

TEST(Capture, LibraryNames) {
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"a\\b", L".hidden", L"a*", L"tab\t"})
    EXPECT_FALSE(isGoodLibraryName(bad)) << std::wstring(bad).size();
  // Dots are fine inside or at the end of a name; only a leading dot is refused.
  for (const wchar_t* good : {L"Paper", L"a.b", L"Texture 12", L"x.."}) EXPECT_TRUE(isGoodLibraryName(good));
}

class CaptureLibraryTest : public LibraryTest {
 protected:
  // A 20 x 12 opaque capture of dark red, ready to confirm.
  void capture(bool texture, bool colour) {
    Canvas c(20, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) c.paint(x, y, 120, 10, 10, 255);
    c.select(0, 0, 20, 12);
    f.rgbaCapture = colour;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(f.makeFrom(texture, c.mask.data(), c.W, c.H, c.rows()), 1);
  }
  _captureform f;
};

TEST_F(CaptureLibraryTest, TexturesTakeFreeNamesAndRefuseBadOnes) {
  CV_REQUIRE_GL();
  startLibrary();
  ASSERT_FALSE(textureFolders.empty());
  const std::wstring folder = textureFolders[0];
  const fs::path dir = userFolder() / "Brush" / "Textures" / fs::path(folder);
  // New records go to the end of the list, so this count is also the index of the first one added.
  const int textures = numberOfTextures;

  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L".hidden"}) {
    capture(true, true);
    messages().clear();
    f.textureName = bad;
    EXPECT_FALSE(f.confirmTexture());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], L"Invalid texture name | Corvendale");
  }
  EXPECT_EQ(numberOfTextures, textures);
  // The slash in "a/b" must not have made a subfolder before the name was refused.
  EXPECT_FALSE(fs::exists(dir / "a"));

  for (int i = 0; i < 2; ++i) {
    capture(true, true);
    f.textureName = L"Stone";
    ASSERT_TRUE(f.confirmTexture());
  }
  ASSERT_EQ(numberOfTextures, textures + 2);
  EXPECT_EQ(texturef[size_t(textures)].relPath, folder + L"/Stone.png");
  EXPECT_EQ(texturef[size_t(textures + 1)].relPath, folder + L"/Stone (0).png");
  EXPECT_EQ(texturef[size_t(textures + 1)].id, textureResourceId(folder + L"/Stone (0).png"))
      << "the new texture has its id at once";
  std::vector<uint8_t> first;
  EXPECT_EQ(pngChannels((dir / "Stone.png").wstring(), &first), 3) << "opaque colours need no alpha";
  EXPECT_EQ(first, std::vector<uint8_t>({120, 10, 10}));

  // A file already on disk is never overwritten.
  { std::ofstream(dir / "Moss.png") << "keep"; }
  // Moss.png is on disk but not in the loaded list, so a free name has to be looked for in the
  // folder too. The capture is grey this time, hence one channel.
  capture(true, false);
  f.textureName = L"Moss";
  ASSERT_TRUE(f.confirmTexture());
  EXPECT_EQ(texturef[size_t(numberOfTextures - 1)].relPath, folder + L"/Moss (0).png");
  EXPECT_EQ(pngChannels((dir / "Moss (0).png").wstring()), 1);
  std::ifstream kept(dir / "Moss.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(CaptureLibraryTest, FormsAreWrittenUnderRandomNamesAndAFailedWriteAddsNothing) {
  CV_REQUIRE_GL();
  startLibrary();
  ASSERT_FALSE(brformFolders.empty());
  const int forms = numberOfBrforms;
  // Seeding makes the drawn file name repeatable; the same seed further down draws the same name
  // first and forces the clash.
  std::srand(41);
  capture(false, false);
  ASSERT_TRUE(f.confirmForm());
  ASSERT_EQ(numberOfBrforms, forms + 1);
  // r is read only until the next form is added; after that the records are indexed afresh, since
  // a growing list may move them.
  const _brform& r = brformf[size_t(forms)];
  EXPECT_EQ(r.relPath.substr(0, brformFolders[0].size() + 1), brformFolders[0] + L"/");
  EXPECT_EQ(pngChannels(r.fullPath), 1);
  EXPECT_TRUE(f.pixels.empty());
  // The same random draw again: the name in use is passed over.
  std::srand(41);
  capture(false, false);
  ASSERT_TRUE(f.confirmForm());
  ASSERT_EQ(numberOfBrforms, forms + 2);
  EXPECT_NE(brformf[size_t(forms + 1)].relPath, brformf[size_t(forms)].relPath);
  EXPECT_EQ(pngChannels(brformf[size_t(forms)].fullPath), 1) << "the first form's file stays";

  // The folder is gone from disk: the write fails, no record, no list.
  const fs::path dir = userFolder() / "Brush" / "Textures" / fs::path(textureFolders[0]);
  // The folder stays in textureFolders and the name "Lost" is a good one, so only the write itself
  // can fail.
  fs::remove_all(dir);
  const int textures = numberOfTextures;
  capture(true, true);
  f.textureName = L"Lost";
  messages().clear();
  EXPECT_FALSE(f.confirmTexture());
  EXPECT_EQ(numberOfTextures, textures);
  EXPECT_FALSE(messages().empty()) << "the failed write is reported";
}

TEST_F(CaptureLibraryTest, FolderNamesAreCheckedAndAFolderIsMadeOnce) {
  const fs::path textures = userFolder() / "Brush" / "Textures";
  fs::create_directories(textures);
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L".hidden", L"a\\b"}) {
    EXPECT_EQ(createLibraryFolder(true, bad), -1) << std::wstring(bad).size();
    EXPECT_EQ(createLibraryFolder(false, bad), -1);
  }
  // A refused name must leave neither a list entry nor a directory behind.
  EXPECT_TRUE(textureFolders.empty());
  EXPECT_TRUE(fs::is_empty(textures));
  ASSERT_EQ(createLibraryFolder(true, L"Stones"), 0);
  EXPECT_TRUE(fs::is_directory(textures / "Stones"));
  ASSERT_EQ(texarr.folders.size(), 1u);
  EXPECT_EQ(texarr.folders[0].name, L"Stones");
  EXPECT_EQ(createLibraryFolder(true, L"Stones"), -1) << "a folder is made once";
  ASSERT_EQ(createLibraryFolder(false, L"Tips"), 0);
  EXPECT_EQ(brformFolders, std::vector<std::wstring>{L"Tips"});
  // The separate count has to keep step with the brformFolders vector.
  EXPECT_EQ(brformFolderCount, 1);
}
