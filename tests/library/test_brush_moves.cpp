// New brushes, the eraser search and moving items of the brush list, on
// small categories with their files on disk.
#include <filesystem>
#include <string>
#include <vector>

#include "brush/brush_list_helpers.h"
#include "brush/double_brush.h"
#include "foundation/strings.h"
#include "library_test_support.h"

namespace {

using namespace libtest;

class BrushLists : public LibraryTest {
 protected:
  // Categories "7" and "8"; sizes[g] plain items at positions 0 .. n-1,
  // each with its four files and a factory copy.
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
      fs::create_directories(settings() / fs::path(folder) / "Default");
      for (int p = 0; p < sizes[g]; ++p, ++i) {
        _brush& b = brushf[size_t(i)];
        b.group = int32_t(g);
        b.arrange = p;
        b.name = L"B" + std::to_wstring(i);
        b.relPath = folder + L"/" + std::to_wstring(1000000 + i);
        b.fullPath = (settings() / fs::path(b.relPath)).wstring();
        b.getWri();
        b.uniqueId = b.resId;
        b.saveBrush((b.fullPath + L".dat").c_str());
        for (const char* ext : {".cdat", ".pdat", ".idat"})
          writeBytes(fs::path(b.fullPath).string() + ext, {uint8_t(i), 1, 2});
        const fs::path copy = settings() / fs::path(folder) / "Default" / std::to_string(1000000 + i);
        writeBytes(copy.string() + ".dat", {9});
        writeBytes(copy.string() + ".cdat", {9});
      }
    }
    currentGroup = 0;
    selectCurrentBrush(0);
  }
  // Names of group g in position order.
  std::string order(int g) {
    std::string s;
    for (int p = 0; p < howMuchBrushesInGroup(g); ++p) {
      const int i = findBrushByArrange(p, g);
      s += i == kNoBrush ? '?' : char('A' + i);
    }
    return s;
  }
  // The position stored in item i's ".dat".
  int storedArrange(int i) {
    _brush r;
    return r.loadBrush((settings() / fs::path(brushf[size_t(i)].relPath)).wstring().append(L".dat").c_str())
               ? r.arrange : -99;
  }
};

TEST_F(BrushLists, NewBrushesFillFreeSlotsAndOpenAGapAfterTheCurrentOne) {
  makeLists({7});
  brushf[2].group = -1;  // a free slot
  for (int i = 3; i < 7; ++i) --brushf[size_t(i)].arrange;
  selectCurrentBrush(5);  // position 4
  const int n = createNewBrush1(false);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(currentBrush, 2);
  EXPECT_EQ(brushf[2].arrange, 5);
  EXPECT_EQ(brushf[6].arrange, 6);
  EXPECT_EQ(storedArrange(6), 6);
  EXPECT_EQ(numberOfBrushes, 7);
  // The new name is free in the category's folder and gives the id.
  EXPECT_EQ(brushf[2].relPath.substr(0, 2), L"7/");
  EXPECT_FALSE(fs::exists(settings() / fs::path(brushf[2].relPath + L".dat")));
  EXPECT_EQ(brushf[2].uniqueId, brushf[2].resId);
  // No free slot left: the list grows.
  EXPECT_EQ(createNewBrush1(false), 7);
  EXPECT_EQ(numberOfBrushes, 8);
}

TEST_F(BrushLists, ArrangeRepairAndEraserSearch) {
  makeLists({3});
  brushf[0].arrange = 2, brushf[1].arrange = 2, brushf[2].arrange = 0;
  correctBrushesArrange();
  EXPECT_EQ(order(0), "CBA");

  struct Case {
    int remembered;
    std::vector<int32_t> recent;
    int eraserFlag;       // entry with the eraser flag, -1 none
    int named;            // entry named "Soft Eraser sharp 2", -1 none
    bool slot0Free;
    int expected;
  } cases[] = {
      {-1, {}, -1, 1, false, 1},     // found by name inside a longer name
      {-1, {}, 2, -1, false, 2},     // the first with the eraser flag
      {0, {}, -1, -1, true, 0},      // a remembered 0 stays even on a free slot
      {5, {}, -1, -1, false, 2},     // out of range: forgotten, none found: the last
      {1, {2}, 2, -1, false, 2},     // a recent eraser wins over the remembered one
  };
  for (const Case& c : cases) {
    makeLists({3});
    cureraser = c.remembered;
    recbru = c.recent;
    if (c.eraserFlag >= 0) brushf[size_t(c.eraserFlag)].eraser = 1;
    if (c.named >= 0) brushf[size_t(c.named)].name = L"Soft Eraser sharp 2";
    if (c.slot0Free) brushf[0].group = -1;
    findEraserBrush();
    EXPECT_EQ(cureraser, c.expected) << c.remembered;
  }
  makeLists({3});
  cureraser = -1;
  recbru.clear();
  changeBrushToEraser();
  EXPECT_EQ(currentBrush, 2);
  EXPECT_EQ(brushf[2].eraser, 1);
  recbru.clear();
  cureraser = -1;
}

TEST_F(BrushLists, MovesInsideACategory) {
  struct Case {
    const char* what;
    int size;
    std::vector<int> bundle;
    int folder, members;  // a folder item with members after it, -1 none
    int drag, to;
    const char* expected;
  } cases[] = {
      {"third onto first", 5, {}, -1, 0, 2, 0, "CABDE"},
      {"bundle down", 5, {1, 2}, -1, 0, 1, 3, "ADBCE"},
      {"bundle up", 5, {1, 2}, -1, 0, 1, 0, "BCADE"},
      {"folder block 4 to 1", 7, {}, 4, 2, 4, 1, "AEFGBCD"},
  };
  for (const Case& c : cases) {
    makeLists({c.size});
    for (int k = 1; k <= c.members; ++k) brushf[size_t(c.folder + k)].folder = c.folder;
    if (c.folder >= 0) brushf[size_t(c.folder)].isFolder = 1;
    brtool.brbundle.assign(c.bundle.begin(), c.bundle.end());
    brtool.dragItem = c.drag;
    swapBrush(brushf[size_t(c.drag)].arrange, c.to, 0, -1);
    EXPECT_EQ(order(0), c.expected) << c.what;
    for (int i = 0; i < c.size; ++i) EXPECT_EQ(storedArrange(i), brushf[size_t(i)].arrange) << c.what << i;
    if (c.folder >= 0) {
      for (int k = 1; k <= c.members; ++k) EXPECT_EQ(brushf[size_t(c.folder + k)].folder, c.folder);
    }
  }
  // Dropping on its own place into a folder only changes the link.
  makeLists({3});
  brushf[0].isFolder = 1;
  brtool.brbundle.clear();
  brtool.dragItem = 2;
  swapBrush(2, 2, 0, 0);
  EXPECT_EQ(order(0), "ABC");
  EXPECT_EQ(brushf[2].folder, 0);
}

TEST_F(BrushLists, ACrossCategoryMoveTakesEveryFileUnderOneNewStem) {
  makeLists({3, 2});
  // Brush 1 has a partner with its six files.
  brushf.resize(6);
  numberOfBrushes = 6;
  brushf[5].group = -2;
  brushf[5].mainBrush = 1;
  brushf[1].partner = brushf[1].partnerCopy = 5;
  brushf[1].doubleOn = 1;
  const fs::path seven = settings() / "7";
  fs::create_directories(seven / "Dbl");
  fs::create_directories(seven / "Default" / "Dbl");
  for (const char* ext : {".dat", ".cdat", ".pdat", ".idat"}) writeBytes(seven / "Dbl" / (std::string("1000001") + ext), {5});
  for (const char* ext : {".dat", ".cdat"}) writeBytes(seven / "Default" / "Dbl" / (std::string("1000001") + ext), {6});
  // A file in the target already named like nothing: the new stem avoids
  // existing names (checked by the file set below).
  currentGroup = 1;
  brtool.dragItem = 1;
  swapBrush(1, 0, 0, -1);
  EXPECT_EQ(order(0), "AC");
  EXPECT_EQ(order(1), "BDE");
  const std::wstring stem = getFilenameFromPath(brushf[1].relPath);
  const std::string s(stem.begin(), stem.end());
  EXPECT_EQ(brushf[1].relPath, L"8/" + stem);
  const std::set<std::string> eight = filesUnder(settings() / "8");
  for (const std::string& f : {s + ".dat", s + ".cdat", s + ".pdat", s + ".idat", "Default/" + s + ".dat",
                              "Default/" + s + ".cdat", "Dbl/" + s + ".dat", "Dbl/" + s + ".cdat",
                              "Dbl/" + s + ".pdat", "Dbl/" + s + ".idat", "Default/Dbl/" + s + ".dat",
                              "Default/Dbl/" + s + ".cdat"})
    EXPECT_TRUE(eight.count(f)) << f;
  for (const std::string& f : filesUnder(seven)) EXPECT_EQ(f.find("1000001"), std::string::npos) << f;
  EXPECT_EQ(brushf[5].resId, brushf[1].resId + 1);
  EXPECT_EQ(storedArrange(3), 1);

  // A separator moves only its ".dat".
  makeLists({3, 1});
  brushf[2].isSeparator = 1;
  currentGroup = 1;
  brtool.dragItem = 2;
  swapBrush(2, 1, 0, -1);
  const std::wstring sep = getFilenameFromPath(brushf[2].relPath);
  const std::set<std::string> files = filesUnder(settings() / "8");
  EXPECT_TRUE(files.count(std::string(sep.begin(), sep.end()) + ".dat"));
  EXPECT_FALSE(files.count(std::string(sep.begin(), sep.end()) + ".cdat"));
  EXPECT_TRUE(fs::exists(seven / "1000002.cdat"));
}

TEST_F(BrushLists, AFailedCopyKeepsTheSourceAndTheName) {
  makeLists({2, 1});
  // The dynamics file cannot be read: it is a folder.
  fs::remove(settings() / "7" / "1000001.cdat");
  fs::create_directories(settings() / "7" / "1000001.cdat");
  const std::wstring before = brushf[1].relPath;
  const std::set<std::string> target = filesUnder(settings() / "8");
  EXPECT_FALSE(brtool.moveItemFiles(1, 1));
  EXPECT_EQ(brushf[1].relPath, before);
  EXPECT_TRUE(fs::exists(settings() / "7" / "1000001.dat"));
  EXPECT_TRUE(fs::exists(settings() / "7" / "1000001.pdat"));
  EXPECT_EQ(filesUnder(settings() / "8"), target);
}

}  // namespace
