// Pictures imported as textures and tip forms: the pixel conversions, the
// size limits, the names of repeated imports, and the lists they join.
#include <algorithm>
#include <deque>

#include "app/resource_imports.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "library/library_records.h"
#include "library/picture_conversion.h"
#include "library_test_support.h"
#include "platform/file_choosers.h"
#include "stb_image.h"
#include "stb_image_write.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/resource_lists.h"

using namespace libtest;

// The expected bytes follow from simple arithmetic. Grey 200 at alpha 128 becomes 200 * 128 / 255
// = 100 as a texture, fading towards black. As a form the same pixel is laid on white, 100 + 127 =
// 227. Opaque red gives 76, about 0.299 * 255, in both conversions. With four channels a texture
// is laid on white too, so alpha 0 yields 255 whatever the colour.
TEST(PictureConversion, GreyForTexturesAndFormsColourForForms) {
  struct Case {
    int channels;
    std::vector<uint8_t> px;
    int texture, form;
  };
  const std::vector<Case> cases = {
      {1, {90}, 90, 90},
      {2, {200, 128}, 100, 227},       // grey 200 at alpha 128
      {3, {255, 0, 0}, 76, 76},
      {4, {255, 0, 0, 0}, 255, 255},   // transparent red is paper white
      {4, {255, 0, 0, 255}, 76, 76},
      {4, {255, 255, 255, 255}, 255, 255},
  };
  for (const Case& c : cases) {
    // Both results start at 0, a value no case expects, so a conversion that writes nothing fails
    // here.
    uint8_t t = 0, f = 0;
    greyForTexture(c.px.data(), 1, c.channels, &t);
    greyForForm(c.px.data(), 1, c.channels, &f);
    EXPECT_EQ(t, c.texture) << c.channels << " channels, first " << int(c.px[0]);
    EXPECT_EQ(f, c.form) << c.channels << " channels, first " << int(c.px[0]);
  }
  uint8_t out[4] = {};
  const uint8_t rgb[3] = {255, 0, 0}, ga[2] = {40, 99}, g[1] = {7};
  // Without an alpha channel the form's alpha comes from darkness: red has grey 76, so alpha is
  // 255 - 76 = 179. A grey-and-alpha pixel keeps its own alpha of 99 and repeats its grey in the
  // three colour bytes.
  ASSERT_TRUE(colourForForm(rgb, 1, 3, out));
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{255, 0, 0, 179}));
  ASSERT_TRUE(colourForForm(ga, 1, 2, out));
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{40, 40, 40, 99}));
  EXPECT_FALSE(colourForForm(g, 1, 1, out)) << "a grey picture is no colour form";
}

namespace {

// Replaces the file dialog, so an import takes whatever path chosen() holds at that moment. A test
// therefore sets chosen() before importing, and the path stays in force for later imports until it
// is changed.
class ResourceImportTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The lambda reads chosen() when it is called and not when it is installed, so one hook serves
    // every import of a test.
    fileChooserHook = [](int, const std::wstring&) { return chosen(); };
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    // The list state is global and would carry a test's folder choice into the next one.
    listState.currentFolder = 0;
    LibraryTest::TearDown();
  }
  // A grey-and-alpha PNG of w x h at home/name, every pixel (200, 128).
  std::wstring picture(const std::string& name, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 2);
    // Two bytes make a pixel, grey first and alpha second, hence the step of 2 and the row stride
    // of w * 2 below.
    for (size_t i = 0; i < px.size(); i += 2) px[i] = 200, px[i + 1] = 128;
    const fs::path p = home() / name;
    EXPECT_TRUE(stbi_write_png(p.c_str(), w, h, 2, px.data(), w * 2));
    return p.wstring();
  }
  // Returns the first byte of the stored picture, or -1 when it cannot be loaded, which no
  // expected value equals. Asking stb for 0 channels leaves the file's own format, so channels
  // tells whether grey or colour was written. The path is narrowed character by character, so it
  // has to be plain ASCII.
  static int firstByte(const std::wstring& path, int& channels) {
    int w = 0, h = 0;
    const std::string narrow(path.begin(), path.end());
    uint8_t* px = stbi_load(narrow.c_str(), &w, &h, &channels, 0);
    const int v = px ? px[0] : -1;
    stbi_image_free(px);
    return v;
  }
};

TEST_F(ResourceImportTest, TexturesKeepTheirSizeLimitsAndTakeFreeNames) {
  CV_REQUIRE_GL();
  startLibrary();
  listState.currentFolder = 0;
  const std::wstring folder = textureFolders[0];
  const int textures = numberOfTextures;
  struct Case {
    int w, h;
    bool accepted;
  };
  // The limits are inclusive: 16 x 4096 touches both ends and passes, while 15 and 4097 lie one
  // pixel outside. Messages are cleared per case so that a refusal can be counted as exactly one.
  for (const Case& c : {Case{16, 4096, true}, Case{15, 100, false}, Case{4097, 100, false}}) {
    messages().clear();
    chosen() = picture("size.png", c.w, c.h);
    EXPECT_EQ(importNewTexture(false), c.accepted) << c.w << " x " << c.h;
    if (!c.accepted) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0],
                L"Error: Image size must be in the range from 16 to 4096 pixels | Application");
    }
  }
  // One of the three sizes was accepted, and a refused picture must not leave an entry behind.
  EXPECT_EQ(numberOfTextures, textures + 1);

  chosen() = picture("stone.png", 32, 32);
  // The same source is imported three times. The first copy keeps its name, and numbering of
  // repeats starts at (0), not at (1).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(importNewTexture(false));
  const std::vector<std::wstring> expect = {folder + L"/stone.png", folder + L"/stone (0).png",
                                            folder + L"/stone (1).png"};
  for (int i = 0; i < 3; ++i) {
    // size.png took index textures, so the three stones sit at textures + 1 to textures + 3 in
    // import order.
    const _texture& t = texturef[size_t(textures + 1 + i)];
    EXPECT_EQ(t.relPath, expect[size_t(i)]);
    EXPECT_EQ(t.present, 1);
    int channels = 0;
    // The stored file holds the converted single-channel grey, not a copy of the source: 200 * 128
    // / 255 = 100.
    EXPECT_EQ(firstByte(t.fullPath, channels), 100) << "grey 200 at alpha 128, as a texture";
    EXPECT_EQ(channels, 1);
  }
  _foldarrange* a = nullptr;
  for (_foldarrange& f : texarr.folders)
    if (f.name == folder) a = &f;
  // Stops the test before the pointer is used if no arranged folder has this name.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->files.back().name, expect[2]) << "the arrangement ends with the newest";
}

TEST_F(ResourceImportTest, FormsAreGreyOrColourAndRefuseWhatTheyCannotBe) {
  CV_REQUIRE_GL();
  startLibrary();
  listState.currentFolder = 0;
  const int forms = numberOfBrforms;
  chosen() = picture("tip.png", 20, 10);
  ASSERT_TRUE(importNewBrform(false));
  ASSERT_EQ(numberOfBrforms, forms + 1);
  int channels = 0;
  EXPECT_EQ(firstByte(brformf[size_t(forms)].fullPath, channels), 227) << "as a grey form";
  EXPECT_EQ(channels, 1);
  // chosen() still names tip.png, so the same picture is imported again, now as a colour form. It
  // keeps grey 200 in the colour bytes instead of being laid on white, and the file has four
  // channels.
  ASSERT_TRUE(importNewBrform(true));
  EXPECT_EQ(firstByte(brformf[size_t(forms + 1)].fullPath, channels), 200);
  EXPECT_EQ(channels, 4);

  messages().clear();
  // One pixel wider than the limit of 1024. The three refusals from here on leave one message
  // each, checked in this order below.
  chosen() = picture("wide.png", 1025, 4);
  EXPECT_FALSE(importNewBrform(false));
  // A one-channel picture as a colour form.
  const fs::path grey = home() / "grey.png";
  const uint8_t g[4] = {1, 2, 3, 4};
  ASSERT_TRUE(stbi_write_png(grey.c_str(), 2, 2, 1, g, 2));
  chosen() = grey.wstring();
  EXPECT_FALSE(importNewBrform(true));
  chosen() = (home() / "missing.png").wstring();
  EXPECT_FALSE(importNewBrform(false));
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[0], L"Error: Image size must be in the range from 1 to 1024 pixels | Application");
  EXPECT_EQ(messages()[1], L"You can not load grayscale picture as RGBA image | Application");
  EXPECT_EQ(messages()[2], L"Error reading this file | Application");
  // The grey and the colour import added one form each, and the refusals added none.
  EXPECT_EQ(numberOfBrforms, forms + 2);
}

// ---- Deletes, folders and icons ---------------------------------------------------

int answerNo(const wchar_t* text, const wchar_t* caption, int) {
  // Records the question as "text | caption", with an empty string for a null pointer, so that a
  // test can compare the exact wording. The 0 returned below is what the delete functions take as
  // No.
  messages().push_back(std::wstring(text ? text : L"") + L" | " + (caption ? caption : L""));
  return 0;
}

// A form can be referenced by a brush's form index, by the names in a brush's own list and by a
// shared pack. The test plants all three, checks that No changes nothing, and then that Yes leaves
// none of them behind.
TEST_F(ResourceImportTest, ADeletedFormIsListedAskedAboutAndReplacedEverywhere) {
  CV_REQUIRE_GL();
  startLibrary();
  ASSERT_GE(numberOfBrforms, 3);
  ASSERT_GE(numberOfBrushes, 15);
  ASSERT_TRUE(brformf[0].present && brformf[2].present);
  const int gone = 2;
  const std::wstring gonePath = brformf[gone].relPath;
  const fs::path goneFile = userFolder() / "Brush/Brforms" / gonePath;
  ASSERT_TRUE(fs::exists(goneFile));
  // Fifteen brushes use it: ten by their form, five by their own list.
  int users = 0;
  for (int b = 0; b < numberOfBrushes && users < 15; ++b) {
    _brush& br = brushf[size_t(b)];
    // Unused slots, folders and separators share the array with real brushes and must not count as
    // users.
    if (br.group == -1 || br.isFolder || br.isSeparator) continue;
    br.name = L"B" + std::to_wstring(users);
    // The first ten brushes point at the form directly with no pack; the other five point at form
    // 1 and select their own list through formPackRes 0. The names are set on all fifteen, so each
    // of them needs cleaning after the delete.
    br.formIndex = users < 10 ? gone : 1;
    br.formPackRes = users < 10 ? -1 : 0;
    br.formsPack.names = {brformf[1].relPath, gonePath};
    users++;
  }
  ASSERT_EQ(users, 15);
  // Pack 1 must exist before it is filled; a longer list keeps its length.
  bfp.packs.resize(std::max<size_t>(bfp.packs.size(), 2));
  bfp.packs[1].count = 2, bfp.packs[1].forms[0] = 1, bfp.packs[1].forms[1] = gone;

  // No keeps everything.
  resourceView.currentBrform = gone;
  messageBoxHook = answerNo;
  EXPECT_FALSE(deleteCurrentBrform());
  EXPECT_TRUE(fs::exists(goneFile));
  EXPECT_EQ(brformf[gone].present, 1);
  ASSERT_EQ(messages().size(), 1u);
  std::wstring expect = L"List of brushes using this form:\n\n";
  // Eleven of the fifteen names are shown before "and etc.". B0 to B9 use the form by index, so
  // B10 proves that users by list are found as well.
  for (int k = 0; k < 11; ++k) expect += L"B" + std::to_wstring(k) + L"\n";
  expect += L"and etc.\n\nAre you sure you want to delete this form?\n | Warning";
  EXPECT_EQ(messages()[0], expect);

  messageBoxHook = answerYes;
  ASSERT_TRUE(deleteCurrentBrform());
  EXPECT_FALSE(fs::exists(goneFile));
  EXPECT_EQ(brformf[gone].present, 0);
  EXPECT_EQ(resourceView.currentBrform, 0) << "the first present form";
  for (int b = 0; b < numberOfBrushes; ++b) {
    const _brush& br = brushf[size_t(b)];
    EXPECT_NE(br.formIndex, gone) << b;
    for (const std::wstring& n : br.formsPack.names) EXPECT_NE(n, gonePath) << b;
  }
  // The slot in the shared pack falls back to form 0, the first present one.
  EXPECT_EQ(bfp.packs[1].forms[1], 0);
  resourceView.currentBrform = 0;
}

TEST_F(ResourceImportTest, UnusedTexturesGoWithoutAQuestionButNotTheLastOneNorTheLastFolder) {
  CV_REQUIRE_GL();
  // The chosen texture is the interface's.
  struct _ownirf {
    _INTERFACE iface;
    // Member initialisers run before the constructor body, so saved holds the old pointer before
    // irf is redirected. The destructor puts it back even when a failed ASSERT leaves the test
    // early.
    _INTERFACE* saved = irf;
    _ownirf() { irf = &iface; }
    ~_ownirf() { irf = saved; }
  } own;
  startLibrary();
  ASSERT_GE(numberOfTextures, 2);
  // Moves every brush to texture 0, which leaves texture 1 unused. Marking the rest absent below
  // makes texture 0 the last one once texture 1 is gone.
  for (int b = 0; b < numberOfBrushes; ++b) brushf[size_t(b)].textureIndex = 0;
  for (int i = 2; i < numberOfTextures; ++i) texturef[size_t(i)].present = 0;
  irf->currentTexture = 1;
  messages().clear();
  ASSERT_TRUE(deleteCurrentTexture());
  EXPECT_TRUE(messages().empty()) << "no brush used it";
  EXPECT_EQ(irf->currentTexture, 0);
  // Texture 0 is the last one present.
  EXPECT_FALSE(deleteCurrentTexture());
  EXPECT_EQ(texturef[0].present, 1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"You can not delete the last texture | Warning");

  // Folders: the last one stays; a folder index of another kind's list is
  // not taken for this one.
  messages().clear();
  // The list is cut to one entry to reach the refusal and then restored from this copy, while the
  // folders on disk stay as they were.
  const std::vector<std::wstring> folders = textureFolders;
  textureFolders.resize(1);
  EXPECT_FALSE(deleteTexturesFolder());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"You can not delete last folder | Warning");
  textureFolders = folders;
  ASSERT_GE(createLibraryFolder(true, L"Second"), 1);
  messages().clear();
  // size() is the first index past the end, and it is refused without a question or a message.
  listState.currentFolder = int(textureFolders.size());
  EXPECT_FALSE(deleteTexturesFolder());
  EXPECT_TRUE(messages().empty());
  // The question names the folder; No keeps it.
  listState.currentFolder = 1;
  messageBoxHook = answerNo;
  EXPECT_FALSE(deleteTexturesFolder());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(L"\"" + textureFolders[1] + L"\""), std::wstring::npos) << messages()[0];
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures" / textureFolders[1]));
  // Yes deletes it and the library comes back without it.
  messageBoxHook = answerYes;
  // Copied, because the delete changes textureFolders and the name is still needed for the checks
  // afterwards.
  const std::wstring name = textureFolders[1];
  ASSERT_TRUE(deleteTexturesFolder());
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Textures" / name));
  EXPECT_EQ(std::find(textureFolders.begin(), textureFolders.end(), name), textureFolders.end());
}

TEST_F(ResourceImportTest, IconsMustBeSquaresOfTheirThreeSides) {
  CV_REQUIRE_GL();
  startLibrary();
  const int icons = numberOfGroupicons;
  struct Case {
    int w, h;
    const wchar_t* refusal;
  };
  // Each side of 64 x 128 is an allowed length, so that case reaches the separate message about
  // squareness. A null refusal marks the picture that must be accepted.
  const Case cases[] = {
      {128, 128, nullptr},
      {100, 100, L"Error: Image size must be 256x256 or 128x128 or 64x64  | Application"},
      {64, 128, L"Error: icon must be foursquare | Application"},
  };
  for (const Case& c : cases) {
    messages().clear();
    chosen() = picture("icon.png", c.w, c.h);
    EXPECT_EQ(importNewGroupIcon(), c.refusal == nullptr) << c.w;
    if (c.refusal) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0], c.refusal);
    }
  }
  ASSERT_EQ(numberOfGroupicons, icons + 1);
  const _groupicon& g = groupiconf[size_t(icons)];
  EXPECT_EQ(g.present, 1);
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Groupicons" / g.fileName));

  // A brush icon goes into the folder in use; the size message has no blank.
  ASSERT_GE(brprev.folderCount, 1);
  listState.currentFolder = 0;
  const int prevs = brprev.count;
  chosen() = picture("icon.png", 64, 64);
  ASSERT_TRUE(importNewPrev());
  ASSERT_EQ(brprev.count, prevs + 1);
  // New icons are appended, so the old count is the index of the new one, and its folder is the
  // one set in listState.
  EXPECT_EQ(brprev.icons[size_t(prevs)].folder, 0);
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Brprevs" / brprev.icons[size_t(prevs)].path));
  messages().clear();
  chosen() = picture("icon.png", 100, 100);
  EXPECT_FALSE(importNewPrev());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Error: Image size must be 256x256 or 128x128 or 64x64 | Application");
  // Icon folders take plain names once.
  EXPECT_EQ(createFolderForPrevs(L".."), -1);
  EXPECT_EQ(createFolderForPrevs(L"a/b"), -1);
  // A successful call returns the index of the folder. Repeating the name gives -1, as do the
  // parent path and a name with a separator above.
  const int made = createFolderForPrevs(L"Mine");
  ASSERT_GE(made, 0);
  EXPECT_EQ(createFolderForPrevs(L"Mine"), -1);
  EXPECT_TRUE(fs::is_directory(userFolder() / "Brush/Brprevs/Mine"));
}

}  // namespace
