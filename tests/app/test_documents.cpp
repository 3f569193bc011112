// Documents side by side: next and previous, a new document with its own
// layers and history, switching back to what a document showed, closing
// with the question about unsaved work, the replacement for the last one,
// and the duration texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "app/documents.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

std::vector<int> answers;  // to the yes/no/cancel question: 0 yes, 1 no, 2 cancel
int questions = 0;
std::wstring chosenPath;   // the save chooser's answer
// Only a box of type 3 counts as the question; other boxes get 1 at once and leave the counter and
// the queue alone. An empty queue answers 2, so a question that a test did not plan for cancels
// instead of closing something.
int answerBox(const wchar_t*, const wchar_t*, int type) {
  if (type != 3) return 1;
  ++questions;
  if (answers.empty()) return 2;
  const int a = answers.front();
  answers.erase(answers.begin());
  return a;
}
std::wstring choose(int, const std::wstring&) { return chosenPath; }

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    messageBoxHook = answerBox;
    fileChooserHook = choose;
    answers.clear();
    questions = 0;
    chosenPath.clear();
    // This is a global too: a close-all run stopped halfway in one test must not go on in the
    // next.
    closealldocs = _closealldocs();
    gtemp.quietFl = 1;  // no progress box: there is no interface
    open(1);
  }
  void TearDown() override {
    gtemp.quietFl = 0;
    messageBoxHook = nullptr;
    fileChooserHook = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
  }
  // Opens slot i with a 64 x 48 canvas and makes it current.
  void open(int i) {
    cd = i;
    doc[i].newCanvas(64, 48, L"Doc" + std::to_wstring(i));
    doc[i].canvas.drawSubImage();
  }
  // gridMargin counts pixels; shifting it by tileShift gives the index of the tile, the same for
  // column and row. The canvas's first pixel lies in this tile, which is why painting it shows in
  // renderdata[0].
  static uint8_t* firstTile(int i) {
    return doc[i].layers[0].tileForWrite(tilegrid::gridMargin >> tilegrid::tileShift,
                                         tilegrid::gridMargin >> tilegrid::tileShift);
  }
};

}  // namespace

TEST_F(DocumentsTest, NextAndPreviousSkipClosedSlots) {
  open(2);
  open(7);
  doc[1].deleteDoc();
  // With 2 and 7 open, going up from 7 passes 8 and 9, wraps to 1, which is closed, and stops at
  // 2. Going down from 7 reaches 2 without wrapping.
  EXPECT_EQ(nextDocumentSlot(7, true), 2);
  EXPECT_EQ(nextDocumentSlot(7, false), 2);
  switchToNextDocument();
  EXPECT_EQ(cd, 2);
  switchToPreviousDocument();
  EXPECT_EQ(cd, 7);
  open(8);
  open(3);
  // Previous goes down to 1, then from 9 down to one above the current.
  EXPECT_EQ(nextDocumentSlot(3, false), 2);
  EXPECT_EQ(nextDocumentSlot(2, false), 8);
  EXPECT_EQ(nextDocumentSlot(8, true), 2);
  doc[2].deleteDoc();
  doc[3].deleteDoc();
  doc[8].deleteDoc();
  cd = 7;
  // A slot is not its own neighbour: with only 7 open the search gives -1, and the switch leaves
  // cd as it was.
  EXPECT_EQ(nextDocumentSlot(7, true), -1);
  switchToPreviousDocument();
  EXPECT_EQ(cd, 7);
}

TEST_F(DocumentsTest, ANewDocumentHasItsOwnLayersHistoryAndCanvas) {
  // Document 1 shows its paint.
  uint8_t* t = firstTile(1);
  for (int i = 0; i < tilegrid::tileBytes; i += 4) t[i] = 0, t[i + 1] = 0, t[i + 2] = 0, t[i + 3] = 255;
  doc[1].layers[0].calculateMinmaxtileAll();
  doc[1].layers[0].calculateOpt();
  doc[1].ctrlz.changeLayer(0);
  const int steps1 = doc[1].ctrlz.pos;
  doc[1].refresh();
  doc[1].canvas.drawSubImage();
  // This must hold first: only if document 1 shows 0 here does a 255 in document 2 prove that no
  // paint was carried over.
  ASSERT_EQ(doc[1].renderdata[0], 0);

  ASSERT_TRUE(newDocumentFromDefaults());
  ASSERT_EQ(cd, 2);
  _DOCUMENT& d2 = doc[2];
  EXPECT_EQ(d2.canvas.width, 1600);
  EXPECT_EQ(d2.canvas.height, 900);
  EXPECT_NE(d2.layers, doc[1].layers);
  EXPECT_EQ(d2.ctrlz.pos, 0) << "the new document took over a history";
  EXPECT_EQ(d2.renderdata[0], 255) << "the new document shows the old one's paint";
  EXPECT_NE(d2.canvas.textures, nullptr);
  EXPECT_EQ(doc[1].canvas.textures, nullptr) << "the old document kept its canvas textures";

  // The arguments are the slot left and the slot entered. The textures go with the current
  // document, while rendered pixels and history stay in their slot and must come back unchanged.
  changeDoc(2, 1);
  EXPECT_EQ(cd, 1);
  EXPECT_NE(doc[1].canvas.textures, nullptr);
  EXPECT_EQ(d2.canvas.textures, nullptr);
  EXPECT_EQ(doc[1].renderdata[0], 0);
  EXPECT_EQ(doc[1].ctrlz.pos, steps1);
  EXPECT_EQ(doc[1].needUpload.load(), 0) << "switching did not upload the document";
}

TEST_F(DocumentsTest, SwitchingKeepsAPendingUnderlayerRebuild) {
  open(2);
  // A rebuild at its very start that asks for no refresh. Switching away and back must keep it
  // pending and turn rebuildRefresh to 1, so that its result reaches the screen.
  doc[2].rebuildUnder = 1;
  doc[2].rebuildPos = 0;
  doc[2].rebuildRefresh = 0;
  changeDoc(2, 1);
  changeDoc(1, 2);
  EXPECT_EQ(doc[2].rebuildUnder, 1) << "the rebuild was cut short";
  EXPECT_EQ(doc[2].rebuildRefresh, 1) << "the finished rebuild would not be shown";
}

TEST_F(DocumentsTest, TheCloseQuestionClosesOnlyAsAnswered) {
  namespace fs = std::filesystem;
  const std::string folder = cvtest::freshFolder("close_question");
  struct Case {
    const char* what;
    std::vector<int> answers;
    std::string path;  // the chooser's answer
    bool closed;
    bool written;
  };
  // Answer 0 leads on to the chooser, and the document closes only if a path comes back and the
  // write succeeds. The last row points into a folder that does not exist, so the write fails and
  // the document must stay open with modified still 2.
  const Case cases[] = {
      {"No", {1}, "", true, false},
      {"Cancel", {2}, "", false, false},
      {"Yes, saved", {0}, folder + "/kept.cvd", true, true},
      {"Yes, chooser cancelled", {0}, "", false, false},
      {"Yes, the save fails", {0}, folder + "/missing/folder/x.cvd", false, false},
  };
  for (const Case& c : cases) {
    open(2);
    doc[2].modified = 2;
    answers = c.answers;
    chosenPath = std::wstring(c.path.begin(), c.path.end());
    questions = 0;
    closeDoc(2, true);
    EXPECT_EQ(questions, 1) << c.what;
    EXPECT_EQ(!doc[2].isOpen(), c.closed) << c.what;
    if (!c.closed) {
      EXPECT_EQ(doc[2].modified, 2) << c.what << ": the changes were forgotten";
    }
    EXPECT_EQ(!c.path.empty() && fs::exists(c.path), c.written) << c.what;
    EXPECT_TRUE(doc[1].isOpen());
    if (doc[2].isOpen()) doc[2].deleteDoc();
  }
  // Nothing else was written beside the saved file.
  int files = 0;
  // Only kept.cvd may be there; a stray file beside it would make this 2.
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);

  // An unchanged document closes at once.
  questions = 0;
  open(2);
  closeDoc(2, true);
  EXPECT_FALSE(doc[2].isOpen());
  EXPECT_EQ(questions, 0);
}

TEST_F(DocumentsTest, ClosingTheCurrentGoesToTheFirstOpenAndTheLastLeavesAnUntitled) {
  open(3);
  open(5);
  open(6);
  doc[1].deleteDoc();
  // Slots 3, 5 and 6 are open. Closing 6 goes to 3, the lowest, not to its neighbour 5.
  closeDoc(6, false);
  EXPECT_EQ(cd, 3);
  EXPECT_NE(doc[3].canvas.textures, nullptr);
  closeDoc(5, false);
  EXPECT_EQ(cd, 3) << "closing another document changed the current one";
  // Closing the last document puts a new one in slot 1, so cd still names an open document.
  closeDoc(3, false);
  ASSERT_TRUE(doc[cd].isOpen());
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(doc[cd].canvas.width, 1600);
  EXPECT_EQ(doc[cd].canvas.height, 900);
  EXPECT_EQ(doc[cd].name, L"Untitled");
  EXPECT_EQ(doc[cd].modified, 1);
  EXPECT_EQ(doc[cd].ctrlz.pos, 0);
}

TEST_F(DocumentsTest, CloseAllClosesUnchangedAtOnceAndStopsAtCancel) {
  open(2);
  open(4);
  doc[4].modified = 2;
  open(3);  // current, unchanged
  doc[2].modified = 0;
  // start() closes the unchanged documents that are not current. The current one, 3, waits for the
  // third calculate(), and the changed one, 4, for its answer.
  closealldocs.start();
  EXPECT_FALSE(doc[1].isOpen());
  EXPECT_FALSE(doc[2].isOpen());
  EXPECT_TRUE(doc[4].isOpen()) << "a changed document closed without a question";
  EXPECT_TRUE(doc[3].isOpen());
  closealldocs.calculate();
  closealldocs.calculate();
  EXPECT_TRUE(doc[3].isOpen()) << "closed before its third turn";
  closealldocs.calculate();
  EXPECT_FALSE(doc[3].isOpen());
  EXPECT_EQ(cd, 4);
  answers = {2};
  for (int i = 0; i < 3; ++i) closealldocs.calculate();
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(doc[4].isOpen());
  EXPECT_EQ(doc[4].modified, 2);
  EXPECT_EQ(closealldocs.active, 0) << "cancel did not stop closing all";
}

TEST(DurationText, AsTheStatisticsShowIt) {
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Leading zero days and hours are dropped,
  // minutes and seconds stay even at 0, and the text ends in a space.
  const std::pair<double, const wchar_t*> cases[] = {
      {59, L"0m 59s "}, {3600, L"1h 0m 0s "}, {90061, L"1d 1h 1m 1s "}, {0, L"0m 0s "}};
  for (const auto& [s, text] : cases) EXPECT_EQ(getWstringFromTimer(s), text) << s;
}
