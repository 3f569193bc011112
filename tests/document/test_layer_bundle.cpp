// The selection of layers: its rules under a random run of clicks, the undo
// step of a change of the current layer, its content rectangle and whether
// it can be aligned.
#include <gtest/gtest.h>

#include <random>

#include "history/undo_records.h"
#include "layer_fixture.h"

using namespace layerpaint;

class LayerBundle : public LayerFixture {
 protected:
  // Bottom to top: A with mask AM, folder F holding B and folder G (C with
  // mask CM), F's mask FM, then D and E.
  void mixedStack() {
    build({{"A", 'l'},
           {"AM", 'm'},
           {"B", 'l', "F"},
           {"C", 'l', "G"},
           {"CM", 'm', "G"},
           {"G", 'f', "F"},
           {"F", 'f'},
           {"FM", 'm'},
           {"D", 'l'},
           {"E", 'l'}});
  }
  // The rules that hold after every add and remove.
  void expectRules() {
    _DOCUMENT& D = d();
    const std::vector<int32_t>& s = D.bundle.slots;
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), D.currentLayer);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LT(D.layers[s[i - 1]].arrange, D.layers[s[i]].arrange);
    for (int m : s) {
      if (D.layers[m].isMask) {
        EXPECT_TRUE(D.bundle.layerInBundle(D.findId(D.layers[m].arrange - 1)));
      }
    }
    if (s.size() > 1) {
      for (int f : s) {
        if (!D.layers[f].isFolder) continue;
        for (int x = 0; x < kLayerSlots; ++x) {
          if (D.layers[x].arrange >= 0 && D.layerInFolder(x, f)) {
            EXPECT_TRUE(D.bundle.layerInBundle(x)) << nameOf(x) << " of " << nameOf(f);
          }
        }
      }
    }
  }
};

TEST_F(LayerBundle, RulesHoldOverASeededRandomRun) {
  mixedStack();
  std::mt19937 rng(1234);
  const char* names[] = {"A", "AM", "B", "C", "CM", "G", "F", "FM", "D", "E"};
  for (int step = 0; step < 300; ++step) {
    const int slot = S(names[rng() % 10]);
    const int op = int(rng() % 3);
    SCOPED_TRACE(std::to_string(step) + " op " + std::to_string(op) + " on " + nameOf(slot) + " with " +
                 bundle());
    if (op == 0)
      d().bundle.addToBundle(slot);
    else if (op == 1)
      d().bundle.removeFromBundle(slot);
    else
      d().bundle.addToBundleShift(slot);
    expectRules();
    if (HasFailure()) return;
  }
}

TEST_F(LayerBundle, MembershipRules) {
  mixedStack();
  _lbundle& B = d().bundle;
  B.slots.clear();
  EXPECT_EQ(B.cnum(), 1);  // an empty bundle stands for the current layer
  EXPECT_EQ(B.findNomerInArr(S("E")), 0);
  B.addToBundle(S("E"));  // the only member stays
  B.removeFromBundle(S("E"));
  EXPECT_EQ(bundle(), "E");
  B.addToBundle(S("AM"));  // a mask brings its owner, which becomes current
  EXPECT_EQ(bundle(), "A AM E");
  EXPECT_EQ(current(), "A");
  B.removeFromBundle(S("A"));  // the owner takes its mask along
  EXPECT_EQ(bundle(), "E");
  B.addToBundle(S("F"));  // a folder brings all its members at every depth
  EXPECT_EQ(bundle(), "B C CM G F E");
  B.removeFromBundle(S("C"));  // and a member leaving takes out its folders
  EXPECT_EQ(bundle(), "B E");  // CM went with its owner
}

TEST_F(LayerBundle, RangeClicks) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}, {"E", 'l'}});
  _lbundle& B = d().bundle;
  d().changeLayer(S("B"));
  B.addToBundleShift(S("D"));  // two above: the one between and the clicked one
  EXPECT_EQ(bundle(), "B C D");
  B.addToBundleShift(S("C"));  // within the span: back to the current layer
  EXPECT_EQ(bundle(), "B");
  d().rebuildUnder = 0;
  B.addToBundleShift(S("A"));
  EXPECT_EQ(bundle(), "A B");
}

TEST_F(LayerBundle, ALowerMemberIsOneUndoStepOfTheCurrentLayer) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  const int pos = d().ctrlz.pos;
  d().bundle.addToBundle(S("B"));
  ASSERT_EQ(d().ctrlz.pos, pos + 1);
  EXPECT_EQ(d().ctrlz.bufs[pos].kind, 1);
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(bundle(), "B C");
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(current(), "C");
}

TEST_F(LayerBundle, ContentRectangle) {
  build({{"A", 'l'}, {"B", 'l'}});
  const _rectd none = d().getLbundleRect();
  EXPECT_EQ(none.x1, 100000);
  EXPECT_EQ(none.y1, 100000);
  EXPECT_EQ(none.x2, 1);
  EXPECT_EQ(none.y2, 1);
  fillAlpha(L("A"), 10, 20, 30, 40, 1);
  fillAlpha(L("B"), 100, 5, 101, 6, 255);
  d().changeLayer(S("A"));
  d().bundle.addToBundle(S("B"));
  const _rectd r = d().getLbundleRect();
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 5);
  EXPECT_EQ(r.x2, 101);
  EXPECT_EQ(r.y2, 40);
}

TEST_F(LayerBundle, AlignCanTable) {
  struct Case {
    const char* what;
    std::vector<const char*> members;  // the first is made current
    bool selection;
    bool expected;
  };
  const Case cases[] = {
      {"one plain layer", {"A"}, false, true},
      {"one folder", {"F"}, false, false},
      {"one mask", {"AM"}, false, false},
      {"a plain layer with an empty folder", {"A", "F"}, false, false},
      {"two plain layers", {"A", "B"}, false, true},
      {"a folder alone, with a selection", {"F"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}, {"F", 'f'}});
    d().changeLayer(S(c.members[0]));
    d().bundle.slots.clear();
    for (const char* m : c.members) d().bundle.slots.push_back(S(m));
    d().selectionActive = c.selection;
    EXPECT_EQ(d().Align_can(), c.expected);
  }
}
