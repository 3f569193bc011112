// "Data/folders.dat": the layout, the round trip through the forms' and the
// textures' folder rows, renamed folders, and damaged files that must change
// nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "../ui_fixture.h"
#include "brush/brush_globals.h"
#include "library/library_globals.h"
#include "platform/user_folders.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"

namespace {

using _entry = _saveFolderNames::_saveFolderNamesfolder;

// At namespace scope so that the message hook, which captures nothing, can write to it.
std::wstring lastMessage;

class FolderStatesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(GETProfilePath());
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    path = std::wstring(profilePath) + L"Data/folders.dat";
    myDeleteFile(path);
    lastMessage.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      lastMessage = text;
      return 1;
    };
    saveFolderNames = _saveFolderNames();
    forms.owner = 12, textures.owner = 14;
    // Ties the fixture's own sheets to windows 12 and 14. The folder lists are filled before the
    // two init calls below, which build the rows from them.
    setWndSheets(12, &forms, 1);
    setWndSheets(14, &textures, 1);
    numberOfBrforms = numberOfTextures = 0;
    brformFolders = {L"Pens", L"Inks"};
    brformFolderCount = 2;
    textureFolders = {L"Pens"};
    forms.initForBrforms(false);
    textures.initForTextures();
  }
  void TearDown() override {
    // The sheets are members of the fixture, so the windows must let go of them before it is
    // destroyed.
    setWndSheets(12, nullptr, 0);
    setWndSheets(14, nullptr, 0);
    myDeleteFile(path);
    UiTest::TearDown();
  }
  void writeBytes(const std::vector<uint8_t>& b) {
    FILE* f = _wfopen(path, L"wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  // One letter for each folder row, o for open and c for closed, forms before the bar and textures
  // after it: "co|o" is Pens closed, Inks open, and the texture folder open.
  std::string states() {
    std::string s;
    for (int i = 0; i < forms.folderCount; i++) s += forms.folders[i].open ? 'o' : 'c';
    s += '|';
    for (int i = 0; i < textures.folderCount; i++) s += textures.folders[i].open ? 'o' : 'c';
    return s;
  }
  _sheet forms, textures;
  std::wstring path;
};

TEST_F(FolderStatesTest, TheFileRoundTripsAndFormsAndTexturesKeepSeparateStates) {
  // The layout is a four-byte version, then a block for forms and one for textures. A block is a
  // four-byte count, then for each folder a four-byte name length, two bytes per character and one
  // open byte. Here that makes 4 + 4 + 4 + 4 + 1 + 4 = 21 bytes, low byte first.
  const std::vector<uint8_t> bytes = _saveFolderNames::serialise({{L"Ab", 0}}, {});
  const std::vector<uint8_t> expected = {0xE6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'A', 0, 'b', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);

  forms.folders[0].open = 0;  // the form folder "Pens" closed, the texture folder "Pens" open
  ASSERT_TRUE(saveFolderNames.save());
  // Both Pens rows are flipped and the saver is replaced by an empty one, so the expected states
  // can only come from the file.
  forms.folders[0].open = 1;
  textures.folders[0].open = 0;
  saveFolderNames = _saveFolderNames();
  ASSERT_TRUE(saveFolderNames.load());
  EXPECT_EQ(states(), "co|o");
  EXPECT_TRUE(lastMessage.empty());
  // No temporary file stays behind.
  EXPECT_EQ(_wfopen(path + L".tmp", L"rb"), nullptr);
}

TEST_F(FolderStatesTest, AFolderRenamedOnDiskComesBackOpen) {
  forms.folders[0].open = forms.folders[1].open = 0;
  ASSERT_TRUE(saveFolderNames.save());
  brformFolders = {L"Brushes", L"Inks"};  // "Pens" renamed
  // Rows are matched by name, not by position: Brushes takes the place of the closed Pens yet
  // opens, while Inks stays closed.
  forms.initForBrforms(false);
  EXPECT_EQ(states(), "oc|o");
  // Rows keep their own copy of the name: the library's list may change under them.
  brformFolders.assign(50, L"Other");
  EXPECT_EQ(forms.folders[0].name, L"Brushes");
}

TEST_F(FolderStatesTest, DamagedFilesAreRefusedWithAMessageAndChangeNothing) {
  // 51 bytes: 4 for the version, 4 + 13 + 13 for the forms, 4 + 13 for the textures. Cutting at 13
  // ends one byte into the first name; dropping the last 15 leaves two bytes of the texture count.
  const std::vector<uint8_t> good = _saveFolderNames::serialise({{L"Pens", 0}, {L"Inks", 0}}, {{L"Pens", 0}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut inside a name", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"a count of -1", {0xE6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a count of 1000000", {0xE6, 0, 0, 0, 0x40, 0x42, 0x0F, 0x00, 0, 0, 0, 0}},
      {"a name length past the end", {0xE6, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'A', 0, 1}},
      {"the texture block missing", std::vector<uint8_t>(good.begin(), good.end() - 15)},
      {"only the version", {0xE6, 0, 0, 0}},
  };
  // A marker entry. The file cut in its texture block still has two whole form entries, so a load
  // that stored them while reading would make the size 2 instead of 1.
  saveFolderNames.forms = {{L"Inks", 1}};
  for (const Case& c : cases) {
    writeBytes(c.bytes);
    lastMessage.clear();
    EXPECT_FALSE(saveFolderNames.load()) << c.what;
    EXPECT_NE(lastMessage.find(L"folders.dat"), std::wstring::npos) << c.what;
    EXPECT_EQ(states(), "oo|o") << c.what;
    ASSERT_EQ(saveFolderNames.forms.size(), 1u) << c.what;
    EXPECT_TRUE(saveFolderNames.textures.empty()) << c.what;
  }
}

TEST_F(FolderStatesTest, AMissingFileChangesNothingSilently) {
  // SetUp has deleted the file, so load() fails without a message. Closing a row first shows that
  // the failure doesn't reset rows to open either.
  forms.folders[1].open = 0;
  EXPECT_FALSE(saveFolderNames.load());
  EXPECT_TRUE(lastMessage.empty());
  EXPECT_EQ(states(), "oc|o");
}

}  // namespace
