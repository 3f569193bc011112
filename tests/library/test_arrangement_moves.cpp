// Moves of the texture arrangement: folders and files in display order,
// moves into another folder on disk, and the brushes' packs following them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "document/canvas_presets.h"

#include "library_test_support.h"

using namespace libtest;

namespace {

class ArrangeMoves : public LibraryTest {
 protected:
  // Folders A (files 0, 1, 2), B (3, 4), C (empty), D (empty).
  void SetUp() override {
    LibraryTest::SetUp();
    createCorvendaleFolders(0);
    textureFolders = {L"A", L"B", L"C", L"D"};
    const wchar_t* paths[5] = {L"A/0.png", L"A/1.png", L"A/2.png", L"B/3.png", L"B/4.png"};
    texturef.assign(5, _texture{});
    for (int i = 0; i < 5; ++i) {
      texturef[size_t(i)].relPath = paths[i];
      texturef[size_t(i)].folderIndex = i < 3 ? 0 : 1;
      const fs::path file = userFolder() / "Brush/Textures" / paths[i];
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "png" << i;
    }
    for (const char* f : {"C", "D"}) fs::create_directories(userFolder() / "Brush/Textures" / f);
    numberOfTextures = 5;
    texarr.init();
  }
  std::vector<int> order(int folder) {
    std::vector<int> out;
    for (int a = 0; a < int(texarr.folders[size_t(folder)].files.size()); ++a)
      out.push_back(texarr.findFiles_id_ByArrange(folder, a));
    return out;
  }
  std::vector<int> folderPositions() {
    std::vector<int> out;
    for (const auto& f : texarr.folders) out.push_back(f.arrange);
    return out;
  }
};

TEST_F(ArrangeMoves, FolderTakesTheTargetsPlace) {
  struct Case { int from, to; std::vector<int> positions; };
  const Case cases[] = {
      {0, 2, {2, 0, 1, 3}},  // dragged down: shown after the target
      {3, 1, {0, 2, 3, 1}},  // dragged up: shown before it
      {1, 1, {0, 1, 2, 3}},  // onto itself: nothing moves
      {0, 9, {0, 1, 2, 3}},  // no such folder
  };
  for (const Case& c : cases) {
    texarr.init();
    texarr.swapTexturesFolder(c.from, c.to);
    EXPECT_EQ(folderPositions(), c.positions) << c.from << " onto " << c.to;
  }
}

TEST_F(ArrangeMoves, FilesReorderInsideTheirFolder) {
  struct Case { int src, dst; std::vector<int> order; };
  const Case cases[] = {
      {0, 2, {1, 2, 0}},  // dropped on the last: takes its place
      {2, 0, {2, 0, 1}},
      {1, 1, {0, 1, 2}},  // onto itself: nothing
  };
  for (const Case& c : cases) {
    texarr.init();
    texarr.swapTextures(c.src, c.dst, false, false);
    EXPECT_EQ(order(0), c.order) << c.src << " onto " << c.dst;
  }
  // The reorder reaches the list file.
  texarr.init();
  texarr.swapTextures(0, 2, false, false);
  texarr.loadList();
  EXPECT_EQ(order(0), (std::vector<int>{1, 2, 0}));
}

TEST_F(ArrangeMoves, MoveIntoAnotherFolderMovesTheFileAndThePacks) {
  struct Case { bool after; std::vector<int> a, b; };
  const Case cases[] = {{false, {0, 2}, {1, 3, 4}}, {true, {0, 2}, {3, 1, 4}}};
  for (const Case& c : cases) {
    SetUp();
    brushf.assign(1, _brush{});
    numberOfBrushes = 1;
    brushf[0].texPack.names = {L"A/1.png", L"B/3.png"};
    ASSERT_TRUE(texarr.swapTextures(1, 3, false, c.after));
    EXPECT_EQ(order(0), c.a);
    EXPECT_EQ(order(1), c.b);
    EXPECT_EQ(texturef[1].relPath, L"B/1.png");
    EXPECT_EQ(texturef[1].folderIndex, 1);
    EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures/B/1.png"));
    EXPECT_FALSE(fs::exists(userFolder() / "Brush/Textures/A/1.png"));
    EXPECT_EQ(brushf[0].texPack.names, (std::vector<std::wstring>{L"B/1.png", L"B/3.png"}));
    for (_brush& b : brushf) b.destructor();
    brushf.clear();
    numberOfBrushes = 0;
  }
}

TEST_F(ArrangeMoves, DropIntoAnEmptyFolderAndFailedCopiesChangeNothing) {
  ASSERT_TRUE(texarr.swapTextures(4, 2, true, false));
  EXPECT_EQ(order(2), std::vector<int>{4});
  EXPECT_EQ(order(1), std::vector<int>{3});
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures/C/4.png"));
  // The file is gone from disk: the copy fails and the list stays.
  fs::remove(userFolder() / "Brush/Textures/A/0.png");
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  EXPECT_FALSE(texarr.swapTextures(0, 3, true, false));
  messageBoxHook = nullptr;
  EXPECT_EQ(order(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(texturef[0].relPath, L"A/0.png");
  // Into its own folder, or a folder that does not exist: nothing.
  EXPECT_FALSE(texarr.swapTextures(1, 0, true, false));
  EXPECT_FALSE(texarr.swapTextures(1, 40, true, false));
}


TEST_F(ArrangeMoves, RenameTakesOnlyPlainFreeNames) {
  struct Case { const wchar_t* name; bool renamed; };
  const Case cases[] = {
      {L"a/b", false}, {L"a\\b", false}, {L"..", false}, {L".hidden", false}, {L"x..y", false},
      {L"tab\tname", false}, {L"", false},
      {L"1", false},  // the folder holds "A/1.png" already
      {L"Grain", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texarr.renameTexture(0, c.name), c.renamed) << std::wstring(c.name).size();
    if (c.renamed) continue;
    EXPECT_EQ(texturef[0].relPath, L"A/0.png");
    EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures/A/0.png"));
  }
  EXPECT_EQ(texturef[0].relPath, L"A/Grain.png");
  EXPECT_EQ(texturef[0].name, L"Grain");
  EXPECT_EQ(texarr.folders[0].files[0].name, L"A/Grain.png");
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures/A/Grain.png"));
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Textures/A/0.png"));
  // A copy that cannot be made keeps the old file and the old name.
  fs::remove(userFolder() / "Brush/Textures/A/2.png");
  EXPECT_FALSE(texarr.renameTexture(2, L"Gone"));
  EXPECT_EQ(texturef[2].relPath, L"A/2.png");
}

TEST_F(ArrangeMoves, PacksAndPresetsFollowARenameAndMovesNeverOverwrite) {
  brushf.assign(2, _brush{});
  numberOfBrushes = 2;
  for (_brush& b : brushf) b.group = -1, b.textureIndex = 3;  // kept in memory: savePending shows the mark
  brushf[0].texPack.names = {L"A/0.png", L"B/3.png"};
  brushf[1].texPack.names = {L"B/4.png"};
  texturef[0].name = L"0";
  const std::vector<_canvaspresetslist> presets = canvpres.items;
  ASSERT_GE(canvpres.items.size(), 2u);
  canvpres.items[1].texName = L"0";

  ASSERT_TRUE(texarr.renameTexture(0, L"Stone"));
  EXPECT_EQ(texturef[0].relPath, L"A/Stone.png");
  EXPECT_EQ(brushf[0].texPack.names, (std::vector<std::wstring>{L"A/Stone.png", L"B/3.png"}));
  EXPECT_EQ(brushf[0].savePending, 1);
  EXPECT_EQ(brushf[1].savePending, 0);
  EXPECT_EQ(canvpres.items[1].texName, L"Stone");
  canvpres.items[1].texName.clear();
  ASSERT_TRUE(canvpres.loadPresetsList());
  EXPECT_EQ(canvpres.items[1].texName, L"Stone") << "the presets file was written";

  // A move marks the brushes whose packs name the file.
  brushf[0].savePending = 0;
  ASSERT_TRUE(texarr.swapTextures(4, 2, true, false));  // B/4.png into C
  EXPECT_EQ(brushf[1].texPack.names, std::vector<std::wstring>{L"C/4.png"});
  EXPECT_EQ(brushf[1].savePending, 1);
  EXPECT_EQ(brushf[0].savePending, 0);

  // A file of the same name in the target folder, listed or only on disk,
  // is never overwritten, and the source stays.
  const fs::path stranger = userFolder() / "Brush/Textures/D/1.png";
  std::ofstream(stranger) << "not mine";
  EXPECT_FALSE(texarr.swapTextures(1, 3, true, false));
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Textures/A/1.png"));
  std::stringstream kept;
  kept << std::ifstream(stranger).rdbuf();
  EXPECT_EQ(kept.str(), "not mine");
  EXPECT_EQ(texturef[1].relPath, L"A/1.png");
  EXPECT_EQ(order(0), (std::vector<int>{0, 1, 2}));
  // Dropped onto a texture of another folder: the same.
  std::ofstream(userFolder() / "Brush/Textures/A/4.png") << "another four";
  EXPECT_FALSE(texarr.swapTextures(4, 1, false, false));
  EXPECT_EQ(texturef[4].relPath, L"C/4.png");

  canvpres.items = presets;
  for (_brush& b : brushf) b.destructor();
  brushf.clear();
  numberOfBrushes = 0;
}

}  // namespace
