// Rules of the library that need no window: stored-path checks of
// packages, resource ids, lookups that find nothing, categories,
// separators and the arrangement lists' file.
#include <gtest/gtest.h>

#include "library_test_support.h"

using namespace libtest;

TEST(PackagePaths, OnlyTheShapeOfTheKindIsAccepted) {
  struct Case { int32_t kind; std::wstring path; bool ok; };
  // The kind decides the number of components: folder and file for a form, the bare file for a
  // category icon, and folder, "Dbl" and file for a partner. The last case passes its length of 13
  // explicitly, because the constructor would otherwise stop at the NUL and test "Basic/x".
  const Case cases[] = {
      {kElemForm, L"Basic/Hard round.png", true},
      {kElemCategoryIcon, L"Inking.png", true},
      {kElemDat, L"Inking/100101.dat", true},
      {kElemDblPdat, L"Inking/Dbl/100101.pdat", true},
      {kElemForm, L"../../../.bashrc", false},
      {kElemForm, L"Basic/../../x.png", false},
      {kElemTexture, L"/tmp/evil.png", false},
      {kElemTexture, L"Basic\\..\\evil.png", false},
      {kElemBrushIcon, L"Basic/./x.png", false},
      {kElemBrushIcon, L"Basic//x.png", false},
      {kElemPack, L"", false},
      {kElemCategoryIcon, L"Sub/x.png", false},
      {kElemDat, L"A/B/C.dat", false},
      {kElemDblDat, L"Inking/Other/1.dat", false},
      {kElemDblDat, L"Inking/1.dat", false},
      {99, L"Basic/x.png", false},
      {kElemForm, std::wstring(L"Basic/x\0y.png", 13), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSafePackagePath(c.kind, c.path), c.ok) << c.kind << " " << std::string(c.path.begin(), c.path.end());
}

TEST(PackagePaths, FiltersTakeTheirKinds) {
  EXPECT_TRUE(filterTakesKind(0, kElemPack));
  EXPECT_TRUE(filterTakesKind(1, kElemForm));
  EXPECT_FALSE(filterTakesKind(1, kElemTexture));
  EXPECT_TRUE(filterTakesKind(6, kElemCategory));
  EXPECT_TRUE(filterTakesKind(6, kElemDblIdat));
  EXPECT_FALSE(filterTakesKind(6, kElemBrushIcon));
}

TEST(PackageReader, CountsBeyondThePackageFail) {
  struct Case { const char* name; Bytes bytes; int result; };
  std::vector<Case> cases;
  // Running out of bytes between two elements is the regular end and gives 0. Once a kind has been
  // read, anything missing is damage and gives -1.
  cases.push_back({"end", Bytes{}, 0});
  cases.push_back({"kind only", Bytes{}.i32(10), -1});
  cases.push_back({"negative path count", Bytes{}.i32(10).i32(-3), -1});
  cases.push_back({"path past the end", Bytes{}.i32(10).i32(1000), -1});
  cases.push_back({"negative length", Bytes{}.i32(10).wstr(L"a/b").i32(-1), -1});
  // The length claims 50 bytes, but only the four of the last number are there.
  cases.push_back({"length past the end", Bytes{}.i32(10).wstr(L"a/b").i32(50).i32(1), -1});
  cases.push_back({"whole", Bytes{}.element(10, L"a/b", {1, 2, 3}), 1});
  for (Case& c : cases) {
    _packagereader r(c.bytes.b);
    _packageelement e;
    EXPECT_EQ(readPackageElement(r, e), c.result) << c.name;
  }
}

TEST(IconIds, NumbersLongerThanFiveCharactersAreTheirOwnIds) {
  EXPECT_EQ(iconResourceId(L"Basic/123456.png", L"Basic/123456.png"), 123456);
  // A four-character stem is hashed, and the folder is part of the hash.
  const std::wstring p = L"Basic/1001.png";
  uint32_t sum = 0;
  // Each character is weighted by its place: 'B' (66) counts 66 * 30 = 1980, the following 'a'
  // (97) counts 97 * 33 = 3201. The sum is unsigned, so it may wrap without undefined behaviour.
  for (size_t i = 0; i < p.size(); ++i) sum += uint32_t(p[i]) * uint32_t(30 + 3 * i);
  EXPECT_EQ(iconResourceId(p, p), int32_t(sum));
  EXPECT_NE(iconResourceId(L"A/Pen.png", L"A/Pen.png"), iconResourceId(L"B/Pen.png", L"B/Pen.png"));
  // A long number is the id by itself and the folder plays no part, so equal numbers in different
  // folders give the same id.
  EXPECT_EQ(iconResourceId(L"A/200001.png", L"A/200001.png"), iconResourceId(L"B/200001.png", L"B/200001.png"));
}

TEST(IconBacking, RgbAlwaysRgbaOnlyWhenTheLeftEdgeIsClear) {
  std::vector<uint8_t> rgba(4 * 4 * 4, 0);
  EXPECT_EQ(iconNeedsBacking(rgba.data(), 4, 4, 4), 1);
  // The index is (row * width + column) * channels + 3, here 35, the alpha byte of that pixel. One
  // visible pixel at the left edge is enough to change the answer.
  rgba[(2 * 4 + 0) * 4 + 3] = 200;  // column 0 of row 2
  EXPECT_EQ(iconNeedsBacking(rgba.data(), 4, 4, 4), 0);
  // The same buffer read as three channels has no alpha, so the value just set makes no
  // difference.
  EXPECT_EQ(iconNeedsBacking(rgba.data(), 4, 4, 3), 1);
}

class ListModel : public LibraryTest {
 protected:
  // Category 0 with n plain brushes at positions 0 .. n-1.
  void makeCategory(int n) {
    // The list is replaced as a whole, and numberOfBrushes has to be set to match. Index and
    // position are equal at first, which keeps the expected values easy to read.
    brushf.assign(size_t(n), _brush{});
    numberOfBrushes = n;
    for (int i = 0; i < n; ++i) {
      brushf[size_t(i)].group = 0;
      brushf[size_t(i)].arrange = i;
    }
    currentGroup = 0;
    currentBrush = 0;
  }
};

TEST_F(ListModel, LookupsThatFindNothingNeverNameBrushZero) {
  makeCategory(3);
  // Index 0 is a valid result, so a failed lookup needs a value of its own; returning 0 would let
  // callers change the wrong brush.
  EXPECT_EQ(findBrushByArrange(0, 0), 0);
  EXPECT_EQ(findBrushByArrange(7, 0), kNoBrush);
  EXPECT_EQ(findBrushByArrange(0, 5), kNoBrush);
  // Deleting brush 0 switches to its neighbour, never to itself.
  EXPECT_EQ(brtool.returnBrushToSwitchAfterDelete(0), 1);
  makeCategory(1);
  EXPECT_EQ(brtool.returnBrushToSwitchAfterDelete(0), kNoBrush);
}

TEST_F(ListModel, BundleAddsTheCurrentBrushFirstAndFoldersBringTheirMembers) {
  makeCategory(6);
  currentBrush = 3;
  brtool.brbundle_add(1);
  // Brush 1 was added and brush 3 was current, yet 1 comes first: the selection is in ascending
  // order, not in the order of adding.
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{1, 3}));
  brtool.brbundle_reset();
  // A folder at position 2 with members at 3 and 4.
  brushf[2].isFolder = 1;
  // Members name their folder by the value 2, which here is both its index and its position.
  brushf[3].folder = brushf[4].folder = 2;
  currentBrush = 0;
  brtool.brbundle_add(2);
  // A folder never brings the current brush along.
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{2, 3, 4}));
  // Taking out one member takes out the folder, not the other members.
  brtool.brbundle_remove(3);
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{4}));
}

TEST(Categories, PositionsAndSeparatorsAreRepaired) {
  _brgroups g;
  g.groups.resize(3);
  g.groups[0].arrange = -1;
  g.groups[1].arrange = 1;
  g.groups[2].arrange = 1;
  g.correctArrange();
  // Positions -1, 1, 1 become 0, 1, 2: the negative one moves to the front, and of two equal ones
  // the earlier entry stays ahead.
  EXPECT_EQ(g.groups[0].arrange, 0);
  EXPECT_EQ(g.groups[1].arrange, 1);
  EXPECT_EQ(g.groups[2].arrange, 2);
  g.groups.resize(4);
  g.count = 4;
  g.seps = {{2, 0, 0, 0}, {2, 0, 0, 0}, {9, 0, 0, 0}};
  g.eraseSameSeparators();
  // Of the two separators at 2 one remains, and the one at 9 goes because there are just four
  // categories.
  ASSERT_EQ(g.seps.size(), 1u);
  EXPECT_EQ(g.seps[0].pos, 2);
}

TEST(Categories, DraggingACategoryKeepsSeparatorsBetweenTheSameNeighbours) {
  _brgroups g;
  g.groups.resize(5);
  for (int i = 0; i < 5; ++i) g.groups[size_t(i)].arrange = i;
  g.count = 5;
  g.seps = {{2, 0, 0, 0}};
  // The move itself does not depend on writing "ico.dtt" (no user folder here).
  messageBoxHook = answerYes;
  g.swapGroup(0, 3);
  messageBoxHook = nullptr;
  // Category 0 moves to position 3, those at 1 to 3 step down by one, and the one at 4 stays.
  EXPECT_EQ(g.groups[0].arrange, 3);
  EXPECT_EQ(g.groups[1].arrange, 0);
  EXPECT_EQ(g.groups[3].arrange, 2);
  EXPECT_EQ(g.groups[4].arrange, 4);
  // The separator at 2 stood between categories 1 and 2. They are now at positions 0 and 1, so it
  // has to move to 1.
  EXPECT_EQ(g.seps[0].pos, 1);
}

TEST_F(LibraryTest, SeparatorFileWithACountItCannotHoldChangesNothing) {
  createCorvendaleFolders(0);
  brgroups.count = 4;
  brgroups.seps = {{1, 0, 0, 0}};
  // The count claims 1073741824 entries while a single number follows, so the file must be refused
  // before the separator already in memory is replaced.
  writeBytes(userFolder() / "Data/gsep.dat", Bytes{}.i32(250).i32(1 << 30).i32(2).b);
  brgroups.loadBrushGroupsSeparators();
  ASSERT_EQ(brgroups.seps.size(), 1u);
  EXPECT_EQ(brgroups.seps[0].pos, 1);
}

class ArrangeLists : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    createCorvendaleFolders(0);
    // The lists are filled by hand, with no image files behind them. folderIndex refers to
    // textureFolders, so textures 0 and 1 belong to "A" and 2 and 3 to "B".
    textureFolders = {L"A", L"B"};
    texturef.assign(4, _texture{});
    const wchar_t* paths[4] = {L"A/1.png", L"A/2.png", L"B/3.png", L"B/4.png"};
    for (int i = 0; i < 4; ++i) {
      texturef[size_t(i)].relPath = paths[i];
      texturef[size_t(i)].folderIndex = i < 2 ? 0 : 1;
    }
    numberOfTextures = 4;
  }
  fs::path listFile() { return userFolder() / "Data/texarr.dat"; }
};

TEST_F(ArrangeLists, StoredPositionsCloseUpAndWrongIndicesAreRepaired) {
  // Folder B first (position 0), A at 5; in A the files at 7 and 3.
  writeBytes(listFile(), Bytes{}
                             .i32(230).i32(2)
                             .i32(5).wstr(L"A").i32(2).i32(7).i32(99).wstr(L"A/1.png").i32(3).i32(99).wstr(L"A/2.png")
                             .i32(0).wstr(L"B").i32(0)
                             .b);
  texarr.loadList();
  ASSERT_EQ(texarr.folders.size(), 2u);
  EXPECT_EQ(texarr.folders[0].name, L"A");
  // Stored positions count only by their order: 5 and 0 become 1 and 0, and the files' 7 and 3
  // become 1 and 0. The stored index 99 fits no texture, so the entries have to be matched by
  // path.
  EXPECT_EQ(texarr.folders[0].arrange, 1);
  EXPECT_EQ(texarr.folders[1].arrange, 0);
  EXPECT_EQ(texarr.getTextureArrange(0), 1);
  EXPECT_EQ(texarr.getTextureArrange(1), 0);
  // Files new to folder B are appended in scan order.
  EXPECT_EQ(texarr.findFiles_id_ByArrange(1, 0), 2);
  EXPECT_EQ(texarr.findFiles_id_ByArrange(1, 1), 3);
  // Folder "B" holds two files, so position 2 finds nothing. The failed lookups return -3, which
  // cannot be mistaken for an index.
  EXPECT_EQ(texarr.findFiles_id_ByArrange(1, 2), -3);
  EXPECT_EQ(texarr.getTextureArrange(9), -3);
}

TEST_F(ArrangeLists, DamagedCountsGiveScanOrderAndAConsistentListRewritesIdentically) {
  for (int32_t bad : {-1, 1 << 30}) {
    // The bad count is tried first for the folders and then for the files inside a folder, once
    // negative and once far larger than the file.
    writeBytes(listFile(), Bytes{}.i32(230).i32(bad).b);
    texarr.loadList();
    ASSERT_EQ(texarr.folders.size(), 2u);
    EXPECT_EQ(texarr.findFiles_id_ByArrange(0, 1), 1);
    writeBytes(listFile(), Bytes{}.i32(230).i32(1).i32(0).wstr(L"A").i32(bad).b);
    texarr.loadList();
    ASSERT_EQ(texarr.folders.size(), 2u);
  }
  texarr.saveList();
  const std::vector<uint8_t> first = readBytes(listFile());
  texarr.loadList();
  texarr.saveList();
  // Loading a list and saving it unchanged has to give the same bytes, so positions do not drift
  // from one run to the next.
  EXPECT_EQ(readBytes(listFile()), first);
  // An empty library is the header alone.
  textureFolders.clear();
  numberOfTextures = 0;
  texarr.init();
  texarr.saveList();
  EXPECT_EQ(readBytes(listFile()), Bytes{}.i32(230).i32(0).b);
}
