// New layers, folders and masks, deleting, grouping and ungrouping, and
// pictures placed as layers: where they land, what goes with them, and what
// is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "files/image_files.h"
#include "layer_fixture.h"

using namespace layerpaint;

// Checks the commands that add, remove and regroup entries of the layer stack. Each case builds a
// stack from rows listed bottom to top, makes one entry current, runs a command and compares the
// text from stack(), where "B<F" means B lies directly in F. Row letters are 'l' for a layer, 'm'
// for a mask, 'f' for an open folder and 'F' for a closed one. The tests also follow the current
// layer, the slot states and the undo position, since a refused command must leave the history as
// it was.
class LayerCreate : public LayerFixture {};

TEST_F(LayerCreate, PlacementTable) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    const char* current;
    int type;
    const char* expected;
    // Expected return value of newLayer. False also comes back from a refusal, so the stack has to
    // be compared as well.
    bool aboveMask;
  };
  // A folder lies above its members, so "top member" means the place just under it: with A, B, F
  // at 0, 1, 2 the new layer takes 2 and F moves up to 3.
  const Case cases[] = {
      {"above the current layer's mask", {{"L0", 'l'}, {"L1", 'l'}, {"M", 'm'}}, "L1", 0,
       "L0 L1 M Layer 0", true},
      {"an open folder: its top member", {{"A", 'l'}, {"B", 'l', "F"}, {"F", 'f'}}, "F", 0,
       "A B<F Layer 0<F F", false},
      {"a closed folder: above it, outside", {{"A", 'l'}, {"B", 'l', "F"}, {"F", 'F'}}, "F", 0,
       "A B<F F Layer 0", false},
      {"a mask never goes into an open folder", {{"A", 'l'}, {"B", 'l', "F"}, {"F", 'f'}}, "F", 2,
       "A B<F F Layer 0", false},
      {"a folder inside a folder takes its parent", {{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}}, "A", 1,
       "A<F Layer 0<F B<F F", false},
      {"the top member of a closed folder stays inside", {{"A", 'l', "F"}, {"F", 'F'}}, "A", 0,
       "A<F Layer 0<F F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    d().changeLayer(S(c.current));
    EXPECT_EQ(d().newLayer(c.type, 0), c.aboveMask);
    EXPECT_EQ(stack(), c.expected);
    // The rows leave slot 0 free, and a new layer is named after its slot, so the checks below can
    // read layers[0] directly.
    EXPECT_EQ(current(), "Layer 0");
    EXPECT_EQ(bool(d().layers[0].isMask), c.type == 2);
    EXPECT_EQ(bool(d().layers[0].isFolder), c.type == 1);
  }
}

TEST_F(LayerCreate, SlotsAreReusedAndNeverOverrun) {
  build({{"A", 'l'}, {"B", 'l'}});
  // Slot 40 is out of the stack with state 2 and still holds old pixels. It must be chosen over
  // slot 0, whose state 1 keeps it for undo, and must come back without its tiles.
  _layer& freed = d().layers[40];
  freed.init(256, 256, 40);
  fillAlpha(freed, 0, 0, 10, 10, 255);
  freed.arrange = -1;
  freed.state = 2;
  d().layers[0].state = 1;  // deleted, held for undo
  d().layers[0].arrange = -1;
  d().newLayer(0, 0);
  EXPECT_EQ(d().currentLayer, 40);
  EXPECT_TRUE(tiles(freed).empty());
  EXPECT_EQ(stack(), "A B Layer 40");

  // Every slot but the quick mask's is live or held by undo: refused.
  build({{"A", 'l'}, {"B", 'l'}});
  // Only slots outside the stack are marked, so A and B stay live. The loop stops short of
  // kQuickMaskSlot, which must not serve as a last resort: its arrange is still -2 afterwards.
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (d().layers[s].arrange < 0) d().layers[s].state = 1;
  const int pos = d().ctrlz.pos;
  EXPECT_FALSE(d().newLayer(0, 0));
  EXPECT_EQ(stack(), "A B");
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(d().layersCount, 2);
  EXPECT_EQ(d().layers[kQuickMaskSlot].arrange, -2);
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(LayerCreate, DeleteTable) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    const char* current;
    const char* expected;
    // The layer below takes over, or the one above when the bottom layer goes. If a mask lies
    // below, its owner is chosen instead.
    const char* nowCurrent;
  };
  const Case cases[] = {
      {"a layer with its mask", {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}, {"D", 'l'}}, "B", "A C D",
       "A"},
      {"the bottom layer", {{"A", 'l'}, {"B", 'l'}}, "A", "B", "B"},
      {"a folder of three with a mask",
       {{"X", 'l'}, {"A", 'l', "F"}, {"B", 'l', "F"}, {"C", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}, {"Y", 'l'}},
       "F", "X Y", "X"},
      {"a layer below a mask gives way to its owner", {{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}}, "B", "A AM", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    d().changeLayer(S(c.current));
    if (d().layers[d().currentLayer].isFolder)
      d().deleteFolder();
    else
      d().deleteLayer();
    EXPECT_EQ(stack(), c.expected);
    EXPECT_EQ(current(), c.nowCurrent);
    // The selection must shrink to the new current layer, with no deleted slot left in it.
    EXPECT_EQ(bundle(), c.nowCurrent);
  }
  // Those above shift down by two.
  build({{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}});
  d().changeLayer(S("B"));
  d().deleteLayer();
  // B and BM leave positions 1 and 2, so C drops from 3 to 1. B's slot keeps state 1, so newLayer
  // cannot reuse it while undo may need it.
  EXPECT_EQ(L("C").arrange, 1);
  EXPECT_EQ(L("B").state, 1);
  EXPECT_EQ(L("BM").arrange, -1);
}

TEST_F(LayerCreate, GroupAndUngroup) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    std::vector<const char*> bundle;  // the first becomes current
    std::function<void(_DOCUMENT&)> command;
    const char* expected;
  };
  auto group = [](_DOCUMENT& d) { d.groupLayersToFolder(); };
  auto ungroup = [](_DOCUMENT& d) { d.ungroupFolder(); };
  const Case cases[] = {
      {"non-adjacent layers are refused", {{"A", 'l'}, {"B", 'l'}, {"C", 'l'}}, {"A", "C"}, group, "A B C"},
      {"a layer and its mask become a folder holding both", {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}}, {"B"}, group,
       "A B<Layer 0 BM<Layer 0 Layer 0"},
      {"two layers of a folder stay in it, one level down",
       {{"A", 'l', "F"}, {"B", 'l', "F"}, {"C", 'l', "F"}, {"F", 'f'}}, {"A", "B"}, group,
       "A<Layer 0 B<Layer 0 Layer 0<F C<F F"},
      {"a folder with a mask is not ungrouped", {{"A", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}}, {"F"}, ungroup,
       "A<F F FM"},
      {"ungrouping lifts direct members and keeps deeper ones",
       {{"X", 'l', "G"}, {"G", 'f', "F"}, {"Y", 'l', "F"}, {"F", 'f'}, {"T", 'l'}}, {"F"}, ungroup, "X<G G Y T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    d().changeLayer(S(c.bundle[0]));
    // Filling the slots directly bypasses the rules of addToBundle. In the mask case only B is
    // listed, so grouping itself has to bring BM along.
    d().bundle.slots.clear();
    for (const char* m : c.bundle) d().bundle.slots.push_back(S(m));
    const std::string before = stack();
    const int pos = d().ctrlz.pos;
    c.command(d());
    EXPECT_EQ(stack(), c.expected);
    // An unchanged stack marks a refusal, which must not add an undo step either.
    if (stack() != before) {
      // One undo step, undone and redone.
      EXPECT_EQ(d().ctrlz.pos, pos + 1);
      const std::string after = stack();
      // Undo takes the index of the latest record, pos - 1. Redo reads pos again, because the undo
      // has moved it back onto that same record.
      d().ctrlz.undo(d().ctrlz.pos - 1, true);
      EXPECT_EQ(stack(), before);
      d().ctrlz.undo(d().ctrlz.pos, false);
      EXPECT_EQ(stack(), after);
    } else {
      EXPECT_EQ(d().ctrlz.pos, pos);
    }
  }
}

TEST_F(LayerCreate, UngroupChoosesTheLayerAboveOrBelow) {
  build({{"A", 'l', "F"}, {"F", 'f'}, {"T", 'l'}});
  d().changeLayer(S("F"));
  d().ungroupFolder();
  EXPECT_EQ(current(), "T");
  build({{"A", 'l', "F"}, {"F", 'f'}});
  // F is the top row and so already current after build. With nothing above it, the choice falls
  // to its former member A.
  d().ungroupFolder();
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(stack(), "A");
}

TEST_F(LayerCreate, PlacingPicturesOneIsDamaged) {
  build({{"BASE", 'l'}});
  const std::string dir = cvtest::freshFolder("place");
  std::vector<uint8_t> png;
  const std::vector<uint8_t> px = solidBuffer(8, 6, 200, 10, 10, 255);
  ASSERT_TRUE(pngEncode(px.data(), 8, 6, 4, png));
  auto write = [&](const std::string& name, size_t bytes) {
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before placeImage reads it. A smaller byte count cuts the PNG short.
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(bytes));
    return std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(name.begin(), name.end());
  };
  const std::vector<std::wstring> paths = {write("first.png", png.size()), write("second.png", png.size() / 3),
                                           write("third.png", png.size())};
  const int pos = d().ctrlz.pos;
  d().placeImage(paths);
  EXPECT_EQ(stack(), "BASE first third");
  // Two pictures placed by one call share a single undo step, and the damaged one between them
  // does not stop the third.
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  EXPECT_EQ(pixel(L("BASE"), 2, 2), 0u);
  const _layer& third = d().layers[d().currentLayer];
  // The 8 x 6 picture lies unscaled at the canvas origin: (7, 5) is its last pixel and (8, 6) is
  // already outside.
  EXPECT_EQ(pixel(third, 7, 5), pixel(third, 0, 0));
  EXPECT_NE(pixel(third, 0, 0), 0u);
  EXPECT_EQ(pixel(third, 8, 6), 0u);
}
