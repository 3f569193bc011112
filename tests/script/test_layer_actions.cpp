// Layer, hierarchy and document-settings actions, and actions as a damaged
// file could bring them: each is skipped or clamped and playback goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/image_geometry.h"
#include "document/layer.h"
#include "script_fixture.h"

namespace {

using Kinds = std::vector<int>;

// Adds shortcuts for building layer actions by hand and for finding layers by position. The
// members are public because the case table further down reaches them through a LayerActionTest&,
// which protected access from a derived test class would not allow.
class LayerActionTest : public ScriptTest {
 public:
  // Looks a layer up by its position in the stack. Slot numbers can differ between the recorded
  // and the replayed document, so tests compare positions, not slots.
  _layer& slotOf(int arrange) { return d().layers[d().findId(arrange)]; }
  // Appends a type 8 action that counts as one history step. The reference is returned so that a
  // caller can still fill in the text or float values, as the rename and opacity cases do.
  _action& layerOp(int sub, std::vector<int> ivals) {
    _action& a = push(8);
    a.subtype = sub;
    a.step = 1;
    a.ivals = std::move(ivals);
    return a;
  }
};

// The single integer of sub-operation 0 picks what is created: 0 a plain layer, 1 a folder, 2 a
// mask. Each case gets a fresh document and script, so the count grows by exactly one.
TEST_F(LayerActionTest, OneSubOperationZeroReplaysAsLayerFolderOrMask) {
  struct Case {
    int what;
    bool folder, mask;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
    SCOPED_TRACE(c.what);
    openDoc(1, 200, 200);
    script->init();
    layerOp(0, {c.what});
    const int before = d().layersCount;
    ASSERT_TRUE(playAll());
    EXPECT_EQ(d().layersCount, before + 1);
    const _layer& l = d().layers[d().currentLayer];
    EXPECT_EQ(l.isFolder != 0, c.folder);
    EXPECT_EQ(l.isMask != 0, c.mask);
  }
}

TEST_F(LayerActionTest, ALayerMoveReplaysScaledByTheCanvasRatio) {
  // Recording takes the change from the newest undo record.
  openDoc(1, 1000, 800);
  // An empty history makes the move below the newest undo record.
  d().ctrlz.clearAllCtrlzMemory();
  script->startRecord();
  _layer& l = d().layers[d().currentLayer];
  const int x0 = int(l.offsetX), y0 = int(l.offsetY);
  // No addRecord call is needed here: the before and after undo calls lead to the action by
  // themselves.
  d().ctrlz.moveLayerBefore(x0, y0);
  d().ctrlz.moveLayerAfter(x0 + 30, y0 - 12);
  script->stopRecord();
  const _action& move = script->actions[size_t(script->count - 1)];
  ASSERT_EQ(move.type, 8);
  ASSERT_EQ(move.subtype, 13);
  // The action stores the distance moved, not the two positions, so it can be replayed on a layer
  // that starts elsewhere.
  EXPECT_EQ(move.ivals, (std::vector<int>{30, -12}));

  // The canvas is 2000 x 1600 against the recorded 1000 x 800, a ratio of 2 both ways. Fitting
  // turns 30, -12 into 60, -24; without it the recorded distance is used as it is.
  for (bool fit : {true, false}) {
    SCOPED_TRACE(fit);
    openDoc(2, 2000, 1600);
    d().ctrlz.clearAllCtrlzMemory();
    script->fitCanvas = fit;
    script->pos = 0;
    const _layer& m = d().layers[d().currentLayer];
    // Copied by value before playback, because m is a reference to the layer that the replay
    // moves.
    const int64_t bx = m.offsetX, by = m.offsetY;
    ASSERT_TRUE(playAll());
    EXPECT_EQ(m.offsetX - bx, fit ? 60 : 30);
    EXPECT_EQ(m.offsetY - by, fit ? -24 : -12);
  }
}

// Two painted layers moved together, flipped and inverted replay onto a
// fresh document to the same pixels; on a canvas twice as large the move
// doubles.
TEST_F(LayerActionTest, ABundleMoveAFlipAndAnInvertReplay) {
  // Moves the selected layers as the keyboard would. The offset goes in negated: keybX = -30 gives
  // a move of +30, as the recorded positions confirm below. lsnap is shared state, so it is
  // cleared again before the move is closed, or later moves would pick up the leftover offset.
  auto bundleMove = [this](int dx, int dy) {
    d().ctrlz.moveLayerBundleBefore();
    lsnap.keybMove = 1;
    lsnap.keybX = float(-dx), lsnap.keybY = float(-dy);
    d().bundle.layersMoveMove(0, 0);
    lsnap.keybMove = 0, lsnap.keybX = lsnap.keybY = 0;
    d().ctrlz.moveLayerBundleAfter();
  };
  // Samples every third pixel of the two lowest layers, 100 x 100 values each. Going through
  // findId makes the result comparable between documents.
  auto picture = [this] {
    std::vector<uint32_t> px;
    for (int arrange : {0, 1})
      for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 300; x += 3) px.push_back(d().getPixelFromLayer(x, y, d().findId(arrange)));
    return px;
  };
  d().ctrlz.clearAllCtrlzMemory();
  script->startRecord();
  stroke(40, 100, 200, 100);
  newLayer();
  stroke(60, 200, 220, 220);
  d().bundle.slots = {d().findId(0), d().findId(1)};
  bundleMove(30, -12);
  d().bundle.slots = {d().findId(0), d().findId(1)};
  flipLayers(d(), true, true);
  d().bundle.reset();
  invertLayer(d());
  script->stopRecord();
  std::vector<int> ops = subtypesOf(8);
  ops.erase(std::remove(ops.begin(), ops.end(), 2), ops.end());  // the new layer becoming current
  // In order: the new layer, the bundle move, the flip and the invert. The strokes are of another
  // type and do not show up here.
  ASSERT_EQ(ops, (std::vector<int>{0, 16, 17, 25}));
  for (int i = 0; i < script->count; ++i)
    if (script->actions[size_t(i)].type == 8 && script->actions[size_t(i)].subtype == 16) {
      // The values open with the old x and y, then the new x and y, then the number of layers
      // moved. The differences must therefore be 30 and -12, with a count of 2.
      const std::vector<int32_t>& v = script->actions[size_t(i)].ivals;
      ASSERT_GE(v.size(), 7u);
      EXPECT_EQ(v[2] - v[0], 30);
      EXPECT_EQ(v[3] - v[1], -12);
      EXPECT_EQ(v[4], 2);
    }
  const std::vector<uint32_t> recorded = picture();

  openDoc(2, 300, 300);
  d().ctrlz.clearAllCtrlzMemory();
  ASSERT_TRUE(playAll());
  EXPECT_EQ(picture(), recorded);

  // Only the move: on 600 x 600 with fitting the current layer goes twice as
  // far (members below the current layer stay, as in the drag).
  int move = 0;
  while (!(script->actions[size_t(move)].type == 8 && script->actions[size_t(move)].subtype == 16)) ++move;
  openDoc(2, 600, 600);
  d().ctrlz.clearAllCtrlzMemory();
  newLayer();
  // Playback starts directly at the move, so the layer it needs has to be made by hand above
  // instead of by the earlier actions.
  script->pos = move;
  script->fitCanvas = true;
  // After newLayer the layer at position 1 is the current one, the one expected to travel the full
  // scaled distance: 600 / 300 = 2, so 30, -12 becomes 60, -24.
  const _layer& top = d().layers[d().findId(1)];
  const int64_t x0 = top.offsetX, y0 = top.offsetY;
  script->mode = 0;
  d().rebuildUnder = 0;
  script->play();
  EXPECT_EQ(top.offsetX - x0, 60);
  EXPECT_EQ(top.offsetY - y0, -24);
}

TEST_F(LayerActionTest, ARenameReplaysTheExactName) {
  script->startRecord();
  d().layers[d().currentLayer].name = L"Sky \u00e9t\u00e9 #2";
  // For type 8, iargs[0] carries the sub-operation. The new name is not passed along, so it has to
  // be set on the layer before addRecord is called.
  script->iargs.assign(10, 0);
  script->iargs[0] = 31;
  script->addRecord(8);
  script->stopRecord();
  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  EXPECT_EQ(d().layers[d().currentLayer].name, L"Sky \u00e9t\u00e9 #2");
}

TEST_F(LayerActionTest, ASelectionOfLayersIsRecordedAndRestoredByPosition) {
  newLayer();
  newLayer();
  newLayer();
  ASSERT_EQ(d().layersCount, 4);
  script->startRecord();
  d().bundle.slots = {d().findId(1), d().findId(2), d().findId(3)};
  script->iargs.assign(10, 0);
  script->iargs[0] = 28;  // clearing the selected layers
  script->addRecord(8);
  const _action& a = script->actions[size_t(script->count - 1)];
  // The count comes first, then the stack positions of the selected layers. Positions stay
  // meaningful on a document whose slots are numbered differently.
  EXPECT_EQ(a.ivals, (std::vector<int>{3, 1, 2, 3}));
  script->mode = 1;
  // Restored on a document whose slots lie elsewhere.
  openDoc(2, 300, 300);
  newLayer();
  newLayer();
  newLayer();
  newLayer();
  d().bundle.reset();
  script->pos = script->count - 1;
  script->mode = 0;
  script->play();
  EXPECT_EQ(script->pos, script->count);
}

TEST_F(LayerActionTest, ReorderedLayersWarnOnceAndPlaybackGoesOn) {
  newLayer();
  script->startRecord();
  // Starting and stopping at once leaves just the opening actions, which hold the layer structure
  // that playback compares with the document.
  script->stopRecord();
  // The same document, its two layers now a folder and a layer.
  d().layers[d().findId(1)].isFolder = 1;
  // Added after the mismatch so that its effect proves playback continued past the warning.
  layerOp(31, {}).text = L"after";
  ASSERT_TRUE(playAll());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(script->pos, script->count);
  EXPECT_EQ(d().layers[d().currentLayer].name, L"after");
}

TEST_F(LayerActionTest, MakeCanvasBuildsTheRecordedLayers) {
  newLayer();
  newFolder();
  _DOCUMENT& r = d();
  r.layers[r.findId(0)].name = L"paper";
  r.layers[r.findId(1)].name = L"ink";
  r.layers[r.findId(1)].opacity = 0.5f;
  r.layers[r.findId(1)].blendmode = 3;
  // The parent is a slot number, which the new canvas may assign differently. That is why the
  // check below compares it with findId(2) of the new document.
  r.layers[r.findId(1)].parent = r.findId(2);
  r.layers[r.findId(2)].name = L"group";
  script->startRecord();
  script->stopRecord();
  script->makeCanvas = true;
  // Set explicitly so that a changed cd afterwards shows that a new canvas was opened. From then
  // on d() means that canvas, while r still refers to the recorded one.
  cd = 1;
  script->playStep();
  ASSERT_NE(cd, 1);
  EXPECT_EQ(d().layersCount, 3);
  EXPECT_EQ(d().canvas.width, 300);
  EXPECT_EQ(slotOf(0).name, L"paper");
  EXPECT_EQ(slotOf(1).name, L"ink");
  EXPECT_FLOAT_EQ(slotOf(1).opacity, 0.5f);
  EXPECT_EQ(slotOf(1).blendmode, 3);
  EXPECT_EQ(slotOf(1).parent, d().findId(2));
  EXPECT_TRUE(slotOf(2).isFolder);
}

// Gives the float whose bytes are those of the integer, since the mirror action keeps integers
// inside its float list. bits(3) is thus a tiny denormal number, not 3.0. Copying the bytes avoids
// reading an int through a float pointer.
float bits(int v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

TEST_F(LayerActionTest, HostileActionsAreSkippedOrClamped) {
  struct Case {
    const char* name;
    // A plain function pointer, so the builders can capture nothing and receive the fixture as an
    // argument.
    void (*build)(LayerActionTest& t);
  };
  const Case cases[] = {
      {"stroke of no points", [](LayerActionTest& t) { t.push(0); }},
      {"stroke of two points", [](LayerActionTest& t) { t.push(0).points.resize(2); }},
      {"segments beyond the engine",
       [](LayerActionTest& t) {
         _action& a = t.push(0);
         a.points.assign(5, _point{});
         for (size_t i = 0; i < a.points.size(); ++i) a.points[i].x = a.points[i].y = 50.0 + 10 * i;
         // 1500 segments for five points, each with an index far past the last point.
         a.segCount = 1500;
         a.segments.assign(1500, 65535);
       }},
      {"no recorded width",
       [](LayerActionTest& t) {
         // Replaces the 200 that the loop sets before calling the builder.
         script->recWidth = 0;
         _action& a = t.push(0);
         a.points.assign(4, _point{});
         for (size_t i = 0; i < a.points.size(); ++i) a.points[i].x = a.points[i].y = 50.0 + 10 * i;
       }},
      {"brush slot -1", [](LayerActionTest& t) { t.push(1).ivals = {-1}; }},
      {"brush slot 1000", [](LayerActionTest& t) { t.push(3).ivals = {1000}; }},
      {"control 30",
       [](LayerActionTest& t) {
         _action& a = t.push(2);
         a.subtype = 100;
         // 23 values is the proper length of a control action, so the control number in the first
         // value is the only thing wrong.
         a.fvals.assign(23, 1);
         a.fvals[0] = 30;
       }},
      {"gradient of 21 stops",
       [](LayerActionTest& t) {
         _action& a = t.push(2);
         a.subtype = 76;
         a.ivals = {21};
         // Six values a stop, 126 in all: the list is complete and only the number of stops is too
         // large.
         a.fvals.assign(21 * 6, 0.5f);
       }},
      {"gradient short of values",
       [](LayerActionTest& t) {
         _action& a = t.push(2);
         a.subtype = 76;
         a.ivals = {5};
         // Five stops would need 30 values, and only 12 are there.
         a.fvals.assign(12, 0.5f);
       }},
      {"mirror of no copies",
       [](LayerActionTest& t) {
         t.push(7).fvals = {1, 10, 10, 20, 20, bits(0), bits(3), 0, 0, 0};
       }},
      {"mirror of 1000 copies",
       [](LayerActionTest& t) {
         t.push(7).fvals = {1, 10, 10, 20, 20, bits(1000), bits(1000), 0, 0, 0};
       }},
      {"clone slot 300", [](LayerActionTest& t) { t.push(12).ivals = {0, 300, 5, 5, 0}; }},
      {"arrange 500", [](LayerActionTest& t) { t.layerOp(2, {500}); }},
      {"blend mode 40", [](LayerActionTest& t) { t.layerOp(9, {40}); }},
      {"opacity 7", [](LayerActionTest& t) { t.layerOp(8, {}).fvals = {7}; }},
      {"selection of 50 layers", [](LayerActionTest& t) { t.layerOp(28, {50, 0, 1}); }},
      {"settings that do not exist", [](LayerActionTest& t) { t.push(15).subtype = 9; }},
      {"hierarchy of 400 layers",
       [](LayerActionTest& t) {
         script->hirs.assign(400, _scriptLayersHir());
         script->makeCanvas = true;
         t.push(14);
       }},
      {"hierarchy with a parent cycle",
       [](LayerActionTest& t) {
         script->hirs.assign(3, _scriptLayersHir());
         // Layers 0 and 1 name each other as parent, so a walk up the parents would never reach
         // the top.
         script->hirs[0].parent = 1;
         script->hirs[1].parent = 0;
         script->hirs[0].folder = script->hirs[1].folder = 1;
         script->makeCanvas = true;
         t.push(14);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openDoc(1, 200, 200);
    script->init();
    script->recWidth = script->recHeight = 200;
    c.build(*this);
    // A good colour action behind the bad one. Red becomes 1 only if playback got this far.
    _action& after = push(4);
    after.fvals = {1, 2, 3};
    const int layers = d().layersCount;
    const int current = cd;
    ASSERT_TRUE(playAll());
    EXPECT_EQ(script->pos, script->count);
    // The action after the hostile one still played.
    EXPECT_EQ(maincolor.r, 1);
    // Reset so that the red of 1 cannot carry over and satisfy the next case.
    maincolor = {255, 0, 0, 255};
    if (cd != current) {
      // A refused hierarchy leaves the new canvas with its single layer.
      EXPECT_EQ(d().layersCount, 1);
      // Closes the extra canvas and returns to the case's own document, whose layer count is
      // checked next.
      doc[cd].deleteDoc();
      cd = current;
    }
    EXPECT_EQ(d().layersCount, layers);
    // Both mirror cases must leave a copy count from 2 to 100, whether by refusing or by clamping
    // the value.
    EXPECT_GE(d().mirror->count.val, 2);
    EXPECT_LT(d().mirror->count.val, 101);
    // Neither gradient case may reach the brush, so the number of stops still equals that of a new
    // brush.
    EXPECT_EQ(brushf[0].grad.count, _brush().grad.count);
  }
}

}  // namespace
