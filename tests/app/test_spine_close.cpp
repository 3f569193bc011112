// The close request asks about documents with unsaved changes before the
// shutdown, and a cancelled question keeps the program running.
#include "spine_fixture.h"

#include "app/documents.h"
#include "foundation/trycatch.h"

class SpineCloseTest : public SpineTest {
 protected:
  void TearDown() override {
    if (doc) doc[1].modified = 1;
    closealldocs.active = 0;
  }
};

// The close request closes the documents through the question about unsaved
// work; a cancelled question keeps the program running with the document.
TEST_F(SpineCloseTest, ACancelledCloseKeepsTheProgramRunning) {
  doc[1].modified = 2;
  spinetest::asked.clear();
  spinetest::answers = {2};  // Cancel
  auto* savedExit = spineExit;
  spineExit = spinetest::recordExit;
  spinetest::exitStatus = -100;
  closealldocs.start();
  for (int i = 0; i < 6; ++i) closealldocs.calculate();
  spineExit = savedExit;
  EXPECT_EQ(spinetest::asked.size(), 1u);
  EXPECT_EQ(spinetest::exitStatus, -100);
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(irf, nullptr);
  EXPECT_TRUE(doc[1].isOpen());
  EXPECT_EQ(doc[1].modified, 2);
  EXPECT_EQ(closealldocs.active, 0);
}
