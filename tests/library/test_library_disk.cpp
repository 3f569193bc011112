// The library on disk: the first start from the installed defaults, the
// default library itself, saving and loading, packages and hostile ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "brush/double_brush.h"
#include "library_test_support.h"

using namespace libtest;

namespace {

// Counts slots of brushf that hold an ordinary brush. A deleted brush keeps its slot with a group
// of -1, so numberOfBrushes alone would count too many; folders and separators share the same list
// and are left out as well.
int plainBrushes() {
  int n = 0;
  for (int i = 0; i < numberOfBrushes; ++i)
    if (brushf[size_t(i)].group >= 0 && !brushf[size_t(i)].isFolder && !brushf[size_t(i)].isSeparator) ++n;
  return n;
}

// Returns the index of the first live brush with this name, or -1. Names need not be unique: after
// a brush has been imported twice, the lowest index wins. Check the result before using it as an
// index, because -1 cast to size_t lies far past the end.
int findByName(const std::wstring& name) {
  for (int i = 0; i < numberOfBrushes; ++i)
    if (brushf[size_t(i)].name == name && brushf[size_t(i)].group >= 0) return i;
  return -1;
}

// Looks a category up by its folder, not by its display name or index. The name can be changed
// while the folder stays, as the save test does, and an index held from before a restart may no
// longer fit.
int categoryByFolder(const std::wstring& folder) {
  for (int g = 0; g < brgroups.count; ++g)
    if (brgroups.groups[size_t(g)].folder == folder) return g;
  return -1;
}

// The ".dat" image of every brush, keyed by its id, as the program writes it.
std::map<int32_t, std::vector<uint8_t>> savedImages(const fs::path& scratch) {
  fs::create_directories(scratch);
  std::map<int32_t, std::vector<uint8_t>> out;
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    // Deleted slots have no image; including them would make the maps differ after a restart, when
    // those slots are no longer loaded.
    if (b.group < 0) continue;
    const fs::path p = scratch / (std::to_string(b.uniqueId) + ".dat");
    b.saveBrush(wide(p.string()).c_str());
    // The image is read back from the file just written, so comparing two maps compares what
    // saveBrush stores for each id, byte by byte.
    out[b.uniqueId] = readBytes(p);
  }
  return out;
}

}  // namespace

TEST_F(LibraryTest, FirstStartBuildsTheTreeAndFillsItFromTheDefaultPackage) {
  CV_REQUIRE_GL();
  startLibrary();
  // The text after << is evaluated only when the check fails, which means there is at least one
  // message, so messages()[0] is a valid access here.
  EXPECT_TRUE(messages().empty()) << std::string(messages()[0].begin(), messages()[0].end());
  for (const char* f : {"Autosaves", "Drawing steps", "Gradients", "Data", "Logs", "Data/Workspace/6",
                        "Brush/Settings", "Brush/Brforms", "Brush/Packs", "Brush/Textures",
                        "Brush/Brprevs", "Brush/Groupicons", "Colors/Cmask", "Colors/Presets"})
    EXPECT_TRUE(fs::is_directory(userFolder() / f)) << f;
  const std::vector<uint8_t> language = readBytes(userFolder() / "language.txt");
  // The whole file is compared, so a line end or a byte order mark after or before the word would
  // fail.
  EXPECT_EQ(std::string(language.begin(), language.end()), "English");
  EXPECT_TRUE(fs::exists(userFolder() / "Data/graph.dat"));
  EXPECT_GE(filesUnder(userFolder() / "Gradients").size(), 3u);

  // The default library an artist meets: the lists are filled from disk.
  EXPECT_GE(plainBrushes(), 12);
  EXPECT_GE(brgroups.count, 3);
  EXPECT_GE(numberOfBrforms, 3);
  EXPECT_GE(numberOfTextures, 2);
  EXPECT_GE(brprev.count, 12);
  EXPECT_GE(numberOfGroupicons, 3);
  for (const _groupicon& g : groupiconf) EXPECT_NE(g.texture, 0u);
  for (const _brprevbuf& icon : brprev.icons) EXPECT_NE(icon.texture, 0u) << std::string(icon.path.begin(), icon.path.end());
  const int eraser = findByName(L"Eraser sharp");
  // ASSERT ends the test here if the brush is missing; an EXPECT would go on and index the list
  // with -1.
  ASSERT_GE(eraser, 0);
  EXPECT_TRUE(brushf[size_t(eraser)].eraser);
  for (const wchar_t* name : {L"Pencil", L"Inking pen", L"Hard round", L"Soft round", L"Airbrush",
                              L"Textured chalk", L"Bristle brush", L"Colour mixing", L"Blur", L"Smudge"})
    EXPECT_GE(findByName(name), 0) << std::string(name, name + std::wcslen(name));
  EXPECT_TRUE(brushf[size_t(findByName(L"Inking pen"))].ctrl[0].usePressure);
  EXPECT_TRUE(brushf[size_t(findByName(L"Bristle brush"))].isBristle);
  EXPECT_TRUE(brushf[size_t(findByName(L"Textured chalk"))].textureOn);
  // Each textured brush opens with the texture it was made with, not the
  // first one listed.
  const std::pair<const wchar_t*, const wchar_t*> textured[] = {
      {L"Pencil", L"Paper grain"}, {L"Soft pencil", L"Paper grain"},
      {L"Textured chalk", L"Chalk grain"}, {L"Bristle brush", L"Canvas"}};
  for (auto [brushName, texture] : textured) {
    const int i = findByName(brushName);
    ASSERT_GE(i, 0);
    const _brush& b = brushf[size_t(i)];
    ASSERT_TRUE(b.textureOn);
    // The cast makes this one check cover both ends: a negative index turns into a huge number and
    // fails too.
    ASSERT_LT(size_t(b.textureIndex), texturef.size());
    EXPECT_EQ(texturef[size_t(b.textureIndex)].name, texture)
        << std::string(brushName, brushName + std::wcslen(brushName));
  }

  // Every brush loaded its files, names its own icon and has its factory copy.
  for (int i = 0; i < numberOfBrushes; ++i) {
    const _brush& b = brushf[size_t(i)];
    if (b.group < 0) continue;
    const std::string rel(b.relPath.begin(), b.relPath.end());
    EXPECT_EQ(b.fileVersion, 250) << rel;
    EXPECT_TRUE(fs::exists(userFolder() / "Brush/Settings" / (rel + ".pdat"))) << rel;
    ASSERT_LT(size_t(b.iconIndex), brprev.icons.size());
    // Looking for the brush's name inside the icon's path shows that the index was resolved to the
    // brush's own icon, not left at some valid default such as 0.
    EXPECT_NE(brprev.icons[size_t(b.iconIndex)].path.find(b.name), std::wstring::npos) << rel;
    // The factory copy lies in a "Default" folder beside the brush: relPath "Inking/100101" gives
    // "Brush/Settings/Inking/Default/100101.dat". relPath carries no extension, so it is appended
    // here.
    const fs::path copy = userFolder() / "Brush/Settings" / fs::path(rel).parent_path() / "Default" /
                          (fs::path(rel).filename().string() + ".dat");
    EXPECT_TRUE(fs::exists(copy)) << rel;
    // The form index is checked for tip kind 2, the kind that isolateRichBrush also sets when it
    // gives a brush a form.
    if (b.tipKind == 2) {
      EXPECT_LT(b.formIndex, numberOfBrforms);
    }
  }

  // A second start extracts nothing again: a changed form stays changed.
  const fs::path form = userFolder() / "Brush/Brforms" / std::string(brformf[0].relPath.begin(), brformf[0].relPath.end());
  // Three bytes that are no image stand for a user's change. If the defaults were extracted again,
  // the original form would overwrite them.
  writeBytes(form, {1, 2, 3});
  // The language file is removed as a counter-check: it has to come back, which proves that the
  // second call did its work while leaving the changed form alone.
  fs::remove(userFolder() / "language.txt");
  createCorvendaleDefaults();
  EXPECT_EQ(readBytes(form), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(fs::exists(userFolder() / "language.txt"));
}

TEST_F(LibraryTest, MissingKindsAndTooSmallLibrariesAreFilledAgainFromTheDefaults) {
  CV_REQUIRE_GL();
  startLibrary();
  // The counts of the first start are the yardstick, so the test need not know how many brushes or
  // textures the default package holds.
  const int full = plainBrushes();
  const int textures = numberOfTextures;
  // No textures at all: the scan extracts the default textures and scans again.
  fs::remove_all(userFolder() / "Brush/Textures");
  // The lists in memory are dropped before the second start, so that what it reports comes from
  // the disk and not from the first run.
  resetLists();
  startLibrary();
  EXPECT_EQ(numberOfTextures, textures);
  // Two brush files in all: the default brushes are extracted beside them.
  const fs::path settings = userFolder() / "Brush/Settings";
  fs::remove_all(settings / "Inking");
  fs::remove_all(settings / "Painting");
  fs::remove_all(settings / "Blending");
  for (const char* stem : {"100003", "100004"})
    for (const char* ext : {".dat", ".cdat", ".pdat", ".idat"})
      fs::remove(settings / "Sketching" / (std::string(stem) + ext));
  // The bytes of a brush that survives are kept, to see that the refill does not leave something
  // else in its place.
  const std::vector<uint8_t> mine = readBytes(settings / "Sketching/100001.dat");
  resetLists();
  startLibrary();
  // Equality matters in both directions: fewer would mean brushes still missing, more would mean
  // that the two survivors were extracted a second time under other names.
  EXPECT_EQ(plainBrushes(), full);
  EXPECT_EQ(readBytes(settings / "Sketching/100001.dat"), mine);
}

TEST_F(LibraryTest, DeletingTheMultiSelectionClosesTheGapAndSelectsTheBrushBelow) {
  CV_REQUIRE_GL();
  startLibrary();
  createNewBrushCategory();
  // Creating a category also makes it the current one, so its index is read from currentGroup.
  const int g = currentGroup;
  // Eight brushes of the new category, at positions 0 .. 7.
  std::vector<int> at;
  for (int i = 0; i < numberOfBrushes && int(at.size()) < 8; ++i)
    if (brushf[size_t(i)].group >= 0 && brushf[size_t(i)].mainBrush == -1) at.push_back(i);
  ASSERT_EQ(at.size(), 8u);
  for (int p = 0; p < 8; ++p) {
    // The brushes are moved in memory alone by setting group and position; their files stay where
    // they are, which is enough for the arithmetic tested here.
    brushf[size_t(at[size_t(p)])].group = g;
    brushf[size_t(at[size_t(p)])].arrange = p;
  }
  selectCurrentBrush(at[3]);
  // Only at[5] is added by hand. The current brush, at[3], joins the selection by itself, so both
  // are deleted below.
  brtool.brbundle_add(at[5]);
  ASSERT_EQ(brtool.brbundle, (std::vector<int32_t>{at[3], at[5]}));
  brtool.brbundle_deleteBrushes();
  // Positions 3 and 5 disappear. The brush at 4 has one gap below it and moves to 3; those at 6
  // and 7 have two gaps below them and move to 4 and 5.
  EXPECT_EQ(brushf[size_t(at[4])].arrange, 3);
  EXPECT_EQ(brushf[size_t(at[6])].arrange, 4);
  EXPECT_EQ(brushf[size_t(at[7])].arrange, 5);
  // Deleting marks the slot and does not remove it from brushf, which is why the indices collected
  // in at still name the same brushes afterwards.
  EXPECT_EQ(brushf[size_t(at[3])].group, -1);
  EXPECT_EQ(brushf[size_t(at[5])].group, -1);
  // The new current brush is the one that followed the last deleted position: at[6], which now
  // sits at position 4.
  EXPECT_EQ(currentBrush, at[6]);
  EXPECT_TRUE(brtool.brbundle.empty());
}

TEST_F(LibraryTest, SavingAndLoadingGivesBackEqualBrushesAndCategories) {
  CV_REQUIRE_GL();
  startLibrary();
  const auto before = savedImages(home() / "before");
  ASSERT_GE(before.size(), 12u);
  // With the flag set everywhere, saveBrushes has to write every brush, and the loop after it
  // checks that each flag was cleared.
  for (int i = 0; i < numberOfBrushes; ++i) brushf[size_t(i)].savePending = 1;
  // A changed category order, icon and separators.
  brgroups.swapGroup(0, 2);
  brgroups.groups[1].icon = 2;
  brgroups.groups[1].name = L"Renamed";
  brgroups.seps = {{1, 0, 0, 0}, {3, 0, 0, 0}};
  std::vector<std::pair<std::wstring, int>> order;
  // Positions are remembered by folder, because the next start builds the category list anew and
  // may number it differently.
  for (const _brushgroup& g : brgroups.groups) order.push_back({g.folder, g.arrange});
  const std::wstring renamed = brgroups.groups[1].folder;
  saveBrushes();
  for (int i = 0; i < numberOfBrushes; ++i) EXPECT_FALSE(brushf[size_t(i)].savePending);

  resetLists();
  startLibrary();
  // Map equality covers the set of ids as well as the bytes, so a lost brush, an extra one and a
  // changed field all fail. The images go to a second folder, so none of the earlier files can be
  // read by mistake.
  EXPECT_EQ(savedImages(home() / "after"), before);
  for (const auto& [folder, arrange] : order) {
    const int g = categoryByFolder(folder);
    ASSERT_GE(g, 0);
    EXPECT_EQ(brgroups.groups[size_t(g)].arrange, arrange);
  }
  const int g = categoryByFolder(renamed);
  EXPECT_EQ(brgroups.groups[size_t(g)].icon, 2);
  EXPECT_EQ(brgroups.groups[size_t(g)].name, L"Renamed");
  ASSERT_EQ(brgroups.seps.size(), 2u);
  EXPECT_EQ(brgroups.seps[0].pos, 1);
  EXPECT_EQ(brgroups.seps[1].pos, 3);
}

TEST_F(LibraryTest, SoftSaveAndSettingsOnlySaveKeepChangesPending) {
  CV_REQUIRE_GL();
  startLibrary();
  _brush& b = brushf[0];
  const fs::path cdat = userFolder() / "Brush/Settings" / (std::string(b.relPath.begin(), b.relPath.end()) + ".cdat");
  // The missing ".cdat" tells the two kinds of save apart: the soft save must leave it missing,
  // while the full save has to write it again.
  fs::remove(cdat);
  b.savePending = 1;
  brtool.saveSingleBrushSoft(0);
  // The flag must survive the soft save, since it still records that the remaining files are
  // waiting for a full save.
  EXPECT_TRUE(b.savePending);
  EXPECT_FALSE(fs::exists(cdat));
  saveSingleBrush(0);
  EXPECT_FALSE(b.savePending);
  EXPECT_TRUE(fs::exists(cdat));
}

class PackageTest : public LibraryTest {
 protected:
  // Moves brush n into a new category of its own, gives it a texture list,
  // a form pack matching its own form list and a double-brush partner, and
  // writes it there.
  int isolateRichBrush(int n) {
    createNewBrushCategory();
    const int g = currentGroup;
    _brush& b = brushf[size_t(n)];
    b.group = g;
    b.arrange = 0;
    // The path must follow the brush into its new category, or the save below would write its
    // files into the old folder. It is the category folder plus the id, without an extension.
    b.relPath = brgroups.groups[size_t(g)].folder + L"/" + std::to_wstring(b.uniqueId);
    b.tipKind = 2;
    b.formIndex = 0;
    b.textureOn = 1;
    b.textureIndex = 0;
    b.texPack.on = 1;
    // Texture and form lists hold relative paths, not indices, so they keep their meaning in a
    // library that numbers its resources differently.
    b.texPack.names = {texturef[0].relPath, texturef[1].relPath};
    b.formPackRes = 1;
    b.formsPack.names = {brformf[0].relPath, brformf[1].relPath};
    // The folder is made first because the pack is stored under it, as "Brush/Packs/Sets/Two.dat".
    fs::create_directories(userFolder() / "Brush/Packs/Sets");
    _pack pack;
    pack.count = 2;
    // A pack refers to forms by index. Indices 0 and 1 are the very forms named in the brush's own
    // list above, and this agreement makes the pack count as the brush's.
    pack.forms[0] = 0;
    pack.forms[1] = 1;
    pack.path = L"Sets/Two.dat";
    pack.name = L"Two";
    bfp.packs.push_back(pack);
    // packCount repeats the size of the vector and has to be updated with it; the scan test checks
    // that both agree.
    bfp.packCount = int32_t(bfp.packs.size());
    bfp.save();
    // The index and the pointer both name the current brush and are set together.
    currentBrush = n;
    brush = &brushf[size_t(n)];
    b.savePending = 1;
    saveBrushes();
    // The partner is made last, when the brush already has its final folder and its files are
    // written there.
    dblb.makeNewDoubleBrush(n);
    return g;
  }
};

TEST_F(PackageTest, CategoryExportHoldsTheElementKindsInOrderEachResourceOnce) {
  CV_REQUIRE_GL();
  startLibrary();
  isolateRichBrush(findByName(L"Hard round"));
  const fs::path package = home() / "one.cvnbrushes";
  ASSERT_TRUE(writeBrushPackage(wide(package.string()), kPackageCategory));
  const auto elements = elementsOf(package);
  std::vector<int32_t> kinds;
  for (const auto& e : elements) kinds.push_back(e.first);
  ASSERT_GE(kinds.size(), 9u);
  EXPECT_EQ(std::vector<int32_t>(kinds.begin(), kinds.begin() + 9),
            (std::vector<int32_t>{21, 22, 23, 24, 31, 32, 33, 34, 25}));
  // Then forms, textures, the brush icon, the category icon and the pack.
  const std::vector<int32_t> rest(kinds.begin() + 9, kinds.end());
  // Checking for ascending kinds fixes the order of the resources without fixing how many of each
  // there are, since the default library may grow.
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  // Two forms come from the brush's list and its pack. Form 0 is also the brush's tip, yet it may
  // appear just once, which the set below verifies.
  EXPECT_GE(std::count(rest.begin(), rest.end(), 10), 2);
  EXPECT_GE(std::count(rest.begin(), rest.end(), 11), 2);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), 12), 1);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), 13), 1);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), 14), 1);
  // A set drops equal pairs of kind and path, so a resource written twice makes it smaller than
  // the element list.
  std::set<std::pair<int32_t, std::wstring>> unique(elements.begin(), elements.end());
  EXPECT_EQ(unique.size(), elements.size());
  // A single-brush package names a form as often as the brush's lists do.
  const fs::path single = home() / "single.cvnbrushes";
  ASSERT_TRUE(writeBrushPackage(wide(single.string()), kPackageSingle));
  const auto singleKinds = elementsOf(single);
  EXPECT_EQ(singleKinds[0].first, 21);
  EXPECT_EQ(std::count_if(singleKinds.begin(), singleKinds.end(), [](auto& e) { return e.first == 31; }), 1);
}

TEST_F(PackageTest, AddingACategoryWhoseFolderExistsMakesANewCategory) {
  CV_REQUIRE_GL();
  startLibrary();
  const int inking = categoryByFolder(L"Inking");
  ASSERT_GE(inking, 0);
  // A category package is written from the current category, so currentGroup has to be set before
  // the call.
  currentGroup = inking;
  const fs::path package = home() / "inking.cvnbrushes";
  ASSERT_TRUE(writeBrushPackage(wide(package.string()), kPackageCategory));
  // This message tests for an empty list itself, because the brush can be missing without any
  // message having been shown.
  ASSERT_GE(findByName(L"Hard round"), 0) << numberOfBrushes << " " << messages().size() << " " << (messages().empty() ? "" : std::string(messages()[0].begin(), messages()[0].end()));
  isolateRichBrush(findByName(L"Hard round"));
  const std::wstring richFolder = brgroups.groups[size_t(currentGroup)].folder;
  currentGroup = categoryByFolder(richFolder);
  const fs::path rich = home() / "rich.cvnbrushes";
  ASSERT_TRUE(writeBrushPackage(wide(rich.string()), kPackageCategory));

  // Another library with the defaults only.
  const fs::path second = home() / "second";
  // The lists are emptied before the switch, so nothing of the first library can leak into the
  // second.
  resetLists();
  useProfile(second);
  startLibrary();
  const int categories = brgroups.count;
  // The files of the existing category are recorded to show that a colliding import leaves them
  // untouched.
  const auto inkingFiles = filesUnder(second / "Corvendale/Brush/Settings/Inking");
  importBrushesFrom(wide(package.string()), 0, 0);
  EXPECT_EQ(brgroups.count, categories + 1);
  EXPECT_EQ(filesUnder(second / "Corvendale/Brush/Settings/Inking"), inkingFiles);
  int copies = 0;
  // The new folder's name is not known in advance, so the copy is recognised by holding as many
  // files as "Inking". Another category may happen to have the same number, hence at least one
  // match is asked for.
  for (const _brushgroup& g : brgroups.groups)
    if (g.folder != L"Inking" && filesUnder(second / "Corvendale/Brush/Settings" / std::string(g.folder.begin(), g.folder.end())).size() ==
                                     filesUnder(second / "Corvendale/Brush/Settings/Inking").size() - 0)
      ++copies;
  EXPECT_GE(copies, 1);
  // A category folder new to the library keeps its stored names, partner
  // and pack included.
  importBrushesFrom(wide(rich.string()), 0, 0);
  const fs::path kept = second / "Corvendale/Brush/Settings" / std::string(richFolder.begin(), richFolder.end());
  EXPECT_GE(categoryByFolder(richFolder), 0);
  bool dbl = false;
  // rfind with position 0 tests for a prefix: it looks for "Dbl/" at the very start of the path
  // and nowhere else.
  for (const std::string& f : filesUnder(kept)) dbl = dbl || f.rfind("Dbl/", 0) == 0;
  EXPECT_TRUE(dbl);
  EXPECT_TRUE(fs::exists(second / "Corvendale/Brush/Packs/Sets/Two.dat"));
  // The same package again collides: a second copy in a new folder, with
  // the partner's files renamed along with the brush's.
  const int withRich = brgroups.count;
  const auto keptFiles = filesUnder(kept);
  importBrushesFrom(wide(rich.string()), 0, 0);
  EXPECT_EQ(brgroups.count, withRich + 1);
  EXPECT_EQ(filesUnder(kept), keptFiles);
  int renamed = 0;
  for (const _brushgroup& g : brgroups.groups) {
    const auto files = filesUnder(second / "Corvendale/Brush/Settings" / std::string(g.folder.begin(), g.folder.end()));
    // The first import and categories with a different number of files are passed over, which
    // leaves the second copy.
    if (g.folder == richFolder || files.size() != keptFiles.size()) continue;
    std::string stem;
    for (const std::string& f : files)
      if (f.rfind("Dbl/", 0) == 0) stem = fs::path(f).stem().string();
    EXPECT_FALSE(stem.empty());
    // A partner file shares its stem with its brush. If the import gave new names to the brush
    // alone, "Dbl/<stem>.dat" would have no "<stem>.dat" beside it and the pair would come apart.
    EXPECT_TRUE(files.count(stem + ".dat") && files.count(stem + ".pdat"));
    ++renamed;
  }
  EXPECT_EQ(renamed, 1);
}

TEST_F(LibraryTest, HostilePackagesWriteNothingOutsideTheBrushFolder) {
  CV_REQUIRE_GL();
  startLibrary();
  // Some cases carry a real image, so that a refusal must come from the path and cannot be put
  // down to undecodable data.
  const std::vector<uint8_t> png = readBytes(userFolder() / "Brush/Groupicons/Inking.png");
  // The process id keeps test runs at the same time from seeing each other's file.
  const std::string outside = "/tmp/cv_library_evil_" + std::to_string(getpid());
  struct Case { const char* name; Bytes b; };
  auto head = [] { return Bytes{}.i32(142).i32(11); };
  std::vector<Case> cases;
  cases.push_back({"parent path", head().element(10, L"../../../.bashrc", {'x'})});
  cases.push_back({"deep parent", head().element(21, L"../../../../x.dat", {'x'})});
  cases.push_back({"absolute", head().element(11, wide(outside), {'x'})});
  cases.push_back({"backslashes", head().element(12, L"Basic\\..\\..\\..\\evil.png", {'x'})});
  cases.push_back({"empty path", head().element(13, L"", png)});
  cases.push_back({"empty component", head().element(10, L"Basic//x.png", {'x'})});
  cases.push_back({"too many components", head().element(13, L"a/b/evil.png", png)});
  // The first element is valid and empty, so "Evil/a.png" has to appear; the length of -5 then
  // ends the reading before "Evil/b.png".
  cases.push_back({"negative length", head().element(10, L"Evil/a.png", {}).i32(10).wstr(L"Evil/b.png").i32(-5)});
  // The length claims 268435456 bytes while two follow, so it has to be compared with what is left
  // in the package.
  cases.push_back({"length past the end", head().i32(10).wstr(L"Evil/c.png").i32(1 << 28).raw({1, 2})});
  cases.push_back({"truncated element", head().i32(10).wstr(L"Evil/d.png")});
  cases.push_back({"truncated path", head().i32(10).i32(40).wstr(L"x")});
  // An unknown kind still has a path and a length, which lets the reader step over its data and
  // find the next element.
  cases.push_back({"unknown kind", head().element(77, L"Basic/evil.png", {'x'}).element(10, L"Evil/e.png", png)});
  cases.push_back({"single package", Bytes{}.i32(142).i32(10).element(21, L"../../evil.dat", {'x'}).element(13, L"x.png", png)});
  const fs::path packages = home() / "packages";
  fs::create_directories(packages);
  // An import first saves the library's own state files in "Data/".
  saveBrushes();
  texarr.saveList();
  brformsarr.saveList();
  for (Case& c : cases) {
    const fs::path p = packages / (std::string(c.name) + ".cvnbrushes");
    writeBytes(p, c.b.b);
    // The snapshot is taken anew for each package, because an earlier case may rightly have placed
    // files that must not be blamed on this one.
    const auto before = filesUnder(home());
    importBrushesFrom(wide(p.string()), 0, 0);
    for (const std::string& f : filesUnder(home()))
      if (!before.count(f)) {
        // A package may add files, but each new one must lie below the brush folder.
        EXPECT_EQ(f.rfind("Corvendale/Brush/", 0), 0u) << c.name << ": " << f;
      }
    EXPECT_FALSE(fs::exists(outside)) << c.name;
    EXPECT_FALSE(fs::exists(home() / ".bashrc")) << c.name;
    EXPECT_FALSE(fs::exists(userFolder() / "Brush/Textures/Basic/evil.png")) << c.name;
  }
  // Elements before the damage are placed; an unknown kind is skipped and
  // the reader goes on with the next element.
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Brforms/Evil/a.png"));
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Brforms/Evil/e.png"));
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Brforms/Basic/evil.png"));
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Brforms/Evil/c.png"));
}

TEST_F(LibraryTest, ReplacingFromADamagedPackageKeepsTheLibrary) {
  CV_REQUIRE_GL();
  startLibrary();
  const auto before = filesUnder(userFolder() / "Brush");
  const fs::path p = home() / "damaged.cvnbrushes";
  // The first element is whole, the second claims 1000 bytes and has none. The damage therefore
  // shows up only after something usable has been read.
  writeBytes(p, Bytes{}.i32(142).i32(12).element(10, L"A/a.png", {'x'}).i32(21).wstr(L"A/1.dat").i32(1000).b);
  importBrushesFrom(wide(p.string()), 1, 0);
  // Nothing may be deleted and "A/a.png" may not be placed either, so the package has to be
  // checked to its end before the replacement starts.
  EXPECT_EQ(filesUnder(userFolder() / "Brush"), before);
  EXPECT_NE(std::find_if(messages().begin(), messages().end(),
                         [](const std::wstring& m) { return m.find(L"Error read preset file") == 0; }),
            messages().end());
  // A whole package does replace it.
  const fs::path whole = home() / "whole.cvnbrushes";
  currentGroup = categoryByFolder(L"Inking");
  ASSERT_TRUE(writeBrushPackage(wide(whole.string()), kPackageCategory));
  // The second argument selects replacing (1) or adding (0). "Painting" is not in this package and
  // therefore has to vanish.
  importBrushesFrom(wide(whole.string()), 1, 0);
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Settings/Painting"));
  EXPECT_TRUE(fs::exists(userFolder() / "Brush/Settings/Inking"));
}

TEST_F(LibraryTest, ASingleBrushImportedTwiceComesLastWithANewStemTheSecondTime) {
  CV_REQUIRE_GL();
  startLibrary();
  currentGroup = categoryByFolder(L"Inking");
  selectCurrentBrush(findByName(L"Inking pen"));
  const fs::path single = home() / "pen.cvnbrushes";
  ASSERT_TRUE(writeBrushPackage(wide(single.string()), kPackageSingle));
  currentGroup = categoryByFolder(L"Painting");
  // Count and file list are taken before the imports, so that new entries can be told from the
  // category's own.
  const int before = howMuchBrushesInGroup(currentGroup);
  const auto files = filesUnder(userFolder() / "Brush/Settings/Painting");
  importBrushesFrom(wide(single.string()), 0, 0);
  importBrushesFrom(wide(single.string()), 0, 0);
  ASSERT_EQ(howMuchBrushesInGroup(currentGroup), before + 2);
  // The brush's stem is its id, which the library holds already: both
  // copies get new stems, and the last one is current at the end.
  int copies = 0;
  // Paths with a slash are left out, because factory copies and partner files lie in subfolders
  // and would be counted as further brushes. The length test keeps substr from starting before the
  // string.
  for (const std::string& f : filesUnder(userFolder() / "Brush/Settings/Painting"))
    if (!files.count(f) && f.size() > 4 && f.substr(f.size() - 4) == ".dat" && f.find('/') == std::string::npos) {
      EXPECT_NE(f, "100101.dat");
      ++copies;
    }
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(brushf[size_t(currentBrush)].name, L"Inking pen");
  EXPECT_EQ(brushf[size_t(currentBrush)].group, currentGroup);
  // Positions start at 0, so the two copies take before and before + 1; the second import is the
  // last brush.
  EXPECT_EQ(brushf[size_t(currentBrush)].arrange, before + 1);
  // A single package cannot replace the library.
  messages().clear();
  importBrushesFrom(wide(single.string()), 1, 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(L"SINGLE brush"), std::wstring::npos);
}

TEST_F(LibraryTest, ScansKeepPackSlotZeroDropEmptyPackFoldersAndKeepUndecodableIcons) {
  CV_REQUIRE_GL();
  startLibrary();
  fs::create_directories(userFolder() / "Brush/Packs/Empty");
  prepareBfpacks();
  EXPECT_FALSE(fs::exists(userFolder() / "Brush/Packs/Empty"));
  ASSERT_GE(bfp.packs.size(), 1u);
  EXPECT_EQ(bfp.packCount, int32_t(bfp.packs.size()));
  EXPECT_EQ(bfp.packs[0].folder, 0);
  ASSERT_EQ(bfp.packFolders.size(), 1u);
  // The folder entry that remains has no folder on disk. It keeps index 0 valid for the pack in
  // slot 0, which refers to it.
  EXPECT_EQ(bfp.packFolders[0].exists, 0);

  const int icons = numberOfGroupicons;
  writeBytes(userFolder() / "Brush/Groupicons/Broken.png", {1, 2, 3});
  writeBytes(userFolder() / "Brush/Brprevs/Basic/Broken.png", {1, 2, 3});
  messages().clear();
  prepareGroupicons();
  prepareBrprev();
  // An icon that cannot be decoded still takes up an entry.
  EXPECT_EQ(numberOfGroupicons, icons + 1);
  EXPECT_NE(groupiconf[0].texture, 0u);  // "Blending.png" < "Broken.png"
  // Entry 1 is the broken file. A category icon gets a usable texture even so, whereas a broken
  // brush icon keeps texture 0, as checked below.
  EXPECT_NE(groupiconf[1].texture, 0u);
  int brokenIcon = -1;
  for (int i = 0; i < brprev.count; ++i)
    if (brprev.icons[size_t(i)].path == L"Basic/Broken.png") brokenIcon = i;
  ASSERT_GE(brokenIcon, 0);
  EXPECT_EQ(brprev.icons[size_t(brokenIcon)].texture, 0u);
  EXPECT_EQ(std::count(messages().begin(), messages().end(), L"cannot load groupicon | Application"), 1);
  EXPECT_EQ(std::count(messages().begin(), messages().end(), L"cannot load icon | Application"), 1);
}

TEST_F(LibraryTest, ResettingACategoryRestoresOnlyItsOwnBrushes) {
  CV_REQUIRE_GL();
  startLibrary();
  const fs::path settings = userFolder() / "Brush/Settings";
  const auto inking = filesUnder(settings / "Inking");
  const std::vector<uint8_t> pen = readBytes(settings / "Inking/100101.dat");
  // One file of the category is damaged and one is missing, so the reset has to overwrite as well
  // as add. The change in "Painting" must outlive it.
  writeBytes(settings / "Inking/100101.dat", {9, 9});
  fs::remove(settings / "Inking/100102.dat");
  writeBytes(settings / "Painting/100201.cdat", {7});
  currentGroup = categoryByFolder(L"Inking");
  resetBrushesCategory();
  EXPECT_EQ(filesUnder(settings / "Inking"), inking);
  EXPECT_EQ(readBytes(settings / "Inking/100101.dat"), pen);
  EXPECT_EQ(readBytes(settings / "Painting/100201.cdat"), (std::vector<uint8_t>{7}));
  // A category the default package does not hold is refused.
  createNewBrushCategory();
  messages().clear();
  resetBrushesCategory();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Current category is not default. Can not be reset! | Warning");
}

TEST(BrushArrangeRewrite, ANameHoldingANulLeavesTheFileAlone) {
  const fs::path folder = cvtest::freshFolder("arrange");
  // Each call writes the same "brush.dat", so the checks on the plain name have to be finished
  // before the second brush is saved.
  const auto saved = [&](const std::wstring& name) {
    const fs::path file = folder / "brush.dat";
    _brush b;
    b.init();
    b.name = name;
    // 77 is a marker that the rewrite has to replace, so a call that did nothing would be noticed.
    b.arrange = 77;
    EXPECT_TRUE(b.saveBrush(wide(file.string()).c_str()));
    b.destructor();
    return file;
  };
  // A plain name: the stored position becomes the category's brush count.
  const fs::path plain = saved(L"AB");
  resaveBrushArrange(wide(plain.string()), 0);
  _brush read;
  read.init();
  ASSERT_TRUE(read.loadBrush(wide(plain.string()).c_str()));
  EXPECT_EQ(read.arrange, howMuchBrushesInGroup(0));
  EXPECT_EQ(read.name, L"AB");
  read.destructor();

  // The same name stored with a NUL inside is read as "A"; the offset would
  // land two bytes into the field before the position.
  const fs::path file = saved(L"AXB");
  std::vector<uint8_t> bytes = readBytes(file);
  const uint8_t stored[] = {'A', 0, 'X', 0, 'B', 0};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(stored), std::end(stored));
  ASSERT_NE(at, bytes.end());
  // The name is stored with two bytes per character, so at[2] is the low byte of 'X'. Clearing it
  // turns the character into a NUL without changing the file's length.
  at[2] = 0;
  writeBytes(file, bytes);
  resaveBrushArrange(wide(file.string()), 0);
  // Comparing the whole file shows that nothing was written at all, neither at the position nor in
  // front of it.
  EXPECT_EQ(readBytes(file), bytes);
}
