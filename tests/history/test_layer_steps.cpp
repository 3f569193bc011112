// Steps of the layer stack: deleting and creating layers and folders,
// moving in the stacking order, the state of all slots, layer parameters,
// document settings and quick mask.
#include "history_fixture.h"

#include "document/paper_texture.h"

using namespace tilegrid;

namespace {

// Opens a slot above the stack as a fresh layer, as a new layer command does.
void addSlot(_DOCUMENT& D, int slot) {
  D.layers[slot].init(D.canvas.width, D.canvas.height, slot);
  // A fresh layer takes the position one past the top, which is the old count, and the count then
  // grows by one: with two layers the new one gets arrange 2.
  D.layers[slot].arrange = D.layersCount++;
}

// Gives stacking positions in the order the slots are asked for, so index is slot and value is
// position, 0 at the bottom. A negative value means the slot is out of the stack.
std::vector<int> arranges(const _DOCUMENT& D, std::initializer_list<int> slots) {
  std::vector<int> out;
  for (int s : slots) out.push_back(D.layers[s].arrange);
  return out;
}

}  // namespace

TEST_F(HistoryTest, DeletedLayerAndItsMaskComeBackInOneStepAndAreFreedLater) {
  opt.undoSteps.val = 2;
  _DOCUMENT& D = open(200, 200, 4);
  layer(2).isMask = 1;
  paintRect(layer(1), 0, 0, 150, 10, kOpaqueRed);
  paintRect(layer(2), 0, 0, 10, 10, kHalfBlue);
  const auto pixels1 = snapshot(layer(1)), pixels2 = snapshot(layer(2));
  D.currentLayer = 1;

  // The step is recorded while slots 1 and 2 are still in the stack, and only then does the
  // document remove them. The mask in slot 2 leaves with its layer, so slot 3 falls from position
  // 3 to 1.
  h().deleteLayer();
  h().clippingAdd();
  D.deleteLayer();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3}), (std::vector<int>{0, -1, -1, 1}));
  EXPECT_EQ(D.layersCount, 2);

  undoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(layer(1).state, 0);
  EXPECT_EQ(layer(2).state, 0);
  EXPECT_EQ(D.layersCount, 4);
  EXPECT_EQ(D.currentLayer, 1);
  EXPECT_EQ(snapshot(layer(1)), pixels1);
  EXPECT_EQ(snapshot(layer(2)), pixels2);

  redoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3}), (std::vector<int>{0, -1, -1, 1}));
  // State 1 is a layer out of the stack whose tiles are kept for an undo. State 2, checked below,
  // is a slot whose tiles are gone because no step can bring it back.
  EXPECT_EQ(layer(1).state, 1);

  // Two more steps push the deletion out of the history.
  h().changeLayerOpacity(0.5f);
  // With a limit of two, the two opacity steps fill the history and the deletion leaves. The
  // layer's opacity itself is not set, as just the number of steps matters here.
  h().changeLayerOpacity(0.6f);
  EXPECT_EQ(layer(1).state, 2);
  EXPECT_EQ(layer(2).state, 2);
  EXPECT_EQ(allocatedTiles(layer(1)), 0);
  EXPECT_EQ(allocatedTiles(layer(2)), 0);
}

TEST_F(HistoryTest, ALayerThatOnlyChangesFolderGetsItsFolderBackOnRedo) {
  _DOCUMENT& D = open(64, 64, 3);
  layer(2).isFolder = 1;  // an empty open folder above slot 1
  D.currentLayer = 1;
  // Dropped into the folder at its own position.
  h().swapLayers(1, 1, 2);
  h().clippingAdd();
  // Source and target position are both 1, so the folder is the one thing that changes. A redo
  // that skipped equal positions would leave parent at -1.
  layer(1).parent = 2;

  undoOnce();
  EXPECT_EQ(layer(1).parent, -1);
  redoOnce();
  EXPECT_EQ(layer(1).parent, 2);
  EXPECT_EQ(layer(1).arrange, 1);
}

TEST_F(HistoryTest, MovingAFolderUpAndBackKeepsItsMembersBelowIt) {
  _DOCUMENT& D = open(64, 64, 5);
  // X, A in F, F, Y, Z from the bottom.
  layer(2).isFolder = 1;
  layer(1).parent = 2;
  D.currentLayer = 2;
  h().swapLayers(2, 4, -1);
  h().clippingAdd();
  D.swapFoldersArrange(2, 4, -1);
  // Slots equal positions at the start. Folder 2 goes to position 4 and its member, slot 1, stays
  // right below it at 3, while slots 3 and 4 slide down to 1 and 2.
  ASSERT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 3, 4, 1, 2}));

  undoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(layer(1).parent, 2);
  EXPECT_EQ(layer(2).parent, -1);
  redoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 3, 4, 1, 2}));
}

TEST_F(HistoryTest, MovingALayerWithItsMaskDownAndBack) {
  _DOCUMENT& D = open(64, 64, 5);
  layer(4).isMask = 1;  // the mask of slot 3
  D.currentLayer = 3;
  h().swapLayers(3, 1, -1);
  h().clippingAdd();
  D.swapLayersArrange(3, 1, -1, true);
  // Slot 3 lands at position 1 and its mask, slot 4, at 2, still directly above it. Slots 1 and 2
  // are pushed up to 3 and 4.
  ASSERT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 3, 4, 1, 2}));
  undoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(D.currentLayer, 3);
  redoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3, 4}), (std::vector<int>{0, 3, 4, 1, 2}));
}

TEST_F(HistoryTest, DeletedFolderWithNestedFoldersComesBackAsCurrentLayer) {
  _DOCUMENT& D = open(64, 64, 6);
  // X, A in G, G in F, B in F, F, Y from the bottom.
  layer(2).isFolder = layer(4).isFolder = 1;
  layer(1).parent = 2;
  layer(2).parent = 4;
  layer(3).parent = 4;
  paintRect(layer(1), 0, 0, 8, 8, kOpaqueRed);
  D.currentLayer = 4;
  h().deleteFolder();
  h().clippingAdd();
  D.deleteFolder();
  // Deleting folder 4 takes its members 2 and 3 and also slot 1, which is inside the nested folder
  // 2. Four slots leave, so the top layer drops from position 5 to 1.
  ASSERT_EQ(arranges(D, {0, 1, 2, 3, 4, 5}), (std::vector<int>{0, -1, -1, -1, -1, 1}));
  EXPECT_EQ(D.currentLayer, 0);

  undoOnce();
  EXPECT_EQ(arranges(D, {0, 1, 2, 3, 4, 5}), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The deletion had made slot 0 current, so undo has to restore the current layer from the step
  // as well as the stack.
  EXPECT_EQ(D.currentLayer, 4);
  EXPECT_EQ(D.layersCount, 6);
  EXPECT_EQ(layer(2).parent, 4);
  EXPECT_EQ(allocatedTiles(layer(1)), 1);
  redoOnce();
  EXPECT_EQ(D.layersCount, 2);
  EXPECT_EQ(layer(1).state, 1);
}

TEST_F(HistoryTest, UndoingANewLayerReturnsToTheLayerBeforeAndItsClipping) {
  _DOCUMENT& D = open(64, 64, 2);
  D.currentLayer = 1;
  layer(1).clipping = 1;  // clipped to slot 0
  // The step is recorded in two halves: this one while slot 1 is still current and clipped, the
  // other once slot 2 is in the stack and current.
  h().newLayer_before();
  addSlot(D, 2);
  layer(2).isFolder = 1;
  D.currentLayer = 2;
  h().newLayer_after(false);
  // Changed after the step is closed and without a step of its own, so the 1 expected after the
  // undo can come only from what the creation step recorded.
  layer(1).clipping = 0;  // the stack changed under it

  undoOnce();
  EXPECT_EQ(layer(2).arrange, -1);
  // An undone creation leaves the slot as a deletion does, out of the stack but with its contents,
  // so redo finds the folder flag still set.
  EXPECT_EQ(layer(2).state, 1);
  EXPECT_EQ(D.layersCount, 2);
  EXPECT_EQ(D.currentLayer, 1);
  EXPECT_EQ(layer(1).clipping, 1);
  redoOnce();
  EXPECT_EQ(layer(2).arrange, 2);
  EXPECT_EQ(layer(2).isFolder, 1);
  EXPECT_EQ(D.currentLayer, 2);
}

// The creation step of a layer may leave the history while a later step
// still holds the layer deleted: that step must be able to bring it back.
TEST_F(HistoryTest, ALayerHeldByItsDeletionKeepsItsTilesWhenItsCreationLeaves) {
  opt.undoSteps.val = 3;
  _DOCUMENT& D = open(64, 64, 1);
  h().newLayer_before();
  addSlot(D, 1);
  D.currentLayer = 1;
  h().newLayer_after(false);
  recordPaint(D, 0, 0, 30, 30, kOpaqueRed);
  const auto painted = snapshot(layer(1));
  h().deleteLayer();
  h().clippingAdd();
  D.deleteLayer();
  h().changeLayerOpacity(0.5f);
  // Four steps were recorded: creation, paint, deletion and opacity. The limit of three drops the
  // creation, step 0. Freeing slot 1 along with it would leave the deletion with nothing to
  // restore.
  ASSERT_EQ(h().oldest, 1);

  undoOnce();
  undoOnce();
  EXPECT_EQ(layer(1).arrange, 1);
  EXPECT_EQ(snapshot(layer(1)), painted);
}

TEST_F(HistoryTest, StructureStepRestoresSlotsAndADroppedRedoFreesTheSlotItMade) {
  _DOCUMENT& D = open(64, 64, 2);
  D.currentLayer = 1;
  // A duplicate of slot 1 into slot 2.
  h().makelayersBundleBuf(19, true);
  addSlot(D, 2);
  paintRect(layer(2), 0, 0, 8, 8, kOpaqueRed);
  D.currentLayer = 2;
  D.bundle.slots = {2};
  h().makelayersBundleBuf(19, false);

  undoOnce();
  // Undoing a structure step marks the slot with -2, not the -1 that an undone single-layer
  // creation leaves.
  EXPECT_EQ(layer(2).arrange, -2);
  EXPECT_EQ(D.layersCount, 2);
  EXPECT_EQ(D.currentLayer, 1);
  redoOnce();
  EXPECT_EQ(layer(2).arrange, 2);
  EXPECT_EQ(D.currentLayer, 2);
  undoOnce();
  // Recording after an undo discards the redo step. That step was what still held the duplicate in
  // slot 2, so its tiles are freed and its state becomes 2.
  h().changeLayerOpacity(0.3f);
  EXPECT_EQ(layer(2).state, 2);
  EXPECT_EQ(allocatedTiles(layer(2)), 0);
}

TEST_F(HistoryTest, ParametersOfTheSelectedLayersComeBack) {
  _DOCUMENT& D = open(64, 64, 2);
  D.bundle.slots = {0, 1};
  // The two calls bracket the change and make one step. Different fields are changed on the two
  // layers, so the step must hold a set of parameters per listed slot.
  h().makelayersBundleParams(25, true);
  layer(0).opacity = 0.25f;
  layer(1).blendmode = 3;
  layer(1).offsetX += 40;
  h().makelayersBundleParams(25, false);

  undoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 1.0f);
  EXPECT_EQ(layer(1).blendmode, 0);
  EXPECT_EQ(layer(1).offsetX, gridMargin);
  redoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 0.25f);
  EXPECT_EQ(layer(1).blendmode, 3);
  EXPECT_EQ(layer(1).offsetX, gridMargin + 40);
  EXPECT_EQ(D.bundle.slots, (std::vector<int32_t>{0, 1}));
}

TEST_F(HistoryTest, ValueStepsGoBackAndForth) {
  _DOCUMENT& D = open(64, 64, 2);
  layer(1).isFolder = 1;
  D.currentLayer = 1;
  h().foldClose();
  layer(1).open = 0;
  // The value steps are given the new value and must be called before it is applied, since the old
  // one is read from the document. Called afterwards, the step would hold 12 on both sides and
  // undo would change nothing.
  h().changeBlmode(12);
  layer(1).blendmode = 12;
  h().changeLayer(0);
  D.currentLayer = 0;
  // A move passes its offsets explicitly in two calls that form one step, so the five recording
  // calls here make four steps to undo.
  h().moveLayerBefore(int(layer(0).offsetX), int(layer(0).offsetY));
  layer(0).offsetX += 5;
  h().moveLayerAfter(int(layer(0).offsetX), int(layer(0).offsetY));

  undoOnce();
  EXPECT_EQ(layer(0).offsetX, gridMargin);
  undoOnce();
  EXPECT_EQ(D.currentLayer, 1);
  undoOnce();
  EXPECT_EQ(layer(1).blendmode, 0);
  undoOnce();
  EXPECT_EQ(layer(1).open, 1);
  for (int i = 0; i < 4; ++i) redoOnce();
  EXPECT_EQ(layer(1).open, 0);
  EXPECT_EQ(layer(1).blendmode, 12);
  EXPECT_EQ(D.currentLayer, 0);
  EXPECT_EQ(layer(0).offsetX, gridMargin + 5);
}

namespace {
// A change of the document settings as the settings command records it.
void changeSettings(_DOCUMENT& D, int colorMode, int bgMode, bool convert) {
  std::vector<int32_t> all;
  // findId turns a stacking position into its slot, so the list runs from the bottom layer to the
  // top one.
  for (int a = 0; a < D.layersCount; ++a) all.push_back(D.findId(a));
  const int oldMode = D.colorMode, oldBg = D.bgMode;
  const _rgba oldColor = D.bgColor;
  D.ctrlz.makeBufBundle(0, 0, D.canvas.width, D.canvas.height, 24, all);
  // The step always lists the layers, but tiles are added to it only when the pixels are
  // converted. Without them, undo has no pixels to put back.
  if (convert) {
    D.ctrlz.addBufBundle(true);
    // Inverting the first byte of each allocated tile is enough to make the snapshots differ: the
    // red 220 of slot 0 becomes 35.
    for (int s : all)
      for (int i = 0; i < gridSlots; ++i)
        if (uint8_t* p = D.layers[s].tiles[i].pixels) p[0] = uint8_t(255 - p[0]);
    D.ctrlz.addBufBundle(false);
  }
  D.colorMode = colorMode;
  D.bgMode = bgMode;
  // Called after the new settings are in place: the old ones are passed as arguments, and the new
  // ones are taken from the document for redo.
  D.ctrlz.addDocSet(oldMode, oldBg, oldColor, D.paperTexture);
}
}  // namespace

TEST_F(HistoryTest, SettingsStepRestoresPixelsOnlyAcrossRgbAndLab) {
  _DOCUMENT& D = open(64, 64, 2);
  paintRect(layer(0), 0, 0, 10, 10, kOpaqueRed);
  paintRect(layer(1), 20, 20, 30, 30, kHalfBlue);
  const auto rgb0 = snapshot(layer(0)), rgb1 = snapshot(layer(1));
  changeSettings(D, 1, 0, true);
  const auto lab0 = snapshot(layer(0));
  ASSERT_NE(lab0, rgb0);
  undoOnce();
  EXPECT_EQ(D.colorMode, 0);
  EXPECT_EQ(snapshot(layer(0)), rgb0);
  EXPECT_EQ(snapshot(layer(1)), rgb1);
  redoOnce();
  EXPECT_EQ(D.colorMode, 1);
  EXPECT_EQ(snapshot(layer(0)), lab0);
  undoOnce();

  // A background change alone keeps the pixels as they are.
  changeSettings(D, 0, 1, false);
  // This paint is not recorded. If undoing the background change wrote any pixels back, it would
  // be lost and the snapshots would differ.
  paintRect(layer(0), 0, 0, 4, 4, kHalfBlue);
  const auto now = snapshot(layer(0));
  undoOnce();
  EXPECT_EQ(D.bgMode, 0);
  EXPECT_EQ(snapshot(layer(0)), now);
}

namespace {
// Quick mask entered over a selection: the temporary layer in slot 299,
// the selection moved into it, and the step itself.
void enterQuickMask(_DOCUMENT& D, const std::vector<uint8_t>& selection) {
  // Saved before currentLayer moves to the temporary slot, otherwise the layer to return to would
  // be lost.
  D.quickMask.savedLayer = D.currentLayer;
  D.ctrlz.newLayer_before();
  addSlot(D, kQuickMaskSlot);
  D.currentLayer = kQuickMaskSlot;
  D.ctrlz.newLayer_after(false);
  // The step just recorded is at pos - 1. Linking it and the selection step to their neighbours
  // makes creation, deselect and entry act as one user action.
  D.ctrlz.bufs[D.ctrlz.pos - 1].v[6] = ctrlzlink::both;
  paintRect(D.layers[kQuickMaskSlot], 0, 0, 16, 16, kHalfBlue);
  // The mask before is the first span and the second is empty, which records a deselect: undo
  // brings the mask back and redo removes it.
  D.ctrlz.selection(0, int(selection.size()), selection.data(), 0, 0, nullptr);
  D.ctrlz.bufs[D.ctrlz.pos - 1].v[6] = ctrlzlink::both;
  delete[] D.selection;
  D.selection = nullptr;
  D.selectionActive = 0;
  D.quickMask.on = 1;
  D.ctrlz.enterToQmask();
}
}  // namespace

TEST_F(HistoryTest, QuickMaskStepsTakeTheTemporaryLayerWithThem) {
  _DOCUMENT& D = open(32, 32, 1);
  std::vector<uint8_t> selection(32 * 32, 0);
  selection[40] = 255;
  D.selection = new uint8_t[32 * 32];
  std::memcpy(D.selection, selection.data(), selection.size());
  D.selectionActive = 1;
  enterQuickMask(D, selection);
  const auto maskLayer = snapshot(layer(kQuickMaskSlot));

  // One undo leaves quick mask, removes the layer and brings the selection back.
  undoOnce();
  EXPECT_EQ(D.quickMask.on, 0);
  EXPECT_EQ(layer(kQuickMaskSlot).arrange, -1);
  EXPECT_EQ(D.currentLayer, 0);
  ASSERT_NE(D.selection, nullptr);
  EXPECT_EQ(D.selection[40], 255);
  // Three steps were recorded, and one undo went back over all of them.
  EXPECT_EQ(h().pos, 0);
  redoOnce();
  EXPECT_EQ(D.quickMask.on, 1);
  EXPECT_EQ(layer(kQuickMaskSlot).arrange, 1);
  EXPECT_EQ(D.selection, nullptr);
  EXPECT_EQ(snapshot(layer(kQuickMaskSlot)), maskLayer);

  // Leaving: the new selection, the step, then the layer goes.
  D.quickMask.on = 0;
  D.selection = new uint8_t[32 * 32]();
  D.selection[41] = 200;
  D.selectionActive = 1;
  // The -1 pair says that no mask existed before, so undo removes the selection. The span is the
  // single byte at index 41, its end being exclusive.
  h().selection(41, 42, D.selection, -1, -1, nullptr);
  // Ties this step to the exit step recorded next, so the single undo and redo below move the
  // selection and quick mask together.
  h().bufs[h().pos - 1].v[6] = ctrlzlink::nextRedo;
  h().exitFromQmask();
  layer(kQuickMaskSlot).arrange = -1;
  // The layer is taken out by hand after the exit step is recorded. State 1 keeps its tiles, which
  // the undo below needs to show the same mask pixels.
  layer(kQuickMaskSlot).state = 1;
  --D.layersCount;
  D.currentLayer = 0;

  undoOnce();
  EXPECT_EQ(D.quickMask.on, 1);
  EXPECT_EQ(D.currentLayer, kQuickMaskSlot);
  EXPECT_EQ(layer(kQuickMaskSlot).arrange, 1);
  EXPECT_EQ(snapshot(layer(kQuickMaskSlot)), maskLayer);
  EXPECT_EQ(D.selection, nullptr);
  redoOnce();
  EXPECT_EQ(D.quickMask.on, 0);
  EXPECT_EQ(D.currentLayer, 0);
  EXPECT_EQ(layer(kQuickMaskSlot).arrange, -1);
  ASSERT_NE(D.selection, nullptr);
  EXPECT_EQ(D.selection[41], 200);
}
