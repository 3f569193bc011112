// Older libraries brought up to date: the numbered texture files of a 2.00
// library get their names with the user's order kept, brushes older than
// version 230 find their texture by its old number, and brushes older than
// version 200 get new icons, list colours and factory copies once the main
// loop has turned a while.
#include <gtest/gtest.h>

#include <algorithm>

#include "brush/textures.h"
#include "library/old_brushes.h"
#include "platform/tablet.h"
#include "library_test_support.h"
#include "stb_image_write.h"

using namespace libtest;

namespace {

class OldLibraries : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    cobton = _converoldbrushestonew();
    createCorvendaleFolders(0);
  }
  void TearDown() override {
    cobton = _converoldbrushestonew();
    LibraryTest::TearDown();
  }
  static void png(const fs::path& p) {
    fs::create_directories(p.parent_path());
    uint8_t px[16 * 16];
    std::fill(px, px + sizeof px, uint8_t(90));
    ASSERT_TRUE(stbi_write_png(p.c_str(), 16, 16, 1, px, 16));
  }
  static std::vector<std::wstring> folderOrder() {
    std::vector<std::wstring> out;
    for (int a = 0; a < int(texarr.folders.size()); ++a) {
      const int f = texarr.findFoldIdByArrange(a);
      if (f >= 0) out.push_back(texarr.folders[size_t(f)].name);
    }
    return out;
  }
  static bool listed(const std::wstring& path) {
    for (const _foldarrange& f : texarr.folders)
      for (const _farrange& e : f.files)
        if (e.name == path) return true;
    return false;
  }
};

TEST_F(OldLibraries, NumberedTexturesGetTheirNamesAndTheUsersOrderStays) {
  const fs::path root = userFolder() / "Brush/Textures";
  png(root / "Default/Rocks 01.png");
  png(root / "Patterns/Bump surface 01.png");
  png(root / "Mine/1234567.png");
  png(root / "Zeta/Grain.png");
  prepareTextures();
  // The user put Zeta first.
  int zeta = -1;
  for (size_t i = 0; i < texarr.folders.size(); ++i)
    if (texarr.folders[i].name == L"Zeta") zeta = int(i);
  ASSERT_GE(zeta, 0);
  texarr.swapTexturesFolder(zeta, texarr.findFoldIdByArrange(0));
  ASSERT_EQ(folderOrder().front(), L"Zeta");
  // Back to the numbered files a 2.00 library has, and a start.
  fs::rename(root / "Default/Rocks 01.png", root / "Default/23991322.png");
  fs::rename(root / "Patterns/Bump surface 01.png", root / "Default/564148206.png");
  cobton = _converoldbrushestonew();
  prepareTextures();

  EXPECT_TRUE(fs::exists(root / "Default/Rocks 01.png"));
  EXPECT_FALSE(fs::exists(root / "Default/23991322.png"));
  EXPECT_TRUE(fs::exists(root / "Patterns/Bump surface 01.png")) << "the file name of 564148206";
  EXPECT_FALSE(fs::exists(root / "Default/564148206.png"));
  EXPECT_TRUE(fs::exists(root / "Mine/1234567.png")) << "a number the table does not know";
  bool named = false;
  for (int i = 0; i < numberOfTextures; ++i) {
    EXPECT_NE(texturef[size_t(i)].relPath, L"Default/23991322.png");
    named = named || texturef[size_t(i)].relPath == L"Default/Rocks 01.png";
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(folderOrder().front(), L"Zeta") << "the user's order is kept";
  // The list file names the new path.
  texarr.folders.clear();
  texarr.loadList();
  EXPECT_TRUE(listed(L"Default/Rocks 01.png"));
  EXPECT_FALSE(listed(L"Default/23991322.png"));
  EXPECT_EQ(folderOrder().front(), L"Zeta");
}

TEST_F(OldLibraries, AFailedCopyKeepsTheNumberedFileAndTheScanEnds) {
  const fs::path root = userFolder() / "Brush/Textures";
  png(root / "Default/480524448.png");
  png(root / "Default/Grain.png");
  // "Canvases" is a file, so the named texture cannot be made.
  std::ofstream(root / "Canvases") << "in the way";
  messageBoxHook = answerYes;
  prepareTextures();
  EXPECT_TRUE(fs::exists(root / "Default/480524448.png"));
  bool kept = false;
  for (int i = 0; i < numberOfTextures; ++i) kept = kept || texturef[size_t(i)].relPath == L"Default/480524448.png";
  EXPECT_TRUE(kept);
  // Tried once this run: a reload does not try again.
  const size_t tried = cobton.tried.size();
  prepareTextures();
  EXPECT_EQ(cobton.tried.size(), tried);
}

TEST_F(OldLibraries, OldBrushesFindTheirTextureByNumber) {
  texturef.assign(4, _texture{});
  const wchar_t* paths[4] = {L"Default/Paper.png", L"Patterns/Pattern 03.png", L"Mine/1234567.png",
                             L"Patterns/Bump surface 01.png"};
  for (int i = 0; i < 4; ++i) {
    texturef[size_t(i)].relPath = paths[i];
    texturef[size_t(i)].getWri();
  }
  numberOfTextures = 4;
  EXPECT_EQ(texturef[2].id, 1234567);
  struct Case {
    int32_t number;
    int texture;
  };
  const Case cases[] = {
      {564148206, 1},   // "Patterns/Pattern 03.png" for brushes
      {1234567, 2},     // not in the table: the texture of that id
      {23991322, 3},    // named, but no such texture: kept
      {999, 3},         // nothing at all: kept
  };
  for (const Case& c : cases) {
    _brush b;
    b.textureIndex = 3;
    cobton.convert200to230(b, c.number);
    EXPECT_EQ(b.textureIndex, c.texture) << c.number;
    b.destructor();
  }
  EXPECT_EQ(textureOfOldNumber(564148206, true), L"Patterns/Bump surface 01.png");
  EXPECT_EQ(textureOfOldNumber(564148206, false), L"Patterns/Pattern 03.png");
  EXPECT_EQ(textureOfOldNumber(989688625, true), L"Patterns/Strips.png");
  EXPECT_EQ(textureOfOldNumber(1, true), L"");
  texturef.clear();
  numberOfTextures = 0;
}

TEST(OldBrushIcons, OldIdsMapToTheirNewIcons) {
  const std::pair<int32_t, int32_t> cases[] = {
      {155382677, 943844100}, {320422008, 943844100}, {641787697, 943844100},  // one new icon for three
      {5416598, 223405320},   {943286780, 676364288},                          // first and last rows
      {12345, 1000003},       {943844100, 1000003},  // unknown, and a new id is no old one
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(newIconIdOfOld(from), to) << from;
}

class OldBrushUpgrade : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    startLibrary();
    cobton = _converoldbrushestonew();
    wacom = &pen;
  }
  void TearDown() override {
    wacom = nullptr;
    cobton = _converoldbrushestonew();
    LibraryTest::TearDown();
  }
  static void turns(int n) {
    for (int i = 0; i < n; ++i) cobton.convertOldBrushToNew();
  }
  static int iconOf(int32_t id) {
    for (size_t i = 0; i < brprev.icons.size(); ++i)
      if (brprev.icons[i].wri == id) return int(i);
    return -1;
  }
  _wacom pen;
};

TEST_F(OldBrushUpgrade, OldBrushesAreUpgradedOnTheHundredthQuietTurnAndSaved) {
  // Brush 0 of version 199 names an old icon whose new one the user has;
  // brush 1 of version 150 names an icon nobody knows.
  const fs::path icons = userFolder() / "Brush/Brprevs";
  fs::create_directories(icons / "Old");
  fs::copy_file(icons / "Basic/1000003.png", icons / "Old/943844100.png");
  _brush& b0 = brushf[0];
  b0.fileVersion = 199;
  b0.iconIdRead = 155382677;
  b0.labelColor = _rgbaf{200, 30, 30, 255};
  brushf[1].fileVersion = 150;
  brushf[1].iconIdRead = 42;
  const fs::path copy = fs::path(b0.fullPath).parent_path() / "Default" / (fs::path(b0.fullPath).filename().string() + ".dat");
  fs::remove(copy);

  turns(99);
  EXPECT_EQ(b0.fileVersion, 199) << "the first 99 turns wait";
  pen.penDown = 1;
  turns(5);
  EXPECT_EQ(b0.fileVersion, 199) << "not while the pen is held";
  EXPECT_EQ(cobton.pending, 1);
  pen.penDown = 0;
  turns(1);
  EXPECT_EQ(cobton.pending, 0);
  EXPECT_EQ(b0.fileVersion, 200);
  EXPECT_EQ(b0.iconIdRead, 943844100);
  ASSERT_GE(iconOf(943844100), 0);
  EXPECT_EQ(b0.iconIndex, iconOf(943844100));
  EXPECT_EQ(b0.labelColor.r, 180);
  EXPECT_EQ(b0.labelColor.g, 180);
  EXPECT_EQ(brushf[1].iconIdRead, 1000003);
  ASSERT_GE(iconOf(1000003), 0) << "the default package carries the icon of unknown ids";
  EXPECT_EQ(brushf[1].iconIndex, iconOf(1000003));
  EXPECT_TRUE(fs::exists(copy)) << "a new factory copy";

  // Saved in the current format, naming the new icon.
  _brush again;
  ASSERT_EQ(again.loadBrush((b0.fullPath + L".dat").c_str()), 1);
  EXPECT_EQ(again.fileVersion, 250);
  EXPECT_EQ(again.iconIdRead, 943844100);
  again.destructor();

  // One attempt per request.
  brushf[2].fileVersion = 100;
  turns(200);
  EXPECT_EQ(brushf[2].fileVersion, 100);
}

TEST_F(OldBrushUpgrade, WithoutOldBrushesNothingIsTouched) {
  // An upgrade would extract the default package's icons again.
  const fs::path icon = userFolder() / "Brush/Brprevs/Basic/1000003.png";
  ASSERT_TRUE(fs::exists(icon));
  fs::remove(icon);
  turns(150);
  EXPECT_EQ(cobton.pending, 0);
  EXPECT_FALSE(fs::exists(icon));
  EXPECT_TRUE(messages().empty());
}

TEST_F(OldBrushUpgrade, OnlyCategoriesOfTheDefaultPackageCountAsDefault) {
  currentGroup = 0;
  EXPECT_TRUE(cobton.findCategoryInDefaultBrushes());
  createNewBrushCategory();
  currentGroup = brgroups.count - 1;
  EXPECT_FALSE(cobton.findCategoryInDefaultBrushes());
  EXPECT_TRUE(messages().empty());
}

}  // namespace
