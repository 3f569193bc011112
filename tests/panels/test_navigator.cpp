// The navigator: a press in the preview centres the view on that canvas
// point at any turn and mirror, the frame option gates the drag, the zoom
// slider snaps, and the mirror button follows the view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../common/test_support.h"
#include "../ui/ui_fixture.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "gldraw/gldraw_globals.h"
#include "panels/navigator/navigator_panel.h"
#include "ui/messages.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

class NavigatorTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(1000, 800, 1);
    _wnd& n = wnd[kWndNavigator];
    wndRow(kWndNavigator).create(n);
    n.x = 1600, n.y = 300, n.w = 300, n.h = 300, n.shown = 1, n.captionH = 23;
    navigatorOptions = _navigatoroptions();
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    UiTest::TearDown();
  }
  _wnd& nav() { return wnd[kWndNavigator]; }
  _canvas& view() { return doc[1].canvas; }
  void redraw() {
    notRealDrawFl = true;
    wndRow(kWndNavigator).draw(nav());
    notRealDrawFl = false;
    nav().dirty = 0;
  }
  // A press on the preview point of canvas pixel (cx, cy).
  void pressAtCanvas(float cx, float cy) {
    redraw();
    const _navlayout l = navigatorLayout(nav(), 1000, 800);
    mousex = nav().x + l.x + l.dx + cx * l.k;
    mousey = nav().y + l.y + l.dy + cy * l.k;
    pen.penDown = 1;
    wndRow(kWndNavigator).message(nav(), kMsgLeftDown);
    pen.penDown = 0;
  }
  // Where canvas pixel (0, 0) is from the visible area's centre, in window
  // pixels.
  float offCentre() {
    const _viewrect r = getViewRect();
    const _point p = calPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    return float(std::hypot(p.x, p.y)) * view().scale;
  }
};

}  // namespace

TEST_F(NavigatorTest, APressOnTheCanvasCornerBringsItToTheMiddle) {
  struct Row {
    float angle;
    bool mirrored;
  } rows[] = {{0, false}, {90, false}, {0, true}, {90, true}};
  for (const Row& r : rows) {
    view().posx = 500, view().posy = 200, view().scale = 0.5f, view().angle = 0;
    doc[1].mirrorView = r.mirrored;
    if (r.angle != 0) view().rotateCanvasAlf(0, r.angle * std::numbers::pi_v<float> / 180);
    pressAtCanvas(0, 0);
    EXPECT_LT(offCentre(), 1.0f) << r.angle << (r.mirrored ? " mirrored" : "");
  }
}

TEST_F(NavigatorTest, WithTheFrameOffADragDoesNothing) {
  view().posx = 500, view().posy = 200, view().scale = 0.5f;
  navigatorOptions.viewFrame = 0;
  pressAtCanvas(0, 0);
  EXPECT_EQ(view().posx, 500);
  EXPECT_EQ(view().posy, 200);
  navigatorOptions.viewFrame = 1;
  pressAtCanvas(0, 0);
  EXPECT_NE(view().posx, 500);
}

TEST_F(NavigatorTest, TheZoomSliderSnapsAndTheMirrorButtonFollowsTheView) {
  _polzun& zoom = nav().polzuns[0];
  ASSERT_EQ(zoom.paramId, 128);
  view().scale = 0.5f;
  zoom.setParam(1.1f);
  EXPECT_EQ(view().scale, 1.0f);
  zoom.setParam(0.005f);
  EXPECT_FLOAT_EQ(view().scale, 0.01f);
  for (uint8_t m : {0, 1, 0}) {
    doc[1].mirrorView = m;
    redraw();
    EXPECT_EQ(nav().buttons[4].pressed, m);
  }
  // The caption buttons are every panel's: options, collapse, close.
  EXPECT_EQ(nav().buttons[0].icon, 0);
  EXPECT_EQ(nav().buttons[1].icon, 15);
  EXPECT_EQ(nav().buttons[2].icon, 14);
}

// The frame's lines stay inside the preview however far the turned view's
// corners lie outside it.
TEST_F(NavigatorTest, TheFrameIsCutAtThePreviewsEdges) {
  _navlayout l;
  l.w = 200, l.h = 100;
  struct Row {
    float x1, y1, x2, y2;
    bool kept;
  } rows[] = {
      {10, 10, 50, 50, true},          // inside: unchanged
      {-500, 50, 700, 50, true},       // across: cut at both sides
      {-300, -400, 900, 800, true},    // a long diagonal through it
      {-50, -50, -10, 300, false},     // wholly left of it
      {250, 120, 900, 700, false},     // wholly below and right
  };
  for (const Row& r : rows) {
    float x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    ASSERT_EQ(clipToPreview(l, x1, y1, x2, y2), r.kept) << r.x1 << ", " << r.y1;
    if (!r.kept) continue;
    for (float x : {x1, x2}) EXPECT_TRUE(x >= -0.01f && x <= l.w + 0.01f) << x;
    for (float y : {y1, y2}) EXPECT_TRUE(y >= -0.01f && y <= l.h + 0.01f) << y;
    // Still on the same line.
    const float cross = (x2 - x1) * (r.y2 - r.y1) - (y2 - y1) * (r.x2 - r.x1);
    EXPECT_NEAR(cross / std::hypot(r.x2 - r.x1, r.y2 - r.y1), 0, 0.01f);
  }
  float x1 = 10, y1 = 10, x2 = 50, y2 = 50;
  clipToPreview(l, x1, y1, x2, y2);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y2, 50);
}

// The preview is made from the composite: once the composite is laid
// outside a stroke (a layer's mode or opacity changed, a filter ran) the
// preview is drawn again; a stroke's composite waits for its merge.
TEST_F(NavigatorTest, TheCompositeLaidOutsideAStrokeRedrawsThePreview) {
  redraw();
  doc[1].layers[doc[1].currentLayer].blendmode = 19;
  doc[1].needUpload.store(1);
  view().drawSubImage();
  EXPECT_TRUE(nav().dirty);
  redraw();
  view().strokeActive.store(1);
  doc[1].needUpload.store(1);
  view().drawSubImage();
  view().strokeActive.store(0);
  EXPECT_FALSE(nav().dirty);
}
