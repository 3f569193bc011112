// A headless stroke: one open 300 x 200 document, a plain round brush, and
// helpers that feed pointer samples through the stroke engines turn by turn
// the way the main loop does, recording every dab drawn.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/test_support.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/single_dab.h"
#include "stroke/stroke_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layer slots make their thumbnail textures when they are initialised.
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(300, 200, 1);
    doc[1].clearLdataf();
    _canvas& c = doc[1].canvas;
    c.scale = 1;
    c.posx = c.posy = 0;
    c.angle = 0;
    brushf.assign(2, _brush());
    numberOfBrushes = 2;
    currentBrush = 0;
    cm = 0;
    brush = &brushf[0];
    plainBrush(brushf[0]);
    plainBrush(brushf[1]);
    maincolor = {255, 0, 0, 255};
    for (_mazok& e : mazok) idle(e);
    mazok[0].dabLog = &dabs;
    mazok[1].dabLog = &dabs;
    aftcor = 0;
    dilurfl = 0;
  }
  void TearDown() override {
    for (_mazok& e : mazok) {
      idle(e);
      e.dabLog = nullptr;
    }
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    brush = nullptr;
    brform = nullptr;
    brushf.clear();
    numberOfBrushes = 0;
  }

  static void idle(_mazok& e) {
    e.penDown.store(0);
    e.runs.clear();
    e.curRun = 0;
    e.resetAfterStroke();
    for (int k = 0; k < 4; ++k) e.strokeRect[k] = e.stepRect[k] = e.lastDabRect[k] = kEmptyRect[k];
  }

  // A round brush without stabiliser, spacing 10 pixels, size 20, opaque red.
  static void plainBrush(_brush& b) {
    b.tipKind = 1;
    b.size = {20, 20, 0, 1000};
    b.opacity = {1, 255, 0, 1};
    b.spacingAbsolute = 1;
    b.spacing = {10, 10, 0, 5000};
    b.stab.strength.val = 0;
    b.stab.finishToRelease = 0;
    b.brushColor = {255, 0, 0, 1};
    b.blur = {1, 1, 0, 1};
  }

  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer() { return doc[cd].layers[doc[cd].currentLayer]; }

  // The engines a pen-down opens: the partner first when there is one.
  std::vector<int> engines() const {
    if (brushf[0].doubleOn) return {1, 0};
    return {0};
  }
  // The engines a turn steps: a partner that shares the main brush's dabs
  // is drawn inside the main engine's path.
  std::vector<int> stepped() const {
    if (brushf[0].doubleOn && !brushf[0].follow[0]) return {1, 0};
    return {0};
  }
  void select(int k) {
    cm = k;
    brush = &brushf[size_t(k == 1 ? brushf[0].partnerCopy : 0)];
  }
  int brushIndex(int k) const { return k == 1 ? brushf[0].partnerCopy : 0; }

  void penDown(float x, float y) {
    for (int k : engines()) {
      select(k);
      _mazok& e = mazok[k];
      e.penDown.store(1);
      e.resetStabTimers();
      e.mazp_onMouseDown();
      const int r = e.mazp_getMn();
      _point p = calPoint(x, y);
      e.runs[size_t(r)].points[0] = p;
      e.stabInput = p;
      if (r == 0) e.publishRun0();
    }
    select(0);
    mousex = x;
    mousey = y;
  }

  void penUp(float x, float y) {
    for (int k : engines()) {
      select(k);
      _mazok& e = mazok[k];
      if (!e.penDown.load()) continue;
      e.penDown.store(0);
      e.mazp_beforeStab();
      e.lastPoint(x, y, brushIndex(k));
      e.mazp_afterStab();
    }
    select(0);
  }

  // One main-loop turn with the pointer at (x, y); true when the stroke
  // ended (and was merged) in it. `perCall` receives the dabs each drawing
  // step produced.
  bool turn(float x, float y) {
    mousex = x;
    mousey = y;
    bool ended = false;
    for (int k : stepped()) {
      select(k);
      _mazok& e = mazok[k];
      if (e.penDown.load() && e.pointsDrawn >= 0) {
        e.frameTime = 0.016;
        e.mazp_beforeStab();
        e.stabilizer2(x, y, brushIndex(k));
        e.mazp_afterStab();
      }
      e.pointsReady = e.pointsPublished.load();
      bool dot = false;
      if (k == 1 && e.pointsDrawn >= e.pointsReady - 2 && !e.penDown.load()) dot = ifNothingDraw_cm1();
      select(k);
      if (e.strokeEndDue(k == 1, dot)) {
        if (k == 0) {
          endStroke();
          ended = true;
        }
      } else if (e.pointsDrawn < e.pointsReady) {
        const size_t before = dabs.size();
        e.startDraw();
        perCall.push_back(dabs.size() - before);
      }
    }
    select(0);
    return ended;
  }

  void endStroke() {
    select(0);
    ifNothingDraw_cm0();
    select(0);
    // The main loop records the finished stroke before the engines reset.
    if (script) script->addRecord(0);
    for (_mazok& e : mazok) e.resetAfterStroke();
    mazok[0].mlayerToClayer();
    for (_mazok& e : mazok) e.mazp_onEndMazok();
  }

  // Turns with the pointer resting until the stroke ends (at most `limit`).
  int finish(float x, float y, int limit = 200) {
    for (int i = 0; i < limit; ++i)
      if (turn(x, y)) return i + 1;
    return -1;
  }

  // The 16-bit stroke pixel and the layer pixel at canvas (x, y).
  const uint16_t* strokePixel(int x, int y) { return d().ldataf + (size_t(y) * 300 + x) * 4; }
  _rgba layerPixel(int x, int y) { return _rgba::fromPacked(d().getPixelFromLayer(x, y, d().currentLayer)); }

  std::vector<_dabrecord> dabs;
  std::vector<size_t> perCall;
};

// The same with GPU painting on: the engine is made in SetUp, and every
// brush it can paint goes to it.
class GpuStrokeTestBase : public StrokeTest {
 protected:
  void SetUp() override {
    StrokeTest::SetUp();
    if (IsSkipped()) return;
    opt.gpuPaint = 1;
    opt.gpuSmall = 0;
    opt.gpuBristles = 1;
    opt.maxBrushSize.val = 1000;
    tool = maintool = 1;
    shad.gpuOn = 1;
    shad.preinit();
    shad.init();
    ASSERT_TRUE(shad.Enable(0));
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      shad.destroy();
      shad.tileSize = 0;
      shad.workSize = 0;
      shad.gpuOn = 1;
      shad.brushUnsupported = 1;
    }
    for (_brush& b : brushf) b.destructor();
    StrokeTest::TearDown();
  }
  // Document k made anew at w x h, current, its view at zoom 1 on the
  // origin; its current layer.
  _layer& freshDocument(int k, int w, int h) {
    cd = k;
    if (doc[k].isOpen()) doc[k].deleteDoc();
    doc[k].init(w, h, 1);
    doc[k].clearLdataf();
    _canvas& c = doc[k].canvas;
    c.scale = 1;
    c.posx = c.posy = 0;
    c.angle = 0;
    return layer();
  }
  // The layer's pixel at canvas (x, y), its tile made when missing.
  static uint8_t* pixelForWrite(_layer& l, int x, int y) {
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
    return t + (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize + size_t(gx & tilegrid::tileMask)) * 4;
  }
};
