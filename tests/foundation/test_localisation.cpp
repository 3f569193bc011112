// The interface texts and the language files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::wstring> shown;

int recordShown(const wchar_t* text, const wchar_t*, int) {
  shown.push_back(text);
  return 1;
}

// A user data folder and a data folder of its own holding the fixture
// language files; the language is chosen by writing "language.txt".
class LanguageTest : public ::testing::Test {
 protected:
  fs::path user;
  fs::path data;
  std::string savedData;

  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    user = fs::path(cvtest::homeDir()) / "Corvendale";
    fs::create_directories(user);
    fs::remove(user / "language.txt");
    data = cvtest::freshFolder("loc-data");
    fs::create_directories(data / "Local");
    fs::path fixtures = fs::path(cvtest::sourceDir()) / "tests/foundation/fixtures/Local";
    for (const char* f : {"English.txt", "German.txt"})
      fs::copy_file(fixtures / f, data / "Local" / f);
    // The English tips, which every language falls back to.
    fs::create_directories(data / "Tooltips");
    fs::copy_file(fs::path(cvtest::sourceDir()) / "data/Tooltips/t-English.txt",
                  data / "Tooltips/t-English.txt");
    savedData = std::getenv("CORVENDALE_DATA") ? std::getenv("CORVENDALE_DATA") : "";
    setenv("CORVENDALE_DATA", data.c_str(), 1);
    messageBoxHook = recordShown;
    shown.clear();
  }
  void TearDown() override {
    setenv("CORVENDALE_DATA", savedData.c_str(), 1);
    messageBoxHook = nullptr;
    delete[] wnd;
    wnd = nullptr;
  }

  void choose(const std::string& bytes) const {
    std::ofstream out(user / "language.txt", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static bool allEmpty() {
    for (int n = 0; n < kLocTexts; n++)
      if (loc[n * kLocTextChars] != 0) return false;
    return true;
  }
};

}  // namespace

TEST_F(LanguageTest, LinesOfALanguageFile) {
  choose("English");
  loadLoc();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(YaHei, 0);
  struct Case {
    int n;
    std::wstring text;
  };
  const Case cases[] = {
      {1, L"One"},                              // text before the first '#' is skipped
      {594, L"Please wait"},
      {595, L"Please wait\n"},                  // no closing '#': the line break stays
      {7, L"Seven"},                            // '#007##' leaves the entry alone
      {12, L"Twelve"},                          // '#12a#' reads as 12
      {0, L""},                                 // '#-01#' changes nothing
      {849, L""},                               // nor does '#850#'
      {300, L"Пожалуйста, подождите"},
      {200, std::wstring(249, L'x')},           // cut to what one read holds
  };
  for (const Case& c : cases) EXPECT_EQ(std::wstring(locText(c.n)), c.text) << "text " << c.n;
}

// A "language.txt" that names no language would leave every caption empty:
// English is loaded instead, and the user is told.
TEST_F(LanguageTest, AChoiceOfNoLanguageLoadsEnglishAndSaysSo) {
  const std::wstring noLanguage = L"language.txt names no known language: English is used";
  struct Case {
    const char* what;
    const char* languageTxt;  // nullptr: no "language.txt"
    std::string bytes;
    std::vector<std::wstring> messages;
  };
  const Case cases[] = {
      {"unknown name", "", "Klingon", {noLanguage}},
      {"name and a line end", "", "German\n", {noLanguage}},
      {"lower case", "", "english", {noLanguage}},
      {"empty file", "", "", {noLanguage}},
      {"10,000 bytes", "", std::string(10000, 'G'), {noLanguage}},
      {"no file", nullptr, "", {L"Can not load language.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    choose("German");
    loadLoc();
    ASSERT_EQ(std::wstring(locText(100)), L"Öffnen");
    if (c.languageTxt)
      choose(c.bytes);
    else
      fs::remove(user / "language.txt");
    shown.clear();
    loadLoc();
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(std::wstring(locText(100)), L"Open");
    EXPECT_EQ(std::wstring(locText(594)), L"Please wait");
    EXPECT_EQ(YaHei, 0);
  }
}

TEST_F(LanguageTest, AMissingLanguageFileLeavesEveryTextEmpty) {
  choose("Italian");  // a language, but not installed here
  loadLoc();
  EXPECT_EQ(shown, std::vector<std::wstring>{L"Can not load language file"});
  EXPECT_TRUE(allEmpty());
}

// Bad lines cost nothing but themselves: a line far longer than one read, a
// broken UTF-8 sequence, a number out of range.
TEST_F(LanguageTest, ABadLineCostsNoOtherText) {
  std::ofstream(data / "Local/German.txt", std::ios::binary)
      << "#000#Pinsel#\n"
      << "#001#" << std::string(10000, 'x') << "#\n"
      << "#002#Zw\xC3\x28i#\n"
      << "#999#x#\n"
      << "#003#Drei#\n";
  choose("German");
  loadLoc();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(std::wstring(locText(0)), L"Pinsel");
  EXPECT_EQ(std::wstring(locText(1)), std::wstring(249, L'x'));
  EXPECT_EQ(std::wstring(locText(2)), L"Zw\xFFFD(i");
  EXPECT_EQ(std::wstring(locText(3)), L"Drei");
}

TEST_F(LanguageTest, FontFamilyFollowsTheLanguage) {
  struct Case {
    const char* name;
    int yaHei;
  };
  for (Case c : {Case{"Japanese", 1}, Case{"Chinese", 1}, Case{"Russian", 3},
                 Case{"Korean", 4}, Case{"Polish", 0}, Case{"English", 0}}) {
    if (c.name != std::string("English"))
      std::ofstream(data / "Local" / (std::string(c.name) + ".txt")) << "#001#x#\n";
    choose(c.name);
    loadLoc();
    EXPECT_EQ(YaHei, c.yaHei) << c.name;
    EXPECT_EQ(std::wstring(locText(1)), c.name == std::string("English") ? L"One" : L"x");
  }
}

TEST_F(LanguageTest, SwitchingTheLanguageRelabelsOnlyCaptionsFromTheOldTexts) {
  choose("English");
  loadLoc();
  wnd = new _wnd[kWindowCount];
  std::vector<_cheack>& menuItems = wnd[29].items;
  std::vector<_cheack>& panelItems = wnd[23].items;
  menuItems.resize(1);
  panelItems.resize(2);
  std::wstring& menu = menuItems[0].text;  // a caption taken from the texts
  std::wstring& typed = panelItems[0].text;  // a caption the user typed
  std::wstring& same = panelItems[1].text;   // typed, but equal to an old text
  menu = locText(100);
  typed = L"My brushes";
  same = L"Close";
  const wchar_t* text594 = locText(594);

  choose("German");
  loadLoc();
  EXPECT_EQ(menu, L"Öffnen");
  EXPECT_EQ(typed, L"My brushes");
  EXPECT_EQ(same, L"Schließen");
  // Texts are replaced in place: pointers into the table stay valid.
  EXPECT_EQ(locText(594), text594);
  EXPECT_EQ(std::wstring(text594), L"Bitte warten");
}

TEST_F(LanguageTest, FirstRunWritesEnglishOnlyWhenThereIsNoChoice) {
  createDefaultLanguageFile();
  std::ifstream in(user / "language.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "English");

  choose("German");
  createDefaultLanguageFile();
  std::ifstream again(user / "language.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "German");
}
