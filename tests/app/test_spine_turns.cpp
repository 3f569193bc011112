// The idle turn's frame pacing, strokes painted through the mouse handlers
// and the idle turn, the wheel, double clicks and the canvas tile uniforms.
#include <chrono>
#include <cmath>
#include <vector>
#include <thread>

#include <GL/glew.h>
#include <GL/glu.h>

#include "spine_fixture.h"

#include "app/brush_tool.h"
#include "app/file_commands.h"
#include "app/frame_rendering.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "document/canvas_presets.h"
#include "document/canvas_view.h"
#include "document/layer.h"
#include "document/undo_commands.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/background_save.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "foundation/hotkey_ids.h"
#include "library/background_loader.h"
#include "selection/selection_outline.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/selection_globals.h"
#include "stroke/mazok.h"
#include "ui/interface.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/recent_brush_strip.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

TEST(SpineFramePacing, FrameDue) {
  struct Case {
    double clock;
    float rate;
    int zoom;
    bool swapThread;
    int swapRequest;
    bool due;
  };
  const double interval = 1.002 / 260;
  const Case cases[] = {
      {interval * 0.99, 260, 0, false, 0, false},
      {interval * 1.01, 260, 0, false, 0, true},
      {0, 260, 1, false, 0, true},                 // a zoom motion draws every turn
      {0, 260, 2, false, 0, true},
      {interval * 2, 260, 0, true, 1, false},      // the swap thread is still busy
      {interval * 2, 260, 1, true, 1, false},
      {interval * 2, 260, 0, true, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frameDue(c.clock, c.rate, c.zoom, c.swapThread, c.swapRequest), c.due)
        << c.clock << " " << c.zoom << " " << c.swapThread << c.swapRequest;
}

// A program left alone draws a rest frame a fifth of a second; input makes
// it draw at the full pace again, and the loop does not sleep.
TEST(SpineFramePacing, RestFrames) {
  EXPECT_TRUE(restFrameDue(false, 0.004));
  EXPECT_FALSE(restFrameDue(true, 0.004));
  EXPECT_FALSE(restFrameDue(true, 0.99 / kRestFrameRate));
  EXPECT_TRUE(restFrameDue(true, 1.0 / kRestFrameRate));
  noteInput();
  EXPECT_FALSE(resting());
  EXPECT_EQ(restWaitSeconds(), 0);
}

TEST(SpineMouse, DoubleClickLimits) {
  struct Case {
    double since;
    float distance;
    bool menuBar;
    bool dbl;
  };
  const Case cases[] = {
      {0.2, 5, false, true}, {0.2, 5, true, false}, {0.17, 5, true, true},
      {0.2, 10, false, false}, {0, 0, false, false}, {0.24, 0, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDoubleClick(c.since, c.distance, c.menuBar), c.dbl) << c.since << " " << c.distance;
}

TEST(SpineCanvas, TileAxisUniforms) {
  // A canvas of one tile: the lone tile is cut exactly at the canvas size.
  _tileaxis a = canvasTileAxis(0, 1, 255, 200, 2);
  EXPECT_FLOAT_EQ(a.mult, 0.998046875f);
  EXPECT_FLOAT_EQ(a.plus, 0);
  EXPECT_EQ(a.edge, 1);
  EXPECT_FLOAT_EQ(a.edgeOffset, 0);
  EXPECT_FLOAT_EQ(a.texelWidth, 255.5f * 2);
  EXPECT_FLOAT_EQ(a.canvasExtent, 400);
  // Middle and last of three.
  a = canvasTileAxis(1, 3, 255, 700, 1);
  EXPECT_FLOAT_EQ(a.mult, 0.99609375f);
  EXPECT_FLOAT_EQ(a.plus, 0.001953125f);
  EXPECT_EQ(a.edge, 0);
  a = canvasTileAxis(2, 3, 255, 700, 0.5f);
  EXPECT_EQ(a.edge, 1);
  EXPECT_FLOAT_EQ(a.edgeOffset, (2 * 255 + 0.5f) * 0.5f);
  EXPECT_FLOAT_EQ(a.texelWidth, 255 * 0.5f);
  EXPECT_FLOAT_EQ(a.canvasExtent, 350);
}

class SpineTurnsTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    refreshrate = 260;
    doc[cd].canvas.zoomMotion = 0;
  }
  void TearDown() override {
    refreshrate = 260;
    if (doc) doc[cd].canvas.zoomMotion = 0;
  }
  // Idle turns until both engines are idle (at most n).
  void finishStrokes(int n = 2000) {
    for (int i = 0; i < n && (!mazok[0].runs.empty() || mazok[0].penDown.load()); i++) MyIdle();
  }
  void drag(float x0, float y, float x1, int steps) {
    onMouseMove(x0, y);
    onMouseLeftDown(mousex, mousey);
    for (int i = 1; i <= steps; i++) {
      onMouseMove(x0 + (x1 - x0) * float(i) / float(steps), y);
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
  }
  // The current layer's pixel under the window point.
  uint8_t alphaAt(float wx, float wy) {
    const _point p = calPoint(wx, wy);
    uint8_t px[4] = {};
    _DOCUMENT& d = doc[cd];
    d.getPixelsFromLayer3(int(p.x), int(p.y), d.layers[d.currentLayer], px);
    return px[3];
  }
};

TEST_F(SpineTurnsTest, FramesFollowTheFrameClock) {
  refreshrate = 1e-6f;  // a frame interval longer than the test
  timer[0] = 0;
  const int before = framesDrawn;
  for (int i = 0; i < 5; i++) MyIdle();
  EXPECT_EQ(framesDrawn, before);
  doc[cd].canvas.zoomMotion = 1;
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 1) << "a zoom motion draws a frame regardless of the clock";
  doc[cd].canvas.zoomMotion = 0;
  refreshrate = 1e9f;
  // Input before each turn: the program draws at the full pace, not resting.
  noteInput();
  MyIdle();
  noteInput();
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 3);
  EXPECT_DOUBLE_EQ(timer[0], 0);
}

// Left alone with nothing moving, the program draws no frame and sleeps
// until its next periodic turn; the marching ants of a selection and a
// window waiting to be drawn bring frames back.
TEST_F(SpineTurnsTest, AtRestFramesComeOnlyWhileSomethingMoves) {
  refreshrate = 1e9f;
  autosave.callCount = _autosave::kRecoveryFrame + 1;  // the start-up recovery has had its frame
  for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 0, wnd[i].animating = 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(int(kRestAfterSeconds * 1000) + 50));
  MyIdle();
  ASSERT_TRUE(resting());
  timer[0] = 1;
  const int before = framesDrawn;
  for (int i = 0; i < 5; i++) MyIdle();
  EXPECT_EQ(framesDrawn, before) << "nothing moved";
  EXPECT_GT(restWaitSeconds(), 0.1) << "the loop sleeps till its next periodic turn";
  _DOCUMENT& d = doc[cd];
  d.selectionActive = 1;
  d.selectionOutline.push_back(_linebuf{10, 10, 100, 10});
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 1) << "the marching ants move";
  EXPECT_LE(restWaitSeconds(), 1.0 / kRestFrameRate);
  d.selectionActive = 0;
  d.selectionOutline.clear();
  timer[0] = 1;
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 1);
  wnd[kWndLayers].shown = 1, wnd[kWndLayers].dirty = 1;
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 2) << "a window waiting to be drawn";
  noteInput();
}

// A change of the canvas uploaded in a turn that draws no frame (the frame
// clock not due yet) is drawn by a later turn though the input has gone
// quiet meanwhile, as after a slow upload: the display does not keep the
// old picture until the next input.
TEST_F(SpineTurnsTest, ACanvasChangeUploadedWithoutAFrameIsDrawnAtRest) {
  autosave.callCount = _autosave::kRecoveryFrame + 1;
  for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 0, wnd[i].animating = 0;
  _DOCUMENT& d = doc[cd];
  noteInput();
  d.refresh();
  refreshrate = 1e-6f;  // the turn uploads but draws no frame
  const int before = framesDrawn;
  MyIdle();
  ASSERT_EQ(d.needUpload.load(), 0) << "the turn uploaded the change";
  ASSERT_EQ(framesDrawn, before);
  std::this_thread::sleep_for(std::chrono::milliseconds(int(kRestAfterSeconds * 1000) + 50));
  refreshrate = 1e9f;
  timer[0] = 1;
  MyIdle();
  EXPECT_TRUE(resting());
  EXPECT_EQ(framesDrawn, before + 1) << "the uploaded change is drawn";
  timer[0] = 1;
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 1) << "once";
  noteInput();
}

// A stroke merged after the input went quiet puts its brush in the recent
// strip: the brushes panel is drawn again though the program rests.
TEST_F(SpineTurnsTest, AStrokeMergedAtRestRedrawsTheRecentStrip) {
  autosave.callCount = _autosave::kRecoveryFrame + 1;
  wnd[kWndBrushes].shown = 1;
  recbru.clear();
  refreshrate = 1e9f;
  noteInput();
  MyIdle();  // a frame sees the strip empty
  refreshrate = 1e-6f;  // no frame while the stroke is drawn and merged
  drag(700, 450, 900, 10);
  finishStrokes();
  ASSERT_EQ(recbru.size(), 1u) << "the stroke's brush joined the strip";
  std::this_thread::sleep_for(std::chrono::milliseconds(int(kRestAfterSeconds * 1000) + 50));
  for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 0, wnd[i].animating = 0;
  refreshrate = 1e9f;
  timer[0] = 1;
  const int before = framesDrawn;
  MyIdle();
  EXPECT_EQ(framesDrawn, before + 1) << "the strip's change is drawn";
  EXPECT_EQ(wnd[kWndBrushes].dirty, 0);
  EXPECT_EQ(recentStrip.buttons.size(), recbru.size()) << "the panel drew the strip's new button";
  ctrlz();
  doc[cd].modified = 1;
  noteInput();
}

TEST_F(SpineTurnsTest, AStrokeStepsWithoutFramesAndIsOneUndoStep) {
  refreshrate = 1e-6f;
  const int frames = framesDrawn;
  const int pos = doc[cd].ctrlz.pos;
  const float y = 500;
  EXPECT_EQ(alphaAt(800, y), 0);
  drag(700, y, 900, 30);
  finishStrokes();
  EXPECT_EQ(framesDrawn, frames) << "no frame was due";
  EXPECT_TRUE(mazok[0].runs.empty());
  EXPECT_GT(alphaAt(800, y), 0) << "the stroke painted its path";
  EXPECT_EQ(alphaAt(800, y + 100), 0) << "and nothing away from it";
  EXPECT_EQ(doc[cd].ctrlz.pos, pos + 1);
  EXPECT_EQ(doc[cd].modified, 2);
  ctrlz();
  EXPECT_EQ(alphaAt(800, y), 0) << "one undo removes the whole stroke";
  doc[cd].modified = 1;
}

TEST_F(SpineTurnsTest, ASecondStrokeBegunAtOnceIsDrawnAfterTheFirst) {
  const int pos = doc[cd].ctrlz.pos;
  const float y1 = 300, y2 = 380;
  drag(600, y1, 1000, 6);
  // The second press comes while the first stroke is still being drawn.
  ASSERT_FALSE(mazok[0].runs.empty());
  drag(600, y2, 1000, 6);
  finishStrokes();
  EXPECT_GT(alphaAt(800, y1), 0);
  EXPECT_GT(alphaAt(800, y2), 0);
  EXPECT_EQ(doc[cd].ctrlz.pos, pos + 2) << "each stroke is its own undo step";
  ctrlz();
  EXPECT_EQ(alphaAt(800, y2), 0);
  EXPECT_GT(alphaAt(800, y1), 0);
  // An undo waits until the previous one reached the canvas.
  for (int i = 0; i < 5; i++) MyIdle();
  ctrlz();
  EXPECT_EQ(alphaAt(800, y1), 0);
  doc[cd].modified = 1;
}

TEST_F(SpineTurnsTest, AStrokeOnAHiddenLayerIsRefused) {
  _DOCUMENT& d = doc[cd];
  d.layers[d.currentLayer].visible = 0;
  EXPECT_EQ(toolBrush_onMouseLeftDown(800, 500), 1);
  EXPECT_TRUE(mazok[0].runs.empty());
  d.layers[d.currentLayer].visible = 1;
}

TEST_F(SpineTurnsTest, AFreehandLassoReadInOneTurnKeepsEveryMove) {
  // A busy program reads the press, the whole loop and the release in one
  // turn: without smoothing the loop still closes round its middle.
  tool = maintool = kToolLasso;
  const float smoothing = selopt.lassoStabiliser.val;
  selopt.lassoStabiliser.val = 0;
  const float cx = 800, cy = 500, r = 60, deg = 3.14159265f / 180;
  onMouseMove(cx + r, cy);
  onMouseLeftDown(mousex, mousey);
  for (int a = 10; a <= 360; a += 10)
    onMouseMove(cx + r * std::cos(float(a) * deg), cy - r * std::sin(float(a) * deg));
  onMouseLeftUp(mousex, mousey);
  for (int i = 0; i < 5; i++) MyIdle();
  _DOCUMENT& d = doc[cd];
  const _point c = calPoint(cx, cy), out = calPoint(cx + 2 * r, cy);
  ASSERT_NE(d.selection, nullptr) << "the loop selected nothing";
  EXPECT_GT(d.selection[size_t(c.y) * size_t(d.canvas.width) + size_t(c.x)], 0);
  EXPECT_EQ(d.selection[size_t(out.y) * size_t(d.canvas.width) + size_t(out.x)], 0);
  selopt.lassoStabiliser.val = smoothing;
  d.selectDisable();
  tool = maintool = kToolBrush;
}

TEST_F(SpineTurnsTest, TheWheelZoomsTheCanvasButNotOverAPanel) {
  onMouseWheel(1, false);
  EXPECT_EQ(doc[cd].canvas.zoomMotion, 1);
  doc[cd].canvas.zoomMotion = 0;
  onMouseWheel(-1, false);
  EXPECT_EQ(doc[cd].canvas.zoomMotion, 2);
  doc[cd].canvas.zoomMotion = 0;
  irf->activeWnd = 9;
  onMouseWheel(1, false);
  EXPECT_EQ(doc[cd].canvas.zoomMotion, 0);
  irf->activeWnd = -1;
}

TEST_F(SpineTurnsTest, AReleaseWhileAScriptPlaysOnlyStopsIt) {
  script->mode = 0;
  wacom->penDown = 1;
  onMouseLeftUp(800, 500);
  EXPECT_EQ(script->mode, 1);
  EXPECT_EQ(wacom->penDown, 1) << "the release did nothing else";
  wacom->penDown = 0;
}

TEST_F(SpineTurnsTest, TheOutlineIsBlackOnALightCanvasAndWhiteOnADarkOne) {
  // The blank canvas is white; the workspace around it is dark.
  EXPECT_GE(outlineBrightness(960, 540, 20), 127);
  EXPECT_LT(outlineBrightness(40, 40, 20), 127);
}

// Presses the window system stamped are timed by their stamps, whatever the
// frame clock counted between them: a slow turn between two quick clicks,
// or two clicks read in one turn.
TEST_F(SpineTurnsTest, StampedPressesAreTimedByTheirStamps) {
  irf->activeWnd = kWndNavigator;  // over a panel (hidden: the message goes nowhere)
  oldmousestartx = 500, oldmousestarty = 400;
  struct Case {
    double stamp;
    double frameClock;  // seconds the turns counted since the previous press
    int dbl;
  };
  const Case cases[] = {
      {100.0, 10, 0},   {100.12, 0.9, 1},  // a turn of 0.9 s between clicks 0.12 s apart
      {100.2, 0.01, 0},                    // a third quick press
      {200.0, 10, 0},   {200.3, 0, 0},     // read in one turn, 0.3 s apart
      {201.0, 10, 0},   {201.1, 0, 1},     // read in one turn, 0.1 s apart
  };
  for (const Case& c : cases) {
    timer[3] = c.frameClock;
    timer[7] = 10;
    EXPECT_EQ(onMouseDoubleClick(500, 400, c.stamp), c.dbl) << c.stamp;
  }
  irf->activeWnd = -1;
  mouseFlags.doubleClick = 0;
}

TEST_F(SpineTurnsTest, AnAutomaticReleaseDelayKeepsTheStrokeGoing) {
  _stabilizer& st = brush->stab;
  const float savedDelay = st.releaseDelay.val;
  st.releaseDelay.val = 1;  // a fifth of a second
  onMouseMove(700, 650);
  onMouseLeftDown(mousex, mousey);
  for (int i = 1; i <= 5; i++) {
    onMouseMove(700 + 20 * float(i), 650);
    MyIdle();
  }
  EXPECT_EQ(toolBrush_onMouseLeftUp(mousex, mousey), 0) << "the release is postponed";
  EXPECT_EQ(wacom->penDown, 1);
  EXPECT_EQ(mazok[0].penDown.load(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (mazok[0].penDown.load() && std::chrono::steady_clock::now() < deadline) MyIdle();
  EXPECT_EQ(mazok[0].penDown.load(), 0) << "the delay passed and the pen went up";
  EXPECT_EQ(st.releasing, 0);
  finishStrokes();
  EXPECT_TRUE(mazok[0].runs.empty());
  st.releaseDelay.val = savedDelay;
  ctrlz();
  for (int i = 0; i < 5; i++) MyIdle();
  doc[cd].modified = 1;
}

// Every brush of the default library, chosen through the brush list, changes
// the canvas when dragged across a hard stroke and the clear canvas beside
// it: the painting brushes add paint, the blending ones move it, the erasers
// take it away.
TEST_F(SpineTurnsTest, EveryDefaultBrushChangesTheCanvas) {
  _DOCUMENT& d = doc[cd];
  d.canvas.centerCanvas100();  // earlier tests zoom and pan
  const int kept = currentBrush;
  int base = -1;
  for (int i = 0; i < numberOfBrushes; i++)
    if (brushf[size_t(i)].name == L"Hard round") base = i;
  ASSERT_GE(base, 0) << "the default library has its hard round";
  auto region = [&](float y) {
    std::vector<uint8_t> px;
    for (int wy = int(y) - 28; wy <= int(y) + 28; wy++)
      for (int wx = 640; wx <= 960; wx++) {
        const _point p = calPoint(float(wx), float(wy));
        uint8_t c[4] = {};
        d.getPixelsFromLayer3(int(p.x), int(p.y), d.layers[d.currentLayer], c);
        px.insert(px.end(), c, c + 4);
      }
    return px;
  };
  int row = 0;
  for (int i = 0; i < numberOfBrushes; i++) {
    const _brush& b = brushf[size_t(i)];
    if (b.isFolder || b.isSeparator || b.mainBrush != -1 || b.group < 0) continue;
    // The rows start below the tool options bar docked under the menu bar.
    const float y = 200 + 50 * float(row++);
    ASSERT_LT(y, 1030) << "the rows fit on the canvas";
    selectCurrentBrush(base);
    drag(600, y, 1000, 40);
    finishStrokes();
    const std::vector<uint8_t> before = region(y);
    selectCurrentBrush(i);
    ASSERT_EQ(brush, &brushf[size_t(i)]);
    onMouseMove(650, y - 25);
    onMouseLeftDown(mousex, mousey);
    for (int k = 1; k <= 40; k++) {
      onMouseMove(650 + 300 * float(k) / 40, y - 25 + 50 * float(k) / 40);
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
    finishStrokes();
    EXPECT_NE(region(y), before) << "\"" << brushf[size_t(i)].name << "\" changed nothing";
  }
  EXPECT_GE(row, 12);
  selectCurrentBrush(kept);
}

// The layer entries of the hot-key table run their commands in the program
// as started (the commands reach the keyboard's slots at start-up).
TEST_F(SpineTurnsTest, TheLayerHotKeysReachTheDocument) {
  _DOCUMENT& d = doc[cd];
  auto settle = [&] {
    for (int i = 0; i < 50 && (d.rebuildUnder || d.needUpload.load()); i++) MyIdle();
  };
  settle();
  const int count = d.layersCount;
  const int first = d.currentLayer;
  keyb.runCommand(kHkNewLayer);
  ASSERT_EQ(d.layersCount, count + 1);
  const int added = d.currentLayer;
  ASSERT_NE(added, first);
  const int top = d.layers[added].arrange;
  settle();
  keyb.runCommand(kHkMoveLayerDown);
  EXPECT_EQ(d.currentLayer, added);
  EXPECT_EQ(d.layers[added].arrange, top - 1);
  EXPECT_EQ(d.layers[first].arrange, top);
  settle();
  keyb.runCommand(kHkMoveLayerUp);
  EXPECT_EQ(d.layers[added].arrange, top);
  settle();
  keyb.runCommand(kHkDeleteLayer);
  EXPECT_EQ(d.layersCount, count);
  EXPECT_LT(d.layers[added].arrange, 0);
  settle();
}

// The saving bar at the right of the menu bar follows the count of layers
// written, and shows only while a save runs and no script plays.
TEST_F(SpineTurnsTest, TheSavingBarShowsTheLayersWritten) {
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, WindowWidth, WindowHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, WindowWidth, WindowHeight, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, float(WindowWidth), float(WindowHeight));

  _wnd& bar = wnd[kWndTopMenu];
  const float s = Scale(kWndTopMenu);
  bar.x = 0, bar.y = 0, bar.w = 1 + float(WindowWidth) / s;  // as the bar lays itself out
  const int right = int(bar.x + (float(int(bar.w - 200)) + 75) * s);  // three quarters along
  const int row = int(bar.y + bar.h / 2 * s);
  // The pixel at three quarters of the bar after one frame in this state.
  auto shade = [&](int32_t busy, int32_t written, int32_t scriptState) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    _savepsdthread& saver = mthr.saver;
    saver.busy = busy;
    saver.docIndex = busy ? cd : -1;
    mthr.progress = written;
    script->mode = scriptState;
    drawPsdSavingProgressBar();
    saver.busy = 0;
    saver.docIndex = -1;
    mthr.progress = 0;
    script->mode = 1;
    uint8_t px[4] = {};
    glReadPixels(right, WindowHeight - 1 - row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return std::vector<int>{px[0], px[1], px[2]};
  };
  const int layers = doc[cd].layersCount;
  ASSERT_GT(layers, 0);
  const std::vector<int> none{0, 0, 0};
  EXPECT_EQ(shade(0, 0, 1), none) << "no save runs";
  EXPECT_EQ(shade(1, layers, 0), none) << "a script plays";
  const std::vector<int> empty = shade(1, 0, 1), full = shade(1, layers, 1);
  EXPECT_NE(empty, none) << "the frame of the bar";
  EXPECT_NE(full, empty) << "all layers written fills the bar";
  EXPECT_EQ(shade(1, layers + 5, 1), full) << "a count past the layers stays full";

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
}

// Before the loader starts, the first frame's items are made: the paper
// texture of the default new-document preset and the tip form of a brush
// button in an open custom panel, both reset here to undecoded.
TEST_F(SpineTurnsTest, TheFirstFrameMakesThePresetPaperAndCustomPanelForms) {
  ASSERT_NE(bgloader.hooks.firstFrame, nullptr);
  bgloader.killLoadFunc();
  ASSERT_GE(numberOfTextures, 2);
  int formBrush = -1;
  for (int i = 0; i < numberOfBrushes && formBrush < 0; i++)
    if (brushf[size_t(i)].tipKind == 2 && brushf[size_t(i)].group >= 0 && brushf[size_t(i)].formIndex >= 0 &&
        brushf[size_t(i)].formIndex < numberOfBrforms)
      formBrush = i;
  ASSERT_GE(formBrush, 0) << "the default library has a tip-form brush";
  const int texture = numberOfTextures - 1, form = brushf[size_t(formBrush)].formIndex;
  auto forget = [](auto& item) {
    if (item.listTexture) glDeleteTextures(1, &item.listTexture);
    item.listTexture = 0;
    item.loaded = item.previewReady = 0;
  };
  _canvaspresetslist& preset = canvpres.items[size_t(canvpres.defaultIndex)];
  const uint8_t keptEnabled = preset.docset.tex.enabled;
  const std::wstring keptName = preset.texName;
  _wnd& panel = wnd[kWndCustom1];
  const uint8_t keptShown = panel.shown;
  const size_t slot = kCustomButtonSlots;
  ASSERT_GT(panel.buttons.size(), slot);
  const _button keptButton = panel.buttons[slot];
  _custompanel& custom = *customPanel(kWndCustom1);
  const int32_t keptSource = custom.copySource[slot];

  struct Case {
    bool paperOn, panelShown;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paperOn << " panel " << c.panelShown);
    forget(texturef[size_t(texture)]);
    forget(brformf[size_t(form)]);
    preset.docset.tex.enabled = c.paperOn;
    preset.texName = texturef[size_t(texture)].name;
    panel.shown = c.panelShown;
    panel.buttons[slot].visible = 1;
    custom.copySource[slot] = formBrush;
    const int keptCurrent = currentBrush, keptGroup = currentGroup;
    currentGroup = -5;  // no Brushes panel cell and no current brush need the form
    currentBrush = 0;
    while (currentBrush < numberOfBrushes && brushf[size_t(currentBrush)].tipKind == 2) currentBrush++;
    bgloader.hooks.firstFrame();
    currentBrush = keptCurrent, currentGroup = keptGroup;
    EXPECT_EQ(texturef[size_t(texture)].listTexture != 0, c.paperOn);
    EXPECT_EQ(brformf[size_t(form)].listTexture != 0, c.panelShown);
  }
  preset.docset.tex.enabled = keptEnabled;
  preset.texName = keptName;
  panel.shown = keptShown;
  panel.buttons[slot] = keptButton;
  custom.copySource[slot] = keptSource;
  bgloader.completeTexture(texture);
  bgloader.completeBrform(form);
}
