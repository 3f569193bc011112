// The layer commands as the menus and hot keys run them: what each refuses,
// its undo step and script code, and undo then redo giving back the same
// stack and pixels.
#include <gtest/gtest.h>

#include <functional>

#include "document/layer_actions.h"
#include "layer_fixture.h"

using namespace layerpaint;

// Takes a snapshot of the stack that can be compared before a command, after it, after undo and
// after redo.
class LayerActions : public LayerFixture {
 protected:
  // The stack with every layer's tiles, to compare byte for byte.
  struct _state {
    std::string stack;
    std::vector<std::map<int, std::vector<uint8_t>>> pixels;
    std::vector<int64_t> offsets;
    bool operator==(const _state&) const = default;
  };
  _state state() {
    _state s{stack(), {}, {}};
    for (int a = 0; a < d().layersCount; ++a) {
      // The walk goes by place in the stack, not by slot, so two equal stacks compare equal even
      // if their layers sit in different slots.
      const int slot = d().findId(a);
      if (slot == kNoLayer) {
        // A gap in the order is written into the text, so the comparison fails visibly and no slot
        // number of kNoLayer is used as an index.
        s.stack += " (no layer at " + std::to_string(a) + ")";
        continue;
      }
      const _layer& l = d().layers[slot];
      s.pixels.push_back(tiles(l));
      // Flags and offsets share one list of integers, so the opacity is stored in thousandths: 0.5
      // becomes 500.
      s.offsets.insert(s.offsets.end(), {l.offsetX, l.offsetY, l.clipping, l.visible, l.isMask, l.isFolder,
                                         l.blendmode, int64_t(l.opacity * 1000), l.locked});
    }
    return s;
  }
  // A painted four-layer stack: A, B with its mask BM, C; C current.
  void painted() {
    build({{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}});
    const uint8_t red[4] = {220, 20, 20, 255}, blue[4] = {20, 20, 220, 255};
    fill(L("A"), 10, 10, 50, 50, red);
    fill(L("B"), 100, 20, 140, 60, blue);
    fill(L("C"), 30, 150, 60, 200, red);
  }
};

TEST_F(LayerActions, EachCommandIsOneUndoStepWithItsScriptCode) {
  struct Case {
    const char* what;
    const char* current;
    std::function<void(LayerActions&)> command;
    int script;
    const char* expected;
  };
  const Case cases[] = {
      {"new layer", "C", [](LayerActions&) { newLayer(); }, 0, "A B BM C Layer 0"},
      {"new folder", "A", [](LayerActions&) { newFolder(); }, 0, "A Layer 0 B BM C"},
      {"new mask", "C", [](LayerActions&) { newMaskLayer(); }, 0, "A B BM C Layer 0"},
      {"delete a layer with its mask", "B", [](LayerActions&) { deleteLayer(); }, 1, "A C"},
      {"move down onto a mask lands below its owner", "C", [](LayerActions&) { moveLayerBelow(); }, 3,
       "A C B BM"},
      {"move up past a layer with a mask", "A", [](LayerActions&) { moveLayerAbove(); }, 3, "B BM A C"},
      {"clear", "C", [](LayerActions&) { clearCurrentLayerContent(); }, 20, "A B BM C"},
      {"clear the selected layers", "A",
       [](LayerActions& t) {
         // With A and C both selected, the same command reports code 28 instead of the 20 of a
         // single layer.
         t.d().bundle.addToBundle(t.S("C"));
         clearCurrentLayerContent();
       },
       28, "A B BM C"},
      {"clipping", "C", [](LayerActions&) { clippingLayerOnOff(); }, 10, "A B BM C"},
      {"stamp the visible image", "C", [](LayerActions& t) { t.d().ctrlAltShiftE(); }, 7, "A B BM C Layer 0"},
      {"opacity of the selection", "C", [](LayerActions& t) { t.d().changeBundle_Params(0, 0.5f); }, 30,
       "A B BM C"},
      {"align the selection", "A",
       [](LayerActions& t) {
         t.d().bundle.addToBundle(t.S("C"));
         t.d().Align(3);
       },
       -1, "A B BM C"},
      {"group", "C", [](LayerActions& t) { t.d().groupLayersToFolder(); }, 21, "A B BM C<Layer 0 Layer 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt for every case, since the one before leaves its command redone.
    painted();
    // The mask BM becomes an ordinary layer here, before the first snapshot, so that this change
    // is not taken for the command's.
    if (std::string(c.what) == "clipping") L("BM").isMask = 0;  // C needs a plain layer below
    d().changeLayer(S(c.current));
    // While this flag is set, commands can be refused, as the new layer is in the refusals below.
    d().rebuildUnder = 0;
    const _state before = state();
    const int pos = d().ctrlz.pos;
    // No case expects -7, so a matching code must have been written by the command itself.
    script->iargs.assign(10, -7);
    c.command(*this);
    // The text lists the stack from bottom to top, and C<Layer 0 means that C lies in the folder
    // Layer 0.
    EXPECT_EQ(stack(), c.expected);
    // Exactly one step, even where a command touches several layers, such as a layer deleted
    // together with its mask.
    EXPECT_EQ(d().ctrlz.pos, pos + 1);
    // A code of -1 in the table means that the script code is not compared for this case.
    if (c.script >= 0) {
      EXPECT_EQ(script->iargs[0], c.script);
    }
    const _state after = state();
    // Without this, a command that did nothing would pass the undo and redo comparisons.
    EXPECT_NE(after, before);
    d().rebuildUnder = 0;
    d().needUpload.store(0);
    d().ctrlz.undo(d().ctrlz.pos - 1, true);
    EXPECT_EQ(state(), before);
    // Undo has moved pos back by one, so pos now names the same step that pos - 1 named before.
    // With pos at 5, step 4 is undone and step 4 is then redone.
    d().ctrlz.undo(d().ctrlz.pos, false);
    EXPECT_EQ(state(), after);
  }
}

TEST_F(LayerActions, Refusals) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    const char* current;
    std::function<void(LayerActions&)> setup;
    std::function<void()> command;
  };
  auto none = [](LayerActions&) {};
  const Case cases[] = {
      {"the only plain layer under a mask", {{"A", 'l'}, {"AM", 'm'}}, "A", none, [] { deleteLayer(); }},
      {"a folder holding every plain layer", {{"A", 'l', "F"}, {"F", 'f'}, {"T", 'f'}}, "F", none,
       [] { deleteLayer(); }},
      {"the last layer", {{"A", 'l'}}, "A", none, [] { deleteLayer(); }},
      {"a new layer in quick-mask mode", {{"A", 'l'}}, "A", [](LayerActions& t) { t.d().quickMask.on = 1; },
       [] { newLayer(); }},
      {"a new layer while the underlayer is rebuilt", {{"A", 'l'}}, "A",
       [](LayerActions& t) { t.d().rebuildUnder = 1; }, [] { newLayer(); }},
      {"a mask on a mask", {{"A", 'l'}, {"AM", 'm'}}, "AM", none, [] { newMaskLayer(); }},
      {"a second mask", {{"A", 'l'}, {"AM", 'm'}}, "A", none, [] { newMaskLayer(); }},
      {"a mask moved down", {{"A", 'l'}, {"AM", 'm'}}, "AM", none, [] { moveLayerBelow(); }},
      {"the bottom layer moved down", {{"A", 'l'}, {"B", 'l'}}, "A", none, [] { moveLayerBelow(); }},
      {"the top layer moved up", {{"A", 'l'}, {"B", 'l'}}, "B", none, [] { moveLayerAbove(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    d().changeLayer(S(c.current));
    d().rebuildUnder = 0;
    // The setup runs after the flag has been cleared, because one case sets it again to provoke
    // the refusal.
    c.setup(*this);
    const std::string before = stack();
    const int pos = d().ctrlz.pos;
    script->iargs.assign(10, -7);
    c.command();
    EXPECT_EQ(stack(), before);
    EXPECT_EQ(d().ctrlz.pos, pos);
    // A refused command must leave no trace in the script either, or a recording would repeat
    // something that did not happen.
    EXPECT_EQ(script->iargs[0], -7);
  }
  // The mask over the only plain layer can go.
  build({{"A", 'l'}, {"AM", 'm'}});
  // The top layer is current after building, so this deletes AM and leaves the plain layer A.
  deleteLayer();
  EXPECT_EQ(stack(), "A");
}

TEST_F(LayerActions, TheLayerLimit) {
  build({{"A", 'l'}});
  // Slots hold layers without tiles: only their places in the stack count.
  auto fillTo = [this](int count) {
    // Free slots are those with arrange -2. Each one takes the current count as its place and then
    // raises it: with one layer present, the next slot gets place 1 and the count becomes 2.
    for (int s = 0; s < kLayerSlots && d().layersCount < count; ++s)
      if (d().layers[s].arrange == -2) d().layers[s].arrange = d().layersCount++;
  };
  fillTo(298);
  // The stack may grow from 298 to 299. The next attempt is refused and leaves the undo position
  // alone.
  newLayer();
  EXPECT_EQ(d().layersCount, 299);
  const int pos = d().ctrlz.pos;
  newLayer();
  EXPECT_EQ(d().layersCount, 299);
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(LayerActions, MovesAroundClosedFolders) {
  struct Case {
    const char* what;
    const char* current;
    std::function<void()> command;
    const char* expected;
  };
  const Case cases[] = {
      {"down onto a closed folder goes below the whole folder", "X", [] { moveLayerBelow(); },
       "A X B<F C<F F"},
      {"up next to a closed folder jumps over it", "A", [] { moveLayerAbove(); }, "B<F C<F F A X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The capital F builds the folder closed. Its own row lies above its children B and C, so
    // moving past it means passing three rows at once.
    build({{"A", 'l'}, {"B", 'l', "F"}, {"C", 'l', "F"}, {"F", 'F'}, {"X", 'l'}});
    d().changeLayer(S(c.current));
    c.command();
    EXPECT_EQ(stack(), c.expected);
  }
}

TEST_F(LayerActions, AlignKeepsOffsetsInRange) {
  build({{"A", 'l'}, {"B", 'l'}}, 512, 512);
  fillAlpha(L("A"), 10, 0, 50, 5, 255);
  fillAlpha(L("B"), 100, 0, 140, 5, 255);
  d().changeLayer(S("A"));
  d().bundle.addToBundle(S("B"));
  d().Align(0);
  // Align(0) brings the left edges together at the smaller one: B moves from 100 to 10 and keeps
  // its width of 40.
  EXPECT_EQ(L("B").getLayerpixelsRect().x1, 10);
  EXPECT_EQ(L("B").getLayerpixelsRect().x2, 50);
  EXPECT_EQ(L("A").getLayerpixelsRect().x1, 10);

  // One layer aligned right ends at the canvas width.
  build({{"A", 'l'}}, 512, 512);
  fillAlpha(L("A"), 10, 0, 50, 5, 255);
  // With no second layer to align to, the canvas gives the edge: the content moves from 10..50 to
  // 472..512.
  d().Align(2);
  EXPECT_EQ(L("A").getLayerpixelsRect().x2, 512);

  // A layer whose content lies near the grid's edge is not pushed past it.
  build({{"A", 'l'}, {"B", 'l'}}, 512, 512);
  L("A").offsetX = 150;
  fillAlpha(L("A"), 0, 0, 5, 5, 255);
  L("B").offsetX = 100;
  fillAlpha(L("B"), -90, 0, -80, 5, 255);  // content at canvas x -90: left of A's
  d().changeLayer(S("A"));
  d().bundle.addToBundle(S("B"));
  // To bring B's right edge from -80 to A's at 5, its offset would have to drop by 85, from 100 to
  // 15. The move is held back so that neither offset goes below 100.
  d().Align(2);
  EXPECT_GE(L("A").offsetX, 100);
  EXPECT_GE(L("B").offsetX, 100);
}
