// The capture window over a document: its size text follows "Trim to
// content", a refused texture name keeps the window open and writes
// nothing, and the folder list's last entry makes and selects a folder.
#include <gtest/gtest.h>

#include <cstring>

#include "../library/library_test_support.h"
#include "../selection/selection_fixture.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "library/capture_form.h"
#include "panels/capture/capture_window.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace libtest;

namespace {

// Captures a texture from a selected part of a painted document and drives the capture window's
// handlers directly, checking window state, messages, library records and PNG files. The fixture
// paints a square smaller than the selection, so trimmed and whole captures differ in size. open()
// makes the capture and shows the window; each test then sets a field, a toggle or a drop-down
// answer and calls the handler. Documents, windows and the interface hang on global pointers, so
// SetUp must build them before the window's controls and TearDown must clear them.
class CaptureWindowTest : public LibraryTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    LibraryTest::SetUp();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i;
    // This fixture never builds the combobox window's own controls, so it gets one edit by hand
    // for the folder name typed in the last test.
    wnd[kWndCombobox].edits.resize(1);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(256, 256, 1);
    startLibrary();
    tool = maintool = 0;
    // Black paint over 100..128 of a selection of 100..200, both ways.
    _DOCUMENT& d = doc[1];
    const uint8_t black[4] = {0, 0, 0, 255};
    paintRect(d.layers[d.currentLayer], 100, 100, 128, 128, black);
    const int W = d.canvas.width;
    d.selection = new uint8_t[size_t(W) * size_t(d.canvas.height)]();
    // One byte per pixel: 100 bytes of 255 in each of rows 100 to 199. The rest stays 0 from the
    // value-initialised array.
    for (int y = 100; y < 200; ++y) std::memset(d.selection + size_t(y) * size_t(W) + 100, 255, 100);
    d.selectionActive = 1;
    // captureform is global, so the options are set here rather than left over from an earlier
    // test.
    captureform.wholeRect = captureform.rgbaCapture = 0;
    captureform.textureFolder = 0;
    createObj_Captureform(w());
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp stopped early, so wnd may still be null. The window
    // closes while the document and interface exist.
    if (wnd) capturewindow::close(w());
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    LibraryTest::TearDown();
  }
  _wnd& w() { return wnd[kWndCaptureform]; }
  // Captures a texture and shows the window, as the Selection menu does.
  void open() {
    ASSERT_TRUE(capturewindow::capture(true));
    w().shown = 1;
    drawObjects_Captureform(w());
  }
  fs::path textures() { return userFolder() / "Brush" / "Textures"; }
  // Counts through all subfolders; each comparison adds 0 or 1.
  size_t pngs() {
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(textures())) n += e.path().extension() == ".png";
    return n;
  }
};

TEST_F(CaptureWindowTest, TheSizeTextFollowsTrimming) {
  open();
  // The paint ends before 128, so trimming leaves 128 - 100 = 28 pixels a side; the selection
  // alone gives 200 - 100 = 100.
  EXPECT_EQ(std::wstring(capturewindow::sizeText()), L"28 x 28");
  capturewindow::toggle(w(), capturewindow::kWhole);
  EXPECT_EQ(std::wstring(capturewindow::sizeText()), L"100 x 100") << "the whole selection";
  capturewindow::toggle(w(), capturewindow::kWhole);
  EXPECT_EQ(std::wstring(capturewindow::sizeText()), L"28 x 28");
}

TEST_F(CaptureWindowTest, ARefusedNameKeepsTheWindowAndWritesNothing) {
  open();
  // Compared with a baseline, because the library may already hold textures after starting.
  const size_t before = pngs();
  const int records = numberOfTextures;
  for (const wchar_t* bad : {L"a/b", L"", L"..", L".hidden"}) {
    messages().clear();
    w().edits[0].text = bad;
    // A failure prints the length of the name, which tells the four apart: 3, 0, 2 and 7.
    EXPECT_FALSE(capturewindow::confirm(w())) << std::wstring(bad).size();
    EXPECT_EQ(w().shown, 1) << "the window stays for another name";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], L"Invalid texture name | Corvendale");
  }
  EXPECT_EQ(pngs(), before);
  EXPECT_EQ(numberOfTextures, records);
  // The same window takes a good name after four refusals, so a refusal must not discard the
  // capture.
  w().edits[0].text = L"Grain";
  ASSERT_TRUE(capturewindow::confirm(w()));
  EXPECT_EQ(w().shown, 0);
  EXPECT_EQ(pngs(), before + 1);
  EXPECT_TRUE(fs::exists(textures() / fs::path(textureFolders[0]) / "Grain.png"));
}

TEST_F(CaptureWindowTest, TheNewFolderEntryMakesAndSelectsTheFolder) {
  open();
  const int folders = int(textureFolders.size());
  // Plays the drop-down's part: the handler reads the tag, result and typed name from the shared
  // combobox, so they are set before the message goes out.
  auto answer = [&](unsigned msg, int result, const wchar_t* name) {
    irf->combobox.tag = capturewindow::kTagFolder;
    irf->combobox.result = result;
    wnd[kWndCombobox].edits[0].text = name;
    tool = maintool;  // the drop-down's name field ends before it answers
    getMessage_Captureform(w(), msg);
  };
  answer(kMsgComboChosen, folders, L"");  // the entry after the folders: text 417
  messages().clear();
  answer(kMsgComboNamed, 0, L".hidden");
  EXPECT_EQ(messages().size(), 1u) << "a bad name is refused";
  EXPECT_EQ(int(textureFolders.size()), folders);
  EXPECT_FALSE(fs::exists(textures() / ".hidden"));
  EXPECT_EQ(captureform.textureFolder, 0);
  answer(kMsgComboNamed, -1, L"Bark");
  EXPECT_FALSE(fs::exists(textures() / "Bark")) << "a cancelled name makes none";
  answer(kMsgComboNamed, 0, L"Bark");
  ASSERT_EQ(int(textureFolders.size()), folders + 1);
  EXPECT_TRUE(fs::is_directory(textures() / "Bark"));
  // Stops here on a negative index, which the cast to size_t below would turn into a huge one.
  ASSERT_GE(captureform.textureFolder, 0);
  EXPECT_EQ(textureFolders[size_t(captureform.textureFolder)], L"Bark") << "the new folder is chosen";
  // Saving once more shows that confirm() writes into the newly selected folder, not just that the
  // index changed.
  w().edits[0].text = L"Knot";
  ASSERT_TRUE(capturewindow::confirm(w()));
  EXPECT_TRUE(fs::exists(textures() / "Bark" / "Knot.png"));
}

}  // namespace
