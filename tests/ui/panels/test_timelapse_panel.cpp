// The time-lapse panel (window 75): its layout, the size lists, the lock
// while recording, and Escape saving the options.
#include "../ui_fixture.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/timelapse.h"
#include "gldraw/gldraw_globals.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/panels/timelapse/timelapse_panel.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

#include <sys/stat.h>

namespace {

// Checks the panel through the global recording options: a test presses on a control or hands in a
// list choice, then compares globvideo, the control texts or the options file. SetUp makes the
// panel the active modal window and gives document 1, which holds the recording flag, a small
// canvas. click() lays the panel out again after the press, but choose() does not, so a test that
// reads texts after a choice calls layout() itself.
class TimelapsePanel : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The profile path has to be set before the folders are made from it; the Escape test looks
    // for its file in Data.
    macProfilePath();
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    doc[1].init(64, 64, 1);
    cd = 1;
    globvideo.autoRecord = false;
    globvideo.fixedSize = true;
    globvideo.width = 1920, globvideo.height = 1080;
    _wnd& w = wnd[kWndVideo];
    w.id = kWndVideo;
    wndRow(kWndVideo).create(w);
    w.shown = 1, w.popup = 1, w.x = 300, w.y = 100;
    irf->activeWnd = kWndVideo;
    irf->modalOpen = 1;
    layout();
  }
  void TearDown() override {
    // The flag is dropped before the documents are deleted, so none is destroyed while marked as
    // recording.
    doc[1].timelapse.recording = false;
    delete[] doc;
    doc = nullptr;
    globvideo.autoRecord = false;
    UiTest::TearDown();
  }
  void layout() {
    _wnd& w = wnd[kWndVideo];
    notRealDrawFl = true;
    wndRow(kWndVideo).draw(w);
    notRealDrawFl = false;
    // Puts the panel back at 300, 100 after the draw, because click() adds exactly these numbers
    // to its coordinates.
    w.x = 300, w.y = 100;
  }
  void click(float x, float y) {
    press(300 + x, 100 + y);
    release();
    layout();
  }
  _wnd& panel() { return wnd[kWndVideo]; }
  // Calls the panel's handler directly, without opening a list. Tag 0 switches between fixed and
  // other sizes, and tags 1 and 2 pick an entry from the two size lists.
  void choose(int tag, int index) {
    irf->combobox.owner = kWndVideo;
    irf->combobox.tag = tag;
    irf->combobox.result = index;
    getMessage_Video(panel(), kMsgComboChosen);
  }
};

TEST_F(TimelapsePanel, LayoutAndTheAutomaticOnlyButtons) {
  _wnd& w = panel();
  EXPECT_EQ(w.w, 385);
  EXPECT_EQ(w.h, 400);
  EXPECT_EQ(w.buttons[0].y, 54);
  EXPECT_GE(w.buttons[0].w, 80);
  EXPECT_EQ(w.buttons[1].y, 355);
  EXPECT_EQ(w.polzuns[0].paramId, 248);
  EXPECT_EQ(w.polzuns[1].paramId, 249);
  EXPECT_FALSE(w.buttons[2].visible) << "no join button while automatic recording is off";
  EXPECT_FALSE(w.buttons[3].visible) << "no folder button while automatic recording is off";
  EXPECT_EQ(w.items[1].text, L"1920x1080");
  // Copied before the click, so the folder button is later measured against the checkbox as it
  // stood then: it starts 10 past its right edge.
  const _cheackbtn a = w.checkButtons[0];
  click(a.x + 5, a.y + a.h / 2);
  EXPECT_TRUE(globvideo.autoRecord);
  EXPECT_TRUE(w.buttons[2].visible);
  EXPECT_TRUE(w.buttons[3].visible);
  EXPECT_EQ(w.buttons[3].x, a.x + a.w + 10);
}

TEST_F(TimelapsePanel, SizeChoicesStoreWidthAndHeight) {
  choose(1, 4);
  EXPECT_EQ(globvideo.width, 1920);
  EXPECT_EQ(globvideo.height, 1440);
  choose(0, 1);
  EXPECT_FALSE(globvideo.fixedSize);
  choose(2, 4);
  EXPECT_EQ(globvideo.width, 1440);
  EXPECT_EQ(globvideo.height, 1080);
  layout();
  // In this mode the field shows the width alone, although the height of 1080 is stored too.
  EXPECT_EQ(panel().items[1].text, L"1440x...");
  choose(2, 7);  // past the list: nothing
  EXPECT_EQ(globvideo.width, 1440);
  choose(0, 0);
  EXPECT_TRUE(globvideo.fixedSize);
}

TEST_F(TimelapsePanel, SizesAndSlidersAreLockedWhileRecording) {
  doc[1].timelapse.recording = true;
  layout();
  choose(1, 0);
  EXPECT_EQ(globvideo.width, 1920) << "a list choice while recording changes nothing";
  const float quality = globvideo.quality.val;
  const _polzun& s = panel().polzuns[0];
  // Presses at nine tenths of the track: one that starts at 20 and is 100 long is hit at 110. The
  // identical press is repeated after recording ends, so only the lock can explain the difference.
  click(s.trackX + s.trackLength * 0.9f, s.trackY + 1);
  EXPECT_EQ(globvideo.quality.val, quality);
  doc[1].timelapse.recording = false;
  layout();
  click(s.trackX + s.trackLength * 0.9f, s.trackY + 1);
  EXPECT_NE(globvideo.quality.val, quality) << "the slider takes the click when idle";
  // The quality is global, so the value from before the press is put back for later tests.
  globvideo.quality.val = quality;
}

TEST_F(TimelapsePanel, EscapeClosesAndWritesTheOptions) {
  const std::wstring file = std::wstring(profilePath) + L"Data/vopt.dat";
  // Any file left from an earlier run is removed first, so finding one afterwards proves that
  // Escape wrote it.
  std::remove(std::string(file.begin(), file.end()).c_str());
  irf->sendMessage(kMsgCancel);
  EXPECT_FALSE(panel().shown);
  EXPECT_FALSE(irf->modalOpen);
  struct stat st;
  // The size is read only if stat succeeded, since st is not filled in otherwise.
  ASSERT_EQ(stat(std::string(file.begin(), file.end()).c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 22);
}

}  // namespace
