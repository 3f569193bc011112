// The animation options window: what each list entry stores, the rows that
// come and go with the options, and closing it leaving solo view.
#include <gtest/gtest.h>

#include "../document/layer_fixture.h"
#include "document/anim_frames.h"
#include "panels/anim_options/anim_options.h"
#include "ui/interface.h"
#include "ui/messages.h"

// In each case the tag picks the list and the index picks the entry. Every case starts from fresh
// options, so a refused choice shows up as the default: a rate of 12, or a layer choice of 0.
TEST(AnimOptions, EachListEntryStoresItsValue) {
  struct Case {
    const char* what;
    int tag, index;
    // A pointer to member lets one table check different fields; null selects framesAreFolders
    // instead.
    int _animsteps::*field;
    int expected;  // of the field, or of framesAreFolders when field is null
  };
  const Case cases[] = {
      {"first entry of the frames list means folders", 0, 0, nullptr, 1},
      {"second entry means layers", 0, 1, nullptr, 0},
      {"onion frames below", 1, 3, &_animsteps::onionBelow, 3},
      {"onion frames above", 6, 5, &_animsteps::onionAbove, 5},
      {"\"60\" stores 60", 7, 9, &_animsteps::stepsPerSecond, 60},
      {"a cancelled list keeps the rate", 7, -1, &_animsteps::stepsPerSecond, 12},
      {"an entry past the list keeps the rate", 7, 10, &_animsteps::stepsPerSecond, 12},
      {"lock rule", 2, 2, &_animsteps::lockRule, 2},
      {"name filter", 3, 1, &_animsteps::nameFilter, 1},
      {"layer choice only with folder frames", 4, 2, &_animsteps::layerChoice, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _animsteps a;
    animopt::choose(a, c.tag, c.index);
    EXPECT_EQ(c.field ? a.*c.field : int(a.framesAreFolders), c.expected);
  }
  // The same choice that was ignored in the last case is stored once frames are folders.
  _animsteps folders;
  folders.framesAreFolders = 1;
  animopt::choose(folders, 4, 2);
  EXPECT_EQ(folders.layerChoice, 2);
}

TEST(AnimOptions, RowsFollowTheOptions) {
  _animsteps a;
  a.framesAreFolders = 1;
  // Each array receives the vertical position of every item, or kHidden for a row that is not
  // shown.
  float without[animopt::kItems], with[animopt::kItems];
  const float endWithout = animopt::layout(a, without);
  a.onionBelow = 1;
  const float endWith = animopt::layout(a, with);
  EXPECT_EQ(without[5], animopt::kHidden);
  EXPECT_EQ(with[5], 112);
  // The onion row takes 36 units, so the items listed here and the end of the layout all move down
  // by that amount.
  for (int item : {2, 3, 4, 6}) EXPECT_EQ(with[item] - without[item], 36) << item;
  EXPECT_EQ(endWith - endWithout, 36);
  EXPECT_EQ(without[0], 40);
  // Without folder frames the layer choice has no effect, and its row is hidden.
  a.framesAreFolders = 0;
  animopt::layout(a, with);
  EXPECT_EQ(with[4], animopt::kHidden);
}

class AnimOptionsWindow : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    // The window's message handler reads the chosen entry from irf->combobox, so an interface must
    // exist before a message is sent.
    irf = new _INTERFACE;
    animsteps = _animsteps();
  }
  void TearDown() override {
    delete irf;
    irf = nullptr;
    animsteps = _animsteps();
    LayerFixture::TearDown();
  }
};

TEST_F(AnimOptionsWindow, ChoicesArriveAndClosingLeavesSoloView) {
  _wnd& w = wnd[77];
  w.id = 77;
  createObj_Animopt(w);
  // The owner matches the window's id, tag 7 is the rate list and result 9 is its entry "60".
  irf->combobox.owner = 77;
  irf->combobox.tag = 7;
  irf->combobox.result = 9;
  getMessage_Animopt(w, kMsgComboChosen);
  EXPECT_EQ(animsteps.stepsPerSecond, 60);
  // A result of -1 means the list was cancelled, so the rate stored just before must survive.
  irf->combobox.result = -1;
  getMessage_Animopt(w, kMsgComboChosen);
  EXPECT_EQ(animsteps.stepsPerSecond, 60);

  build({{"A", 'l'}, {"B", 'l'}});
  // Solo on A is entered first, so that closing the window has something to undo: solo must end
  // and B must be visible.
  d().solo.enterToSolo(S("A"));
  ASSERT_EQ(d().solo.soloOn, 1);
  w.shown = 1;
  getMessage_Animopt(w, kMsgCancel);
  EXPECT_EQ(w.shown, 0);
  EXPECT_EQ(d().solo.soloOn, 0);
  EXPECT_EQ(L("B").visible, 1);
}
