// The adjustment and selection dialogs: their controls reach the feature
// objects' values, Enter and Escape, the colour balance's ranges and LAB
// layout, colour range's buttons and samples, refine edge without preview,
// blur's strength and colour to alpha's live result strip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../ui/ui_fixture.h"
#include "brush/gradients.h"
#include "dialogs/adjustments/adjustment_dialogs.h"
#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/filters_globals.h"
#include "gldraw/gldraw_globals.h"
#include "panels/curve_popup/curve_popup.h"
#include "selection/colour_range.h"
#include "selection/refine_edge.h"
#include "ui/messages.h"
#include "ui/widgets/curve_editor.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

class AdjustmentDialogs : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    CV_REQUIRE_GL();
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(256, 256, 1);
    paint(0, 0, 200, 200, {200, 60, 20, 255});
    for (int id : {kWndCtrlu, kWndCtrlb, kWndColorRange, kWndRefineEdge, kWndBlur, kWndColorToAlpha}) {
      wnd[id].id = id;
      wndRow(id).create(wnd[id]);
    }
  }
  void TearDown() override {
    if (doc) fblur.cancel(), ctrlu.Cancel(), ctrlb.Cancel(), refedge.cancel(), crange.cancel();
    delete[] doc;
    doc = nullptr;
    UiTest::TearDown();
  }
  _DOCUMENT& d() { return doc[1]; }
  _layer& layer() { return d().layers[d().currentLayer]; }
  void paint(int x1, int y1, int x2, int y2, std::array<uint8_t, 4> c) {
    _layer& l = layer();
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* t = l.tileForWrite(int(gx >> 7), int(gy >> 7));
        std::memcpy(t + ((gy & 127) * 128 + (gx & 127)) * 4, c.data(), 4);
      }
  }
  std::array<uint8_t, 4> pixel(int x, int y) {
    const _layer& l = layer();
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    const uint8_t* t = l.tiles[int(gx >> 7) + (int(gy >> 7) << 9)].pixels;
    if (!t) return {0, 0, 0, 0};
    const uint8_t* p = t + ((gy & 127) * 128 + (gx & 127)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  void selectAll() {
    delete[] d().selection;
    d().selection = new uint8_t[256 * 256];
    std::memset(d().selection, 0, 256 * 256);
    for (int y = 40; y < 160; ++y) std::memset(d().selection + y * 256 + 40, 255, 120);
    d().selectionActive = 1;
  }
  // Places the controls as drawing does, drawing nothing.
  void layOut(_wnd& w) {
    w.layoutOnly = 0;
    notRealDrawFl = 1;
    w.drawObjects();
    notRealDrawFl = 0;
  }
  void clickAt(_wnd& w, float x, float y, float cw, float ch) {
    irf->activeWnd = w.id;
    mouseoldx = mousex = mousestartx = w.x + x + cw / 2;
    mouseoldy = mousey = mousestarty = w.y + y + ch / 2;
    pen.penDown = 1;
    w.getMessage(kMsgLeftDown);
    pen.penDown = 0;
    w.getMessage(kMsgLeftUp);
  }
  void click(_wnd& w, const _button& b) { layOut(w), clickAt(w, b.x, b.y, b.w, b.h); }
  void click(_wnd& w, const _cheackbtn& b) { layOut(w), clickAt(w, b.x, b.y, b.w, b.h); }
  int undoSteps() { return d().ctrlz.pos; }
};

// ---- Hue/saturation and colour balance --------------------------------------

TEST_F(AdjustmentDialogs, EnterKeepsOneStepAndEscapeRestoresWithoutAClick) {
  struct Case {
    unsigned msg;
    bool kept;
  };
  for (const Case c : {Case{kMsgConfirm, true}, Case{kMsgCancel, false}}) {
    for (int id : {kWndCtrlu, kWndCtrlb}) {
      SCOPED_TRACE(std::to_string(id) + (c.kept ? " Enter" : " Escape"));
      wnd[kWndLayers].shown = 1;
      const auto before = pixel(50, 50);
      const int steps = undoSteps();
      ASSERT_TRUE(id == kWndCtrlu ? adjustdialogs::openHueSaturation(false) : adjustdialogs::openColourBalance(false));
      _wnd& w = wnd[id];
      EXPECT_TRUE(w.shown);
      EXPECT_TRUE(irf->modalOpen);
      EXPECT_FALSE(wnd[kWndLayers].shown);  // the other windows hide while it is open
      EXPECT_EQ(adjustdialogs::openWindow(), id);
      // The first slider through its binding, then the preview.
      w.polzuns[id == kWndCtrlu ? 0 : 9].setParam(160);
      if (id == kWndCtrlu) ctrlu.Set(true);
      else ctrlb.Set(true);
      EXPECT_NE(pixel(50, 50), before);
      w.getMessage(c.msg);
      EXPECT_FALSE(w.shown);
      EXPECT_FALSE(irf->modalOpen);
      EXPECT_TRUE(wnd[kWndLayers].shown);
      EXPECT_FALSE(ctrlu.active || ctrlb.active);
      EXPECT_EQ(undoSteps(), steps + (c.kept ? 1 : 0));
      EXPECT_EQ(pixel(50, 50) == before, !c.kept);
      if (c.kept) d().ctrlz.undo(d().ctrlz.pos - 1, true);
      EXPECT_EQ(pixel(50, 50), before);
    }
  }
}

TEST_F(AdjustmentDialogs, EverySliderWritesItsOwnValueAndShowsItCentred) {
  ASSERT_TRUE(adjustdialogs::openHueSaturation(false));
  _property* hue[6] = {&ctrlu.hue, &ctrlu.sat, &ctrlu.bri, &ctrlu.sats, &ctrlu.satm, &ctrlu.sath};
  for (int i = 0; i < 6; ++i) {
    _polzun& p = wnd[kWndCtrlu].polzuns[size_t(i)];
    p.setParam(130 + float(i));
    EXPECT_EQ(hue[i]->val, 130 + float(i)) << i;
  }
  ctrlu.Cancel();
  _property* bal[14] = {&ctrlb.r0, &ctrlb.g0, &ctrlb.b0, &ctrlb.r1, &ctrlb.g1, &ctrlb.b1, &ctrlb.r2,
                        &ctrlb.g2, &ctrlb.b2, &ctrlb.brightness, &ctrlb.contrast, &ctrlb.shadows,
                        &ctrlb.midtones, &ctrlb.highlights};
  ASSERT_TRUE(adjustdialogs::openColourBalance(false));
  for (int i = 0; i < 14; ++i) {
    wnd[kWndCtrlb].polzuns[size_t(i)].setParam(50 + float(i));
    EXPECT_EQ(bal[i]->val, 50 + float(i)) << i;
  }
  // The number shown is the value minus the middle.
  struct Shown {
    float value;
    const wchar_t* text;
  };
  _polzun& p = wnd[kWndCtrlb].polzuns[9];
  for (const Shown s : {Shown{100, L"0"}, Shown{150, L"50"}, Shown{37, L"-63"}, Shown{200, L"100"}}) {
    p.setParam(s.value);
    p.calculateParam();
    EXPECT_EQ(p.valueText(), s.text) << s.value;
  }
  ctrlb.Cancel();
}

// A drag of a slider while the live preview runs: the slider writes on the
// main thread as the live thread reads the values between its previews, and
// the preview ends on the drag's last value.
TEST_F(AdjustmentDialogs, ASliderDraggedUnderTheLivePreviewEndsOnItsLastValue) {
  ASSERT_TRUE(adjustdialogs::openHueSaturation(true));
  _polzun& brightness = wnd[kWndCtrlu].polzuns[2];
  for (int v = 105; v <= 200; v += 5) {
    brightness.setParam(float(v));
    d().needUpload.store(0);  // the idle turn took the last preview over
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  // The pixels are the thread's until it hands a preview over.
  std::array<uint8_t, 4> shown{};
  for (int i = 0; i < 2000; ++i) {
    if (d().needUpload.load()) {
      shown = pixel(50, 50);
      if (shown[1] == 255) break;
      d().needUpload.store(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(shown, (std::array<uint8_t, 4>{255, 255, 255, 255}));
  ctrlu.Cancel();
  EXPECT_EQ(pixel(50, 50), (std::array<uint8_t, 4>{200, 60, 20, 255}));
}

TEST_F(AdjustmentDialogs, ColourBalanceShowsTheSlidersOfItsRangeAndNoRedInLab) {
  struct Case {
    int colourMode;
    bool red, channels;
  };
  for (const Case c : {Case{0, true, true}, Case{1, false, false}, Case{2, false, false}}) {
    SCOPED_TRACE(c.colourMode);
    d().colorMode = c.colourMode;
    ctrlb.linked = 1;
    ASSERT_TRUE(adjustdialogs::openColourBalance(false));
    _wnd& w = wnd[kWndCtrlb];
    ctrlb.r0.val = 140, ctrlb.g1.val = 60;
    for (int r = 0; r < 3; ++r) {
      click(w, w.checkButtons[size_t(r)]);
      EXPECT_EQ(ctrlb.range, r);
      layOut(w);
      for (int i = 0; i < 9; ++i) {
        const bool shown = i / 3 == r && (i % 3 != 0 || c.red);
        EXPECT_EQ(w.polzuns[size_t(i)].y > -1000, shown) << "range " << r << " slider " << i;
      }
    }
    // The other ranges keep their values.
    EXPECT_EQ(ctrlb.r0.val, 140);
    EXPECT_EQ(ctrlb.g1.val, 60);
    EXPECT_EQ(w.checkButtons[3].y > -1000, c.channels);
    EXPECT_EQ(ctrlb.linked != 0, c.channels);
    w.getMessage(kMsgCancel);
  }
  d().colorMode = 0;
}

// ---- Colour range ------------------------------------------------------------

TEST_F(AdjustmentDialogs, ColourRangeCombineButtonsAndSamples) {
  selectiondialogs::openColourRange();
  ASSERT_TRUE(crange.active);
  _wnd& w = wnd[kWndColorRange];
  struct Case {
    std::vector<int> presses;  // 14 "+", 13 "-"
    int mode;
  };
  const Case cases[] = {{{14}, 1}, {{14, 14}, 0}, {{13}, 2}, {{14, 13}, 2}, {{13, 14}, 1}, {{13, 13}, 0}};
  for (const Case& c : cases) {
    crange.combineMode = 0;
    for (int b : c.presses) click(w, w.buttons[size_t(b)]);
    EXPECT_EQ(crange.combineMode, c.mode) << c.presses.size() << " " << c.presses[0];
  }
  crange.combineMode = 0;
  // One sample: its swatch does nothing.
  ASSERT_EQ(crange.cnum(), 1);
  click(w, w.buttons[0]);
  EXPECT_EQ(crange.cnum(), 1);
  // Ten: further picks are ignored, a swatch takes its sample away.
  for (int i = 0; i < 12; ++i) selectiondialogs::pickColourRangeSample(10 + i, 10, true);
  EXPECT_EQ(crange.cnum(), 10);
  const _hsb third = crange.samples[3];
  click(w, w.buttons[2]);
  ASSERT_EQ(crange.cnum(), 9);
  EXPECT_EQ(crange.samples[2].h, third.h);
  // A press in the preview picks the canvas colour there: the 256 x 256
  // canvas is fitted into the 526 x 368 preview below the sliders.
  crange.addSamples = false;
  layOut(w);
  clickAt(w, 12 + (526 - 368.2f) / 2 + 184, 112 + 184, 0, 0);
  ASSERT_EQ(crange.cnum(), 1);
  EXPECT_NEAR(crange.samples[0].h, crange.hsbOf({200, 60, 20, 255}).h, 0.5f);
  // A slider change while the window waits for its redraw is dropped.
  w.dirty = 0;
  w.polzuns[0].setParam(0.3f);
  EXPECT_FLOAT_EQ(crange.softness.val, 0.3f);
  w.polzuns[0].setParam(0.5f);
  EXPECT_FLOAT_EQ(crange.softness.val, 0.3f);
  w.getMessage(kMsgCancel);
}

TEST_F(AdjustmentDialogs, EnterConfirmsAllButRefineEdgeAndEscapeCancelsAll) {
  selectAll();
  struct Case {
    int window;
    unsigned msg;
    bool closes;
  };
  const Case cases[] = {{kWndColorRange, kMsgConfirm, true}, {kWndBlur, kMsgConfirm, true},
                        {kWndColorToAlpha, kMsgConfirm, true}, {kWndRefineEdge, kMsgConfirm, false},
                        {kWndColorRange, kMsgCancel, true}, {kWndBlur, kMsgCancel, true},
                        {kWndColorToAlpha, kMsgCancel, true}, {kWndRefineEdge, kMsgCancel, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + " " + std::to_string(c.msg));
    switch (c.window) {
      case kWndColorRange: selectiondialogs::openColourRange(); break;
      case kWndBlur: ASSERT_TRUE(selectiondialogs::openBlur(0)); break;
      case kWndColorToAlpha: selectiondialogs::openColourToAlpha(); break;
      default: ASSERT_TRUE(selectiondialogs::openRefineEdge()); break;
    }
    _wnd& w = wnd[c.window];
    ASSERT_TRUE(w.shown);
    const int steps = undoSteps();
    w.getMessage(c.msg);
    EXPECT_EQ(!w.shown, c.closes);
    EXPECT_EQ(undoSteps() > steps, c.closes && c.msg == kMsgConfirm);
    EXPECT_FALSE(crange.active || fblur.active);
    if (c.closes) {
      EXPECT_FALSE(refedge.active);
    }
    if (w.shown) w.getMessage(kMsgCancel);
    selectAll();
  }
}

// ---- Refine edge, blur, colour to alpha ----------------------------------------

TEST_F(AdjustmentDialogs, RefineEdgeWithoutPreviewOnlyStores) {
  selectAll();
  const auto before = pixel(20, 20);  // outside the selection: the preview darkens it
  refedge.preview = true;
  ASSERT_TRUE(selectiondialogs::openRefineEdge());
  _wnd& w = wnd[kWndRefineEdge];
  EXPECT_NE(pixel(20, 20), before);
  // The preview off: the dialog stays, the layer is as it was.
  click(w, w.checkButtons[0]);
  EXPECT_FALSE(refedge.preview);
  EXPECT_TRUE(w.shown);
  EXPECT_EQ(pixel(20, 20), before);
  // Reset and a view mode change values only.
  refedge.feather = 0.4f, refedge.expand = 0.8f;
  click(w, w.buttons[2]);
  EXPECT_EQ(refedge.feather, 0);
  EXPECT_EQ(refedge.expand, 0.5f);
  irf->combobox.owner = kWndRefineEdge, irf->combobox.tag = 0, irf->combobox.result = 2;
  w.getMessage(kMsgComboChosen);
  EXPECT_EQ(refedge.viewMode, 2);
  EXPECT_EQ(pixel(20, 20), before);
  // On again: the preview in the stored mode (2 shows the mask in grey).
  click(w, w.checkButtons[0]);
  EXPECT_EQ(pixel(20, 20), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  w.getMessage(kMsgCancel);
  EXPECT_EQ(pixel(20, 20), before);
  refedge.viewMode = 0;
}

TEST_F(AdjustmentDialogs, BlurStrengthIsTheRadiusOver150) {
  ASSERT_TRUE(selectiondialogs::openBlur(0));
  _polzun& s = wnd[kWndBlur].polzuns[0];
  for (const float v : {0.0f, 0.2f, 0.5f, 1.0f}) {
    s.setParam(v);
    EXPECT_EQ(fblur.radius(), int(150 * v)) << v;
  }
  wnd[kWndBlur].getMessage(kMsgCancel);
  fblur.amount.val = 0.2f;
}

TEST_F(AdjustmentDialogs, ColourToAlphaResultFollowsTheCurveBeingEdited) {
  selectiondialogs::openColourToAlpha();
  _wnd& w = wnd[kWndColorToAlpha];
  const _gradientmini before = selectiondialogs::colourToAlphaResult();
  click(w, w.buttons[2]);  // the curve button opens the popup on the curve
  ASSERT_TRUE(wnd[kWndMenuGraph].shown);
  EXPECT_EQ(curvepopup::target(), curvepopup::kTargetColourToAlpha);
  // Flat at y 0: every grey would keep its alpha, before the popup stores.
  _graphminibase flat;
  flat.reset(1);
  for (_graphpoint& p : flat.points) p.y = 0, p.iny = 0, p.outy = 0;
  curvepopup::editor().copyFromGraphminibase(flat);
  const _gradientmini live = selectiondialogs::colourToAlphaResult();
  for (int i = 0; i < live.count; ++i) EXPECT_NEAR(live.stops[i].a, 1, 1e-3) << i;
  EXPECT_NEAR(before.stops[0].a, 0, 1e-3);  // white goes with the default curve
  wnd[kWndMenuGraph].shown = 0;
  w.getMessage(kMsgCancel);
  EXPECT_FALSE(w.shown);
}

}  // namespace
