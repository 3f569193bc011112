// Save, Save As, Open and the picture dispatchers, with the choosers and
// questions answered by hooks.
#include "app/file_commands.h"
#include "../files/files_fixture.h"
#include "platform/file_choosers.h"

namespace {

// The chooser hook's answer; empty means cancelled. The hooks are lambdas without captures, so
// what they share with a test lives in function statics. SetUp does not reset this one: a test
// sets it before a command asks.
std::wstring& chosen() {
  static std::wstring c;
  return c;
}
int& chooserCalls() {
  static int n = 0;
  return n;
}
// Given to every message box, whatever it asks. In the reopen question 0 is No.
int& answer() {
  static int a = 1;
  return a;
}

class FileCommandsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    chooserCalls() = 0;
    answer() = 1;
    fileChooserHook = [](int, const std::wstring&) {
      ++chooserCalls();
      return chosen();
    };
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      shownMessages().push_back(text);
      return answer();
    };
    dir = folder("filecmd");
    doc[0].init(20, 20, 1);
    doc[0].layersCount = 1;
    paintedDocument(1);
    cd = 1;
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    // A global that SaveAsTypes changes; the tests after it count on type 1.
    mySaveFilterIndex = 1;
    FilesTest::TearDown();
  }
  // Makes a changed document of two layers with paint on the upper one. modified is set to 2 last,
  // so a test can see whether a command cleared it.
  void paintedDocument(int i) {
    _DOCUMENT& d = doc[i];
    d.init(40, 30, 2);
    d.layersCount = 2;
    paintRect(d.layers[1], 3, 4, 10, 10, _rgba{200, 10, 10, 255});
    d.refresh();
    d.makeRenderData();
    d.modified = 2;
  }
  static std::string head(const std::wstring& path, size_t n) {
    const std::vector<uint8_t> b = fileBytes(path);
    // The smaller length wins, so a file of fewer than n bytes gives a short string that fails the
    // comparison instead of being read past its end.
    return std::string(b.begin(), b.begin() + std::min(n, b.size()));
  }
  std::wstring dir;
};

}  // namespace

TEST_F(FileCommandsTest, SaveDispatchByEnding) {
  struct Case {
    const wchar_t* name;
    const char* magic;  // empty: nothing is written
  };
  const std::vector<Case> cases = {
      {L"a.bmp", "BM"},   {L"a.BMP", "BM"},       {L"a.jpg", "\xff\xd8"}, {L"a.JPG", "\xff\xd8"},
      {L"a.jpeg", "\xff\xd8"}, {L"a.png", "\x89PNG"}, {L"a.PNG", "\x89PNG"}, {L"a.psd", "8BPS"},
      {L"a.PSD", "8BPS"}, {L"a.Psd", "8BPS"},     {L"a.cvd", "\x6a\x87\x01\x00"}, {L"a.CVD", "\x6a\x87\x01\x00"},
      {L"a.gif", ""},     {L"noending", ""},
  };
  for (const Case& c : cases) {
    const std::wstring path = dir + c.name;
    const bool expected = c.magic[0] != 0;
    EXPECT_EQ(savePicture(path), expected) << narrow(c.name);
    // strlen stops at the first zero byte, so the .cvd rows compare three bytes; SaveAsTypes
    // compares the full eight.
    EXPECT_EQ(head(path, std::strlen(c.magic)), c.magic) << narrow(c.name);
  }
  EXPECT_EQ(doc[1].modified, 2) << "the dispatcher leaves the document's state";
}

TEST_F(FileCommandsTest, LoadDispatchByExtension) {
  ASSERT_TRUE(savePicture(dir + L"src.png"));
  ASSERT_TRUE(savePicture(dir + L"src.jpg"));
  ASSERT_TRUE(savePicture(dir + L"src.bmp"));
  ASSERT_TRUE(savePicture(dir + L"src.psd"));
  ASSERT_TRUE(savePicture(dir + L"src.cvd"));
  struct Case {
    const wchar_t* source;
    const wchar_t* name;
    bool loads;
  };
  // The refused names get the bytes of a good PNG, so only the name can be the cause. "x." has an
  // empty extension, and the dot of ".hidden" starts a name, not an extension.
  const std::vector<Case> cases = {
      {L"src.bmp", L"x.bmp", true},  {L"src.bmp", L"x.BMP", true},  {L"src.jpg", L"x.Jpeg", true},
      {L"src.jpg", L"x.JPG", true},  {L"src.png", L"x.png", true},  {L"src.png", L"x.Png", true},
      {L"src.psd", L"x.PSD", true},  {L"src.psd", L"x.psd", true},  {L"src.cvd", L"x.cvd", true},
      {L"src.cvd", L"x.Cvd", true},  {L"src.png", L".hidden", false}, {L"src.png", L"noext", false},
      {L"src.png", L"x.gif", false}, {L"src.png", L"x.", false},
  };
  for (const Case& c : cases) {
    const std::wstring path = dir + c.name;
    writeBytes(path, fileBytes(dir + c.source));
    shownMessages().clear();
    gtemp.reopenFl = 1;  // into the current document
    cd = 1;
    EXPECT_EQ(loadPicture(path, &doc[1].layers[doc[1].currentLayer], true), c.loads) << narrow(c.name);
    if (!c.loads) {
      EXPECT_TRUE(shownMessages().empty()) << "fails silently: " << narrow(c.name);
    }
    std::remove(narrow(path).c_str());
  }
}

TEST_F(FileCommandsTest, SaveAsTypes) {
  // Type 1 with a bare name writes the native file and adopts it.
  chosen() = dir + L"pic";
  ASSERT_TRUE(SaveAsFile());
  EXPECT_EQ(fileBytes(dir + L"pic.cvd").size() > 8, true);
  // The length is given because the literal holds zero bytes and would otherwise end after three.
  EXPECT_EQ(head(dir + L"pic.cvd", 8), std::string("\x6a\x87\x01\x00\xf3\x00\x00\x00", 8));
  EXPECT_EQ(doc[1].path, dir + L"pic.cvd");
  EXPECT_EQ(doc[1].name, L"pic.cvd");
  EXPECT_EQ(doc[1].modified, 0);
  // Types 3 to 5 write a flat picture and keep path, name and state.
  doc[1].modified = 2;
  // The native save had set modified to 0, so it is raised to 2 again to show that these saves
  // leave it. The bare names get .jpg, .png and .bmp from types 3, 4 and 5.
  for (int type : {3, 4, 5}) {
    mySaveFilterIndex = type;
    chosen() = dir + L"flat" + std::to_wstring(type);
    ASSERT_TRUE(SaveAsFile());
    EXPECT_EQ(doc[1].path, dir + L"pic.cvd");
    EXPECT_EQ(doc[1].name, L"pic.cvd");
    EXPECT_EQ(doc[1].modified, 2);
  }
  EXPECT_EQ(head(dir + L"flat3.jpg", 2), "\xff\xd8");
  EXPECT_EQ(head(dir + L"flat4.png", 4), "\x89PNG");
  EXPECT_EQ(head(dir + L"flat5.bmp", 2), "BM");
  // A typed ending wins over the type.
  mySaveFilterIndex = 1;
  // Type 1 with a bare name would give a native file. Unlike the flat pictures, a PSD is adopted
  // as the document's path.
  chosen() = dir + L"typed.psd";
  ASSERT_TRUE(SaveAsFile());
  EXPECT_EQ(head(dir + L"typed.psd", 4), "8BPS");
  EXPECT_EQ(doc[1].path, dir + L"typed.psd");
  // Cancelled: nothing happens.
  chosen().clear();
  EXPECT_FALSE(SaveAsFile());
}

TEST_F(FileCommandsTest, FailedSaveKeepsTheDocumentChanged) {
  // The ending is one of the document's own, so Save writes without asking, and the missing folder
  // makes the write fail.
  doc[1].path = dir + L"missing/folder/doc.cvd";
  EXPECT_FALSE(SaveFile());
  EXPECT_EQ(doc[1].modified, 2);
  ASSERT_FALSE(shownMessages().empty());
  EXPECT_NE(shownMessages().back().find(L"Can not write file"), std::wstring::npos);
  // A ".png" path is no file of the document's own: Save asks for one.
  doc[1].path = dir + L"flat.png";
  chosen().clear();
  chooserCalls() = 0;
  EXPECT_FALSE(SaveFile());
  EXPECT_EQ(chooserCalls(), 1);
  SaveFileInBackground();
  // The count runs on from 1: the background save had to ask as well.
  EXPECT_EQ(chooserCalls(), 2);
}

TEST_F(FileCommandsTest, AFileCommandEndsAPendingQuickMask) {
  doc[1].quickMask.Start();
  ASSERT_EQ(doc[1].quickMask.on, 1);
  ASSERT_EQ(doc[1].layersCount, 3) << "the quick mask is a layer while it is on";
  mySaveFilterIndex = 1;
  chosen() = dir + L"masked.cvd";
  // Saving ends the quick mask first: the layer count goes from 3 back to 2, and the file read
  // below holds 2 as well.
  ASSERT_TRUE(SaveAsFile());
  EXPECT_EQ(doc[1].quickMask.on, 0);
  EXPECT_EQ(doc[1].layersCount, 2) << "the temporary mask layer is not saved";
  // The file holds the two layers only.
  cd = 2;
  ASSERT_TRUE(loadPicture(dir + L"masked.cvd", nullptr, true));
  EXPECT_EQ(doc[cd].layersCount, 2);
}

TEST_F(FileCommandsTest, OpenGuards) {
  ASSERT_TRUE(savePicture(dir + L"open.cvd"));
  // The path makes document 1 the holder of the file, though document 2 is current when the
  // question comes.
  doc[1].path = dir + L"open.cvd";
  paintedDocument(2);
  cd = 2;
  // Opening the open file again asks; No changes nothing.
  chosen() = dir + L"open.cvd";
  answer() = 0;
  EXPECT_FALSE(LoadFile());
  EXPECT_EQ(cd, 2);
  EXPECT_EQ(shownMessages().back(), L"A file with this name is already opened. Do you want to reopen file?");
  EXPECT_EQ(doc[1].modified, 2);
  // With nine documents open nothing is asked.
  for (int i = 3; i <= 9; ++i) paintedDocument(i);
  chooserCalls() = 0;
  EXPECT_FALSE(LoadFile());
  EXPECT_EQ(chooserCalls(), 0);
  EXPECT_EQ(shownMessages().back(), L"Too many documents. Please close some");
}
