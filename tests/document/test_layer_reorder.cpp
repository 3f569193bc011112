// Moving layers, folder blocks and the selection in the stacking order, and
// dragging the selected layers on the canvas.
#include <gtest/gtest.h>

#include <functional>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "history/undo_records.h"
#include "layer_fixture.h"
#include "platform/platform_globals.h"

using namespace layerpaint;

class LayerReorder : public LayerFixture {};

// Rows and expected strings run from the bottom of the stack to the top, and "<F" marks a member
// of F. A folder's members come before its header, and a mask comes after the layer or folder it
// belongs to.
TEST_F(LayerReorder, PositionsAndParentsTable) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    std::function<void(LayerReorder&)> move;
    const char* expected;
  };
  // The -1 given as parent does not force the top level: in the second case X still joins F,
  // because of where it lands.
  const Case cases[] = {
      {"down onto a closed folder's header lands below its last member",
       {{"A", 'l'}, {"B", 'l', "F"}, {"C", 'l', "F"}, {"F", 'F'}, {"X", 'l'}},
       [](LayerReorder& t) { t.d().swapLayersArrange(4, 3, -1, true); },
       "A X B<F C<F F"},
      {"directly below an open header joins as its top member",
       {{"A", 'l'}, {"B", 'l', "F"}, {"F", 'f'}, {"X", 'l'}},
       [](LayerReorder& t) { t.d().swapLayersArrange(3, 2, -1, true); },
       "A B<F X<F F"},
      {"position 0 is the top level",
       {{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}, {"X", 'l'}},
       [](LayerReorder& t) { t.d().swapLayersArrange(3, 0, -1, true); },
       "X A<F B<F F"},
      {"a layer and its mask move together",
       {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}},
       [](LayerReorder& t) { t.d().swapLayersArrange(1, 3, -1, true); },
       "A C B BM"},
      {"a folder into its own sub-folder is refused",
       {{"A", 'l', "G"}, {"G", 'f', "F"}, {"F", 'f'}, {"X", 'l'}},
       [](LayerReorder& t) {
         t.d().changeLayer(t.S("F"));
         // Position 0 is A, a member of G, which itself lies in F, so the move would put F inside
         // itself; the stack stays as it was.
         t.d().swapFoldersArrange(2, 0, -1);
       },
       "A<G G<F F X"},
      {"a folder block keeps its order with its mask above the header",
       {{"X", 'l'}, {"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}, {"Y", 'l'}},
       [](LayerReorder& t) {
         t.d().changeLayer(t.S("F"));
         // The header at 3 is dropped on Y at 5. A, B, F and FM travel as one block and end up
         // above Y.
         t.d().swapFoldersArrange(3, 5, -1);
       },
       "X Y A<F B<F F FM"},
      {"a bundle dropped on its own member lands above the nearest non-member below",
       {{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}, {"E", 'l'}},
       [](LayerReorder& t) {
         t.d().changeLayer(t.S("B"));
         t.d().bundle.addToBundle(t.S("D"));
         // D is both the grabbed layer and the drop target. The nearest non-member below it is C,
         // so B and D settle above C in their old order.
         t.d().bundle.grabbed = t.S("D");
         t.d().swapLayersArrangeBundle(3, -1);
       },
       "A C B D E"},
      {"a bundle dropped on its member at the bottom goes to the bottom",
       {{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}},
       [](LayerReorder& t) {
         t.d().changeLayer(t.S("A"));
         t.d().bundle.addToBundle(t.S("C"));
         t.d().bundle.grabbed = t.S("C");
         // The target A is a member with nothing below it, so there is no layer to land above, and
         // A and C start the stack.
         t.d().swapLayersArrangeBundle(0, -1);
       },
       "A C B D"},
      {"a bundle dropped into a folder re-parents only members from outside it",
       {{"X", 'l'}, {"Y", 'l', "F"}, {"F", 'f'}, {"A", 'l'}, {"B", 'l', "G"}, {"G", 'f'}},
       [](LayerReorder& t) {
         t.d().changeLayer(t.S("A"));
         t.d().bundle.addToBundle(t.S("G"));
         t.d().bundle.grabbed = t.S("A");
         // A and G come from outside F and get it as their parent. B moves along with G and keeps
         // G as its parent.
         t.d().swapLayersArrangeBundle(1, t.S("F"));
       },
       "X A<F B<G G<F Y<F F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own stack, so no move depends on the one before.
    build(c.rows);
    c.move(*this);
    EXPECT_EQ(stack(), c.expected);
  }
}

TEST_F(LayerReorder, ABundleMoveIsOneUndoStep) {
  build({{"X", 'l'}, {"Y", 'l', "F"}, {"F", 'f'}, {"A", 'l'}, {"B", 'l', "G"}, {"G", 'f'}});
  const std::string before = stack();
  d().changeLayer(S("A"));
  d().bundle.addToBundle(S("G"));
  d().bundle.grabbed = S("A");
  // The position before the move is also the index at which the move's record is found afterwards.
  const int pos = d().ctrlz.pos;
  d().swapLayersArrangeBundle(1, S("F"));
  ASSERT_EQ(d().ctrlz.pos, pos + 1);
  EXPECT_EQ(d().ctrlz.bufs[pos].kind, 19);
  const std::string after = stack();
  // True undoes and false redoes. Comparing the whole stack string checks the parents as well as
  // the order.
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(stack(), before);
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(stack(), after);
}

TEST_F(LayerReorder, MovingAboveTheCurrentLayerKeepsTheUnderlayer) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
  d().changeLayer(S("A"));
  // Cleared after choosing A, since that choice can raise the flags itself; a 1 in rebuildUnder
  // below then comes from the move.
  d().rebuildUnder = 0;
  d().rebuildRefresh = 0;
  d().currentLayer = S("A");
  d().swapLayersArrange(1, 3, -1, true);  // B, above A, further up
  EXPECT_EQ(d().rebuildUnder, 1);
  EXPECT_EQ(d().rebuildPos, 0);
  EXPECT_EQ(d().rebuildInRect, 1);  // left from the choice of A: no full rebuild asked
  EXPECT_EQ(stack(), "A C D B");
  EXPECT_EQ(current(), "B");
}

TEST_F(LayerReorder, DraggingTheSelectedLayers) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  _DOCUMENT& D = d();
  D.changeLayer(S("A"));
  D.bundle.addToBundle(S("B"));
  D.bundle.addToBundle(S("C"));
  ASSERT_EQ(bundle(), "A B C");
  // Such a layer stays in the bundle, but the drag must leave its offset untouched.
  L("C").offsetX = 50;  // outside the range a drag keeps
  D.canvas.scale = 1;
  D.canvas.posx = D.canvas.posy = 0;
  D.canvas.angle = 0;
  // The drag works from globals: the offset and pointer position at its start, and the current
  // pointer. At scale 1 and angle 0 the pointer difference goes into the offset unscaled: 50 - 40
  // = 10 and 50 - 45 = 5.
  lsnap.startX = lsnap.startY = tilegrid::gridMargin;
  lsnap.startPointX = lsnap.startPointY = 50;
  mousex = 40;  // the pointer moved 10 right and 5 down
  mousey = 45;
  // The axis is static and outlives a single drag, so it is put back to undecided here. The call
  // below finds 10 across against 5 down and sets 0, the horizontal axis.
  _lbundle::axisMode = 2;
  D.bundle.layersMoveMove(0, 0, true);  // Shift: the larger movement picks the axis
  EXPECT_EQ(_lbundle::axisMode, 0);
  EXPECT_EQ(L("A").offsetX, tilegrid::gridMargin + 10);
  EXPECT_EQ(L("A").offsetY, tilegrid::gridMargin);
  EXPECT_EQ(L("B").offsetX, tilegrid::gridMargin + 10);
  EXPECT_EQ(L("C").offsetX, 50);
  EXPECT_EQ(D.needUpload.load(), 1);

  mousey = 20;  // now far more vertical, but the axis stays
  // The difference is now 10 across and 30 down, yet the axis chosen by the first call still holds
  // offsetY at its start value.
  D.bundle.layersMoveMove(0, 0, true);
  EXPECT_EQ(L("A").offsetY, tilegrid::gridMargin);
  // Without Shift both axes follow the pointer. The offset is measured from the drag's start and
  // not added to the last call's result, so it is exactly 50 - 20 = 30.
  D.bundle.layersMoveMove(0, 0, false);
  EXPECT_EQ(L("A").offsetY, tilegrid::gridMargin + 30);
  EXPECT_EQ(L("B").offsetY, tilegrid::gridMargin + 30);
}
