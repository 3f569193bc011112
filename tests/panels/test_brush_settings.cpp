// The brush settings panel: which controls the layout shows for each brush
// state, the height it measures, and what its commands change.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "foundation/localisation.h"
#include "platform/user_folders.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/tip_forms.h"
#include "panels/brush_settings/brush_settings_panel.h"
#include "stroke/stroke_globals.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"

namespace {

using namespace brushpanel;

class BrushPanelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    savedCurrent = currentBrush;
    savedCount = numberOfBrushes;
    brushf.assign(2, _brush());
    for (_brush& b : brushf) b.size = {100, 100, 0, 1000}, b.tipKind = 1, b.mainBrush = -1;
    numberOfBrushes = 2;
    currentBrush = 0;
    brush = &brushf[0];
    w = &panel(0, 54, 300, 250, 700);
    createObj_Brush(*w);
    w->w = 250;
  }
  void TearDown() override {
    brush = savedBrush;
    currentBrush = savedCurrent;
    numberOfBrushes = savedCount;
    for (_brush& b : brushf) b.destructor();  // the falloff a preset rebuilt
    brushf.clear();
    brformf.clear();
    numberOfBrforms = 0;
    UiTest::TearDown();
  }
  float measure() {
    w->layoutOnly = 1;
    drawObjects_Brush(*w);
    w->layoutOnly = 0;
    return w->h;
  }
  bool shownSlider(int i) const { return w->polzuns[size_t(i)].y != kHiddenY; }
  bool shownButton(int i) const { return w->buttons[size_t(i)].x != -1000; }
  bool shownCheck(int i) const { return w->checkButtons[size_t(i)].y != kHiddenY; }
  bool shownItem(int i) const { return w->items[size_t(i)].y != kHiddenY; }

  _wnd* w = nullptr;
  _brush* savedBrush = nullptr;
  int savedCurrent = 0, savedCount = 0;
};

TEST_F(BrushPanelTest, LayoutShowsWhatFitsTheBrush) {
  for (_wndgroup& g : w->groups) g.open = 1;
  struct Case {
    const char* what;
    void (*set)(_brush&);
    std::vector<int> shown, hidden;  // sliders
    int formChannels = 1;
  };
  const Case cases[] = {
      {"round tip without bristles", [](_brush&) {}, {11, 25}, {12, 30, 31, 19, 20}},
      {"bristles", [](_brush& b) { b.isBristle = 1; }, {11, 30, 19, 20}, {25, 12, 31}},
      {"form pack with a form tip", [](_brush& b) { b.tipKind = 2, b.formPackRes = 0; },
       {12, 25, 19, 20}, {11, 30, 31}},
      {"colour form", [](_brush& b) { b.tipKind = 2; }, {31}, {11, 12, 30}, 3},
      {"colour form pack", [](_brush& b) { b.tipKind = 2, b.formPackRes = 0; }, {12, 31}, {11, 30}, 3},
      {"texture on", [](_brush& b) { b.textureOn = 1; }, {17, 18, 24, 26}, {22, 27, 28, 29}},
  };
  brformf.assign(1, _brform());
  numberOfBrforms = 1;
  for (const Case& c : cases) {
    brformf[0].channels = c.formChannels;
    brushf[0] = _brush();
    brushf[0].tipKind = 1, brushf[0].mainBrush = -1;
    c.set(brushf[0]);
    measure();
    for (int i : c.shown) EXPECT_TRUE(shownSlider(i)) << c.what << ": slider " << i;
    for (int i : c.hidden) EXPECT_FALSE(shownSlider(i)) << c.what << ": slider " << i;
    const bool roundBox = brushf[0].formPackRes == -1 || brushf[0].tipKind == 1;
    EXPECT_EQ(shownButton(5), roundBox) << c.what;
  }
  // Bristles: slider 30 follows slider 11 at its indent.
  brushf[0] = _brush();
  brushf[0].tipKind = 1, brushf[0].mainBrush = -1, brushf[0].isBristle = 1;
  measure();
  EXPECT_GT(w->polzuns[30].y, w->polzuns[11].y);
  EXPECT_EQ(w->polzuns[30].x, w->polzuns[11].x);
  // A form pack's slider spans the full width.
  brushf[0].isBristle = 0, brushf[0].tipKind = 2, brushf[0].formPackRes = 0;
  brformf[0].channels = 1;
  measure();
  EXPECT_EQ(w->polzuns[12].w, w->polzuns[0].w);
  EXPECT_EQ(w->polzuns[12].x, w->polzuns[0].x);
}

TEST_F(BrushPanelTest, PartnerShowsItsHeaderAndNoDoubleBlock) {
  for (_wndgroup& g : w->groups) g.open = 1;
  brushf[0].doubleOn = 1;
  measure();
  EXPECT_TRUE(shownCheck(6));
  EXPECT_TRUE(shownSlider(22));
  EXPECT_FALSE(shownItem(8));
  EXPECT_TRUE(shownButton(12));  // presets button of a main brush
  brushf[0].mainBrush = 1;
  measure();
  EXPECT_TRUE(shownItem(8));
  EXPECT_TRUE(shownButton(11));
  EXPECT_FALSE(shownCheck(6));
  EXPECT_FALSE(shownCheck(19));
  EXPECT_FALSE(shownButton(12));  // a partner without presets
}

TEST_F(BrushPanelTest, CheckButtonsFollowTheBrushState) {
  for (_wndgroup& g : w->groups) g.open = 1;
  brushf[0].pickUp = 1;
  measure();
  EXPECT_FALSE(shownCheck(9));
  EXPECT_EQ(w->checkButtons[8].w, w->w - 2 * (irf->panelMargin + 2) - 2);
  EXPECT_FALSE(shownCheck(14));  // never laid out
  // Paper on without a paper texture: the check button, no paper block.
  brushf[0].usePaperTexture = 1;
  measure();
  EXPECT_TRUE(shownCheck(21));
  EXPECT_TRUE(w->checkButtons[21].on);
  EXPECT_FALSE(shownCheck(23));
  EXPECT_FALSE(shownSlider(27));
}

TEST_F(BrushPanelTest, HeightFollowsTheOpenSections) {
  const float closed = measure();
  w->groups[4].open = 1;
  const float open4 = measure();
  EXPECT_GT(open4, closed);
  brushf[0].dirty = 1;
  const float dirty = measure();
  // Check button 12 with its gap, slider 23 with its gap.
  EXPECT_NEAR(dirty - open4, 15 + 4 + 30 + 6, 1e-3);
  EXPECT_TRUE(shownCheck(12));
  EXPECT_TRUE(shownSlider(23));
  // Closed sections lay nothing out.
  for (_wndgroup& g : w->groups) g.open = 0;
  measure();
  for (int i = 0; i < kSliders; i++) EXPECT_FALSE(shownSlider(i)) << i;
}

TEST_F(BrushPanelTest, CommandsChangeOnlyTheirFlag) {
  _brush& b = brushf[0];
  b.savePending = 0;
  // A relay of check button 10 acts with its section closed, on dirty alone.
  w->groups[4].open = 0;
  trans.source = 70, trans.w = kRelayCheck, trans.h = 10;
  getMessage_Brush(*w, kMsgLeftUp);
  trans.source = -1, trans.w = -1, trans.h = 0;
  EXPECT_EQ(b.dirty, 1);
  EXPECT_EQ(b.preserveDirt, 1);
  EXPECT_EQ(b.savePending, 1) << "the edited brush would not be written";
  EXPECT_TRUE(brushpanel::press(*w, kRelayCheck, 12));
  EXPECT_EQ(b.preserveDirt, 0);
  EXPECT_EQ(b.dirty, 1);

  // Mixing with the layer: refused while picking under; switching it on
  // resets the blend mode.
  b.pickUp = 1, b.blendMode = 5;
  EXPECT_FALSE(brushpanel::press(*w, kRelayCheck, 9));
  EXPECT_EQ(b.ownBlend, 0);
  b.pickUp = 0;
  EXPECT_TRUE(brushpanel::press(*w, kRelayCheck, 9));
  EXPECT_EQ(b.ownBlend, 1);
  EXPECT_EQ(b.blendMode, 0);
  EXPECT_EQ(dilurfl, 1);
  // Picking under forces direct mixing off.
  EXPECT_TRUE(brushpanel::press(*w, kRelayCheck, 8));
  EXPECT_EQ(dilurfl, 0);

  // The rope option needs the rope.
  b.strokeFlags[0] = 0, b.strokeFlags[1] = 1;
  EXPECT_FALSE(brushpanel::press(*w, kRelayCheck, 18));
  EXPECT_EQ(b.strokeFlags[1], 1);
  EXPECT_FALSE(brushpanel::press(*w, kRelayCheck, 14));
}

TEST_F(BrushPanelTest, DirectMixingRule) {
  struct Case {
    uint8_t pickUp, eraser, clone, mix, expected;
  };
  for (Case c : {Case{0, 0, 0, 1, 1}, Case{0, 0, 0, 0, 0}, Case{1, 0, 0, 1, 0},
                 Case{0, 1, 0, 1, 0}, Case{0, 0, 1, 1, 0}}) {
    _brush& b = brushf[0];
    b.pickUp = c.pickUp, b.eraser = c.eraser, b.cloneMode = c.clone, b.ownBlend = c.mix;
    EXPECT_EQ(directMixing(), c.expected)
        << int(c.pickUp) << int(c.eraser) << int(c.clone) << int(c.mix);
  }
}

TEST_F(BrushPanelTest, TipSwitchesScaleTheSizeWithinItsLimit) {
  _brush& b = brushf[0];
  EXPECT_FALSE(brushpanel::press(*w, kRelayItem, 0));  // already round
  EXPECT_EQ(b.size.val, 100);
  const int steps[] = {0, 1, 1, 0};
  const float sizes[] = {100, 141.42f, 141.42f, 99.98f};
  for (int k = 0; k < 4; k++) {
    brushpanel::press(*w, kRelayItem, steps[k]);
    EXPECT_NEAR(b.size.val, sizes[k], 0.01) << k;
  }
  EXPECT_EQ(b.tipKind, 1);
  // A size at its limit stays within it.
  b.size = {1000, 1000, 0, 1000};
  brushpanel::press(*w, kRelayItem, 1);
  EXPECT_EQ(b.tipKind, 2);
  EXPECT_LE(b.size.val, 1000);
}

// The partner option switches a double brush between a partner that paints
// and one that masks, ticked while it masks; the partner-follow flags are
// not its business.
TEST_F(BrushPanelTest, PartnerOptionSwitchesMaskingAndAFreeSlotEndsDoubleMode) {
  _brush& b = brushf[0];
  b.doubleOn = kDoublePainting, b.partnerCopy = 7;  // no brush there
  EXPECT_TRUE(brushpanel::press(*w, kRelayCheck, 19));
  EXPECT_EQ(b.partnerCopy, -1);
  EXPECT_EQ(b.doubleOn, kDoubleOff);
  EXPECT_FALSE(brushpanel::press(*w, kRelayCheck, 19));  // nothing to mask with
  EXPECT_EQ(b.doubleOn, kDoubleOff);
  b.doubleOn = kDoublePainting, b.partnerCopy = 1;
  for (_wndgroup& g : w->groups) g.open = 1;
  for (const uint8_t mode : {kDoubleMasking, kDoublePainting}) {
    EXPECT_TRUE(brushpanel::press(*w, kRelayCheck, 19));
    EXPECT_EQ(b.doubleOn, mode);
    EXPECT_EQ(b.partnerCopy, 1);
    measure();
    EXPECT_EQ(w->checkButtons[19].on, mode == kDoubleMasking);
    EXPECT_TRUE(w->checkButtons[6].on);  // double mode stays on
  }
  EXPECT_EQ(b.follow[0], 0);
}

}  // namespace

namespace {

TEST_F(BrushPanelTest, DropDownAnswersChoosePresetsAndOffsetMode) {
  _brush& b = brushf[0];
  b.presets.assign(2, _brushsettings());
  b.presets[1].presetName = L"Wet";
  b.curPreset = 0;
  dropDownAnswer(*w, 5, -1);  // cancelled
  EXPECT_EQ(b.curPreset, 0);
  dropDownAnswer(*w, 5, 2);
  EXPECT_EQ(b.curPreset, 1);
  dropDownAnswer(*w, 5, 0);  // the brush's own settings
  EXPECT_EQ(brushf[0].curPreset, -1);
  dropDownAnswer(*w, 6, 2);
  EXPECT_EQ(brushf[0].textureOffsetMode, 2);
  dropDownAnswer(*w, 6, 7);
  EXPECT_EQ(brushf[0].textureOffsetMode, 2);
}

}  // namespace

namespace {

// The words as artists use them: the slider captioned "Opacity" caps what
// one stroke builds up (the brush's alpha ceiling), the one captioned "Flow"
// sets how much each dab lays down; the texture's targets use the same
// words. Stored brush files keep their meaning: only the captions moved.
TEST_F(BrushPanelTest, OpacityCapsTheStrokeAndFlowSetsEachDab) {
  ASSERT_TRUE(GETProfilePath());
  std::filesystem::create_directories(std::filesystem::path(cvtest::homeDir()) / "Corvendale/Data");
  createDefaultLanguageFile();
  loadLoc();
  createObj_Brush(*w);
  auto slider = [&](const wchar_t* caption) -> _polzun* {
    for (_polzun& p : w->polzuns)
      if (p.name && *p.name == caption) return &p;
    return nullptr;
  };
  _polzun* opacity = slider(L"Opacity");
  _polzun* flow = slider(L"Flow");
  ASSERT_TRUE(opacity && flow);
  _brush& b = brushf[0];
  b.opacity = {0.5f, 255, 0, 1}, b.blending = {0.5f, 0.5f, 0, 1};
  writeSliderParam(*opacity, 0.11f);
  EXPECT_NEAR(b.blending.val, 0.11f, 1e-4f);
  EXPECT_FLOAT_EQ(b.opacity.val, 0.5f);
  writeSliderParam(*flow, 0.3f);
  EXPECT_NEAR(b.opacity.val, 0.3f, 1e-4f);
  EXPECT_NEAR(b.blending.val, 0.11f, 1e-4f);

  b.textureOn = 1, b.textureAffectsColor = 0;
  for (auto [dab, stroke, want] : {std::tuple{1, 0, L"Flow"}, {0, 1, L"Opacity"}, {1, 1, L"Flow, Opacity"}}) {
    b.textureAffectsOpacity = uint8_t(dab), b.textureAffectsTransparency = uint8_t(stroke);
    measure();
    EXPECT_EQ(w->items[6].text, want);
  }
}

}  // namespace
