// Search, reset runs, the settings clipboard, folders and separators of
// the brush list, on small categories.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brush/brush_list_helpers.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "library_test_support.h"

namespace {

using namespace libtest;

class BrushFolders : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    std::wcscpy(loc + 840 * kLocTextChars, L"Folder");
    brtool.randomFolderColors = 0;
  }
  // Categories "7", "8", ...: sizes[g] plain items named by letters in
  // list order, at positions 0 .. n-1; files written for each.
  void makeLists(std::vector<int> sizes) {
    brgroups.groups.assign(sizes.size(), _brushgroup{});
    brgroups.count = int32_t(sizes.size());
    int total = 0;
    for (int s : sizes) total += s;
    brushf.assign(size_t(total), _brush{});
    numberOfBrushes = total;
    int i = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
      const std::wstring folder = std::to_wstring(7 + g);
      brgroups.groups[g].folder = folder;
      brgroups.groups[g].arrange = int32_t(g);
      fs::create_directories(settings() / fs::path(folder));
      for (int p = 0; p < sizes[g]; ++p, ++i) {
        _brush& b = brushf[size_t(i)];
        b.group = int32_t(g);
        b.arrange = p;
        b.name = std::wstring(1, wchar_t(L'A' + i));
        b.relPath = folder + L"/" + std::to_wstring(1000000 + i);
        b.fullPath = (settings() / fs::path(b.relPath)).wstring();
        b.saveBrush((b.fullPath + L".dat").c_str());
      }
    }
    currentGroup = 0;
    selectCurrentBrush(0);
    brtool.selFolder = brtool.selSeparator = -1;
  }
  std::string order(int g) {
    std::string s;
    for (int p = 0; p < howMuchBrushesInGroup(g); ++p) {
      const int i = findBrushByArrange(p, g);
      s += i == kNoBrush ? '?' : brushf[size_t(i)].isFolder ? 'F' : brushf[size_t(i)].isSeparator ? '-' : char('A' + i);
    }
    return s;
  }
  void folderAt(int f, std::vector<int> members) {
    brushf[size_t(f)].isFolder = 1;
    for (int m : members) brushf[size_t(m)].folder = f;
  }
};

TEST_F(BrushFolders, SearchModes) {
  makeLists({3, 3});
  brushf[0].name = L"Soft Round Pencil";
  brushf[1].name = L"round soft";
  brushf[2].name = L"Hard";
  brushf[4].name = L"Inks";
  folderAt(3, {4, 5});
  brushf[3].name = L"Inks folder";
  brushf[5].name = L"nothing alike";
  brushf[2].hotkey.key[0] = 5;
  brushf[5].presets.resize(1);
  brtool.searchOn = 1;
  struct Case {
    int mode;
    const wchar_t* text;
    std::vector<int32_t> found;
  } cases[] = {
      {0, L"ROUND  soft", {0, 1}},  // two words, a double space, any case
      {0, L"", {}},                 // an empty text lists nothing
      {1, L"", {}},
      {1, L"x", {2}},
      {2, L"inks", {3, 4, 5}},      // a folder and all its members
      {3, L"x", {5}},
  };
  for (const Case& c : cases) {
    brtool.searchMode = c.mode;
    brtool.searchText = c.text;
    brtool.findBrushes();
    EXPECT_EQ(brtool.found, c.found) << c.mode;
  }
  brtool.searchOn = 0;
  brtool.searchText.clear();
}

TEST_F(BrushFolders, AResetRunTakesOneTurnPerItemAndEscapeStopsIt) {
  makeLists({12, 1});
  fs::create_directories(settings() / "7");
  brtool.resetAllAction = 33;  // save factory copies: one file per step
  brtool.resetAllBrushesToDefault(1);
  ASSERT_EQ(brtool.resetStep, 0);
  int turns = 0;
  while (brtool.resetStep != -1 && turns < 100) {
    brtool.calcResetAllBrushes();
    ++turns;
  }
  EXPECT_EQ(turns, 12);
  EXPECT_EQ(filesUnder(settings() / "7" / "Default").size(), 24u);
  EXPECT_EQ(currentBrush, 0);

  fs::remove_all(settings() / "7" / "Default");
  brtool.resetAllBrushesToDefault(1);
  for (int k = 0; k < 3; ++k) brtool.calcResetAllBrushes();
  brtool.resetAllBr_onEsc();
  brtool.calcResetAllBrushes();
  EXPECT_EQ(brtool.resetStep, -1);
  EXPECT_EQ(filesUnder(settings() / "7" / "Default").size(), 6u);

  // Every entry: free slots write nothing.
  fs::remove_all(settings() / "7" / "Default");
  brushf[3].group = -1;
  brtool.resetAllBrushesToDefault(0);
  while (brtool.resetStep != -1) brtool.calcResetAllBrushes();
  EXPECT_FALSE(fs::exists(settings() / "7" / "Default" / "1000003.dat"));
  EXPECT_TRUE(fs::exists(settings() / "7" / "Default" / "1000004.dat"));
  brtool.resetAllAction = 0;
}

TEST_F(BrushFolders, ClipboardAndColourLabels) {
  makeLists({3});
  // Brush 0 has a partner (entry 3); brush 2 too (entry 4).
  brushf.resize(5);
  numberOfBrushes = 5;
  for (auto [m, p] : {std::pair{0, 3}, std::pair{2, 4}}) {
    brushf[size_t(p)].group = -2;
    brushf[size_t(p)].mainBrush = m;
    brushf[size_t(m)].partner = brushf[size_t(m)].partnerCopy = p;
  }
  brushf[3].size.val = 77;
  brushf[4].size.val = 55;
  selectCurrentBrush(0);
  brtool.copyBrushSettingsToBuffer();
  EXPECT_EQ(brtool.clipPartnerIndex, 3);
  selectCurrentBrush(1);  // without a partner
  brushf[1].size.val = 12;
  brtool.copyBrushSettingsToBuffer();
  EXPECT_EQ(brtool.clipPartnerIndex, -1);
  selectCurrentBrush(2);
  brtool.pasteBrushSettingsFromBuffer();
  EXPECT_EQ(brushf[2].size.val, 12);
  EXPECT_EQ(brushf[4].size.val, 55);  // the target's partner is unchanged

  EXPECT_FALSE(brtool.someBrushNotDefaultColor());
  brtool.brbundle = {1, 2};
  brushf[1].labelColor = _rgbaf{255, 0, 0, 255};
  EXPECT_TRUE(brtool.someBrushNotDefaultColor());
  brtool.brbundle.clear();
}

TEST_F(BrushFolders, FoldersAndSeparators) {
  // Numbering counts the folders whose names hold the word.
  makeLists({4});
  folderAt(0, {});
  brushf[0].name = folderName(1);
  folderAt(1, {});
  brushf[1].name = folderName(2);
  EXPECT_EQ(folderName(3), L"Folder 03");
  EXPECT_EQ(folderName(10), L"Folder 10");
  selectCurrentBrush(3);
  brtool.createNewFolder();
  EXPECT_EQ(brushf[4].name, L"Folder 03");
  brushf[0].name = L"Renamed";
  selectCurrentBrush(3);
  brtool.createNewFolder();
  EXPECT_EQ(brushf[5].name, L"Folder 03");

  // Positions 2, 3, 5 make nothing; 2 to 4 a folder at 2 holding them.
  makeLists({6});
  brtool.brbundle = {2, 3, 5};
  brtool.createNewFolder();
  EXPECT_EQ(numberOfBrushes, 6);
  selectCurrentBrush(2);
  brtool.brbundle = {2, 3, 4};
  brtool.createNewFolder();
  ASSERT_EQ(numberOfBrushes, 7);
  EXPECT_EQ(order(0), "ABFCDEF");
  for (int m : {2, 3, 4}) EXPECT_EQ(brushf[size_t(m)].folder, 6);
  EXPECT_EQ(currentBrush, 2);
  EXPECT_TRUE(fs::exists(settings() / fs::path(brushf[6].relPath + L".dat")));
  EXPECT_FALSE(fs::exists(settings() / fs::path(brushf[6].relPath + L".cdat")));

  // Deleting a folder of two at 1 of six: old 4 and 5 become 1 and 2.
  makeLists({6});
  folderAt(1, {2, 3});
  selectCurrentBrush(2);
  brtool.selFolder = 1;
  brtool.deleteFolder();
  EXPECT_EQ(order(0), "AEF");
  EXPECT_EQ(brushf[1].group, -1);
  EXPECT_EQ(brushf[2].group, -1);
  EXPECT_NE(currentBrush, 2);
  EXPECT_EQ(brushf[size_t(currentBrush)].group, 0);

  // A separator added below the current brush; one at 0 deleted moves all up.
  makeLists({3});
  selectCurrentBrush(0);
  brtool.addSeparator();
  EXPECT_EQ(order(0), "A-BC");
  EXPECT_EQ(currentBrush, 0);
  makeLists({3});
  brushf[0].isSeparator = 1;
  brtool.selSeparator = 0;
  brtool.deleteSeparator();
  EXPECT_EQ(order(0), "BC");
}

TEST_F(BrushFolders, FolderLinksThatDoNotHoldAreDropped) {
  makeLists({5, 2});
  folderAt(0, {1, 2});
  brushf[3].folder = 0;   // its upper neighbour 2 is a member: kept
  brushf[4].folder = 0;   // below 3, itself a member: kept
  brushf[6].folder = 0;   // a folder of another category
  brtool.checkWrongFolders();
  EXPECT_EQ(brushf[3].folder, 0);
  EXPECT_EQ(brushf[6].folder, -1);
  makeLists({4});
  folderAt(0, {1});
  brushf[3].folder = 0;   // below plain brush 2 outside the folder
  brtool.checkWrongFolders();
  EXPECT_EQ(brushf[3].folder, -1);
  EXPECT_EQ(brushf[1].folder, 0);
}

}  // namespace
