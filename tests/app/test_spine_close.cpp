// The close request asks about documents with unsaved changes before the
// shutdown, and a cancelled question keeps the program running.
#include "spine_fixture.h"

#include "foundation/trycatch.h"

namespace {
int exitStatus = -100;
void recordExit(int status) { exitStatus = status; }
bool saverRan = false;
}  // namespace

class SpineCloseTest : public SpineTest {
 protected:
  void TearDown() override {
    if (doc) doc[1].modified = 1;
    mtryslots.saveAsFile = nullptr;
  }
};

TEST_F(SpineCloseTest, QuestionsAboutModifiedDocuments) {
  struct Case {
    int modified;
    std::vector<int> answers;  // Save?, then Close without saving?
    bool saverClears;          // the save succeeds
    bool closes;
    size_t questions;
  };
  const Case cases[] = {
      {1, {}, false, true, 0},       // the blank start-up document holds no work
      {2, {0, 1}, false, true, 2},   // No to saving, Yes to closing without
      {2, {0, 0}, false, false, 2},  // No, No: cancelled
      {2, {1}, true, true, 1},       // saved
      {2, {1}, false, false, 1},     // the save did not happen: keep running
  };
  for (const Case& c : cases) {
    doc[1].modified = c.modified;
    spinetest::asked.clear();
    spinetest::answers = c.answers;
    saverRan = false;
    mtryslots.saveAsFile = c.saverClears ? [] {
      saverRan = true;
      doc[cd].modified = 0;
    } : static_cast<void (*)()>(nullptr);
    EXPECT_EQ(askAboutModifiedDocuments(), c.closes) << "modified " << c.modified;
    EXPECT_EQ(spinetest::asked.size(), c.questions);
    EXPECT_EQ(saverRan, c.saverClears);
  }
}

TEST_F(SpineCloseTest, ACancelledCloseKeepsTheProgramRunning) {
  doc[1].modified = 2;
  spinetest::answers = {0, 0};
  auto* savedExit = spineExit;
  spineExit = recordExit;
  exitStatus = -100;
  onWndClose();
  spineExit = savedExit;
  EXPECT_EQ(exitStatus, -100);
  EXPECT_NE(doc, nullptr);
  EXPECT_NE(irf, nullptr);
}
