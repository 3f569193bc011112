// Merging, dropping and duplicating layers: the pixel rules to the byte, the
// cases each command treats apart, its refusals, and one undo giving back
// the stack and the pixels exactly, redo repeating the result.
#include <gtest/gtest.h>

#include <functional>

#include "document/layer_merge.h"
#include "history/undo_records.h"
#include "layer_fixture.h"
#include "platform/platform_globals.h"

using namespace layerpaint;

namespace {

struct _mergepixel {
  uint8_t r, g, b, a;
};
uint32_t packed(_mergepixel p) {
  return uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24;
}
uint8_t alphaOf(uint32_t v) { return uint8_t(v >> 24); }
uint8_t redOf(uint32_t v) { return uint8_t(v); }

std::wstring messageSeen;
int answerYes(const wchar_t* text, const wchar_t*, int) {
  messageSeen = text;
  return 1;
}

}  // namespace

class LayerMerge : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    messageSeen.clear();
    messageBoxHook = &answerYes;
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    LayerFixture::TearDown();
  }

 public:
  // The live stack with every layer's tiles and settings, to compare byte
  // for byte.
  struct _state {
    std::string stack;
    std::vector<std::map<int, std::vector<uint8_t>>> pixels;
    std::vector<int64_t> values;
    std::vector<std::wstring> names;
    bool operator==(const _state&) const = default;
  };
  _state state() {
    _state s{stack(), {}, {}, {}};
    for (int a = 0; a < d().layersCount; ++a) {
      const _layer& l = d().layers[d().findId(a)];
      s.pixels.push_back(tiles(l));
      s.values.insert(s.values.end(), {l.offsetX, l.offsetY, l.clipping, l.visible, l.isMask, l.isFolder,
                                       l.blendmode, int64_t(l.opacity * 1000), l.locked, l.isText});
      s.names.push_back(l.name);
    }
    s.values.push_back(d().currentLayer);
    s.values.push_back(d().selectionActive);
    return s;
  }
  // A new stack in the same document, cheaper than a new document: every
  // slot emptied, the history and the selection cleared.
  void build(const std::vector<_stackrow>& rows) {
    if (!doc || !d().isOpen()) {
      LayerFixture::build(rows);
      return;
    }
    _DOCUMENT& D = d();
    D.ctrlz.clearAllCtrlzMemory();
    for (int s = 0; s < kLayerSlots; ++s) {
      _layer& l = D.layers[s];
      if (l.tiles) l.freeTiles();
      l.arrange = -2;
      l.state = 0;
    }
    delete[] D.selection;
    D.selection = nullptr;
    D.selectionActive = 0;
    D.bundle.lock = 0;
    placeRows(rows, D.canvas.width, D.canvas.height);
  }
  void paint(const std::string& name, int x1, int y1, int x2, int y2, _mergepixel p) {
    const uint8_t v[4] = {p.r, p.g, p.b, p.a};
    fill(L(name), x1, y1, x2, y2, v);
  }
  void select(std::initializer_list<std::string> names) {
    d().bundle.slots.clear();
    for (const std::string& n : names) d().bundle.slots.push_back(S(n));
    d().bundle.sortByArrange();
    d().currentLayer = d().bundle.slots.front();
  }
  // A canvas selection of one value over [x1, x2) x [y1, y2).
  void selectPixels(int x1, int y1, int x2, int y2, uint8_t value) {
    _DOCUMENT& D = d();
    const int W = D.canvas.width;
    delete[] D.selection;
    D.selection = new uint8_t[size_t(W) * D.canvas.height]();
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) D.selection[y * W + x] = value;
    D.selectionActive = 1;
  }
  uint32_t at(const std::string& name, int x, int y) { return pixel(L(name), x, y); }
  // Undo then redo of the latest user step give `before` and `after` back.
  void expectUndoRedo(const _state& before) {
    const _state after = state();
    d().ctrlz.undo(d().ctrlz.pos - 1, true);
    EXPECT_EQ(state(), before) << "after undo";
    d().ctrlz.undo(d().ctrlz.pos, false);
    EXPECT_EQ(state(), after) << "after redo";
  }
};

// ---- The pixel rules --------------------------------------------------------

TEST_F(LayerMerge, PixelRulesGiveTheExactBytes) {
  enum How { kDown, kBundle, kDrop };
  struct Case {
    const char* what;
    How how;
    _mergepixel upper;
    float opacity;
    _mergepixel lower;
    _mergepixel expected;
  };
  const Case cases[] = {
      {"merge down: grey over opaque black", kDown, {200, 200, 200, 255}, 1.0f, {0, 0, 0, 255}, {199, 199, 199, 255}},
      {"merge down: half alpha over transparent", kDown, {40, 80, 120, 128}, 1.0f, {0, 0, 0, 0}, {40, 80, 120, 127}},
      {"merge down: opaque over transparent", kDown, {12, 34, 56, 255}, 1.0f, {0, 0, 0, 0}, {12, 34, 56, 255}},
      {"several: half alpha over transparent rounds", kBundle, {40, 80, 120, 128}, 1.0f, {0, 0, 0, 0},
       {40, 80, 120, 128}},
      {"drop: grey at half opacity onto grey", kDrop, {200, 200, 200, 255}, 0.5f, {100, 100, 100, 255},
       {150, 150, 150, 255}},
      {"drop: white at half opacity onto black", kDrop, {255, 255, 255, 255}, 0.5f, {0, 0, 0, 255},
       {127, 127, 127, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"A", 'l'}, {"B", 'l'}});
    paint("A", 0, 0, 4, 4, c.lower);
    paint("B", 0, 0, 4, 4, c.upper);
    L("B").opacity = c.opacity;
    if (c.how == kDown) collapseLayer(d());
    if (c.how == kBundle) {
      select({"A", "B"});
      collapseLayer(d());
    }
    if (c.how == kDrop) dropToDownLayer(d());
    EXPECT_EQ(at("A", 2, 2), packed(c.expected));
    if (c.how == kDrop) {
      EXPECT_TRUE(tiles(L("B")).empty()) << "the source ends empty";
    } else {
      EXPECT_EQ(stack(), "A");
    }
  }
}

// ---- Merge down ---------------------------------------------------------------

TEST_F(LayerMerge, MergeDownCases) {
  // Target at half opacity: its alpha is halved first everywhere, the step
  // covers the whole canvas, and the result is at opacity 1.
  build({{"A", 'l'}, {"B", 'l'}});
  paint("A", 200, 200, 210, 210, {10, 10, 10, 255});
  paint("B", 0, 0, 4, 4, {10, 10, 10, 255});
  L("A").opacity = 0.5f;
  collapseLayer(d());
  EXPECT_EQ(alphaOf(at("A", 205, 205)), 127);
  EXPECT_EQ(L("A").opacity, 1.0f);
  const _ctrlzbuf& rec = d().ctrlz.bufs[d().ctrlz.pos - 1];
  EXPECT_EQ(rec.kind, 7);
  EXPECT_EQ(rec.x2 - rec.x1, 256);
  EXPECT_EQ(rec.y2 - rec.y1, 256);

  // A clipped layer merged onto its base is nowhere more opaque than the base.
  build({{"A", 'l'}, {"B", 'c'}});
  paint("A", 0, 0, 10, 10, {0, 0, 0, 100});
  paint("B", 0, 0, 20, 20, {250, 0, 0, 255});
  L("A").opacity = 0.5f;
  collapseLayer(d());
  EXPECT_LE(alphaOf(at("A", 5, 5)), 100);
  EXPECT_EQ(alphaOf(at("A", 15, 15)), 0);
  EXPECT_EQ(L("A").opacity, 0.5f) << "the base keeps its opacity";

  // Visible onto a hidden target: target pixels under transparent upper
  // pixels are cleared in the visited tiles; the target ends visible.
  build({{"A", 'l'}, {"B", 'l'}});
  paint("A", 0, 0, 20, 20, {9, 9, 9, 255});
  paint("B", 0, 0, 5, 5, {200, 0, 0, 255});
  L("A").visible = 0;
  collapseLayer(d());
  EXPECT_EQ(at("A", 2, 2), packed({200, 0, 0, 255}));
  EXPECT_EQ(at("A", 10, 10), 0u);
  EXPECT_EQ(L("A").visible, 1);

  // Hidden onto visible: the upper layer only goes.
  build({{"A", 'l'}, {"B", 'l'}});
  paint("A", 0, 0, 20, 20, {9, 9, 9, 255});
  paint("B", 0, 0, 5, 5, {200, 0, 0, 255});
  L("B").visible = 0;
  const auto kept = tiles(L("A"));
  collapseLayer(d());
  EXPECT_EQ(tiles(L("A")), kept);
  EXPECT_EQ(stack(), "A");

  // A mask with a black background and no tiles hides its owner entirely;
  // colours and opacity stay.
  for (float maskOpacity : {1.0f, 0.5f}) {
    build({{"A", 'l'}, {"AM", 'M'}});
    paint("A", 0, 0, 20, 20, {90, 60, 30, 255});
    L("A").opacity = 0.7f;
    L("AM").opacity = maskOpacity;
    collapseLayer(d());
    EXPECT_EQ(alphaOf(at("A", 5, 5)), maskOpacity == 1.0f ? 0 : 127);
    if (maskOpacity != 1.0f) {
      EXPECT_EQ(at("A", 5, 5) & 0xffffffu, packed({90, 60, 30, 0}));
    }
    EXPECT_FLOAT_EQ(L("A").opacity, 0.7f);
    EXPECT_EQ(stack(), "A");
  }

  // Over a masked layer the pixels go into the mask's owner.
  build({{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}});
  paint("B", 0, 0, 5, 5, {1, 2, 3, 255});
  collapseLayer(d());
  EXPECT_EQ(stack(), "A AM");
  EXPECT_EQ(at("A", 1, 1), packed({1, 2, 3, 255}));
}

TEST_F(LayerMerge, RefusalsChangeAndRecordNothing) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    const char* current;
    std::function<void(_DOCUMENT&)> command;
  };
  auto down = [](_DOCUMENT& D) { collapseLayer(D); };
  const Case cases[] = {
      {"merge the bottom layer", {{"A", 'l'}, {"B", 'l'}}, "A", down},
      {"merge a folder", {{"A", 'l'}, {"F", 'f'}}, "F", down},
      {"merge onto a folder", {{"A", 'l', "F"}, {"F", 'f'}, {"B", 'l'}}, "B", down},
      {"merge a layer that has a mask", {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}}, "B", down},
      {"merge group of a plain layer", {{"A", 'l'}, {"B", 'l'}}, "B", [](_DOCUMENT& D) { mergeGroup(D); }},
      {"drop the bottom layer", {{"A", 'l'}, {"B", 'l'}}, "A", [](_DOCUMENT& D) { dropToDownLayer(D); }},
      {"drop several with a mask", {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}}, "A",
       [](_DOCUMENT& D) {
         D.bundle.slots = {D.currentLayer, D.findId(1)};
         dropToDownLayer(D);
       }},
      {"duplicate a folder as a layer", {{"A", 'l', "F"}, {"F", 'f'}}, "F", [](_DOCUMENT& D) { duplicateLayer(D); }},
      {"duplicate a mask", {{"A", 'l'}, {"AM", 'm'}}, "AM", [](_DOCUMENT& D) { duplicateLayer(D); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    paint(c.rows.front().name, 0, 0, 8, 8, {5, 5, 5, 255});
    d().currentLayer = S(c.current);
    d().bundle.slots.assign(1, d().currentLayer);
    const _state before = state();
    const int pos = d().ctrlz.pos;
    c.command(d());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(d().ctrlz.pos, pos);
  }
}

// ---- Several layers -------------------------------------------------------

TEST_F(LayerMerge, SeveralLayersCases) {
  // A base with one clipped layer keeps its opacity.
  build({{"A", 'l'}, {"B", 'c'}});
  paint("A", 0, 0, 10, 10, {0, 0, 0, 255});
  paint("B", 0, 0, 20, 20, {250, 0, 0, 255});
  L("A").opacity = 0.6f;
  select({"A", "B"});
  collapseLayer(d());
  EXPECT_FLOAT_EQ(L("A").opacity, 0.6f);
  EXPECT_EQ(alphaOf(at("A", 15, 15)), 0);
  EXPECT_EQ(redOf(at("A", 5, 5)), 250);

  // A hidden member adds nothing; a hidden base loses its content and ends visible.
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  paint("A", 0, 0, 10, 10, {1, 1, 1, 255});
  paint("B", 20, 20, 30, 30, {2, 2, 2, 255});
  paint("C", 40, 40, 50, 50, {3, 3, 3, 255});
  L("A").visible = 0;
  L("B").visible = 0;
  select({"A", "B", "C"});
  collapseLayer(d());
  EXPECT_EQ(stack(), "A");
  EXPECT_EQ(at("A", 5, 5), 0u);
  EXPECT_EQ(at("A", 25, 25), 0u);
  EXPECT_EQ(at("A", 45, 45), packed({3, 3, 3, 255}));
  EXPECT_EQ(L("A").visible, 1);

  // A switched-off mask still weighs its layer.
  build({{"A", 'l'}, {"B", 'l'}, {"BM", 'M'}});
  paint("B", 0, 0, 10, 10, {7, 7, 7, 255});
  L("BM").visible = 0;
  select({"A", "B"});
  collapseLayer(d());
  EXPECT_EQ(stack(), "A");
  EXPECT_EQ(alphaOf(at("A", 5, 5)), 0);
}

TEST_F(LayerMerge, RenderedMergesMakeOneNewLayer) {
  // Two clipped layers: one new layer named like the current one, showing
  // what the selection showed.
  build({{"A", 'l'}, {"B", 'c'}, {"C", 'c'}});
  paint("A", 0, 0, 10, 10, {0, 0, 255, 255});
  paint("B", 0, 0, 20, 20, {255, 0, 0, 255});
  paint("C", 0, 0, 5, 5, {0, 255, 0, 255});
  select({"A", "B", "C"});
  collapseLayer(d());
  EXPECT_EQ(d().layersCount, 1);
  EXPECT_EQ(current(), "A");
  const _layer& n = d().layers[d().currentLayer];
  EXPECT_EQ(pixel(n, 2, 2), packed({0, 255, 0, 255}));
  EXPECT_EQ(pixel(n, 7, 7), packed({255, 0, 0, 255}));
  EXPECT_EQ(alphaOf(pixel(n, 15, 15)), 0);

  // A merged folder leaves out its hidden member; the result is "Layer "
  // and its slot.
  build({{"A", 'l'}, {"B", 'l', "F"}, {"C", 'l', "F"}, {"F", 'f'}});
  paint("A", 0, 0, 10, 10, {9, 9, 9, 255});
  paint("B", 20, 20, 30, 30, {1, 2, 3, 255});
  paint("C", 40, 40, 50, 50, {4, 5, 6, 255});
  L("C").visible = 0;
  d().currentLayer = S("F");
  d().bundle.slots.assign(1, S("F"));
  mergeGroup(d());
  const int slot = d().currentLayer;
  EXPECT_EQ(stack(), "A " + nameOf(slot));
  EXPECT_EQ(nameOf(slot), "Layer " + std::to_string(slot));
  EXPECT_EQ(pixel(d().layers[slot], 25, 25), packed({1, 2, 3, 255}));
  EXPECT_EQ(pixel(d().layers[slot], 45, 45), 0u);
  EXPECT_EQ(pixel(d().layers[slot], 5, 5), 0u) << "layers outside the folder stay out";
}

TEST_F(LayerMerge, ASelectionHoldingAFolderIsRenderedIntoOneLayer) {
  // The folder's member lies under the layer above it; the layer below the
  // selection stays out of the render and in the stack.
  build({{"A", 'l'}, {"B", 'l', "F"}, {"F", 'f'}, {"C", 'l'}});
  paint("A", 0, 0, 10, 10, {9, 9, 9, 255});
  paint("B", 20, 20, 30, 30, {1, 2, 3, 255});
  paint("C", 25, 25, 40, 40, {4, 5, 6, 255});
  select({"B", "F", "C"});
  const _state before = state();
  collapseLayer(d());
  EXPECT_EQ(stack(), "A B");
  EXPECT_EQ(current(), "B");
  const _layer& n = d().layers[d().currentLayer];
  EXPECT_FALSE(n.isFolder);
  EXPECT_EQ(pixel(n, 22, 22), packed({1, 2, 3, 255}));
  EXPECT_EQ(pixel(n, 27, 27), packed({4, 5, 6, 255}));
  EXPECT_EQ(pixel(n, 38, 38), packed({4, 5, 6, 255}));
  EXPECT_EQ(pixel(n, 5, 5), 0u);
  EXPECT_EQ(at("A", 5, 5), packed({9, 9, 9, 255}));
  expectUndoRedo(before);
}

TEST_F(LayerMerge, ARenderTooLargeIsRefusedWithAMessage) {
  // Content at two opposite corners of the tile grid: the render would span
  // the whole grid, 65536 pixels a side.
  using tilegrid::gridPixels;
  const std::function<void(LayerMerge&)> setups[] = {
      [](LayerMerge& t) {
        t.build({{"A", 'l'}, {"B", 'c'}, {"C", 'c'}});
        t.select({"A", "B", "C"});
      },
      [](LayerMerge& t) {
        t.build({{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}});
        t.select({"A", "B", "F"});
      },
      [](LayerMerge& t) {
        t.build({{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}});
        t.d().currentLayer = t.S("F");
        t.d().bundle.slots.assign(1, t.S("F"));
      },
  };
  for (size_t i = 0; i < std::size(setups); ++i) {
    SCOPED_TRACE(i);
    setups[i](*this);
    _layer& a = L("A");
    _layer& b = L("B");
    const int ax = int(-a.offsetX), ay = int(-a.offsetY);
    const int bx = int(gridPixels - 1 - b.offsetX), by = int(gridPixels - 1 - b.offsetY);
    paint("A", ax, ay, ax + 1, ay + 1, {1, 2, 3, 255});
    paint("B", bx, by, bx + 1, by + 1, {4, 5, 6, 255});
    const _state before = state();
    const int pos = d().ctrlz.pos;
    messageSeen.clear();
    if (i < 2) collapseLayer(d());
    else mergeGroup(d());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(d().ctrlz.pos, pos);
    EXPECT_FALSE(messageSeen.empty());
  }
}

// ---- Drop -------------------------------------------------------------------

TEST_F(LayerMerge, DropWithASelection) {
  // A selection over half the source moves that half; the other half keeps
  // its bytes exactly.
  build({{"A", 'l'}, {"B", 'l'}});
  paint("B", 0, 0, 40, 10, {50, 60, 70, 255});
  selectPixels(0, 0, 20, 256, 255);
  dropToDownLayer(d());
  EXPECT_EQ(at("A", 5, 5), packed({50, 60, 70, 255}));
  EXPECT_EQ(alphaOf(at("B", 5, 5)), 0);
  EXPECT_EQ(at("B", 30, 5), packed({50, 60, 70, 255}));
  EXPECT_EQ(at("A", 30, 5), 0u);

  // Value 128 moves half and leaves half.
  build({{"A", 'l'}, {"B", 'l'}});
  paint("B", 0, 0, 10, 10, {50, 60, 70, 255});
  selectPixels(0, 0, 256, 256, 128);
  dropToDownLayer(d());
  EXPECT_EQ(alphaOf(at("A", 5, 5)), 128);
  EXPECT_EQ(alphaOf(at("B", 5, 5)), 127);

  // Pixels off the canvas move without a selection and stay with one.
  for (bool withSelection : {false, true}) {
    SCOPED_TRACE(withSelection ? "with a selection" : "without");
    build({{"A", 'l'}, {"B", 'l'}});
    paint("B", -20, -20, 10, 10, {50, 60, 70, 255});
    if (withSelection) selectPixels(0, 0, 256, 256, 255);
    dropToDownLayer(d());
    EXPECT_EQ(at("A", -10, -10), withSelection ? 0u : packed({50, 60, 70, 255}));
    EXPECT_EQ(alphaOf(at("B", -10, -10)), withSelection ? 255 : 0);
  }
}

// ---- Offsets that leave the grid --------------------------------------------

TEST_F(LayerMerge, TilesMappedOffTheGridAreSkipped) {
  // The upper layer's tiles at the right edge of its grid overlap, in the
  // target's grid, tiles beyond its right edge: canvas x 100 on lies off it.
  for (int command = 0; command < 3; ++command) {
    SCOPED_TRACE(command);
    build({{"A", 'l'}, {"B", 'l'}});
    L("A").offsetX = tilegrid::gridPixels - 100;
    L("B").offsetX = tilegrid::gridPixels - 200;
    paint("B", 0, 0, 200, 4, {200, 0, 0, 255});
    if (command == 0) collapseLayer(d());
    if (command == 1) {
      select({"A", "B"});
      collapseLayer(d());
    }
    if (command == 2) dropToDownLayer(d());
    EXPECT_EQ(at("A", 50, 1), packed({200, 0, 0, 255}));
    if (command == 2) {
      EXPECT_EQ(at("B", 50, 1), 0u);
      EXPECT_EQ(at("B", 150, 1), packed({200, 0, 0, 255})) << "what could not drop stays";
    }
  }
}

// ---- Duplicate --------------------------------------------------------------

TEST_F(LayerMerge, CopyNames) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    int copies;
    std::vector<std::string> names;  // of the copies, in order
  };
  const Case cases[] = {
      {"three copies of one layer", {{"Layer 1", 'l'}}, 3, {"Layer 1 copy", "Layer 1 copy 1", "Layer 1 copy 2"}},
      {"an earlier count is cut off", {{"Sky copy 2", 'l'}}, 1, {"Sky copy 1"}},
      {"copy at the start", {{"copy of Ray", 'l'}}, 1, {"copy of Ray 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    const int source = d().currentLayer;
    for (int i = 0; i < c.copies; ++i) {
      d().currentLayer = source;
      duplicateLayer(d());
      EXPECT_EQ(nameOf(d().currentLayer), c.names[size_t(i)]);
    }
  }
}

TEST_F(LayerMerge, DuplicateCases) {
  // A single copy drops clipping, lock and label; a bundle copy keeps them.
  for (bool bundled : {false, true}) {
    SCOPED_TRACE(bundled ? "bundle" : "single");
    build({{"A", 'l'}, {"B", 'c'}});
    L("B").locked = 1;
    L("B").labelColor = _rgba{1, 2, 3, 4};
    paint("B", 0, 0, 5, 5, {1, 1, 1, 255});
    if (bundled)
      duplicateBundle(d());
    else
      duplicateLayer(d());
    const _layer& c = d().layers[d().currentLayer];
    EXPECT_EQ(stack(), "A B B copy");
    EXPECT_EQ(c.clipping, bundled ? 1 : 0);
    EXPECT_EQ(c.locked, bundled ? 1 : 0);
    EXPECT_EQ(c.labelColor.r, bundled ? 1 : 180);
    EXPECT_EQ(tiles(c), tiles(L("B")));
  }

  // A half-selected pixel is copied at about half alpha; the selection
  // ends and one undo gives back selection and stack.
  build({{"A", 'l'}});
  paint("A", 0, 0, 10, 10, {80, 80, 80, 255});
  selectPixels(0, 0, 5, 5, 128);
  const _state before = state();
  duplicateLayer(d());
  EXPECT_NEAR(alphaOf(pixel(d().layers[d().currentLayer], 2, 2)), 128, 1);
  EXPECT_EQ(pixel(d().layers[d().currentLayer], 7, 7), 0u);
  EXPECT_EQ(d().selectionActive, 0);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(state(), before);
  ASSERT_NE(d().selection, nullptr);
  EXPECT_EQ(d().selection[2 * 256 + 2], 128);

  // A folder is copied with its mask, and a folder copied with its members
  // keeps the nesting.
  build({{"A", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}});
  d().currentLayer = S("F");
  d().bundle.slots.assign(1, S("F"));
  duplicateFolder(d());
  EXPECT_EQ(stack(), "A<F F FM A<F copy F copy FM");

  build({{"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}, {"C", 'l'}});
  select({"A", "B", "F"});
  duplicateBundle(d());
  EXPECT_EQ(stack(), "A<F B<F F A copy<F copy B copy<F copy F copy C");
}

TEST_F(LayerMerge, DuplicatesThatDoNotFitChangeNothing) {
  // Each command needs two places (a single copy one) and finds one fewer.
  for (int command = 0; command < 3; ++command) {
    SCOPED_TRACE(command);
    build({{"A", 'l', "F"}, {"F", 'f'}, {"B", 'l'}, {"C", 'l'}});
    _DOCUMENT& D = d();
    const int limit = command == 0 ? 299 : 298;
    // Slots hold layers without tiles: only their places in the stack count.
    for (int s = 0; s < kQuickMaskSlot && D.layersCount < limit; ++s)
      if (D.layers[s].arrange == -2) D.layers[s].arrange = D.layersCount++;
    if (command == 0) select({"B"});
    if (command == 1) select({"B", "C"});
    if (command == 2) select({"F"});
    const _state before = state();
    const int pos = D.ctrlz.pos;
    messageSeen.clear();
    if (command == 0) duplicateLayer(D);
    if (command == 1) duplicateBundle(D);
    if (command == 2) duplicateFolder(D);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(D.ctrlz.pos, pos);
    EXPECT_FALSE(messageSeen.empty());
  }
}

// ---- Undo and redo ------------------------------------------------------------

TEST_F(LayerMerge, EveryOperationIsOneUndoStep) {
  struct Case {
    const char* what;
    std::function<void(LayerMerge&)> setup;
    std::function<void(_DOCUMENT&)> command;
  };
  auto none = [](LayerMerge&) {};
  const Case cases[] = {
      {"merge down", none, [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge down onto half opacity", [](LayerMerge& t) { t.L("B").opacity = 0.5f; },
       [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge down onto a hidden layer", [](LayerMerge& t) { t.L("B").visible = 0; },
       [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge down of a text layer onto a text layer",
       [](LayerMerge& t) {
         t.L("C").isText = 1;
         t.L("B").isText = 1;
       },
       [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge of several", [](LayerMerge& t) { t.select({"A", "B", "C"}); }, [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge of several onto a hidden base",
       [](LayerMerge& t) {
         t.L("A").visible = 0;
         t.L("A").opacity = 0.5f;
         t.select({"A", "C"});
       },
       [](_DOCUMENT& D) { collapseLayer(D); }},
      {"merge of a clipping group",
       [](LayerMerge& t) {
         t.L("B").clipping = 1;
         t.L("C").clipping = 1;
         t.select({"A", "B", "C"});
       },
       [](_DOCUMENT& D) { collapseLayer(D); }},
      {"drop", none, [](_DOCUMENT& D) { dropToDownLayer(D); }},
      {"drop inside a selection", [](LayerMerge& t) { t.selectPixels(0, 0, 35, 256, 200); },
       [](_DOCUMENT& D) { dropToDownLayer(D); }},
      {"drop of several", [](LayerMerge& t) { t.select({"A", "C"}); }, [](_DOCUMENT& D) { dropToDownLayer(D); }},
      {"duplicate", none, [](_DOCUMENT& D) { duplicateLayer(D); }},
      {"duplicate several", [](LayerMerge& t) { t.select({"A", "C"}); }, [](_DOCUMENT& D) { duplicateBundle(D); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
    paint("A", 0, 0, 40, 40, {200, 10, 10, 255});
    paint("B", 20, 20, 60, 60, {10, 200, 10, 180});
    paint("C", 30, 0, 140, 30, {10, 10, 200, 255});
    c.setup(*this);
    const _state before = state();
    c.command(d());
    EXPECT_NE(state(), before);
    expectUndoRedo(before);
  }

  // A folder merged or duplicated.
  for (int command = 0; command < 2; ++command) {
    SCOPED_TRACE(command ? "duplicate a folder" : "merge a folder");
    build({{"A", 'l'}, {"B", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}, {"C", 'l'}});
    paint("A", 0, 0, 40, 40, {200, 10, 10, 255});
    paint("B", 20, 20, 60, 60, {10, 200, 10, 180});
    d().currentLayer = S("F");
    d().bundle.slots.assign(1, S("F"));
    const _state before = state();
    if (command == 0) mergeGroup(d());
    if (command == 1) duplicateFolder(d());
    EXPECT_NE(state(), before);
    expectUndoRedo(before);
  }
}
