// Document tab previews: the current document's picture made once per entry
// into its tab, and the gates that keep previews away.
#include <gtest/gtest.h>

#include "../common/test_support.h"
#include "../ui/ui_fixture.h"
#include "app/tab_previews.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "ui/window_ids.h"

namespace {

// The current document's tab picture exists; `forget` drops it, so that the
// next check shows whether it was made again.
bool made() { return doc[1].menuPreview.glTexture != 0; }
void forget() { doc[1].menuPreview.destroy(); }

// Two documents stand open as tabs 1 and 2, with document 1 current. Each test moves the pointer
// between points and reads whether document 1's picture was made.
class TabPreviewsTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    for (int i : {1, 2}) doc[i].init(64, 64, 1);
    cd = 1;
    _wnd& bar = wnd[kWndTopMenu];
    bar.x = 0, bar.y = 0, bar.w = 1920, bar.h = 24, bar.shown = 1;
    bar.buttons.assign(20, _button());
    // Tab buttons start at index 10 of the bar. Each is 140 wide, one every 150 from x = 300, so x
    // = 350 falls in document 1's tab (300 to 440) and x = 500 in document 2's (450 to 590).
    for (int k = 0; k < 10; ++k) {
      _button& t = bar.buttons[size_t(10 + k)];
      t.x = 300 + 150 * float(k), t.y = 2, t.w = 140, t.h = 20, t.owner = kWndTopMenu;
    }
    savedSwitch = opt.docPreviews;
    opt.docPreviews = 1;
    tool = kToolInterface;
    // The pointer starts off the tabs, so a test's first move onto one counts as an entry.
    at(5, 500);
  }
  void TearDown() override {
    opt.docPreviews = savedSwitch;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    UiTest::TearDown();
  }
  // Sets the pointer first and then runs the move handler, which reads it and makes the picture on
  // an entry.
  void at(float x, float y) {
    mousex = x, mousey = y;
    drawDocmenuprevs_onMouseMove();
  }
  uint8_t savedSwitch = 0;
};

}  // namespace

TEST_F(TabPreviewsTest, OneRefreshPerEntryIntoTheCurrentTab) {
  at(350, 10);
  EXPECT_EQ(hoveredDocumentTab(true), 1);
  EXPECT_TRUE(made());
  forget();
  at(360, 12);
  at(370, 10);
  EXPECT_FALSE(made()) << "moving within the tab makes nothing again";
  at(500, 10);  // document 2's tab: not the current one
  EXPECT_EQ(hoveredDocumentTab(true), 2);
  EXPECT_FALSE(made());
  at(350, 10);
  EXPECT_TRUE(made()) << "entering again makes it again";
  at(350, 500);
  EXPECT_EQ(hoveredDocumentTab(true), -1);
}

TEST_F(TabPreviewsTest, GatesKeepPreviewsAwayButNotFromALayerDrag) {
  opt.docPreviews = 0;
  at(350, 10);
  EXPECT_FALSE(made());
  EXPECT_EQ(hoveredDocumentTab(true), -1);
  opt.docPreviews = 1;
  // Leaves the tab with previews on again, so that the next move is a fresh entry and only the
  // stroke can hold the picture back.
  at(5, 500);
  doc[1].canvas.strokeActive = 1;
  at(350, 10);
  EXPECT_FALSE(made()) << "not while painting";
  doc[1].canvas.strokeActive = 0;
  at(5, 500);
  cd = 0;
  // The pointer is set without the move handler, because only the answer of hoveredDocumentTab is
  // asked for here.
  mousex = 500, mousey = 10;
  EXPECT_EQ(hoveredDocumentTab(true), -1) << "not with the mixing pad current";
  cd = 1;
  pen.penDown = 1;
  EXPECT_EQ(hoveredDocumentTab(true), -1) << "not while the button is held";
  tool = kToolMoveLayer;
  EXPECT_EQ(hoveredDocumentTab(true), 2) << "shown while layers are dragged";
  pen.penDown = 0;
}
