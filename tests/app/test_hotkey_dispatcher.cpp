// The dispatcher: which commands a key press or release runs, in which
// order, and what the fixed keys and guards do, seen in the document, the
// view, the windows and the layout files the commands change.
#include "keyboard_test_support.h"

#include "aids/aids_settings.h"
#include "app/deferred_hotkeys.h"
#include "app/documents.h"
#include "app/frame_rendering.h"
#include "colourcorrection/fraw.h"
#include "deform/liquify.h"
#include "document/anim_frames.h"
#include "document/tile_grid.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

using keybtest::chord;

namespace {

// A stroke of the current layer as the stroke engine records it: one pixel
// step holding the touched tiles before and after.
void recordStroke(_DOCUMENT& doc1, int x1, int y1, int x2, int y2) {
  using namespace tilegrid;
  _layer& l = doc1.layers[doc1.currentLayer];
  std::vector<int> tiles;
  for (int64_t r = (y1 + l.offsetY) >> tileShift; r <= (y2 - 1 + l.offsetY) >> tileShift; ++r)
    for (int64_t c = (x1 + l.offsetX) >> tileShift; c <= (x2 - 1 + l.offsetX) >> tileShift; ++c)
      tiles.push_back(int(c + (r << gridShift)));
  doc1.ctrlz.makeBuf(x1, y1, x2, y2, 0);
  for (int t : tiles) doc1.ctrlz.addBuf(t, true);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      const int64_t at = ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      const uint8_t red[4] = {220, 30, 20, 255};
      std::memcpy(t + at, red, 4);
    }
  l.optSetFullBox();
  for (int t : tiles) doc1.ctrlz.addBuf(t, false);
}

namespace fs = std::filesystem;

fs::path workspaceFolder() { return fs::path(cvtest::homeDir()) / "Corvendale/Data/Workspace"; }

class DispatchTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // No layout saved by an earlier test.
    fs::remove_all(workspaceFolder());
    keptFraw = fraw;
  }
  void TearDown() override {
    keyb.releaseAllKeys();
    if (liq.active) liq.disableEsc();
    fraw = keptFraw;
    KeybTest::TearDown();
  }
  // Two strokes, the second over (100, 100)..(140, 120): two undo steps.
  void twoStrokes() {
    recordStroke(d(), 20, 20, 60, 40);
    recordStroke(d(), 100, 100, 140, 120);
    ASSERT_EQ(d().ctrlz.pos, 2);
  }
  bool firstStrokeShown() { return alphaAt(30, 30) == 255; }
  bool secondStrokeShown() { return alphaAt(110, 110) == 255; }
  uint32_t alphaAt(int x, int y) { return d().getPixelFromLayer(x, y, d().currentLayer) >> 24; }
  // The frame has shown the last change: the history takes the next step.
  void frameShown() { d().needUpload.store(0); }
  int undoPos() { return d().ctrlz.pos; }
  _fraw* keptFraw = nullptr;  // the program's colour correction, if it made one
};

}  // namespace

TEST_F(DispatchTest, UndoAndRedoWithTheDefaultChords) {
  twoStrokes();
  press(kKeyCmd);
  EXPECT_EQ(tool, kToolEyedropper) << "Cmd alone over the canvas is the eyedropper";
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  EXPECT_FALSE(secondStrokeShown());
  EXPECT_TRUE(firstStrokeShown());
  frameShown();
  // Key repeats undo again.
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 0);
  EXPECT_FALSE(firstStrokeShown());
  frameShown();
  // Letting z go while Cmd is held runs the walk with only Cmd held.
  release(keyOfLetter('z'));
  EXPECT_EQ(tool, kToolEyedropper);
  EXPECT_EQ(irf->dragIndex, -2);
  EXPECT_EQ(undoPos(), 0);
  // A release with no modifier left runs nothing and ends the eyedropper.
  release(kKeyCmd);
  EXPECT_EQ(tool, kToolBrush);
  press(kKeyCmd);
  press(keyOfLetter('y'));
  EXPECT_EQ(undoPos(), 1);
  EXPECT_TRUE(firstStrokeShown());
  EXPECT_FALSE(secondStrokeShown());
  frameShown();
  // Key repeats redo again.
  press(keyOfLetter('y'));
  EXPECT_EQ(undoPos(), 2);
  EXPECT_TRUE(secondStrokeShown());
  frameShown();
  // The right Control key is not Cmd.
  keyb.releaseAllKeys();
  press(kKeyCtrl);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 2);
  EXPECT_TRUE(secondStrokeShown());
}

// A tap after the pen is up but before the stroke's last dabs are drawn runs
// once the stroke has ended (on a busy machine a quick tap falls in that
// time); a press with the pen down is never a hot key.
TEST_F(DispatchTest, ATapWhileTheStrokeIsFinishingRunsAfterIt) {
  twoStrokes();
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_EQ(undoPos(), 2);
  runDeferredHotkeys();
  EXPECT_EQ(undoPos(), 2) << "the stroke still runs";
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_EQ(undoPos(), 1);
  EXPECT_FALSE(secondStrokeShown());
  EXPECT_EQ(tool, kToolBrush) << "the release that followed ended the eyedropper";
  frameShown();
  runDeferredHotkeys();
  EXPECT_EQ(undoPos(), 1) << "each kept press runs once";

  // Pen down: the keys belong to the stroke.
  d().canvas.strokeActive.store(1);
  wacom->penDown = 1;
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  wacom->penDown = 0;
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_EQ(undoPos(), 1);
  EXPECT_TRUE(firstStrokeShown());
  EXPECT_EQ(deferredHotkeyCount(), 0);
}

// While a kept press waits, the window's events after it wait unread (a
// press on the canvas after the key comes after its command); ten seconds
// at most.
TEST_F(DispatchTest, EventsAfterAKeptPressWaitForIt) {
  twoStrokes();
  EXPECT_FALSE(windowEventsWait(100));
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_TRUE(windowEventsWait(100));
  EXPECT_TRUE(windowEventsWait(109));
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_EQ(undoPos(), 1);
  EXPECT_FALSE(windowEventsWait(110));
  frameShown();

  // A stroke that does not end lets the events go after ten seconds; the
  // kept press still runs when it ends.
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_TRUE(windowEventsWait(200));
  EXPECT_FALSE(windowEventsWait(210.5));
  EXPECT_EQ(undoPos(), 1);
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_FALSE(windowEventsWait(211));
  EXPECT_EQ(undoPos(), 0);
}

TEST_F(DispatchTest, SpacePansUntilReleased) {
  press(kKeySpace);
  EXPECT_EQ(tool, kToolPan);
  EXPECT_EQ(maintool, kToolBrush);
  release(kKeySpace);
  EXPECT_EQ(tool, kToolBrush) << "the next drag paints";
  // Space alone over a window goes to the window: the brushes list scrolls
  // by hand while it is held.
  showBrushesList();
  irf->activeWnd = kWndBrushes;
  mousex = 150, mousey = 200;
  press(kKeySpace);
  EXPECT_EQ(tool, kToolHandScroll);
  EXPECT_EQ(irf->pointerCaptured, 1);
  release(kKeySpace);
  EXPECT_NE(tool, kToolHandScroll);
  EXPECT_EQ(irf->pointerCaptured, 0);
}

TEST_F(DispatchTest, HoldingFDSTogglesTheFrameCounter) {
  press(keyOfLetter('f'));
  press(keyOfLetter('d'));
  EXPECT_FALSE(showFps);
  press(keyOfLetter('s'));
  EXPECT_TRUE(showFps);
  release(keyOfLetter('s'));
  release(keyOfLetter('d'));
  release(keyOfLetter('f'));
  for (char c : {'f', 'd', 's'}) press(keyOfLetter(c));
  EXPECT_FALSE(showFps);
}

TEST_F(DispatchTest, OnlyZoomHoldsWorkWhileAModalWindowIsOpen) {
  recordStroke(d(), 20, 20, 60, 40);
  irf->modalOpen = 1;
  brushf[1].hotkey = chord({kKeyP});
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  release(keyOfLetter('z'));
  press(kKeyEqual);  // Cmd+= zooms in
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  keyb.releaseAllKeys();
  press(keyOfLetter('p'));
  EXPECT_EQ(currentBrush, 0);
  EXPECT_EQ(holdkeys.active, false);
}

// Liquify (started by its chord) and colour correction take every key while
// they run: Cmd is no eyedropper and Cmd+Z leaves the document's history.
TEST_F(DispatchTest, LiquifyAndColourCorrectionTakeTheKeys) {
  recordStroke(d(), 20, 20, 60, 40);  // also what liquify works on
  keyb.entries[kHkLiquify].chord = chord({kKeyCmd, kKeyShift, kKeyX});
  press(kKeyCmd);
  press(kKeyShift);
  press(kKeyX);
  ASSERT_TRUE(liq.active);
  release(kKeyX);
  release(kKeyShift);
  release(kKeyCmd);
  press(kKeyCmd);
  EXPECT_EQ(tool, kToolBrush);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  EXPECT_TRUE(firstStrokeShown());
  keyb.releaseAllKeys();
  tap(kKeyEsc);
  EXPECT_FALSE(liq.active) << "Escape ended liquify";

  // Colour correction, its lookup tables made.
  auto correction = std::make_unique<_fraw>();
  fraw = correction.get();
  fraw->running = true;
  fraw->tablesDone = kTableSlices;
  press(kKeyCmd);
  EXPECT_EQ(tool, kToolBrush);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  keyb.releaseAllKeys();
  fraw->running = false;
  fraw = keptFraw;

  // With neither running the same keys undo.
  frameShown();
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 0);
}

TEST_F(DispatchTest, MoveAndSelectionToolsKeepAltShift) {
  keyb.entries[kHkDrawingAids].chord = chord({kKeyAlt, kKeyShift});
  for (int t : {kToolMoveLayer, kToolWand, kToolLasso, kToolBrush}) {
    maintool = tool = t;
    const uint8_t before = aidsopt.locked;
    press(kKeyShift);
    press(kKeyAlt);
    EXPECT_EQ(aidsopt.locked != before, t == kToolBrush) << t;
    keyb.releaseAllKeys();
  }
}

// Cmd+Alt with the brush starts resizing it by dragging, with the pen of
// the stroke engine lifted; over a window it leaves the tool alone.
TEST_F(DispatchTest, DragResizeStartsOnlyOffTheWindows) {
  for (const int active : {4, -1}) {
    SCOPED_TRACE(active);
    maintool = tool = kToolBrush;
    irf->activeWnd = active;
    mazok[0].penDown.store(1);
    press(kKeyCmd);
    press(kKeyAlt);
    EXPECT_EQ(tool == kToolBrushResize, active == -1);
    EXPECT_EQ(mazok[0].penDown.load() == 0, active == -1);
    keyb.releaseAllKeys();
  }
  mazok[0].penDown.store(0);
}

// Escape cancels a transform, putting the lifted pixels back, closes the
// window it is sent to, and counts every key as released.
TEST_F(DispatchTest, EscapeCancelsAndReleasesEveryKey) {
  recordStroke(d(), 20, 20, 60, 40);
  press(kKeyCmd);
  press(kKeyT);  // free transform
  release(kKeyT);
  release(kKeyCmd);
  ASSERT_TRUE(d().cut.active);
  EXPECT_FALSE(firstStrokeShown()) << "the transform lifted the layer's pixels";
  press(kKeyShift);
  press(kKeyEsc);
  EXPECT_FALSE(d().cut.active);
  EXPECT_TRUE(firstStrokeShown());
  EXPECT_EQ(undoPos(), 1) << "a cancelled transform leaves no step";
  EXPECT_FALSE(keyb.anyKeyHeld());
  release(kKeyEsc);
  release(kKeyShift);

  // The about box, open over the canvas, takes the cancel and closes.
  useWindowKinds();
  wndRow(kWndAbout).create(wnd[kWndAbout]);
  wnd[kWndAbout].shown = 1;
  irf->modalOpen = 1;
  irf->activeWnd = kWndAbout;
  press(kKeyEsc);
  EXPECT_FALSE(wnd[kWndAbout].shown);
  EXPECT_FALSE(irf->modalOpen);
  EXPECT_FALSE(keyb.anyKeyHeld());
}

TEST_F(DispatchTest, HeldCmdTabSwitchesDocumentsOnce) {
  doc[2].init(64, 64, 1);
  ASSERT_EQ(cd, 1);
  press(kKeyCmd);
  press(kKeyTab);
  EXPECT_EQ(cd, 2);
  for (int repeat = 0; repeat < 5; ++repeat) press(kKeyTab);
  EXPECT_EQ(cd, 2) << "the key repeat switches no further";
  release(kKeyTab);
  press(kKeyTab);
  EXPECT_EQ(cd, 1) << "a new press switches again, round to the first";
}

// Two entries with the same keys both run, in the table's order: selection
// from layer comes before redo and before invert selection. Set without the
// conflict check, selection from layer holds the other entry's keys
// reordered.
TEST_F(DispatchTest, EntriesWithTheSameKeysBothRunInEntryOrder) {
  twoStrokes();
  const int W = d().canvas.width;
  auto selectedAt = [&](int x, int y) { return d().selection ? int(d().selection[y * W + x]) : 0; };
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  ASSERT_EQ(undoPos(), 1);
  ASSERT_FALSE(secondStrokeShown());
  frameShown();
  // Redo: the selection, made first, is a new step of the history and
  // leaves redo nothing to bring back.
  keyb.entries[kHkSelectionFromLayer].chord = chord({kKeyY, kKeyCmd});
  press(kKeyCmd);
  press(keyOfLetter('y'));
  keyb.releaseAllKeys();
  EXPECT_EQ(undoPos(), 2);
  EXPECT_FALSE(secondStrokeShown());
  EXPECT_EQ(selectedAt(30, 30), 255) << "the first stroke is selected";
  EXPECT_EQ(selectedAt(110, 110), 0);

  // Invert selection: the layer's pixels are selected, then turned over.
  d().selectDisable();
  keyb.entries[kHkSelectionFromLayer].chord = chord({kKeyI, kKeyCmd, kKeyShift});
  press(kKeyShift);
  press(kKeyCmd);
  press(kKeyI);
  EXPECT_EQ(selectedAt(30, 30), 0);
  EXPECT_EQ(selectedAt(200, 200), 255);
}

TEST_F(DispatchTest, NoCommandDuringAStrokeOrTyping) {
  recordStroke(d(), 20, 20, 60, 40);
  d().canvas.strokeActive = 1;
  wacom->penDown = 1;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  keyb.releaseAllKeys();
  wacom->penDown = 0;
  d().canvas.strokeActive = 0;
  tool = kToolEditField;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(undoPos(), 1);
  EXPECT_TRUE(firstStrokeShown());
}

TEST_F(DispatchTest, QuickOverviewLastsWhileHeld) {
  press(kKeyShift);
  press(kKeySpace);
  EXPECT_EQ(tool, kToolQuickOverview);
  EXPECT_EQ(irf->pointerCaptured, 1);
  release(kKeySpace);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(irf->pointerCaptured, 0);
}

// F5 to F10 switch workspaces: the layout of the one left is written, that
// of the one chosen read.
TEST_F(DispatchTest, WorkspacesAndToolKeys) {
  wnd[kWndLayers].x = 111;  // where the layers panel stands in workspace 1
  tap(kKeyF7);              // workspace 3
  EXPECT_EQ(irf->workspace, 2);
  EXPECT_TRUE(fs::exists(workspaceFolder() / "1/wnds.dat"));
  EXPECT_EQ(wnd[kWndLayers].x, 111) << "workspace 3 has no layout yet";
  wnd[kWndLayers].x = 333;
  tap(kKeyF5);  // back to workspace 1
  EXPECT_EQ(irf->workspace, 0);
  EXPECT_TRUE(fs::exists(workspaceFolder() / "3/wnds.dat"));
  EXPECT_EQ(wnd[kWndLayers].x, 111);
  tap(kKeyF7);
  EXPECT_EQ(wnd[kWndLayers].x, 333);
  // G is the gradient tool, kept as the main tool.
  keyb.releaseAllKeys();
  keyb.entries[kHkGradientTool].chord = chord({keyOfLetter('k')});
  press(keyOfLetter('k'));
  EXPECT_EQ(maintool, kToolGradient);
  EXPECT_EQ(toolcursor, 15);
  EXPECT_EQ(wnd[18].dirty, 1);
}

TEST_F(DispatchTest, ShiftStartsTheShiftLineWithTheBrush) {
  mousex = 100;
  mousey = 50;
  mouseoldx = 90;
  mouseoldy = 48;
  press(kKeyShift);
  EXPECT_EQ(shiftd.on, 1);
  EXPECT_EQ(shiftd.startX, 100);
  EXPECT_EQ(shiftd.horizontal, 1);
  release(kKeyShift);
  EXPECT_EQ(shiftd.on, 0);
}

TEST_F(DispatchTest, ZoomHoldEndsWhenLetGo) {
  press(kKeyCmd);
  press(kKeyMinus);  // Cmd+- zooms out while held
  EXPECT_EQ(d().canvas.zoomMotion, 2);
  release(kKeyMinus);
  EXPECT_EQ(d().canvas.zoomMotion, 0);
}

namespace {

// What a command leaves behind that the artist sees, from the state each
// case starts in.
struct Outcome {
  int undone;  // steps taken back in the history of document 1
  bool selected;
  int workspace, document;
  bool mirrored, layersShown;
  int tool, maintool, toolcursor;
  bool holding;
  uint8_t panelsShown;
  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const Outcome& c) {
    return o << "undone " << c.undone << ", selected " << c.selected << ", workspace "
             << c.workspace << ", document " << c.document << ", mirrored " << c.mirrored
             << ", layers shown " << c.layersShown << ", tool " << c.tool << "/" << c.maintool
             << "/" << c.toolcursor << ", holding " << c.holding << ", panels "
             << int(c.panelsShown);
  }
};

// Every case starts from: nothing undone or selected, workspace 1, document
// 1 unmirrored, the layers panel hidden, the brush chosen, panels shown.
const Outcome kNoEffect{0, false, 0, 1, false, false, kToolBrush, kToolBrush, 3, false, 1};

}  // namespace

// The table is the program's command table: running an entry by its name
// does what its keys do, so a menu item or a script step reaches the same
// command through the same body.
TEST_F(DispatchTest, RunningAnEntryByNameDoesWhatItsKeysDo) {
  doc[2].init(64, 64, 1);  // for the document switch
  struct Case {
    int entry;
    std::vector<int> keys;  // its default chord
  };
  const Case cases[] = {
      {kHkUndo, {kKeyCmd, kKeyZ}},
      {kHkSelectAll, {kKeyCmd, kKeyA}},
      {kHkWorkspace3, {kKeyF7}},
      {kHkNextDocument, {kKeyTab, kKeyCmd}},
      {kHkMirrorView, {kKeyH}},
      {kHkGradientTool, {kKeySpace, kKeyG}},
      {kHkShowLayers, {kKeyShift, kKeyF7}},
      {kHkHidePanels, {kKeyTab}},
  };
  int startPos = 0;
  auto reset = [&] {
    keyb.releaseAllKeys();
    keyb.lastChord.clear();
    holdkeys = _holdkeys();
    if (cd != 1) changeDoc(cd, 1);
    d().selectDisable();
    frameShown();
    recordStroke(d(), 20, 20, 60, 40);  // a step to undo
    startPos = undoPos();
    d().mirrorView = 0;
    irf->workspace = 0;
    wnd[kWndLayers].shown = 0;
    tool = maintool = kToolBrush;
    toolcursor = 3;
    irf->panelsShown = 1;
  };
  auto outcome = [&] {
    return Outcome{startPos - doc[1].ctrlz.pos, d().selectionActive != 0, irf->workspace, cd,
                   d().mirrorView != 0, wnd[kWndLayers].shown != 0, tool, maintool, toolcursor,
                   holdkeys.active, irf->panelsShown};
  };
  for (const Case& c : cases) {
    reset();
    // The whole chord down at once: one dispatch, as for the last key of it.
    for (int k : c.keys) keyb.onKeyDown(keybtest::codeOf(k));
    keyb.sendCommand(true);
    const Outcome byKeys = outcome();
    ASSERT_NE(byKeys, kNoEffect) << c.entry;

    reset();
    keyb.runCommand(c.entry);
    EXPECT_EQ(outcome(), byKeys) << c.entry;
  }

  // A release, and a key repeat for the document switch, run what those run:
  // nothing.
  reset();
  keyb.runCommand(kHkMirrorView, false);
  keyb.runCommand(kHkNextDocument, true, true);
  EXPECT_EQ(outcome(), kNoEffect);
  // Entries without a command do nothing.
  keyb.runCommand(kHkStraightLine);
  keyb.runCommand(kHkBlankTools);
  EXPECT_EQ(outcome(), kNoEffect);
}

// The program's own undo and redo commands, reached by the default chords.
TEST_F(KeybTest, CmdZUndoesAStrokeAndCmdYRedoesIt) {
  recordStroke(d(), 20, 20, 60, 40);
  auto alphaAt = [this](int x, int y) { return d().getPixelFromLayer(x, y, d().currentLayer) >> 24; };
  ASSERT_EQ(alphaAt(30, 30), 255u);
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(alphaAt(30, 30), 0u) << "the canvas shows white again";
  release(keyOfLetter('z'));
  d().needUpload.store(0);  // the frame has shown the undo
  press(keyOfLetter('y'));
  EXPECT_EQ(alphaAt(30, 30), 255u);
}

// Cmd+Down and Cmd+Up step to the layer below and above as the frame shown
// alone, once the frame's time has passed.
TEST_F(DispatchTest, FrameKeysStepTheAnimation) {
  animsteps = _animsteps();
  doc[2].init(64, 64, 3);
  changeDoc(1, 2);
  auto position = [this] { return d().layers[d().currentLayer].arrange; };
  const int middle = d().findId(1);
  d().currentLayer = middle;
  d().bundle.slots.assign(1, middle);
  press(kKeyCmd);
  d().solo.animTimer = 1;
  press(kKeyDown);
  EXPECT_EQ(position(), 0) << "the previous frame";
  EXPECT_EQ(d().solo.soloOn, 1);
  release(kKeyDown);
  d().solo.animTimer = 1;
  press(kKeyUp);
  EXPECT_EQ(position(), 1) << "the next frame";
  EXPECT_EQ(d().layers[d().findId(0)].visible, 0) << "the frame shows alone";
}

TEST_F(DispatchTest, AltJTurnsTheDirectCanvasOverOnlyWhileTheBrushPaintsOnTheGpu) {
  connectDirectCanvas();
  const int32_t keptTile = shad.tileSize;
  const uint8_t keptUnsupported = shad.brushUnsupported, keptOn = shad.gpuOn,
                keptReady = shad.shadersReady;
  shad.tileSize = _mshaders::kTileSide;
  shad.gpuOn = shad.shadersReady = 1;
  struct Case {
    uint8_t unsupported, before, after;
  };
  const Case cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    shad.brushUnsupported = c.unsupported;
    shad.directCanvas = c.before;
    d().needUpload.store(0);
    press(kKeyAlt);
    press(keyOfLetter('j'));
    release(keyOfLetter('j'));
    release(kKeyAlt);
    EXPECT_EQ(shad.directCanvas, c.after) << int(c.unsupported) << int(c.before);
    // Turned off, the document is drawn again from its composite.
    if (c.before && !c.after) {
      EXPECT_NE(d().needUpload.load(), 0);
    }
  }
  shad.tileSize = keptTile;
  shad.brushUnsupported = keptUnsupported;
  shad.gpuOn = keptOn;
  shad.shadersReady = keptReady;
  shad.directCanvas = 0;
  shad.canvasColours = nullptr;
}
