// The mixing pad: it follows the current document's colour family (not while
// a filter dialog is open, and only after half a second), keeps its paint in
// its own file, clears as one undo step of its own, keeps a chosen
// background through undo, and in mixing mode undoes each stroke.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../ui/ui_fixture.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "panels/mixer/mixing_pad.h"
#include "platform/user_folders.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

using namespace mixingpad;

class MixingPad : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    GETProfilePath();
    myCreateFolder(profilePath);
    appPath(L"Data");
    myCreateFolder(strPath);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    doc[1].init(64, 64, 1);
    doc[2].init(64, 64, 1);
    doc[2].colorMode = 2;
    cd = 1;
    mixer = _mixer();
    loadMixer();
    savedFilterOpen = links.filterOpen;
  }
  void TearDown() override {
    if (!doc) return;
    links.filterOpen = savedFilterOpen;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    UiTest::TearDown();
  }
  // The pad's first tile, under its top-left corner.
  uint8_t* padTile(bool make) {
    _layer& l = doc[0].layers[doc[0].currentLayer];
    const int c = int(l.offsetX >> tilegrid::tileShift), r = int(l.offsetY >> tilegrid::tileShift);
    if (make) return l.tileForWrite(c, r);
    return l.tiles[c + (r << tilegrid::gridShift)].pixels;
  }
  // Paint on the pad recorded as an undo step, as a stroke leaves it.
  void paintStep(uint8_t value) {
    _DOCUMENT& d = doc[0];
    const int back = cd;
    cd = 0;
    _layer& l = d.layers[d.currentLayer];
    const int t = int(l.offsetX >> tilegrid::tileShift) + (int(l.offsetY >> tilegrid::tileShift) << tilegrid::gridShift);
    d.ctrlz.makeBuf(0, 0, d.canvas.width, d.canvas.height, 0);
    d.ctrlz.addBuf(t, true);
    std::memset(padTile(true), value, 4 * tilegrid::tilePixels);
    l.calculateMinmaxtileAll();
    d.ctrlz.addBuf(t, false);
    d.modified = 2;
    cd = back;
  }
  std::vector<uint8_t> tileBytes() {
    const uint8_t* p = padTile(false);
    return p ? std::vector<uint8_t>(p, p + 4 * tilegrid::tilePixels) : std::vector<uint8_t>();
  }
  bool (*savedFilterOpen)() = nullptr;
};

bool filterShown = false;

}  // namespace

TEST_F(MixingPad, FollowsTheColourFamilyOnceIdleAndNoFilterIsOpen) {
  ASSERT_TRUE(doc[0].isOpen());
  EXPECT_EQ(doc[0].path, padPath(false));
  EXPECT_FALSE(doc[0].isColorModeLAB());
  paintStep(200);
  links.filterOpen = [] { return filterShown; };

  cd = 2;  // a LAB document
  filterShown = true;
  calcTimer(0.6f);
  EXPECT_EQ(doc[0].path, padPath(false)) << "kept while the filter dialog is open";
  filterShown = false;
  calcTimer(0.3f);
  EXPECT_EQ(doc[0].path, padPath(false)) << "not before half a second";
  calcTimer(0.3f);
  EXPECT_EQ(doc[0].path, padPath(true));
  EXPECT_TRUE(doc[0].isColorModeLAB());
  EXPECT_EQ(cd, 2);

  // Back to RGB work: the painted RGB pad was saved before it was left.
  cd = 1;
  calcTimer(0.6f);
  EXPECT_EQ(doc[0].path, padPath(false));
  const std::vector<uint8_t> back = tileBytes();
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back[0], 200);
  EXPECT_EQ(doc[0].modified, 0);
}

TEST_F(MixingPad, ClearUndoesInThePaletteAndTheBackgroundStays) {
  paintStep(90);
  const std::vector<uint8_t> paint = tileBytes();
  clearPad();
  EXPECT_TRUE(tileBytes().empty());
  EXPECT_EQ(cd, 1);

  // Undo over the palette acts on the pad, not on the current document.
  irf->activeWnd = 1;
  EXPECT_FALSE(undoOnPad(false));
  irf->activeWnd = kWndPalette;
  EXPECT_TRUE(undoOnPad(false));
  EXPECT_EQ(tileBytes(), paint);

  setBackground(1);  // white
  EXPECT_EQ(doc[0].bgMode, 2);
  EXPECT_EQ(doc[0].bgColor.r, 255);
  EXPECT_TRUE(undoOnPad(false));
  EXPECT_EQ(doc[0].bgColor.r, 255);
  EXPECT_EQ(doc[0].bgColor.b, 255);
}

TEST_F(MixingPad, MixingModeUndoesTheStrokeAndReturns) {
  paintStep(40);
  const std::vector<uint8_t> before = tileBytes();
  struct Case {
    uint8_t mixMode, autoUndo;
    bool undone;
  };
  for (const Case& c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(int(c.mixMode) * 10 + c.autoUndo);
    mixer.mixMode = c.mixMode, mixer.autoUndo = c.autoUndo;
    // A stroke on the pad from document 1.
    mixer.onMixer = 1, mixer.returnDoc = 1, cd = 0;
    paintStep(c.mixMode ? 160 : 161);
    ASSERT_TRUE(strokeEnded());
    calcAutoUndo();
    EXPECT_EQ(cd, 1);
    EXPECT_EQ(mixer.onMixer, 0);
    if (c.undone) EXPECT_EQ(tileBytes(), before);
    else EXPECT_NE(tileBytes(), before);
    // The next case starts from the same pad.
    if (!c.undone) {
      irf->activeWnd = kWndPalette;
      undoOnPad(false);
      EXPECT_EQ(tileBytes(), before);
    }
  }
}

namespace {
int strokesStarted = 0;
}  // namespace

TEST_F(MixingPad, APressOrADragComingOntoThePadStartsAStroke) {
  _wnd& w = wnd[kWndPalette];
  w.id = kWndPalette;
  createObj_Palette(w);
  w.shown = 1, w.x = 300, w.y = 200, w.w = 300, w.h = 300, w.captionH = 23;
  w.layoutOnly = 1;
  w.drawObjects();
  w.layoutOnly = 0;
  int (*savedDown)(float, float) = links.brushDown;
  links.brushDown = [](float, float) {
    ++strokesStarted;
    return 0;
  };
  const float inX = w.x + mixer.area[0] + 40, inY = w.y + mixer.area[1] + 40;
  struct Case {
    const char* what;
    unsigned msg;
    bool penDown, captured, documentStroke, inside, starts;
  };
  const std::vector<Case> cases = {
      {"a press on the pad", kMsgLeftDown, true, false, false, true, true},
      {"a drag coming onto the pad", kMsgMove, true, false, false, true, true},
      {"a move without the button", kMsgMove, false, false, false, true, false},
      {"a drag beside the pad", kMsgMove, true, false, false, false, false},
      {"a drag holding a control", kMsgMove, true, true, false, true, false},
      {"a document stroke passing over", kMsgMove, true, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    strokesStarted = 0;
    cd = 1, mixer.onMixer = 0, maintool = tool = 1;
    irf->pointerCaptured = c.captured;
    doc[1].canvas.strokeActive.store(c.documentStroke);
    mousex = c.inside ? inX : w.x + 5, mousey = c.inside ? inY : w.y + w.h - 3;
    pen.penDown = c.penDown;
    getMessage_Palette(w, c.msg);
    EXPECT_EQ(strokesStarted, c.starts ? 1 : 0);
    EXPECT_EQ(cd, c.starts ? 0 : 1);
    EXPECT_EQ(mixer.onMixer, c.starts ? 1 : 0);
    // Once the pad's stroke runs, further moves do not start another.
    if (c.starts) {
      EXPECT_EQ(mixer.returnDoc, 1);
      getMessage_Palette(w, kMsgMove);
      EXPECT_EQ(strokesStarted, 1);
    }
  }
  doc[1].canvas.strokeActive.store(0);
  pen.penDown = 0;
  irf->pointerCaptured = 0;
  cd = 1, mixer.onMixer = 0;
  links.brushDown = savedDown;
  // The pointer over the pad redraws the window so the outline follows it.
  w.dirty = 0;
  mousex = inX, mousey = inY;
  getMessage_Palette(w, kMsgMove);
  EXPECT_EQ(w.dirty, 1);
}

namespace {
bool padInTileAtPenDown = false;
}  // namespace

TEST_F(MixingPad, WithGpuPaintingAPadStrokeRunsOnThePadsOwnTiles) {
  const uint8_t keptGpu = opt.gpuPaint;
  opt.gpuPaint = 1;
  opt.maxBrushSize.val = 1000;
  shad.preinit();
  shad.init();
  shad.docInit();
  loadMixer();  // the pad's textures from its own pixels
  ASSERT_TRUE(shad.Enable(0));
  ASSERT_NE(shad.mixerStrokeTexture, 0u);
  const uint32_t userStroke = shad.strokeTextures[0], userLayer = shad.layerTextures[0];
  _wnd& w = wnd[kWndPalette];
  w.id = kWndPalette;
  createObj_Palette(w);
  w.shown = 1, w.x = 300, w.y = 200, w.w = 300, w.h = 300, w.captionH = 23;
  w.layoutOnly = 1;
  w.drawObjects();
  w.layoutOnly = 0;
  int (*savedDown)(float, float) = links.brushDown;
  // The pen-down, which copies the layer into the stroke textures for a
  // brush that mixes with it, finds the pad's textures in tile 0.
  links.brushDown = [](float, float) {
    padInTileAtPenDown = shad.padInTile0() && shad.strokeTextures[0] == shad.mixerStrokeTexture &&
                         shad.layerTextures[0] == shad.mixerLayerTexture;
    return 0;
  };
  shad.directCanvas = 1;
  cd = 1, mixer.onMixer = 0, maintool = tool = 1;
  mousex = w.x + mixer.area[0] + 40, mousey = w.y + mixer.area[1] + 40;
  getMessage_Palette(w, kMsgLeftDown);
  EXPECT_TRUE(padInTileAtPenDown);
  EXPECT_EQ(cd, 0);
  EXPECT_EQ(shad.directCanvas, 0);  // the main view shows its composite meanwhile
  // A pad operation during the stroke keeps the pad in tile 0.
  irf->activeWnd = kWndPalette;
  cd = 1;
  undoOnPad(false);
  EXPECT_TRUE(shad.padInTile0());
  cd = 0;
  // The stroke's end gives tile 0 back.
  ASSERT_TRUE(strokeEnded());
  calcAutoUndo();
  EXPECT_EQ(cd, 1);
  EXPECT_FALSE(shad.padInTile0());
  EXPECT_EQ(shad.strokeTextures[0], userStroke);
  EXPECT_EQ(shad.layerTextures[0], userLayer);
  // A refused pen-down returns at once.
  links.brushDown = [](float, float) { return 1; };
  getMessage_Palette(w, kMsgLeftDown);
  EXPECT_EQ(cd, 1);
  EXPECT_FALSE(shad.padInTile0());
  links.brushDown = savedDown;
  irf->activeWnd = -1;
  shad.destroy();
  shad.tileSize = 0;
  shad.workSize = 0;
  shad.directCanvas = 0;
  shad.brushUnsupported = 1;
  opt.gpuPaint = keptGpu;
}
