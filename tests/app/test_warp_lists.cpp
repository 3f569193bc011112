// The warp mirror list of the tool options bar as the program answers it:
// "XY" sets both mirror flags, the first entry clears both.
#include "../ui/ui_fixture.h"
#include "deform/warp_tool.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "ui/panels/options_bar/options_bar.h"

TEST(WarpLists, MirrorChoicesSetTheMirrorFlags) {
  registerWindowKinds();
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  doc[1].cut.active = 1;
  ASSERT_TRUE(optionsbar::actions.warpMirror);
  struct Case {
    int choice;
    bool x, y;
  };
  for (const Case& c : {Case{3, true, true}, Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
    optionsbar::actions.warpMirror(c.choice);
    EXPECT_EQ(warpOf(doc[1].cut).mirrorX, c.x) << c.choice;
    EXPECT_EQ(warpOf(doc[1].cut).mirrorY, c.y) << c.choice;
  }
  doc[1].cut.active = 0;
  delete[] doc;
  doc = nullptr;
}
