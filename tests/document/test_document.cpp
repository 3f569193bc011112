// The document object: initialisation, a new canvas, release, buffers,
// settings, fitting the view and layer pixel reads.
#include <gtest/gtest.h>

#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "doc_fixture.h"
#include "document/doc_settings.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "document/document_globals.h"

using namespace tilegrid;

// A slot that was never opened must still answer questions: it reports itself closed, yet already
// has its default name, resolution and background. The packed colour has all four bytes at 255,
// which is opaque white.
TEST(Document, ConstructedSlotIsClosed) {
  _DOCUMENT D;
  EXPECT_FALSE(D.isOpen());
  EXPECT_EQ(D.name, L"Untitled");
  EXPECT_EQ(D.dpi, 72);
  EXPECT_EQ(D.bgColor.packed(), 0xFFFFFFFFu);
  // This is the value before the texture belongs to a document; once the fixture has opened
  // document 1, the same field reads 1.
  EXPECT_EQ(D.paperTexture.docIndex, -100);
  // The undo buffers exist from construction on, before any canvas does. After deleteDoc the same
  // pointer is null, so it does not tell an open document from a closed one.
  EXPECT_NE(D.ctrlz.bufs, nullptr);
}

TEST_F(DocTest, InitGivesLayerSlotsBuffersAndSettings) {
  openDocument(30, 20, 3);
  _DOCUMENT& D = d();
  ASSERT_TRUE(D.isOpen());
  EXPECT_EQ(D.layersCount, 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(D.layers[s].arrange, s);
    EXPECT_EQ(D.layers[s].id, s);
    EXPECT_EQ(D.layers[s].name, L"Layer " + std::to_wstring(s));
    EXPECT_EQ(D.layers[s].canvasWidth, 30u);
  }
  // Slots past the layer count stay in the array as free ones, marked by arrange -2 and holding no
  // tiles. The assertions stop at the first bad slot instead of repeating the failure for each one
  // after it.
  for (int s = 3; s < kLayerSlots; ++s) {
    ASSERT_EQ(D.layers[s].arrange, -2) << s;
    ASSERT_EQ(D.layers[s].tiles, nullptr) << s;
  }
  EXPECT_EQ(D.currentLayer, 0);
  EXPECT_EQ(D.bundle.slots, std::vector<int32_t>{0});
  EXPECT_EQ(D.refLayer, 0);
  EXPECT_EQ(D.guidesMode, -1);
  EXPECT_EQ(D.modified, 0);
  // Four bytes per pixel: 30 * 4 = 120.
  EXPECT_EQ(D.rowBytes, 120);
  EXPECT_EQ(D.canvas.width, 30);
  EXPECT_EQ(D.canvas.texCountX, 1);
  EXPECT_EQ(D.paperTexture.docIndex, 1);
  EXPECT_EQ(D.menuPreview.docIndex, 1);
  EXPECT_EQ(D.timelapse.docIndex, 1);
  EXPECT_NE(D.mirror, nullptr);
  ASSERT_NE(D.renderdata, nullptr);
  for (int i = 0; i < 30 * 20 * 4; ++i) ASSERT_EQ(D.underlayer[i], 255) << i;
  // The stroke buffer holds four values per pixel and the stroke mask one, hence i * 4 beside a
  // plain i.
  for (int i = 0; i < 30 * 20; ++i) {
    ASSERT_TRUE(isUntouched(D.ldataf + i * 4)) << i;
    ASSERT_EQ(D.strokeMask[i], 0);
  }
}

TEST_F(DocTest, NewCanvasReplacesTheDocument) {
  openDocument(30, 20, 3);
  _DOCUMENT& D = d();
  // Slot 2 gets real tiles first, so the null pointer expected further down shows a release and
  // not a slot that was empty anyway.
  D.layers[2].loadFonNotInvert(1, 1, std::vector<uint8_t>{1, 2, 3, 4}.data());
  // A non-zero top makes the later 0 meaningful: the new canvas starts its undo history afresh.
  D.ctrlz.top = 5;
  D.newCanvas(64, 48, L"Sketch");
  EXPECT_EQ(D.name, L"Sketch");
  EXPECT_EQ(D.layersCount, 1);
  EXPECT_EQ(D.layers[2].arrange, -2);
  EXPECT_EQ(D.layers[2].tiles, nullptr);
  EXPECT_EQ(D.canvas.width, 64);
  // The range to upload ends at the new size, 64 x 48, and needUpload is raised with it, so
  // nothing of the 30 x 20 canvas stays on screen.
  EXPECT_EQ(D.canvas.putx2, 64);
  EXPECT_EQ(D.canvas.puty2, 48);
  EXPECT_EQ(D.needUpload.load(), 1);
  ASSERT_NE(D.ctrlz.bufs, nullptr);
  EXPECT_EQ(D.ctrlz.top, 0);
  EXPECT_EQ(D.ctrlz.keep, 60);
  EXPECT_EQ(D.ctrlz.pendingFree[49].row, -1);
}

TEST_F(DocTest, NewCanvasIsRefusedWhileAScriptRecords) {
  openDocument(30, 20, 2);
  _script recorder;
  recorder.mode = 3;
  // The global points at a local object, so it has to be cleared before this function returns.
  script = &recorder;
  // The refusal tells the user; the test answers the message box.
  static int told = 0;
  // The lambda captures nothing, so the count lives in a static. The comma expression counts the
  // call and then answers the box with 1.
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return ++told, 1; };
  d().newCanvas(64, 48, L"Sketch");
  messageBoxHook = nullptr;
  script = nullptr;
  // One box for one refusal, and the size, layer count and name are still those of the opened
  // document.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(d().canvas.width, 30);
  EXPECT_EQ(d().layersCount, 2);
  EXPECT_EQ(d().name, L"Untitled");
}

// Every tile and buffer is released: the leak check finds nothing right
// after the document is closed and destroyed.
TEST_F(DocTest, ReleasingADocumentFreesEverything) {
  openDocument(300, 200, 3);
  _DOCUMENT& D = d();
  auto buf = solidBuffer(300, 200, 9, 9, 9, 255);
  for (int s = 0; s < 3; ++s) D.layers[s].loadFonNotInvert(300, 200, buf.data());
  // From here on, buffers made with new[] are hung on the document and not deleted by the test:
  // the document owns them, and deleteDoc has to release each one. One it misses shows up in the
  // leak check at the end.
  D.layers[1].optRects = new _rectd[4];
  D.layers[2].liftedPixels = new uint8_t[16];
  D.selection = new uint8_t[300 * 200];
  D.selectionOutline.resize(100);
  D.cutPixels = new uint8_t[8];
  D.clips[3].buffer = new uint8_t[300 * 200 * 4];
  D.psdResources = new uint8_t[10];
  D.paperTexture.paperData = new uint8_t[10];
  D.deleteDoc();
  EXPECT_FALSE(D.isOpen());
  EXPECT_EQ(D.underlayer, nullptr);
  EXPECT_EQ(D.renderdata, nullptr);
  EXPECT_EQ(D.selection, nullptr);
  EXPECT_EQ(D.clips[3].buffer, nullptr);
  EXPECT_EQ(D.mirror, nullptr);
  EXPECT_EQ(D.ctrlz.bufs, nullptr);
  EXPECT_EQ(D.paperTexture.paperData, nullptr);
  // The second document is destroyed while open.
  doc[2].docIndex = 2;
  // This layer takes 300 x 200 pixels on a 100 x 100 canvas, so the tiles outside the canvas have
  // to be released as well.
  doc[2].init(100, 100, 2);
  doc[2].layers[1].loadFonNotInvert(300, 200, buf.data());
  // Every slot's destructor runs here, both for the slot still open and for the one deleteDoc has
  // already emptied. A second release must therefore cope with null pointers.
  delete[] doc;
  doc = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  // Checking here, and not at process exit, ties a leak to this test. The pixel buffer is still
  // alive and reachable, so it does not count as one.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(DocTest, TemporaryFreeMemoryReleasesAndRestores) {
  openDocument(300, 200, 1);
  _DOCUMENT& D = d();
  // The first argument picks the direction: true releases the buffers, false makes them again.
  D.temporaryFreeMemory(true, true, true);
  EXPECT_EQ(D.renderdata, nullptr);
  EXPECT_EQ(D.ldataf, nullptr);
  EXPECT_EQ(D.strokeMask, nullptr);
  EXPECT_EQ(D.canvas.textures, nullptr);
  EXPECT_EQ(D.canvas.staging, nullptr);
  // The flag is cleared by hand, so the 1 read after restoring must come from the restore itself.
  // New textures hold no image yet, and the range up to 300 makes the upload cover the full width.
  D.needUpload.store(0);
  D.temporaryFreeMemory(false, true, true);
  EXPECT_NE(D.renderdata, nullptr);
  EXPECT_TRUE(isUntouched(D.ldataf));
  EXPECT_NE(D.canvas.textures, nullptr);
  EXPECT_NE(D.canvas.staging, nullptr);
  EXPECT_EQ(D.needUpload.load(), 1);
  EXPECT_EQ(D.canvas.putx2, 300);
  // Restoring twice keeps the buffers it has.
  uint16_t* stroke = D.ldataf;
  // Making the buffers again here would lose the stroke in progress and drop the old allocation,
  // so the pointer itself is compared.
  D.temporaryFreeMemory(false, true, true);
  EXPECT_EQ(D.ldataf, stroke);
}

TEST_F(DocTest, DeleteDocSwapKeepsTheReferencedDocumentsTextures) {
  openDocument(300, 200, 1);
  _INTERFACE ui;
  irf = &ui;
  // Document 1 is now the one shown in the reference panel, which still draws from its textures.
  // The staging buffer is released in either case; the textures go once the reference is set to
  // -1.
  viewset.referenceDoc = 1;
  d().deleteDocSwap();
  EXPECT_NE(d().canvas.textures, nullptr);
  EXPECT_EQ(d().canvas.staging, nullptr);
  viewset.referenceDoc = -1;
  d().deleteDocSwap();
  EXPECT_EQ(d().canvas.textures, nullptr);
  irf = nullptr;
}

// Setting an open document up again for a larger canvas releases the old
// texture grid by the size it was made with (it overran the old array).
TEST_F(DocTest, SettingTheCanvasUpAgainReplacesItsTextureGrid) {
  openDocument(30, 20, 1);
  _canvas& c = d().canvas;
  // Every entry of the grid is read (the sanitizer checks the array's size):
  // distinct texture names with a GL context, all 0 without one.
  auto gridIsWhole = [&c](int n) {
    std::set<uint32_t> names(c.textures, c.textures + n);
    return int(names.size()) == n || (names.size() == 1 && *names.begin() == 0);
  };
  ASSERT_NE(c.textures, nullptr);
  // The counts are the sides divided by 256 and rounded up: 1000 / 256 = 3.9 gives 4, and 600 /
  // 256 = 2.3 gives 3, so 12 textures.
  c.init(1000, 600);
  EXPECT_EQ(c.texCountX, 4);
  EXPECT_EQ(c.texCountY, 3);
  ASSERT_NE(c.textures, nullptr);
  EXPECT_TRUE(gridIsWhole(12));
  // The document shown in the reference panel keeps its grid while it fits;
  // a grid of another size is made anew.
  viewset.referenceDoc = cd;
  const uint32_t* kept = c.textures;
  c.init(1000, 600);
  EXPECT_EQ(c.textures, kept);
  c.init(2000, 1200);
  EXPECT_EQ(c.texCountX, 8);
  EXPECT_EQ(c.texCountY, 5);
  EXPECT_TRUE(gridIsWhole(40));
  // Shrinking remakes the grid too, even for the reference document: 40 entries become 1.
  c.init(30, 20);
  EXPECT_EQ(c.texCountX * c.texCountY, 1);
  viewset.referenceDoc = -1;
}

TEST_F(DocTest, ConfirmDocSetSwitchesTheBackgroundNotTheLayers) {
  openDocument(30, 20, 1);
  _DOCUMENT& D = d();
  const uint8_t px[4] = {200, 10, 10, 255};
  D.layers[0].loadFonNotInvert(1, 1, px);
  _docset lab;
  lab.colorMode = 1;
  lab.bgMode = 0;
  // With true the underlayer is filled with the new background; the call with false below changes
  // bgColor and leaves the underlayer alone.
  D.confirmDocSet(lab, true);
  EXPECT_TRUE(D.isColorModeLAB());
  // White in LAB mode is full lightness with both colour channels at their neutral middle, 128.
  EXPECT_EQ(D.bgColor.r, 255);
  EXPECT_EQ(D.bgColor.g, 128);
  EXPECT_EQ(D.bgColor.b, 128);
  EXPECT_EQ(D.underlayer[1], 128);
  EXPECT_EQ(D.underlayer[3], 255);
  // The layer still holds the bytes it was loaded with: changing the mode does not convert pixels.
  EXPECT_EQ(D.getPixelFromLayer(0, 0, 0), (_rgba{200, 10, 10, 255}.packed()));
  _docset black;
  black.bgMode = 1;
  D.confirmDocSet(black, false);
  EXPECT_EQ(D.bgColor.packed(), (_rgba{0, 0, 0, 255}.packed()));
  EXPECT_EQ(D.underlayer[1], 128);  // not refilled
}

TEST_F(DocTest, PixelReads) {
  openDocument(300, 200, 1);
  _DOCUMENT& D = d();
  _layer& l = D.layers[0];
  // The two readers disagree about an empty place: this one gives white with alpha 0, the next one
  // gives 0. A caller testing for emptiness should look at the alpha.
  EXPECT_EQ(D.getPixelFromLayer(5, 5, 0), 0x00FFFFFFu);
  EXPECT_EQ(D.getPixelsFromLayer((5 + 5 * 300) * 4, l), 0u);
  const uint8_t px[4] = {1, 2, 3, 4};
  l.loadFonXY(140, 5, 1, 1, px);  // BGRA in, so R 3, G 2, B 1
  // These readers take a byte offset into the canvas, not a point: (140 + 5 * 300) * 4 = 6560.
  const int offset = (140 + 5 * 300) * 4;
  EXPECT_EQ(D.getPixelsFromLayer(offset, l), (_rgba{3, 2, 1, 4}.packed()));
  EXPECT_EQ(D.getPixelFromLayer(140, 5, 0), (_rgba{3, 2, 1, 4}.packed()));
  // Despite its name, the call returns the fourth byte: the red of this pixel is 3 and its alpha
  // is 4.
  EXPECT_EQ(D.getPixelRedFromLayer(offset, l), 4);
  uint8_t out[4];
  D.getPixelsFromLayer3(140, 5, l, out);
  EXPECT_EQ(out[0], 3);
  int x = 140, y = 5;
  // The point is replaced by its tile's column and row. Tiles are 128 pixels wide and the canvas
  // origin lies in tile 80, so 140 / 128 = 1 gives 81 and 5 / 128 = 0 gives 80.
  D.findNxny(x, y);
  EXPECT_EQ(x, 81);
  EXPECT_EQ(y, 80);
}

// ---- Fitting the view ------------------------------------------------------

class DocView : public DocTest {
 protected:
  void SetUp() override {
    openDocument(400, 100, 1);
    WindowWidth = 1000;
    WindowHeight = 800;
    irf = &ui;
  }
  // The interface pointer and the tool are globals that these tests change; they are put back so
  // that later tests do not see them.
  void TearDown() override {
    irf = nullptr;
    tool = 1;
    DocTest::TearDown();
  }
  _INTERFACE ui;
};

TEST_F(DocView, CenterCanvasWithoutDocksLeavesTenPixelsEachSide) {
  d().centerCanvas();
  const _canvas& v = d().canvas;
  // Width decides here: 980 / 400 = 2.45, at which the canvas is 245 high and fits easily into
  // 800.
  EXPECT_FLOAT_EQ(v.scale, 980.0f / 400.0f);
  EXPECT_FLOAT_EQ(v.posx, 10.0f);
  EXPECT_FLOAT_EQ(float(WindowWidth) - (v.posx + 400 * v.scale), 10.0f);
  EXPECT_FLOAT_EQ(viewset.navigatorZoom, v.scale);
}

TEST_F(DocView, CenterCanvasLeavesRoomForOpenDocks) {
  // A column counts once it holds a window; an empty one takes no room.
  ui.margs[0].w = 200;
  ui.margs[0].ids[0] = 0;
  ui.margs[0].count = 1;
  ui.margs[4].w = 96;
  ui.margs[4].ids[0] = 9;
  ui.margs[4].count = 1;
  // This column is wide but holds no window, so its 500 pixels must not enter the sum.
  ui.margs[1].w = 500;
  d().centerCanvas();
  const _canvas& v = d().canvas;
  // Each open column takes its width plus 4, so 200 and 96 become 204 and 100. That leaves 676 for
  // 400 pixels, a scale of 1.69, and the canvas starts at 204 + 10 = 214.
  EXPECT_FLOAT_EQ(v.scale, (1000.0f - 204 - 100 - 20) / 400.0f);
  EXPECT_FLOAT_EQ(v.posx, 214.0f);
}

// The view reads the interface around it: the theme's workspace colour
// beside the canvas, and the hand refused while a window holds the pointer,
// else taken with the interface's hand cursor.
TEST_F(DocView, PicksAndTemporaryToolsSeeTheInterface) {
  ui.themeColors[kThemeBGROUND] = _rgbaf{0.2f, 0.4f, 0.6f, 1};
  const _rgba beside = d().canvas.pickColorRgbaPoint(-1, 0);
  EXPECT_EQ(beside.r, uint8_t(0.2f * 255));
  EXPECT_EQ(beside.g, uint8_t(0.4f * 255));
  EXPECT_EQ(beside.b, uint8_t(0.6f * 255));
  const int32_t cursorBefore = globcursor;
  ui.cursorTex[1] = 4242;
  tool = 1;
  ui.activeWnd = 5;
  d().canvas.canvasMove();
  EXPECT_EQ(tool, 1);
  ui.activeWnd = -1;
  d().canvas.canvasMove();
  EXPECT_EQ(tool, kToolPan);
  EXPECT_EQ(globcursor, 4242);
  globcursor = cursorBefore;
}

TEST_F(DocView, CenterCanvasWindowFitsTheWholeWindow) {
  d().canvas.angle = 30;
  d().centerCanvasWindow();
  const _canvas& v = d().canvas;
  // The smaller of 1000 / 400 = 2.5 and 800 / 100 = 8 wins, with no margin. The height becomes
  // 250, and the remaining 550 is split evenly above and below; the rotation is dropped.
  EXPECT_FLOAT_EQ(v.scale, 2.5f);
  EXPECT_FLOAT_EQ(v.posx, 0);
  EXPECT_FLOAT_EQ(v.posy, (800 - 250) / 2.0f);
  EXPECT_EQ(v.angle, 0);
}

TEST_F(DocView, FastPreviewBringsThePickedPointToTheCentre) {
  _canvas& v = d().canvas;
  v.scale = 3;
  v.posx = -100;
  v.posy = 40;
  tool = 19;
  // With tool 19 active, the call saves the view and fits the whole canvas. Called with true it
  // notes the point under the mouse, and called with false under another tool it goes back to the
  // saved scale.
  d().fastPreview(false);
  EXPECT_FLOAT_EQ(v.scale, 2.5f);
  const float fx = v.posx, fy = v.posy, fz = v.scale;
  mousex = 300;
  mousey = 400;
  d().fastPreview(true);
  // Screen to canvas: subtract the position, then divide by the scale. With the fit at 0, 275 and
  // scale 2.5, the mouse at 300, 400 picks canvas point 120, 50.
  const float cx = (300 - fx) / fz, cy = (400 - fy) / fz;  // the canvas point picked
  tool = 1;
  d().fastPreview(false);
  EXPECT_FLOAT_EQ(v.scale, 3);
  EXPECT_NEAR(v.posx + cx * v.scale, 500, 1e-3);
  EXPECT_NEAR(v.posy + cy * v.scale, 400, 1e-3);
}

TEST_F(DocView, FastPreviewWithoutAPickRestoresTheView) {
  _canvas& v = d().canvas;
  v.scale = 3;
  v.posx = -100.7f;
  v.posy = 40.6f;
  v.angle = 12;
  tool = 19;
  d().fastPreview(false);
  tool = 1;
  d().fastPreview(false);
  EXPECT_FLOAT_EQ(v.scale, 3);
  // The position comes back cut toward zero: -100.7 gives -100, where rounding down would give
  // -101. Scale and angle return unchanged.
  EXPECT_FLOAT_EQ(v.posx, -100);
  EXPECT_FLOAT_EQ(v.posy, 40);
  EXPECT_FLOAT_EQ(v.angle, 12);
}
