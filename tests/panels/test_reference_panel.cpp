// The reference panel and its chooser: a pick takes the shown pixel from
// the referenced document (through the LAB table in a LAB document), a
// closed reference shows "None", choosing the same document again only
// refits, the zoom key zooms by the move, and the reference keeps its
// textures across document switches.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../common/test_support.h"
#include "../ui/ui_fixture.h"
#include "app/documents.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "panels/reference/reference_panel.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

// Keys the stubbed hotkeyHeld reports as held. A test assigns the whole set to press keys and
// clears it to release them; SetUp empties it so no key carries over from the test before.
std::set<int> heldKeys;
// Last colour the stubbed setMainColour received. The picks counter beside it lets a test prove
// that no pick happened, which the colour alone could not show.
_rgba picked{0, 0, 0, 0};
int picks = 0;

class ReferencePanelTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    // Document 1 is the current one and document 2 serves as the reference. Their sizes differ, so
    // a fit or a pick that used the wrong document would give other numbers.
    doc[1].newCanvas(400, 300, L"Painting");
    doc[2].newCanvas(200, 100, L"Model");
    for (int id : {kWndRef, kWndDocs}) wndRow(id).create(wnd[id]);
    _wnd& r = wnd[kWndRef];
    r.x = 100, r.y = 100, r.w = 220, r.h = 300, r.shown = 1, r.captionH = 23;
    // Options and view are globals, so they start from defaults here; otherwise the zoom and pan
    // left by one test would change the next.
    reference::options = reference::_refoptions();
    reference::view = reference::_refview();
    heldKeys.clear();
    picks = 0;
    reference::links.hotkeyHeld = [](int e) { return heldKeys.count(e) > 0; };
    reference::links.setMainColour = [](uint8_t r, uint8_t g, uint8_t b) {
      picked = _rgba{r, g, b, 255};
      ++picks;
    };
    layout();
  }
  void TearDown() override {
    // The reference index is dropped before the array is freed, so it does not go on naming a
    // document that no longer exists.
    viewset.referenceDoc = -1;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    registerWindowKinds();  // the real links back
    UiTest::TearDown();
  }
  _wnd& ref() { return wnd[kWndRef]; }
  // Runs the panel's draw handler twice, first with layoutOnly set and then with notRealDrawFl
  // set, clearing each flag afterwards so later draws are not affected.
  void layout() {
    ref().layoutOnly = 1;
    wndRow(kWndRef).draw(ref());
    ref().layoutOnly = 0;
    notRealDrawFl = true;
    wndRow(kWndRef).draw(ref());
    notRealDrawFl = false;
  }
  // The window point that shows canvas pixel (cx, cy) of the reference.
  void pointAt(float cx, float cy, float& wx, float& wy) {
    const reference::_refview& v = reference::view;
    // The view offset is cut to whole pixels before the canvas position is added, and the half
    // aims at the middle of the pixel. At scale 2, canvas pixel 10 spans 20 to 22 from the
    // picture's origin, so the point lands on 21.
    wx = ref().x + v.picX + float(int(v.viewX)) + (cx + 0.5f) * v.scale;
    wy = ref().y + v.picY + float(int(v.viewY)) + (cy + 0.5f) * v.scale;
  }
  void send(unsigned msg) { wndRow(kWndRef).message(ref(), msg); }
  // A pixel pattern in the reference's composite: each pixel tells where it is.
  void pattern() {
    _DOCUMENT& d = doc[2];
    for (int y = 0; y < d.canvas.height; ++y)
      for (int x = 0; x < d.canvas.width; ++x) {
        uint8_t* p = d.renderdata + (size_t(y) * size_t(d.canvas.width) + size_t(x)) * 4;
        // On the 200 by 100 reference both coordinates fit a byte without wrapping: x reaches 199
        // and y * 2 reaches 198. Pixel (150, 60) becomes 150, 120, 90.
        p[0] = uint8_t(x), p[1] = uint8_t(y * 2), p[2] = 90, p[3] = 255;
      }
  }
};

}  // namespace

TEST_F(ReferencePanelTest, APickTakesTheShownPixelOfTheReference) {
  reference::choose(2);
  ASSERT_EQ(viewset.referenceDoc, 2);
  pattern();
  heldKeys = {kHkEyedropper};
  struct Row {
    int currentMode;
    float cx, cy;
  } rows[] = {{0, 10, 20}, {0, 150, 60}, {1, 10, 20}, {1, 199, 99}};
  for (const Row& row : rows) {
    doc[1].colorMode = row.currentMode;
    float x = 0, y = 0;
    pointAt(row.cx, row.cy, x, y);
    mousex = mousestartx = x, mousey = mousestarty = y;
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    _rgba want{uint8_t(row.cx), uint8_t(row.cy * 2), 90, 255};
    if (row.currentMode != 0) {
      // The expected colour is computed with the same tables, so they have to be loaded before the
      // conversion.
      ASSERT_TRUE(_mlab::haveTables());
      _rgba lab;
      _mlab::RGB2LAB_table(want, &lab);
      want = lab;
    }
    EXPECT_NEAR(picked.r, want.r, 1) << row.cx << "," << row.cy << " mode " << row.currentMode;
    EXPECT_NEAR(picked.g, want.g, 1);
    EXPECT_NEAR(picked.b, want.b, 1);
  }
  EXPECT_EQ(cd, 1) << "the current document comes back";
  // Without the key nothing is picked.
  const int before = picks;
  heldKeys.clear();
  send(kMsgLeftDown);
  EXPECT_EQ(picks, before);
}

TEST_F(ReferencePanelTest, ChoosingAgainRefitsAndClosingShowsNone) {
  reference::choose(2);
  const float scale = reference::view.scale, x = reference::view.viewX;
  // The fit takes the smaller of the two ratios so the whole 200 by 100 picture shows. An area of
  // 200 by 250 would give min(1, 2.5) = 1.
  EXPECT_FLOAT_EQ(scale, std::min(reference::view.picW / 200, reference::view.picH / 100));
  const uint32_t* textures = doc[2].canvas.textures;
  ASSERT_NE(textures, nullptr) << "the reference keeps canvas textures while another document is current";
  // Moves the view away from the fit, so that the second choose has something to restore.
  reference::view.viewX += 37, reference::view.scale *= 2;
  reference::choose(2);
  EXPECT_FLOAT_EQ(reference::view.scale, scale);
  EXPECT_FLOAT_EQ(reference::view.viewX, x);
  EXPECT_EQ(doc[2].canvas.textures, textures) << "nothing rebuilt";
  // The caption buttons are every panel's: options, collapse, close.
  EXPECT_EQ(ref().buttons[0].icon, 0);
  EXPECT_EQ(ref().buttons[1].icon, 15);
  EXPECT_EQ(ref().buttons[2].icon, 14);
  // The chooser's none button is "None", as every other none.
  EXPECT_EQ(wnd[kWndDocs].buttons[0].text, std::wstring(locText(107)));
  doc[2].deleteDoc();
  // The reference index is checked only after this layout pass, which also refreshes the opener's
  // text.
  layout();
  EXPECT_EQ(viewset.referenceDoc, -1);
  EXPECT_EQ(ref().items[0].text, std::wstring(locText(107)));
}

TEST_F(ReferencePanelTest, TheZoomKeyZoomsByTheMoveAndADragPans) {
  reference::choose(2);
  heldKeys = {kHkFastZoom};
  float x = 0, y = 0;
  pointAt(100, 50, x, y);
  mousex = mousestartx = x, mousey = mousestarty = y;
  pen.penDown = 1;
  // Each step scales what the previous one left: 1.2, then 1.05, then 0.7, or 0.882 of the
  // starting scale in all.
  for (float dx : {20.0f, 5.0f, -30.0f}) {
    const float before = reference::view.scale;
    // The old position is brought up to the current one before each move, so the handler sees only
    // this step's distance and not the sum since the press.
    mouseoldx = mousex, mouseoldy = mousey;
    mousex += dx;
    send(kMsgMove);
    const float want = dx > 0 ? before * (1 + std::fabs(dx) / 100) : before * (1 - std::fabs(dx) / 100);
    EXPECT_NEAR(reference::view.scale, want, want * 1e-4f) << dx;
  }
  // The key is released while the pen stays down, so the same drag now pans by the pointer's move,
  // one to one.
  heldKeys.clear();
  const float vx = reference::view.viewX, vy = reference::view.viewY;
  mouseoldx = mousex, mouseoldy = mousey;
  mousex += 7, mousey -= 3;
  send(kMsgMove);
  pen.penDown = 0;
  EXPECT_FLOAT_EQ(reference::view.viewX, vx + 7);
  EXPECT_FLOAT_EQ(reference::view.viewY, vy - 3);
  EXPECT_EQ(doc[2].canvas.scale, 1) << "the reference's own view is untouched";
}

TEST_F(ReferencePanelTest, SwitchingToTheReferenceAndBackRebuildsNoTexture) {
  reference::choose(2);
  ASSERT_NE(doc[2].canvas.textures, nullptr);
  // Both the array's address and its first texture name are kept, since a rebuild could reuse the
  // array and still fill it with new textures.
  const uint32_t first = doc[2].canvas.textures[0];
  const uint32_t* grid = doc[2].canvas.textures;
  changeDoc(1, 2);
  ASSERT_EQ(cd, 2);
  EXPECT_EQ(doc[2].canvas.textures, grid);
  EXPECT_EQ(doc[2].canvas.textures[0], first);
  changeDoc(2, 1);
  EXPECT_EQ(doc[2].canvas.textures, grid);
  EXPECT_EQ(doc[2].canvas.textures[0], first);
  // None drops them again.
  reference::chooseNone();
  EXPECT_EQ(viewset.referenceDoc, -1);
  EXPECT_EQ(doc[2].canvas.textures, nullptr);
}

TEST_F(ReferencePanelTest, TheWheelZoomsOnlyWhileThePanelIsActiveAndThePenIsUp) {
  reference::choose(2);
  float x = 0, y = 0;
  pointAt(100, 50, x, y);
  mousex = mousestartx = x, mousey = mousestarty = y;
  mouseoldx = x, mouseoldy = y;
  maintool = kToolBrush;
  irf->activeWnd = kWndRef;
  struct Row {
    float delta;
    // The factor is 1 + delta / 1000, so 120 gives 1.12 and -60 gives 0.94. An inactive panel or a
    // pen held down leaves the scale alone.
    bool active, penDown;
    float factor;
  } rows[] = {{120, true, false, 1.12f}, {-60, true, false, 0.94f}, {120, false, false, 1},
              {120, true, true, 1}};
  for (const Row& row : rows) {
    irf->activeWnd = row.active ? kWndRef : kWndDocs;
    pen.penDown = row.penDown;
    const float before = reference::view.scale;
    reference::zoomRef(row.delta);
    EXPECT_NEAR(reference::view.scale, before * row.factor, before * 1e-4f)
        << row.delta << (row.active ? " active" : "") << (row.penDown ? " pen down" : "");
    // Zooming must leave the pen state, the tool and the old pointer position as it found them,
    // because a later drag depends on them.
    EXPECT_EQ(pen.penDown, row.penDown);
    EXPECT_EQ(maintool, kToolBrush) << "the tool comes back";
    EXPECT_FLOAT_EQ(mouseoldx, x);
  }
  pen.penDown = 0;
  irf->activeWnd = -1;
}

TEST_F(ReferencePanelTest, TheChooserOpensUnderTheOpenerOrWhereTheCustomPanelIs) {
  // A third document gives the chooser a row after Model, so the spacing between two document rows
  // can be measured below.
  doc[3].newCanvas(50, 50, L"Sketch");
  _wnd& docs = wnd[kWndDocs];
  const _cheack& o = ref().items[0];
  wnd[kWndCustom1].x = 600, wnd[kWndCustom1].y = 420;
  struct Row {
    int relay;
    float x, y;
  } rows[] = {{-1, ref().x + o.x, ref().y + o.y + o.h}, {kWndCustom1, 600, 420}};
  for (const Row& row : rows) {
    reference::relayCustomWnd = row.relay;
    // Hidden again for each row, so that the shown check proves this click opened it.
    docs.shown = 0;
    mousex = mousestartx = ref().x + o.x + 5, mousey = mousestarty = ref().y + o.y + 5;
    send(kMsgMove);
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    send(kMsgLeftUp);
    ASSERT_TRUE(docs.shown) << "relay " << row.relay;
    EXPECT_NEAR(docs.x, row.x, 1) << "relay " << row.relay;
    EXPECT_NEAR(docs.y, row.y, 1) << "relay " << row.relay;
    // Its rows: none, then the open documents in slot order.
    docs.layoutOnly = 1;
    wndRow(kWndDocs).draw(docs);
    docs.layoutOnly = 0;
    EXPECT_EQ(docs.buttons[1].text, L"Painting");
    EXPECT_FLOAT_EQ(docs.buttons[3].y, docs.buttons[2].y + 18);
  }
  // The relay and the modal state are globals outside the fixture's reset, so they are put back
  // here for the tests that follow.
  reference::relayCustomWnd = -1;
  irf->modalOpen = 0;
  docs.shown = 0;
}
