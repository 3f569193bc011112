// The ABR import command over a real library on disk: forms in a folder
// named after the set, brushes made from them, the overwrite question, and
// set names that could leave the form folder.
#include <deque>

#include "abr_writer.h"
#include "app/abr_import.h"
#include "brush/brush.h"
#include "brush/tip_forms.h"
#include "library_test_support.h"
#include "platform/file_choosers.h"
#include "stb_image.h"

using namespace libtest;
using namespace abrtest;

namespace {

// Runs the import command with its dialogs replaced by hooks: chosen() supplies the path,
// answers() the replies, and messages() keeps what was asked. Each test starts the library, notes
// the counts and files, writes a set to disk, imports it and compares again. The queue, the path
// and the messages are static and outlive a test, so they have to be reset where a test relies on
// them. The tests need a GL context.
std::deque<int>& answers() {
  static std::deque<int> a;
  return a;
}
// Questions are answered in turn (Yes when none are left) and kept.
int answerInTurn(const wchar_t* text, const wchar_t* caption, int type) {
  answerYes(text, caption, type);
  if (answers().empty()) return 1;
  const int a = answers().front();
  answers().pop_front();
  return a;
}

class AbrImportTest : public LibraryTest {
 protected:
  // The base SetUp installs answerYes, so it has to run first or it would replace answerInTurn.
  // The chooser hook reads chosen() when called, which lets a test change the path between
  // imports.
  void SetUp() override {
    LibraryTest::SetUp();
    answers().clear();
    messageBoxHook = answerInTurn;
    fileChooserHook = [](int, const std::wstring&) { return chosen(); };
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    LibraryTest::TearDown();
  }
  // The set goes beside the user folder, not into it, so it does not show up in the listings of
  // Brush. Its file name matters, since the import names the form folder after it.
  std::wstring writeSet(const std::string& name, const abrtest::AbrBytes& bytes) {
    const fs::path p = home() / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                            std::streamsize(bytes.size()));
    return p.wstring();
  }
  const std::vector<Tip> tips = {Tip{3, 2, samplesOf(3, 2, 1), 0}, Tip{4, 3, samplesOf(4, 3, 2), 1},
                                 Tip{2, 5, samplesOf(2, 5, 3), 0}};
};

TEST_F(AbrImportTest, TipsBecomeFormsInTheSetsFolderAndBrushesFollow) {
  CV_REQUIRE_GL();
  startLibrary();
  // The library may already hold forms and brushes after starting, so later checks are relative to
  // these counts.
  const int forms = numberOfBrforms, brushes = numberOfBrushes;
  chosen() = writeSet("Charcoal.abr", setV12(1, tips));
  ASSERT_TRUE(importAbr(false));

  ASSERT_EQ(numberOfBrforms, forms + 3);
  const std::set<std::string> files = filesUnder(userFolder() / "Brush/Brforms/Charcoal");
  EXPECT_EQ(files.size(), 3u);
  ASSERT_FALSE(brformsarr.folders.empty());
  EXPECT_EQ(brformsarr.folders.back().name, L"Charcoal");
  EXPECT_EQ(brformsarr.folders.back().files.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const _brform& f = brformf[size_t(forms + i)];
    EXPECT_EQ(f.present, 1);
    EXPECT_EQ(f.relPath.substr(0, 9), L"Charcoal/");
    // The file holds the inverted samples, one channel.
    int w = 0, h = 0, n = 0;
    const std::string path(f.fullPath.begin(), f.fullPath.end());
    // Asking for 0 channels keeps the file's own number, which is what makes the check of n
    // useful.
    uint8_t* px = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr) << path;
    EXPECT_EQ(w, tips[size_t(i)].w);
    EXPECT_EQ(h, tips[size_t(i)].h);
    EXPECT_EQ(n, 1);
    // The first samples are 37, 74 and 111, so the stored pixels must be 218, 181 and 144.
    EXPECT_EQ(px[0], 255 - tips[size_t(i)].samples[0]);
    stbi_image_free(px);
  }
  // One brush per form, in order, painting with it.
  EXPECT_EQ(numberOfBrushes, brushes + 3);
  std::vector<int> formsUsed;
  for (int i = brushes; i < numberOfBrushes; ++i)
    if (brushf[size_t(i)].tipKind == 2) formsUsed.push_back(brushf[size_t(i)].formIndex);
  // Sorting leaves the order of the brushes out of the comparison. A form used twice or not at all
  // still fails it.
  std::sort(formsUsed.begin(), formsUsed.end());
  EXPECT_EQ(formsUsed, (std::vector<int>{forms, forms + 1, forms + 2}));
}

TEST_F(AbrImportTest, ImportingAgainAsksToOverwriteAndNoChangesNothing) {
  CV_REQUIRE_GL();
  startLibrary();
  chosen() = writeSet("Ink.abr", setV6(2, tips));
  answers() = {1, 0};  // a new folder; no brushes
  ASSERT_TRUE(importAbr(true));
  const int forms = numberOfBrforms;
  const std::set<std::string> before = filesUnder(userFolder() / "Brush/Brforms");
  // The first import logged its own questions; without this the count of two below would include
  // them.
  messages().clear();
  answers() = {1, 0};  // a new folder; do not overwrite
  EXPECT_FALSE(importAbr(true));
  // Refusing to overwrite must end the import, so the question about brushes is not reached and
  // only two messages are kept.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[1].find(L"This folder already exists"), std::wstring::npos);
  EXPECT_EQ(numberOfBrforms, forms);
  EXPECT_EQ(filesUnder(userFolder() / "Brush/Brforms"), before);
}

TEST_F(AbrImportTest, BadSetsAndUnsafeNamesImportNothing) {
  CV_REQUIRE_GL();
  startLibrary();
  const int forms = numberOfBrforms;
  const std::set<std::string> before = filesUnder(userFolder() / "Brush");
  struct Case {
    std::string file;
    abrtest::AbrBytes bytes;
  };
  abrtest::AbrBytes damaged = setV12(1, tips);
  // This is the high byte of the record count, which turns 3 into 9 * 256 + 3 = 2307.
  damaged[2] = 9;  // more records than the file holds
  // Without its extension the first name is a single dot, which as a folder means the form folder
  // itself. Its bytes are valid, so only the name can cause the refusal.
  for (const Case& k : std::vector<Case>{{"..abr", setV12(1, tips)}, {"broken.abr", damaged},
                                         {"empty.abr", setV6(1, {}, false)}}) {
    messages().clear();
    chosen() = writeSet(k.file, k.bytes);
    EXPECT_FALSE(importAbr(false)) << k.file;
    ASSERT_FALSE(messages().empty()) << k.file;
    EXPECT_EQ(messages()[0], L"Error opening ABR | Error") << k.file;
  }
  // An empty path is how the hook reports that nothing was chosen.
  chosen().clear();
  EXPECT_FALSE(importAbr(false)) << "a cancelled chooser";
  // Checked once after all the attempts, so a form or file left by one of them shows up here.
  EXPECT_EQ(numberOfBrforms, forms);
  EXPECT_EQ(filesUnder(userFolder() / "Brush"), before);
}

}  // namespace
