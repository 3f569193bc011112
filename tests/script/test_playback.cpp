// Playback through the real stroke engines: the same pixels on a fresh
// document, fitting onto another canvas size, the user's brushes given back,
// and the position following undo and redo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../brush/forms_test_support.h"
#include "brush/double_brush.h"
#include "brush/image_scaling.h"
#include "document/undo_commands.h"
#include "history/undo_records.h"
#include "script_fixture.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

namespace fs = std::filesystem;
using Kinds = std::vector<int>;

std::vector<uint32_t> layerPixels(int docIndex) {
  _DOCUMENT& d = doc[docIndex];
  std::vector<uint32_t> px;
  px.reserve(size_t(d.canvas.width) * size_t(d.canvas.height));
  for (int y = 0; y < d.canvas.height; ++y)
    for (int x = 0; x < d.canvas.width; ++x) px.push_back(d.getPixelFromLayer(x, y, d.currentLayer));
  return px;
}

std::string fileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A brush whose dabs scatter at random and whose opacity draws anew per dab.
void jitteryBrush(_brush& b) {
  b.jitter = {12, 12, 0, 1000};
  b.ctrl[6].useRandom = 1;
  b.ctrl[1].useRandom = 1;
  b.ctrl[1].randomMin = 30;
}

class PlaybackTest : public ScriptTest {
 protected:
  // Plays until the action at the position is a stroke, then hands it over.
  bool handOverNextStroke() {
    script->mode = 0;
    for (int i = 0; i < 200 && script->pos < script->count; ++i) {
      const bool isStroke = script->actions[size_t(script->pos)].type == 0;
      script->play();
      d().rebuildUnder = 0;
      if (isStroke) return true;
    }
    return false;
  }
};

TEST_F(PlaybackTest, AJitteryStrokeReplaysToTheSamePixelsOnAFreshDocument) {
  jitteryBrush(brushf[0]);
  openDoc(1, 1000, 1000);
  script->startRecord();
  stroke(100, 100, 700, 300);
  // As the size slider sets it: the working size goes along, as it does
  // when the script plays the change back.
  brushf[0].sizeChange(35 / brushf[0].size.val, false);
  stroke(200, 600, 800, 500);
  script->stopRecord();
  const std::vector<uint32_t> recorded = layerPixels(1);
  const std::vector<_dabrecord> recordedDabs = dabs;
  dabs.clear();

  // The user's brush has moved on meanwhile; the script brings back its own.
  brushf[0].size.val = 60;
  brushf[0].jitter.val = 0;
  openDoc(2, 1000, 1000);
  ASSERT_TRUE(playAll());
  EXPECT_EQ(script->pos, script->count);
  ASSERT_EQ(dabs.size(), recordedDabs.size());
  for (size_t i = 0; i < dabs.size(); ++i) {
    EXPECT_EQ(dabs[i].x, recordedDabs[i].x) << i;
    EXPECT_EQ(dabs[i].y, recordedDabs[i].y) << i;
    EXPECT_EQ(dabs[i].opacity, recordedDabs[i].opacity) << i;
    EXPECT_EQ(dabs[i].size, recordedDabs[i].size) << i;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(layerPixels(2) == recorded) << "replayed pixels differ";
  // At the end the user's brush is back.
  EXPECT_FLOAT_EQ(brushf[0].size.val, 60);
  EXPECT_FLOAT_EQ(brushf[0].jitter.val, 0);
  EXPECT_FALSE(script->restoreAtEnd);
}

// A double brush whose partner lays a mask of its own dabs, as on a busy
// machine: the brush's many dabs fall behind the points while the
// partner's few keep up. The release finishes each engine's path towards
// the release point, and the script keeps the brush's points, along which
// the replay walks the partner too: both paths must end along the same
// points, whichever engine is behind.
TEST_F(PlaybackTest, ADoubleBrushWhoseBrushLagsItsPartnerReplaysToTheSamePixels) {
  struct _dabsperturn {
    ~_dabsperturn() { mazok[0].maxDabsPerTurn = 50; }
  } restore;
  _brush& b = brushf[0];
  _brush& p = brushf[1];
  b.doubleOn = kDoubleMasking;
  b.partner = b.partnerCopy = 1;
  b.follow[0] = 0;  // the partner lays dabs of its own
  b.size = {30, 30, 0, 1000};
  p.mainBrush = 0;
  p.spacing = {15, 15, 0, 5000};
  b.stab.finishToRelease = p.stab.finishToRelease = 1;
  mazok[0].maxDabsPerTurn = 1;  // two dabs a turn for the brush; the partner's fit in one
  openDoc(1, 1000, 1000);
  script->startRecord();
  penDown(100, 500);
  for (int i = 1; i <= 20; ++i) turn(100 + 30.f * float(i), 500 + 8.f * float(i % 5));
  ASSERT_LT(mazok[0].pointsDrawn + 5, mazok[0].runs[0].lastIndex) << "the brush lags the points";
  ASSERT_GE(mazok[1].pointsDrawn + 5, mazok[1].runs[0].lastIndex) << "the partner keeps up";
  penUp(700, 500);
  ASSERT_GT(finish(700, 500, 2000), 0);
  d().canvas.strokeActive.store(0);
  script->stopRecord();
  const std::vector<uint32_t> recorded = layerPixels(1);

  openDoc(2, 1000, 1000);
  ASSERT_TRUE(playAll());
  EXPECT_TRUE(layerPixels(2) == recorded) << "replayed pixels differ";
}

// Choosing a brush does not prepare its texture, and the replay's brush
// reset may: the recorded stroke must paint with the texture all the same.
TEST_F(PlaybackTest, ATexturedStrokeReplaysToTheSamePixels) {
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  // The prepared textures live in an interface object of the test's own,
  // which frees them.
  struct _ownui {
    _INTERFACE ui;
    _INTERFACE* kept = irf;
    _ownui() { irf = &ui; }
    ~_ownui() { irf = kept; }
  } own;
  formtest::LibraryScope lib;
  std::vector<uint8_t> grain(64 * 64);
  for (size_t i = 0; i < grain.size(); ++i) grain[i] = uint8_t((i * 97 + i / 64 * 31) % 256);
  lib.addTexture(formtest::writePng("grain.png", 64, 64, 1, grain), L"d/grain.png");
  _brush& b = brushf[0];
  b.textureOn = 1;
  b.textureIndex = 0;
  b.textureScale = {64, 64, 1, 1000};
  b.texture = {1, 1, 0, 1};
  b.textureAffectsOpacity = 1;
  b.textureBlend = 3;

  script->startRecord();
  stroke(40, 60, 260, 200);
  script->stopRecord();
  const std::vector<uint32_t> recorded = layerPixels(1);

  // What a plain brush paints there: the texture must have shown.
  openDoc(3, 300, 300);
  b.textureOn = 0;
  stroke(40, 60, 260, 200);
  const std::vector<uint32_t> plain = layerPixels(3);
  b.textureOn = 1;
  EXPECT_FALSE(plain == recorded) << "the recorded stroke painted without its texture";

  scaleTexture(64, 0);
  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  EXPECT_TRUE(layerPixels(2) == recorded) << "replayed pixels differ";
}

TEST_F(PlaybackTest, FittingScalesPointsAndSizeToTheNewCanvas) {
  openDoc(1, 1000, 1000);
  script->startRecord();
  stroke(100, 100, 300, 200);
  brushf[0].size.val = 40;
  d().guides.x = 100, d().guides.y = 200, d().guides.spacing = 50;
  d().guidesMode = 1;
  d().mirror->cx = 300, d().mirror->cy = 400;
  stroke(400, 400, 600, 800);
  script->stopRecord();
  const _action recordedStroke = script->actions[size_t(script->count - 1)];

  struct Case {
    bool fit;
    float sizeMax;
    float size, gx, gy, mx, my, x, y;
  };
  for (const Case& c : {Case{true, 1000, 80, 200, 400, 600, 800, 2, 0.5f},
                        Case{true, 70, 70, 200, 400, 600, 800, 2, 0.5f},
                        Case{false, 1000, 40, 100, 200, 300, 400, 1, 1}}) {
    SCOPED_TRACE(c.fit ? "fitting" : "no fitting");
    openDoc(2, 2000, 500);
    brushf[0].size.max = script->sbrushes[0].size.max = c.sizeMax;
    script->fitCanvas = c.fit;
    script->pos = 0;
    ASSERT_TRUE(handOverNextStroke());
    finish(0, 0, 2000);
    d().canvas.strokeActive.store(0);
    ASSERT_TRUE(handOverNextStroke());
    EXPECT_FLOAT_EQ(brushf[0].size.val, c.size);
    EXPECT_EQ(d().guides.x, c.gx);
    EXPECT_EQ(d().guides.y, c.gy);
    EXPECT_DOUBLE_EQ(d().mirror->cx, c.mx);
    EXPECT_DOUBLE_EQ(d().mirror->cy, c.my);
    const size_t n = recordedStroke.points.size();
    ASSERT_EQ(mazok[0].pointsPublished.load(), int64_t(n) - 1);
    for (size_t i = 0; i < n; i += 7) {
      EXPECT_DOUBLE_EQ(mazok[0].points[i].x, recordedStroke.points[i].x * c.x);
      EXPECT_DOUBLE_EQ(mazok[0].points[i].y, recordedStroke.points[i].y * double(c.y));
    }
    finish(0, 0, 2000);
    d().canvas.strokeActive.store(0);
    script->mode = 1;
    script->restoreBrushesAtEnd();
  }
}

TEST_F(PlaybackTest, AReplayedStrokeMixesWithTheLayerByThePenPressRule) {
  openDoc(1, 600, 600);
  brushf[0].ownBlend = 1;
  script->startRecord();
  stroke(100, 100, 300, 200);
  script->stopRecord();
  for (const bool mask : {false, true}) {
    SCOPED_TRACE(mask ? "on a mask layer" : "on a plain layer");
    d().layers[d().currentLayer].isMask = mask;
    dilurfl = mask;
    script->pos = 0;
    ASSERT_TRUE(handOverNextStroke());
    EXPECT_EQ(dilurfl, mask ? 0 : 1);
    finish(0, 0, 600);
    d().canvas.strokeActive.store(0);
    script->mode = 1;
    script->restoreBrushesAtEnd();
  }
  d().layers[d().currentLayer].isMask = 0;
  dilurfl = 0;
}

TEST_F(PlaybackTest, TheUsersBrushFilesComeBackUnchanged) {
  script->startRecord();
  brushf[0].opacity.val = 0.4f;
  stroke(100, 100, 300, 200);
  brushf[0].size.val = 28;
  stroke(100, 300, 300, 400);
  script->stopRecord();
  // The user's library brush as it is on disk.
  brushf[0].size.val = 64;
  brushf[0].opacity.val = 0.9f;
  const fs::path dir = fs::path(std::getenv("HOME")) / "brushfiles";
  fs::create_directories(dir);
  ASSERT_TRUE(brushf[0].saveBrush((dir / "before.cvbrush").wstring().c_str()));

  auto same = [&](const char* name) {
    const fs::path p = dir / name;
    EXPECT_TRUE(brushf[0].saveBrush(p.wstring().c_str()));
    return fileBytes(p) == fileBytes(dir / "before.cvbrush");
  };
  openDoc(2, 300, 300);
  ASSERT_TRUE(playAll());
  EXPECT_TRUE(same("after_end.cvbrush"));

  // Stopped early, replayed in part a second time, then reset.
  script->pos = 0;
  ASSERT_TRUE(handOverNextStroke());
  finish(0, 0, 2000);
  d().canvas.strokeActive.store(0);
  script->pos = 0;
  ASSERT_TRUE(handOverNextStroke());
  finish(0, 0, 2000);
  d().canvas.strokeActive.store(0);
  script->mode = 1;
  EXPECT_FALSE(same("stopped.cvbrush"));
  script->init();
  EXPECT_TRUE(same("after_reset.cvbrush"));
}

TEST_F(PlaybackTest, UndoingTwoStrokesThenDrawingKeepsTheBrushChangeBetweenThem) {
  script->startRecord();
  stroke(100, 100, 300, 200);
  brushf[0].size.val = 30;
  stroke(100, 300, 300, 400);
  EXPECT_EQ(kinds(), (Kinds{14, 8, 15, 4, 1, 3, 6, 7, 0, 2, 0}));
  script->undo();
  script->undo();
  EXPECT_EQ(script->pos, 8);
  stroke(500, 500, 700, 600);
  EXPECT_EQ(kinds(), (Kinds{14, 8, 15, 4, 1, 3, 6, 7, 2, 0}));
  EXPECT_EQ(script->pos, script->count);
}

// The press of the next stroke asks the script for the colour: only a brush
// that mixes with the canvas, after an undo, records the main colour.
TEST_F(PlaybackTest, AfterAnUndoOnlyAMixingBrushRecordsTheMainColourAgain) {
  for (bool mixing : {false, true}) {
    SCOPED_TRACE(mixing);
    openDoc(1, 300, 300);
    d().ctrlz.clearAllCtrlzMemory();
    script->init();
    brushf[0].pickUp = mixing;
    script->startRecord();
    stroke(50, 100, 250, 100);
    stroke(50, 200, 250, 200);
    d().needUpload.store(0);
    ctrlz();
    ASSERT_LE(d().ctrlz.pos, d().ctrlz.top);
    const int at = script->pos;
    maincolor = {0, 0, 255, 255};
    script->colorAfterCtrlz();
    EXPECT_EQ(script->pos, mixing ? at + 1 : at);
    if (mixing) {
      EXPECT_EQ(script->actions[size_t(at)].type, 4);
    }
    script->stopRecord();
  }
  brushf[0].pickUp = 0;
}

TEST_F(PlaybackTest, UndoAndRedoMoveOverHistorySteps) {
  // Positions: 0 colour (no step), 1 stroke, 2 brush value (no step), 3 stroke,
  // 4 and 5 brush values.
  for (int type : {4, 0, 2, 0, 2, 2}) push(type).step = type == 0 ? 1 : 0;
  struct Case {
    int from;
    bool undo;
    int to;
  };
  for (const Case& c : {Case{1, true, 0}, Case{0, true, 0}, Case{4, true, 3}, Case{3, true, 1},
                        Case{0, false, 1}, Case{1, false, 2}, Case{2, false, 4}, Case{4, false, 6},
                        Case{6, false, 6}}) {
    script->pos = c.from;
    c.undo ? script->undo() : script->redo();
    EXPECT_EQ(script->pos, c.to) << (c.undo ? "undo from " : "redo from ") << c.from;
  }
  EXPECT_FALSE(script->canStepBack() && script->pos == 6);
}

TEST_F(PlaybackTest, LinkedHistoryRecordsStepTogether) {
  _ctrlz& h = d().ctrlz;
  if (!h.bufs) h.clearAllCtrlzMemory();
  ASSERT_NE(h.bufs, nullptr);
  for (int i = 0; i < 3; ++i) push(8).step = 1;
  // A new layer moved on the canvas: two records, two actions.
  h.bufs[0].kind = 5;
  h.bufs[0].v[6] = ctrlzlink::newLayerMoved;
  h.bufs[1].kind = 2;
  h.pos = 2;
  script->pos = 2;
  script->undo();
  EXPECT_EQ(script->pos, 0);
  h.pos = 0;
  script->redo();
  EXPECT_EQ(script->pos, 2);
  // A lasso with its automatic layer action: three records.
  h.bufs[2].kind = 11;
  h.bufs[2].v[4] = ctrlzlink::twoBefore;
  h.pos = 3;
  script->pos = 3;
  script->undo();
  EXPECT_EQ(script->pos, 0);
  h.bufs[0].kind = 11;
  h.bufs[0].v[4] = ctrlzlink::twoAfter;
  h.pos = 0;
  script->redo();
  EXPECT_EQ(script->pos, 3);
  for (int i = 0; i < 3; ++i) h.bufs[i].kind = -1, h.bufs[i].v[4] = h.bufs[i].v[6] = 0;
  h.pos = 0;
}

TEST_F(PlaybackTest, ASizeChangeWhilePausedScalesTheLaterSizeActions) {
  script->brushes = {0};
  script->sbrushes = script->refBrushes = script->savedBrushes = {brushf[0]};
  script->savedTaken = {0};
  script->slot = 0;
  script->refBrushes[0].size.val = 20;
  for (int i = 0; i < 20; ++i) {
    _action& a = push(i % 2 ? 0 : 2);
    a.subtype = 0;
    a.fvals = {20, 10};
  }
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit);
    for (int i = 0; i < 20; ++i) script->actions[size_t(i)].fvals[1] = 10;
    openDoc(1, fit ? 400 : 200, 100);
    script->recWidth = 200;
    script->recHeight = 100;
    script->fitCanvas = script->fitBrush = fit;
    script->pos = 10;
    script->mode = 1;
    brushf[0].size.val = 30;
    script->changeParamWhilePlay(0);
    const float r = fit ? 0.75f : 1.5f;
    for (int i = 0; i < 20; i += 2)
      EXPECT_FLOAT_EQ(script->actions[size_t(i)].fvals[1], i < 10 ? 10 : 10 * r) << i;
  }
}

}  // namespace
