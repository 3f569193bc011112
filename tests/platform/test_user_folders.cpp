// The user data folder under a non-ASCII home, the file and folder
// operations, the listings and the deletion of folder trees.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"

namespace fs = std::filesystem;

namespace {

// Exercises the folder and file functions on real folders under a home whose name is Cyrillic, so
// a lossy conversion of a path fails at once. The fixture points HOME at a fresh folder, lets
// GETProfilePath derive profilePath from it, and creates that folder before the test adds files.
// Message boxes are diverted to a list that tests can inspect. HOME, profilePath, strPath and the
// message hook are shared by the whole process, so they are set in order and restored afterwards.
// The last tests run without the fixture and change the environment themselves.
struct Shown {
  std::wstring text, caption;
};
std::vector<Shown> g_shown;

// Copies both texts, so they stay readable after the caller's strings are gone, and returns at
// once so that no test waits for a click.
int recordBox(const wchar_t* text, const wchar_t* caption, int) {
  g_shown.push_back({text, caption});
  return 0;
}

// Runs a test under a home folder whose name is Cyrillic, with the user data
// folder created, and answers message boxes without showing them.
class CyrillicHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home = cvtest::freshFolder("Домашняя папка");
    // HOME has to be set before GETProfilePath, which reads it to build the path.
    setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(GETProfilePath());
    // The path ends in a slash, so tests append names to it directly.
    user = std::wstring(profilePath);
    ASSERT_TRUE(myCreateFolder(user));
    g_shown.clear();
    messageBoxHook = recordBox;
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    // HOME goes back first; the call after it then rebuilds profilePath, which would otherwise
    // still name this test's folder.
    setenv("HOME", cvtest::homeDir().c_str(), 1);
    GETProfilePath();
  }
  // Creates a file under the user data folder through the program's own open.
  void touch(const std::wstring& rel) {
    FILE* f = _wfopen(user + rel, L"wb");
    ASSERT_NE(f, nullptr) << std::string(rel.begin(), rel.end());
    std::fputs("x", f);
    std::fclose(f);
  }
  std::vector<std::wstring> listFiles(const std::wstring& pattern, int32_t capacity) {
    // One element more than the capacity serves as a guard: a listing that writes too far would
    // overwrite it.
    std::vector<std::wstring> items(size_t(capacity) + 1, L"untouched");
    _filelist list{items.data()};
    const int32_t n = createFileList(pattern, &list, capacity);
    EXPECT_EQ(items[size_t(capacity)], L"untouched");  // nothing past the capacity
    items.resize(size_t(n));
    return items;
  }

  std::string home;
  std::wstring user;
};

TEST_F(CyrillicHome, UserFolderIsHomeFollowedByCorvendale) {
  EXPECT_EQ(user, stringToWstring(home) + L"/Corvendale/");
  EXPECT_TRUE(isDirectoryExists(user));
  EXPECT_TRUE(fs::is_directory(home + "/Corvendale"));
  EXPECT_FALSE(myCreateFolder(user));  // exists already
  // Unlike the user folder, this path has no slash at its end.
  EXPECT_EQ(getDocumentsFolder(), stringToWstring(home));

  ASSERT_TRUE(appPath(L"Data/opt.dat"));
  EXPECT_EQ(std::wstring(strPath), user + L"Data/opt.dat");
}

TEST_F(CyrillicHome, FilesAreCreatedRenamedListedAndDeleted) {
  for (const wchar_t* name : {L"b.dat", L"a.dat", L".hidden.dat", L"c.txt", L"x.data",
                              L"Кисть.dat", L"a.dat.bak"})
    touch(name);
  ASSERT_TRUE(fs::exists(fs::path(home) / "Corvendale" / "Кисть.dat"));

  ASSERT_TRUE(appPath(L"*.dat"));
  // Copied, because strPath is one shared buffer that the next appPath call overwrites.
  const std::wstring pattern = strPath;
  // Five of the seven names count. The hidden file and c.txt are left out, while x.data and
  // a.dat.bak are in, because the mask accepts .dat anywhere in a name.
  EXPECT_EQ(countupFilesInFolder(pattern), 5);
  EXPECT_EQ(listFiles(pattern, 5),
            (std::vector<std::wstring>{L"a.dat", L"a.dat.bak", L"b.dat", L"x.data", L"Кисть.dat"}));

  EXPECT_TRUE(myRenameFile(user + L"c.txt", user + L"Новый.dat"));
  EXPECT_TRUE(myRenameFile(user + L"b.dat", user + L"c.dat"));
  // Renaming c.txt adds a sixth match; b.dat only changes its place in the sorted list.
  EXPECT_EQ(listFiles(pattern, 6),
            (std::vector<std::wstring>{L"a.dat", L"a.dat.bak", L"c.dat", L"x.data", L"Кисть.dat",
                                       L"Новый.dat"}));

  EXPECT_TRUE(myDeleteFile(user + L"Кисть.dat"));
  EXPECT_FALSE(myDeleteFile(user + L"Кисть.dat"));
  EXPECT_FALSE(fs::exists(fs::path(home) / "Corvendale" / "Кисть.dat"));
  EXPECT_EQ(countupFilesInFolder(pattern), 5);
}

TEST_F(CyrillicHome, ListingsStayWithinTheCallersCapacity) {
  for (const wchar_t* name : {L"1.png", L"2.png", L"3.png"}) touch(name);
  const std::wstring pattern = user + L"*.png";
  // When the list is full, the names kept are the first ones in sorted order.
  EXPECT_EQ(listFiles(pattern, 2), (std::vector<std::wstring>{L"1.png", L"2.png"}));
  EXPECT_TRUE(listFiles(pattern, 0).empty());

  std::vector<std::wstring> folders(2, L"untouched");
  _filelist list{folders.data()};
  int32_t count = -1;
  for (const wchar_t* f : {L"A", L"B", L"C"}) ASSERT_TRUE(myCreateFolder(user + f));
  createFolderList(user + L"*", &list, count, 1);
  // The count is the number of entries stored, not the three folders that exist.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(folders[0], L"A");
  EXPECT_EQ(folders[1], L"untouched");
}

TEST_F(CyrillicHome, FolderListHoldsOnlySubFolders) {
  ASSERT_TRUE(myCreateFolder(user + L"Brush"));
  ASSERT_TRUE(myCreateFolder(user + L"Brush/Settings"));
  for (const wchar_t* f : {L"Brush/Settings/Мягкие", L"Brush/Settings/Basic",
                           L"Brush/Settings/.trash"})
    ASSERT_TRUE(myCreateFolder(user + f));
  touch(L"Brush/Settings/plain.dat");

  ASSERT_TRUE(appPath(L"Brush/Settings/*"));
  std::vector<std::wstring> items(10);
  _filelist list{items.data()};
  int32_t count = -1;
  createFolderList(strPath, &list, count, 10);
  // The hidden .trash and the file plain.dat are left out, which leaves two folders in sorted
  // order.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(items[0], L"Basic");
  EXPECT_EQ(items[1], L"Мягкие");
  // Without a mask every visible entry, files and folders alike, counts.
  EXPECT_EQ(countupFilesInFolder(strPath), 3);

  // The count still holds 2 from the call above, so a missing folder must set it to 0 itself.
  createFolderList(user + L"Missing/*", &list, count, 10);
  EXPECT_EQ(count, 0);
}

TEST_F(CyrillicHome, MissingFoldersListNothing) {
  std::vector<std::wstring> items(1, L"untouched");
  _filelist list{items.data()};
  EXPECT_EQ(countupFilesInFolder(user + L"Gradients/*.dat"), 0);
  EXPECT_EQ(createFileList(user + L"Gradients/*.dat", &list, 1), 0);
  EXPECT_EQ(items[0], L"untouched");
}

TEST_F(CyrillicHome, DotInAFolderNameDoesNotBecomeTheMask) {
  ASSERT_TRUE(myCreateFolder(user + L"v1.2"));
  touch(L"v1.2/one");
  touch(L"v1.2/two.png");
  EXPECT_EQ(countupFilesInFolder(user + L"v1.2/*"), 2);
  EXPECT_EQ(countupFilesInFolder(user + L"v1.2/*.png"), 1);
}

TEST_F(CyrillicHome, OverlongPathsAreRefusedNotShortened) {
  // The file name alone is legal (220 bytes); with its folder the path is
  // past the 255 bytes an open takes.
  const std::wstring name(110, L'Ж');
  EXPECT_EQ(_wfopen(user + name, L"wb"), nullptr);
  EXPECT_FALSE(myCreateFolder(user + name));
  // A shortened name would have left a file or folder behind here.
  EXPECT_TRUE(fs::is_empty(home + "/Corvendale"));

  // A result that does not fit the shared buffer empties it.
  ASSERT_TRUE(appPath(L"x"));
  // This text fills the buffer by itself, so there is no room for the folder in front of it.
  EXPECT_FALSE(appPath(std::wstring(kPathChars, L'a')));
  EXPECT_EQ(strPath[0], 0);
  EXPECT_FALSE(appPathExe(std::wstring(kPathChars, L'a')));
  EXPECT_EQ(strPath[0], 0);
}

TEST_F(CyrillicHome, ModificationTimeIsReadInSeconds) {
  touch(L"t.dat");
  // Access time comes first and modification time second; the two differ by 123 seconds so that a
  // mix-up shows.
  utimbuf times{1700000000, 1700000123};
  ASSERT_EQ(utime((home + "/Corvendale/t.dat").c_str(), &times), 0);
  EXPECT_EQ(getFileDateTime(user + L"t.dat"), 1700000123);
  EXPECT_EQ(getFileDateTime(user + L"none.dat"), 0);
  EXPECT_FALSE(isDirectoryExists(user + L"t.dat"));
}

TEST_F(CyrillicHome, DeletingATreeRemovesLinksWithoutFollowingThem) {
  // This folder lies outside the tree and is reached only through links, so its files must survive
  // the deletion.
  const std::string outside = cvtest::freshFolder("снаружи");
  std::ofstream(outside + "/keep.txt") << "keep";
  fs::create_directory(outside + "/inner");
  std::ofstream(outside + "/inner/deep.txt") << "deep";

  const std::string tree = home + "/Corvendale/Дерево";
  fs::create_directories(tree + "/sub/subsub");
  std::ofstream(tree + "/a.dat") << "a";
  std::ofstream(tree + "/sub/subsub/b.dat") << "b";
  fs::create_directory_symlink(outside, tree + "/sub/link");
  fs::create_symlink(outside + "/keep.txt", tree + "/filelink");

  EXPECT_TRUE(DeleteFolderFULL(user + L"Дерево"));
  // symlink_status looks at the path itself and does not follow a link, so even a dangling link
  // left here would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
  EXPECT_TRUE(fs::exists(outside + "/inner/deep.txt"));
  EXPECT_TRUE(g_shown.empty());

  // A link given as the folder itself is removed as the link.
  fs::create_directory_symlink(outside, home + "/Corvendale/link");
  // With a slash at the end, the system would resolve the link to the folder behind it. The link
  // alone must go, and the outside files must stay.
  EXPECT_TRUE(DeleteFolderFULL(user + L"link/"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(home + "/Corvendale/link")));
  EXPECT_TRUE(fs::exists(outside + "/inner/deep.txt"));
}

TEST_F(CyrillicHome, HiddenFileKeepsTheFolderAndShowsItsPath) {
  const std::string tree = home + "/Corvendale/Скрытая";
  fs::create_directory(tree);
  std::ofstream(tree + "/.hidden") << "h";
  std::ofstream(tree + "/shown.dat") << "s";

  // The deletion does not see the hidden file, so the folder is not empty and cannot be removed.
  // Nothing is rolled back: shown.dat is already gone when the failure is reported.
  EXPECT_FALSE(DeleteFolderFULL(user + L"Скрытая"));
  EXPECT_TRUE(fs::exists(tree + "/.hidden"));
  EXPECT_FALSE(fs::exists(tree + "/shown.dat"));
  ASSERT_EQ(g_shown.size(), 1u);
  // The path is the text of the box and the message is its caption.
  EXPECT_EQ(g_shown[0].text, user + L"Скрытая");
  EXPECT_EQ(g_shown[0].caption, L"Can not delete folder at:");
}

TEST(UserFolders, WithoutHomeThePasswordEntryGivesTheFolder) {
  const std::string saved = std::getenv("HOME");
  unsetenv("HOME");
  const bool ok = GETProfilePath();
  // The result is copied and HOME restored before any check, since a failed ASSERT returns at once
  // and would leave later tests without a home.
  const std::wstring got = profilePath;
  setenv("HOME", saved.c_str(), 1);
  GETProfilePath();

  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  ASSERT_TRUE(ok);
  EXPECT_EQ(got, stringToWstring(pw->pw_dir) + L"/Corvendale/");
}

TEST(UserFolders, InstalledDataFolderFollowsTheEnvironment) {
  const std::string saved = std::getenv("CORVENDALE_DATA");
  EXPECT_EQ(getExePath(L"/Defaults/font.ttf"), stringToWstring(saved) + L"/Defaults/font.ttf");
  unsetenv("CORVENDALE_DATA");
  // Without the variable, the fixed system folder is used; the argument brings its own leading
  // slash.
  EXPECT_EQ(getExePath(L"/Cursors/main.png"), L"/usr/share/corvendale/Cursors/main.png");
  ASSERT_TRUE(appPathExe(L"/Local/English.txt"));
  EXPECT_EQ(std::wstring(strPath), L"/usr/share/corvendale/Local/English.txt");
  setenv("CORVENDALE_DATA", saved.c_str(), 1);
  EXPECT_EQ(getFontsDir(), L"/usr/share/fonts/");
}

TEST(UserFolders, ExtensionIncludesTheDot) {
  struct Case {
    const wchar_t* path;
    const wchar_t* ext;
  };
  // The last dot counts, so x.tar.gz gives .gz. A path with no dot comes back whole, which means
  // an empty result does not stand for a missing extension.
  const Case cases[] = {{L"a/b.png", L".png"},
                        {L"a/b", L"a/b"},
                        {L".png", L".png"},
                        {L"", L""},
                        {L"Gradients/*.dat", L".dat"},
                        {L"x.tar.gz", L".gz"}};
  for (const Case& c : cases) EXPECT_EQ(getExtensionFromPath(c.path), c.ext) << c.path;
}

}  // namespace
