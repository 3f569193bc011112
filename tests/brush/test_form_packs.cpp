// Form packs: folders and packs created, stored and read back under
// "Brush/Packs/", refused folder names, and damaged pack files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "brush/form_packs.h"
#include "forms_test_support.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

using brushtest::Bytes;

// Drives a pack store through create, save, load and delete, and checks its fields against the
// files that appear or vanish on disk. SetUp needs the profile path before it can empty the packs
// folder; it then points irf at a local interface, fills brformf with three known forms and gives
// the store its slot 0, so the first pack a test makes lands in slot 1. In memory a pack refers to
// forms by their index in brformf, while its file holds their ids, so the tests compare both sides
// of that translation.
class FormPacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    packsDir = cvtest::freshFolder("Corvendale/Brush/Packs");
    kept = irf;
    irf = &ui;
    brformf.resize(3);
    numberOfBrforms = 3;
    const int32_t ids[3] = {5000001, 5000002, 5000003};
    for (int i = 0; i < 3; ++i) {
      brformf[size_t(i)].id = ids[i];
      // Form 0 is absent so that a new pack filled with the first present form holds 1s, which
      // zeroed memory could not imitate.
      brformf[size_t(i)].present = i > 0;  // the first present form is 1
    }
    // The loader's built-in slot 0.
    store.packs.resize(1);
    store.packCount = 1;
  }
  // irf points at a member of this fixture, so it must be put back before the fixture is
  // destroyed.
  void TearDown() override { irf = kept; }
  static bool isFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  static bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
  }
  // A pack's path is relative to the packs folder, such as "A/..." for folder A.
  std::string file(const _pack& p) const { return packsDir + "/" + brushtest::narrow(p.path); }

  formtest::LibraryScope lib;
  _brformspacks store;
  std::string packsDir;
  _INTERFACE ui;
  _INTERFACE* kept = nullptr;
};

TEST_F(FormPacks, FolderStartsWithOnePackThatIsSavedAndReadBack) {
  ASSERT_TRUE(store.createFolderForPacks(L"A"));
  EXPECT_TRUE(isFolder(packsDir + "/A"));
  ASSERT_EQ(store.packFolderCount, 1);
  ASSERT_EQ(store.packCount, 2);
  const _pack& p = store.packs[1];
  EXPECT_EQ(p.folder, 0);
  EXPECT_EQ(p.path.substr(0, 2), L"A/");
  EXPECT_EQ(p.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.forms[i], 1);

  store.packs[1].forms[2] = 2;
  store.packs[1].name = L"mine";
  store.save();
  const auto bytes = brushtest::readBytes(brushtest::widen(file(p)));
  // Three 4-byte numbers (version, form count, name length), two bytes for each of the 4
  // characters of "mine", then three 4-byte ids: 12 + 8 + 12 = 32 bytes, with the ids starting at
  // byte 20.
  ASSERT_EQ(bytes.size(), 12u + 2 * 4 + 3 * 4);
  EXPECT_EQ(brushtest::i32At(bytes, 0), 142);
  EXPECT_EQ(brushtest::i32At(bytes, 4), 3);
  EXPECT_EQ(brushtest::i32At(bytes, 20), 5000002);
  // The third id, at 20 + 2 * 4: index 2 was stored as the id of brformf[2].
  EXPECT_EQ(brushtest::i32At(bytes, 28), 5000003);

  _brformspacks again;
  // The test sets nothing in this second store, so the values checked below have to come from the
  // file; id 5000003 turns back into index 2.
  ASSERT_TRUE(again.load(brushtest::widen(file(p)), 1));
  EXPECT_EQ(again.packs[1].name, L"mine");
  EXPECT_EQ(again.packs[1].count, 3);
  EXPECT_EQ(again.packs[1].forms[2], 2);

  // A second pack in the selected folder.
  store.newPreset();
  EXPECT_EQ(store.packCount, 3);
  EXPECT_EQ(store.packs[2].path.substr(0, 2), L"A/");
}

TEST_F(FormPacks, BadFolderNamesAreRefused) {
  for (const wchar_t* name : {L"", L".", L"..", L"a/b", L"../x", L"a\\b"}) {
    SCOPED_TRACE(brushtest::narrow(name));
    EXPECT_FALSE(store.createFolderForPacks(name));
    // A refusal must leave nothing half made: no folder entry and no starting pack.
    EXPECT_EQ(store.packFolderCount, 0);
    EXPECT_EQ(store.packCount, 1);
  }
  EXPECT_FALSE(exists(packsDir + "/a"));
  // "../x" would have landed beside the packs folder, outside it.
  EXPECT_FALSE(exists(packsDir + "/../x"));
  // A folder that already exists cannot be created again.
  ASSERT_TRUE(store.createFolderForPacks(L"B"));
  EXPECT_FALSE(store.createFolderForPacks(L"B"));
  EXPECT_EQ(store.packFolderCount, 1);
}

TEST_F(FormPacks, NoFolderNoPack) {
  brushtest::MessageCapture messages;
  store.newPreset();
  EXPECT_EQ(store.packCount, 1);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], L"You must create folder thirst | Corvendale");
}

TEST_F(FormPacks, EmptyPackRoundTripsAndSlotZeroIsNeverWritten) {
  Bytes b;
  b.i32(142).i32(0).wstr(L"empty");
  ASSERT_TRUE(isFolder(cvtest::freshFolder("Corvendale/Brush/Packs/F")));
  brushtest::writeBytes(packsDir + "/F/1.dat", b.b);
  store.packFolders = {{L"F", 1}};
  store.packFolderCount = 1;
  store.packs.resize(2);
  store.packCount = 2;
  // load gets a full path, but save works from the slot's own relative path, so the hand-built
  // slot needs one.
  store.packs[1].path = L"F/1.dat";
  ASSERT_TRUE(store.load(brushtest::widen(packsDir + "/F/1.dat"), 1));
  EXPECT_EQ(store.packs[1].count, 0);
  store.packs[0].path = L"F/zero.dat";
  // Slot 0 now has a path and counts as present, so its position is the one thing left to keep
  // save from writing it.
  store.packs[0].present = 1;
  store.save();
  EXPECT_EQ(brushtest::readBytes(brushtest::widen(packsDir + "/F/1.dat")), b.b);
  EXPECT_FALSE(exists(packsDir + "/F/zero.dat"));
}

TEST_F(FormPacks, DeletedPackIsNotWrittenAgain) {
  ASSERT_TRUE(store.createFolderForPacks(L"D"));
  // The file has to exist first, or the check after the deletion would prove nothing.
  store.save();
  const std::string path = file(store.packs[1]);
  ASSERT_TRUE(exists(path));
  store.currentPack = 1;
  store.deleteCurrentPreset();
  EXPECT_FALSE(exists(path));
  // The slot stays in the list marked absent, the selection falls back to slot 0, and a later save
  // must skip the absent slot instead of bringing the file back.
  EXPECT_EQ(store.packs[1].present, 0);
  EXPECT_EQ(store.currentPack, 0);
  store.save();
  EXPECT_FALSE(exists(path));
}

TEST_F(FormPacks, DeletingAFolderRemovesItAndItsPacks) {
  ASSERT_TRUE(store.createFolderForPacks(L"X"));
  ASSERT_TRUE(store.createFolderForPacks(L"Y"));
  store.save();
  // Index 0 is X, created first; its starting pack is slot 1 and Y's is slot 2.
  packFolder = 0;
  store.deletePacksFolder();
  EXPECT_FALSE(exists(packsDir + "/X"));
  EXPECT_TRUE(isFolder(packsDir + "/Y"));
  // X's entry is marked instead of erased, so Y keeps index 1.
  EXPECT_EQ(store.packFolders[0].exists, 0);
  EXPECT_EQ(store.packs[1].present, 0);
  EXPECT_EQ(store.packs[2].present, 1);
  EXPECT_EQ(store.packs[0].present, 1);  // the built-in pack stays
}

TEST_F(FormPacks, DamagedPackFilesAreRefused) {
  brushtest::MessageCapture messages;
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each row breaks a different length. 0x7FFFFFFF ids of 4 bytes would also overflow a 32-bit
  // size, and the short name announces 50 characters with no bytes behind them.
  const Row rows[] = {
      {"negative count", Bytes().i32(142).i32(-1).wstr(L"x").b},
      {"count past the end", Bytes().i32(142).i32(0x7FFFFFFF).wstr(L"x").i32(5000001).b},
      {"short name", Bytes().i32(142).i32(1).i32(50).b},
      {"truncated", Bytes().i32(142).b},
  };
  store.packs.resize(2);
  store.packs[1].name = L"kept";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::wstring path = brushtest::writeBytes(packsDir + "/bad.dat", r.bytes);
    EXPECT_FALSE(store.load(path, 1));
    EXPECT_EQ(store.packs[1].name, L"kept");
    // 3 is the count a new slot starts with. Together with the kept name it shows that load checks
    // the file before it touches the slot.
    EXPECT_EQ(store.packs[1].count, 3);
  }
  EXPECT_EQ(messages.texts().size(), 4u);
  EXPECT_EQ(messages.texts()[0], L"Can not load pack.dat | Error");
  EXPECT_FALSE(store.load(L"/nonexistent/p.dat", 1));

  // More than 60 forms: the first 60 are kept; an unknown id is form 0.
  Bytes many;
  many.i32(142).i32(70).wstr(L"many");
  for (int i = 0; i < 70; ++i) many.i32(i == 0 ? 77 : 5000003);
  ASSERT_TRUE(store.load(brushtest::writeBytes(packsDir + "/many.dat", many.b), 1));
  // A count that is too large but backed by real data is cut to 60, not refused like the rows
  // above.
  EXPECT_EQ(store.packs[1].count, 60);
  EXPECT_EQ(store.packs[1].forms[0], 0);
  EXPECT_EQ(store.packs[1].forms[59], 2);
}

}  // namespace
