// The blend-mode arrows with Up and Down held together: the mode stays, and
// the press is still an undo step of its own, for one layer and for several.
#include "keyboard_test_support.h"

namespace {

class BlendArrowsTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    irf->blendModeKeys = 1;  // the blend-mode chooser was used
  }
  // Cmd+Z once the previous step is on screen.
  void undo() {
    d().needUpload.store(0);
    press(kKeyCmd);
    tap(keyOfLetter('z'));
    release(kKeyCmd);
  }
};

}  // namespace

TEST_F(BlendArrowsTest, BothArrowsKeepTheModeAsAStepOfItsOwn) {
  struct Case {
    int mode, first, stepped;  // the arrow held first and the mode it gives
  };
  for (const Case c : {Case{4, kKeyDown, 5}, Case{4, kKeyUp, 3}, Case{25, kKeyDown, 26},
                       Case{0, kKeyUp, 26}, Case{26, kKeyDown, 0}, Case{1, kKeyUp, 0}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.first);
    layer().blendmode = c.mode;
    const int pos = d().ctrlz.pos;
    const int second = c.first == kKeyDown ? kKeyUp : kKeyDown;
    press(c.first);
    ASSERT_EQ(layer().blendmode, c.stepped);
    d().needUpload.store(0);
    press(second);
    EXPECT_EQ(layer().blendmode, c.stepped) << "both held";
    EXPECT_EQ(d().ctrlz.pos, pos + 2) << "the press with both held is a step";
    EXPECT_EQ(d().needUpload.load(), 1);
    press(second);  // a key repeat
    EXPECT_EQ(layer().blendmode, c.stepped);
    EXPECT_EQ(d().ctrlz.pos, pos + 3);
    release(second);
    release(c.first);
    undo();
    undo();
    EXPECT_EQ(layer().blendmode, c.stepped) << "undoing the kept mode keeps it";
    EXPECT_EQ(d().ctrlz.pos, pos + 1);
    undo();
    EXPECT_EQ(layer().blendmode, c.mode);
  }
}

// Several selected layers take the current layer's mode, kept: one step,
// and its undo gives each layer its own mode back.
TEST_F(BlendArrowsTest, BothArrowsOverSeveralLayersAreOneStep) {
  const int lower = d().findId(0), upper = d().findId(1);
  d().currentLayer = lower;
  d().layers[lower].blendmode = 3;
  d().layers[upper].blendmode = 7;
  d().bundle.slots = {lower, upper};
  press(kKeyDown);
  EXPECT_EQ(d().layers[lower].blendmode, 4);
  EXPECT_EQ(d().layers[upper].blendmode, 4);
  const int pos = d().ctrlz.pos;
  press(kKeyUp);
  EXPECT_EQ(d().layers[lower].blendmode, 4);
  EXPECT_EQ(d().layers[upper].blendmode, 4);
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  release(kKeyUp);
  release(kKeyDown);
  undo();
  undo();
  EXPECT_EQ(d().layers[lower].blendmode, 3);
  EXPECT_EQ(d().layers[upper].blendmode, 7);
}
