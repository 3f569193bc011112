// The painting colours and the colour panel: the slider rules in both kinds
// of document, swapping, black and white, picks into the second colour,
// bound gradient stops, zoom, hidden sliders, the recent colours and the
// quick picker's targets.
#include <cmath>
#include <vector>

#include "brush/bristles.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "gldraw/gldraw_globals.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "ui/colour_state.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/panels/colour_windows/recent_colours.h"
#include "ui/panels/window_options/window_options.h"
#include "ui/theme_editing.h"
#include "ui/widgets/colour_picker.h"
#include "ui_fixture.h"

namespace {

bool same(_rgbaf c, float r, float g, float b) { return c.r == r && c.g == g && c.b == b; }

class ColourStateTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    doc = new _DOCUMENT[kDocumentCount];
    cd = 1;
    brushf.assign(1, _brush());
    numberOfBrushes = 1;
    currentBrush = 0;
    brush = &brushf[0];
    _wnd& p = panel(4, 100, 100, 250, 400);
    createObj_ColorPicker(p);
    wnd[60].id = 60;
    createObj_FastColorpicker(wnd[60]);
    wnd[60].w = 250, wnd[60].h = 300;
    maincolor = {0, 0, 0, 255};
    secondcolor = {255, 255, 255, 255};
    colourState = _colourstate();
    reccol = _recentcolors();
    themeEdit = _themeedit();
  }
  void TearDown() override {
    setMode(0);
    delete[] doc;
    doc = nullptr;
    brush = nullptr;
    brushf.clear();
    numberOfBrushes = 0;
    UiTest::TearDown();
  }
  void setMode(int mode) {
    doc[cd].colorMode = mode;
    _mlab::useMode(mode);
  }
  _colorpicker& picker() { return *colourPickerOf(4); }
};

// The five slider rules, in RGB and LAB documents: each row sets one
// slider after another from a starting colour and expects the main colour.
TEST_F(ColourStateTest, SliderRulesInBothKindsOfDocument) {
  struct Step {
    int id;
    float v;
  };
  struct Row {
    const char* what;
    int mode;
    std::vector<Step> steps;
    _rgbaf expect;
    float hue;  // the picker's hue afterwards, -1 not checked
  };
  const Row rows[] = {
      {"H 120 S 1 V 1", 0, {{169, 120}, {170, 1}, {171, 1}}, {0, 255, 0, 255}, 120},
      {"then S 0: white, hue kept", 0, {{169, 120}, {170, 1}, {171, 1}, {170, 0}}, {255, 255, 255, 255}, 120},
      {"then V 0: black", 0, {{169, 120}, {170, 1}, {171, 1}, {171, 0}}, {0, 0, 0, 255}, 120},
      {"R in RGB", 0, {{169, 120}, {170, 1}, {171, 1}, {166, 255}}, {255, 255, 0, 255}, 60},
      {"L A B in RGB", 0, {{226, 100}, {227, 128}, {228, 128}}, {255, 255, 255, 255}, -1},
      {"H S V in LAB", 1, {{169, 120}, {170, 1}, {171, 1}}, {255, 0, 170, 255}, 120},
      {"S 0 in LAB: white", 1, {{169, 120}, {170, 1}, {171, 1}, {170, 0}}, {255, 128, 128, 255}, 120},
      {"V 0 in LAB: L 0 at the border colour", 1, {{169, 120}, {170, 1}, {171, 1}, {171, 0}}, {0, 0, 170, 255}, 120},
      {"S 0 V 0 in LAB: black", 1, {{169, 120}, {170, 0}, {171, 0}}, {0, 128, 128, 255}, 120},
      {"R G B in LAB", 1, {{166, 255}, {167, 255}, {168, 255}}, {255, 128, 128, 255}, -1},
      {"L in LAB", 1, {{226, 50}, {227, 100}, {228, 200}}, {128, 100, 200, 255}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    setMode(r.mode);
    colourState.resyncRgb = colourState.resyncLab = colourState.resyncHsv = 1;
    maincolor = r.mode ? _rgbaf{0, 128, 128, 255} : _rgbaf{0, 0, 0, 255};
    refreshColourSliders();
    for (const Step& s : r.steps) {
      colourSliderChanged(s.id, s.v);
      refreshColourSliders();
    }
    EXPECT_TRUE(same(maincolor, r.expect.r, r.expect.g, r.expect.b))
        << maincolor.r << " " << maincolor.g << " " << maincolor.b;
    EXPECT_EQ(maincolor.a, 255);
    if (r.hue >= 0) {
      EXPECT_NEAR(picker().hue, r.hue, 0.01);
    }
    // The brush paints what the panel shows.
    EXPECT_TRUE(same(brush->brushColor, maincolor.r, maincolor.g, maincolor.b));
  }
}

TEST_F(ColourStateTest, SwapAndBlackAndWhite) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    setMode(mode);
    maincolor = {10, 20, 30, 255};
    secondcolor = {200, 100, 50, 255};
    swapMainSecondColor(4);
    EXPECT_TRUE(same(maincolor, 200, 100, 50));
    EXPECT_TRUE(same(prevcolor, 200, 100, 50));
    swapMainSecondColor(4);
    EXPECT_TRUE(same(maincolor, 10, 20, 30));
    EXPECT_TRUE(same(secondcolor, 200, 100, 50));
  }
  setMode(0);
  maincolor = {255, 0, 0, 255};
  secondcolor = {0, 0, 255, 255};
  toggleBlackwhiteColor();
  EXPECT_TRUE(same(maincolor, 0, 0, 0));
  EXPECT_TRUE(same(secondcolor, 255, 255, 255));
  toggleBlackwhiteColor();
  EXPECT_TRUE(same(maincolor, 255, 0, 0));
  EXPECT_TRUE(same(secondcolor, 0, 0, 255));
  maincolor = {0, 0, 0, 255};
  secondcolor = {0, 255, 0, 255};
  toggleBlackwhiteColor();
  EXPECT_TRUE(same(maincolor, 0, 0, 0));
  EXPECT_TRUE(same(secondcolor, 0, 255, 0));
}

TEST_F(ColourStateTest, PickIntoTheSecondColourKeepsTheBrushOnTheMain) {
  maincolor = {40, 50, 60, 255};
  brush->setColor({1, 2, 3, 1});
  colourState.pickSecond = 1;
  colorDop(200, 150, 100);
  EXPECT_TRUE(same(secondcolor, 200, 150, 100));
  EXPECT_TRUE(same(maincolor, 40, 50, 60));
  EXPECT_TRUE(same(brush->brushColor, 40, 50, 60));
  EXPECT_TRUE(reccol.changed);
}

TEST_F(ColourStateTest, BoundGradientStops) {
  _gradientmini& g = brush->grad;
  g.count = 3;
  g.stops[0].kind = 2;  // hue and saturation of the main colour
  g.stops[0].r = 0.5f, g.stops[0].g = 0.5f, g.stops[0].b = 0.5f;  // brightness 0.5
  g.stops[1].kind = 17;  // the second colour
  g.stops[2].kind = 3;  // hue and brightness
  g.stops[2].r = 1, g.stops[2].g = 0, g.stops[2].b = 0;
  maincolor = {0, 255, 0, 255};
  secondcolor = {0, 0, 255, 255};
  setBrushColor(0, 255, 0);
  _hsb h;
  RGB2HSV(h, _rgba{uint8_t(g.stops[0].r * 255), uint8_t(g.stops[0].g * 255), uint8_t(g.stops[0].b * 255), 255});
  EXPECT_NEAR(h.h, 120, 1);
  EXPECT_NEAR(h.s, 1, 0.01);
  EXPECT_NEAR(h.b, 0.5, 0.01);
  EXPECT_FLOAT_EQ(g.stops[1].b, 1);
  EXPECT_FLOAT_EQ(g.stops[1].r, 0);
  // Changing the second colour leaves the main colour's stops alone.
  const _gradstop before = g.stops[2];
  secondcolor = {255, 255, 0, 255};
  setBrushColor(0, 255, 0);
  EXPECT_EQ(g.stops[2].r, before.r);
  EXPECT_EQ(g.stops[2].g, before.g);
}

// With bristle colouring on, each bristle takes the brush gradient's colour
// at its place in the tip (mode 0 by the distance from the centre, mode 1
// across; LAB bytes in a LAB document); off, every bristle takes the colour.
TEST_F(ColourStateTest, BristlesTakeTheGradientAtTheirPlace) {
  _gradientmini& g = brush->grad;
  g.count = 2;
  g.stops[0] = _gradstop{};
  g.stops[0].r = 1, g.stops[0].a = 1, g.stops[0].pos = 0;  // red
  g.stops[1] = _gradstop{};
  g.stops[1].b = 1, g.stops[1].a = 1, g.stops[1].pos = 1;  // blue
  brush->isBristle = 1;
  brush->tipKind = 1;
  std::vector<_vors> bristles(3);
  brush->vors = bristles.data();
  brush->vorsCount = 2;
  struct Row {
    int mode, lab;
    float x[3];
    float red[3], blue[3];  // expected 0..255 screen red and blue of each bristle
  };
  const Row rows[] = {
      // Radial: the centre (t clamped to 0.01), half the squared reach, the rim.
      {0, 0, {512, 512 + 362.04f, 1024}, {252.45f, 127.5f, 0}, {2.55f, 127.5f, 255}},
      // Linear: x 160 is the start, 160 + 0.707 x 1024 the end.
      {1, 0, {160, 160 + 0.707f * 512, 160 + 0.707f * 1024}, {255, 127.5f, 0}, {0, 127.5f, 255}},
      {-1, 0, {160, 512, 1024}, {0, 0, 0}, {0, 0, 0}},
      {1, 1, {160, 512, 160 + 0.707f * 1024}, {255, -1, 0}, {0, -1, 255}},
  };
  for (const Row& r : rows) {
    setMode(r.lab ? 1 : 0);
    brush->gradientMode = r.mode;
    for (int i = 0; i < 3; ++i) bristles[size_t(i)] = _vors{}, bristles[size_t(i)].x = r.x[i];
    setBrushColor(0, 255, 0);
    for (int i = 0; i < 3; ++i) {
      const _vors& v = bristles[size_t(i)];
      SCOPED_TRACE(testing::Message() << "mode " << r.mode << " lab " << r.lab << " bristle " << i);
      if (r.mode == -1) {
        EXPECT_TRUE(same(v.color, 0, 255, 0));
        continue;
      }
      EXPECT_TRUE(same(v.own, v.color.r, v.color.g, v.color.b));
      EXPECT_TRUE(same(v.second, v.color.r, v.color.g, v.color.b));
      if (r.red[i] < 0) continue;  // the middle of a LAB gradient: not checked
      _rgbaf screen = v.color;
      if (r.lab) {
        _rgba s;
        _mlab::LAB2RGB_table(_rgba{uint8_t(v.color.r), uint8_t(v.color.g), uint8_t(v.color.b), 255}, &s);
        screen = {float(s.r), float(s.g), float(s.b), 1};
      }
      EXPECT_NEAR(screen.r, r.red[i], r.lab ? 2 : 0.5f);
      EXPECT_NEAR(screen.b, r.blue[i], r.lab ? 2 : 0.5f);
      EXPECT_NEAR(screen.g, 0, r.lab ? 2 : 0.5f);
    }
  }
  brush->vors = nullptr;
  brush->vorsCount = -1;
}

TEST_F(ColourStateTest, ZoomRecentresOnlyWhenAsked) {
  _colorpicker custom;
  setCustomPanelPicker(23, &custom);
  picker().sat = 0.9f, picker().val = 0.9f;
  for (int recentre : {0, 1}) {
    SCOPED_TRACE(recentre);
    colourState.recentreOnZoom = uint8_t(recentre);
    picker().satLim = {0, 0.2f}, picker().valLim = {0, 0.2f};
    picker().limitsOn = 0;
    setColourPickerZoom(true);
    EXPECT_TRUE(picker().limitsOn);
    const float centre = (picker().satLim.low + picker().satLim.high) / 2;
    EXPECT_NEAR(centre, recentre ? 0.9f : 0.1f, 1e-5);
    EXPECT_EQ(custom.satLim.low, picker().satLim.low);
    EXPECT_EQ(custom.valLim.high, picker().valLim.high);
    EXPECT_EQ(custom.limitsOn, 1);
    setColourPickerZoom(false);
    EXPECT_EQ(custom.limitsOn, 0);
  }
  setCustomPanelPicker(23, nullptr);
}

// With no slider group shown, presses where sliders would be change nothing;
// a shown group takes them.
TEST_F(ColourStateTest, HiddenSlidersTakeNoClicks) {
  _wnd& p = wnd[4];
  p.layoutOnly = 1;
  drawObjects_ColorPicker(p);
  for (const _polzun& s : p.polzuns) EXPECT_FALSE(s.visible);
  maincolor = {10, 20, 30, 255};
  for (float y = 330; y < 396; y += 8) {
    press(100 + 125, 100 + y);
    release();
  }
  EXPECT_TRUE(same(maincolor, 10, 20, 30));
  picker().showRgbSliders = 1;
  drawObjects_ColorPicker(p);
  const _polzun& r = p.polzuns[0];
  ASSERT_TRUE(r.visible);
  EXPECT_GT(r.y, 0);
  EXPECT_LE(r.y + r.h, p.h);
}

TEST_F(ColourStateTest, RecentColours) {
  // 101 changes, each with a release: 100 kept, the oldest gone.
  for (int i = 0; i < 101; ++i) {
    colorDop(uint8_t(i), 0, 0);
    reccol.addColor();
  }
  ASSERT_EQ(reccol.getSize(), 100);
  EXPECT_NEAR(reccol.colors[0].colour.r * 255, 100, 1e-3);
  EXPECT_NEAR(reccol.colors[99].colour.r * 255, 1, 1e-3);
  // Many changes in one press: one entry.
  for (int i = 0; i < 5; ++i) colorDop(0, uint8_t(i), 0);
  reccol.addColor();
  reccol.addColor();
  EXPECT_EQ(reccol.getSize(), 100);
  EXPECT_NEAR(reccol.colors[0].colour.g * 255, 4, 1e-3);
  // A click on a square picks it and adds nothing at the release.
  wnd[4].x = 0, wnd[4].y = 0;
  const float x = 10, y = 300, width = 250;
  const std::vector<_recentcolor> before = reccol.colors;
  mousex = x + 3 * 14 + 5, mousey = y + 5;
  EXPECT_TRUE(reccol.getMessage(x, y, width, 4, 513));
  reccol.addColor();
  EXPECT_NEAR(maincolor.r, std::round(before[3].colour.r * 255), 1e-3);
  ASSERT_EQ(reccol.colors.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(reccol.colors[i].colour.r, before[i].colour.r);
  // A strip narrower than one square shows none and takes no click.
  EXPECT_EQ(reccol.shownCount(x, 2 * x + 6), 0);
  mousex = x + 2;
  EXPECT_FALSE(reccol.getMessage(x, y, 2 * x + 6, 4, 513));
}

// A colour kept in one kind of document picks as the same colour in the
// other.
TEST_F(ColourStateTest, RecentColoursKeepTheirMode) {
  setMode(0);
  colorDop(200, 40, 40);
  reccol.addColor();
  EXPECT_EQ(reccol.colors[0].colorMode, 0);
  uint8_t lab[3], rgb[3];
  _recentcolors::pickBytes(reccol.colors[0], true, lab);
  uint8_t L, a, b;
  _mlab::RGB2LAB_table(200, 40, 40, &L, &a, &b);
  EXPECT_EQ(lab[0], L);
  EXPECT_EQ(lab[1], a);
  EXPECT_EQ(lab[2], b);
  setMode(1);
  colorDop(L, a, b);
  reccol.addColor();
  EXPECT_EQ(reccol.colors[0].colorMode, 1);
  _recentcolors::pickBytes(reccol.colors[0], false, rgb);
  EXPECT_NEAR(rgb[0], 200, 2);
  EXPECT_NEAR(rgb[1], 40, 2);
  EXPECT_NEAR(rgb[2], 40, 2);
}

// What closing the quick picker writes, by opener.
TEST_F(ColourStateTest, QuickPickerTargets) {
  _docset newDoc, paper;
  _gradientmini corr;
  corr.count = 2, corr.selected = 1;
  _rgbaf mask{0, 0, 0, 0.5f}, aids{0, 0, 0, 0.25f};
  std::atomic<int32_t> recompute{0};
  int textCalls = 0;
  static int* textCounter;
  textCounter = &textCalls;
  quickTargets = {};
  quickTargets.newDocument = &newDoc;
  quickTargets.paperSettings = &paper;
  quickTargets.correctionGradient = &corr;
  quickTargets.correctionMaskColour = &mask;
  quickTargets.correctionRecompute = &recompute;
  quickTargets.aidsColour = &aids;
  quickTargets.textColour = [] { ++*textCounter; };
  collib.items.assign(3, _colorlib_color());

  auto open = [&](int opener, bool restore, int item) {
    maincolor = {10, 20, 30, 255};
    showFastColorPicker(0, 0, opener, restore);
    themeEdit.quickPickerItem = item;
    colorDop(255, 0, 0);
  };
  // New document: red, then Escape: red paper, the main colour back.
  // Escape while the button is held (picking on the canvas) keeps it open.
  open(5, true, -1);
  EXPECT_TRUE(wnd[60].shown);
  pen.penDown = 1;
  getMessage_FastColorpicker(wnd[60], kMsgCancel);
  EXPECT_TRUE(wnd[60].shown);
  pen.penDown = 0;
  getMessage_FastColorpicker(wnd[60], kMsgCancel);
  EXPECT_EQ(newDoc.bgMode, 2);
  EXPECT_EQ(newDoc.bgColor.r, 255);
  EXPECT_EQ(newDoc.bgColor.g, 0);
  EXPECT_TRUE(same(maincolor, 10, 20, 30));
  EXPECT_FALSE(wnd[60].shown);
  // A gradient stop's popup keeps the picked colour after OK.
  open(58, false, -1);
  closeFastColorPicker(false);
  EXPECT_TRUE(same(maincolor, 255, 0, 0));
  EXPECT_EQ(corr.stops[1].r, 1);
  EXPECT_EQ(corr.stops[1].g, 0);
  EXPECT_EQ(recompute.load(), 1);
  open(58, true, -2243);
  closeFastColorPicker(false);
  EXPECT_EQ(mask.r, 1);
  EXPECT_EQ(mask.a, 0.5f);
  open(61, true, -1);
  closeFastColorPicker(false);
  EXPECT_EQ(aids.r, 1);
  EXPECT_EQ(aids.a, 0.25f);
  // The quick mask's colour does not recolour text; the text's own opener
  // does.
  open(18, true, -1);
  closeFastColorPicker(false);
  EXPECT_EQ(viewset.qmaskColor[0], 255);
  EXPECT_EQ(viewset.qmaskColor[1], 0);
  EXPECT_EQ(textCalls, 0);
  open(71, true, -1);
  closeFastColorPicker(false);
  EXPECT_EQ(textCalls, 1);
  // A library entry opened in a LAB document keeps the screen colour as an
  // RGB colour.
  setMode(1);
  uint8_t L, a, b;
  _mlab::RGB2LAB_table(255, 0, 0, &L, &a, &b);
  maincolor = {0, 128, 128, 255};
  showFastColorPicker(0, 0, 62, true);
  themeEdit.quickPickerItem = 2;
  colorDop(L, a, b);
  closeFastColorPicker(false);
  EXPECT_EQ(collib.items[2].colorMode, 0);
  EXPECT_NEAR(collib.items[2].color[0], 1, 2.0 / 255);
  EXPECT_NEAR(collib.items[2].color[1], 0, 2.0 / 255);
  EXPECT_TRUE(same(maincolor, 0, 128, 128));
  setMode(0);
  // Layer labels: every layer of the bundle.
  // (The layers need a document with layers; the label record is checked
  // where the bundle exists.)
  quickTargets = {};
}

}  // namespace

// The colour sliders' tracks run through the colours their value gives.
TEST_F(ColourStateTest, SliderTracksShowTheirColours) {
  struct Row {
    const char* what;
    int mode, slider;
    float f;
    _rgbaf expect;
  };
  const float g20 = 20 / 255.f, b30 = 30 / 255.f;
  const Row rows[] = {
      {"R at its start", 0, 166, 0, {0, g20, b30, 1}},
      {"R at its end", 0, 166, 1, {1, g20, b30, 1}},
      {"B half way", 0, 168, 0.5f, {10 / 255.f, g20, 0.5f, 1}},
      {"H at a third is green", 0, 169, 1 / 3.f, {0, 1, 0, 1}},
      {"S at 0 is white", 0, 170, 0, {1, 1, 1, 1}},
      {"V at its end is the full hue", 0, 171, 1, {0, 0, 1, 1}},
      {"L at 0 is black", 0, 226, 0, {0, 0, 0, 1}},
      {"L at its end of a grey is white", 1, 226, 1, {1, 1, 1, 1}},
  };
  for (const Row& r : rows) {
    setMode(r.mode);
    maincolor = r.mode ? _rgbaf{100, 128, 128, 255} : _rgbaf{10, 20, 30, 255};
    // V's track at brightness 0 still runs up to the full hue.
    picker().hue = 240, picker().sat = 1, picker().val = r.slider == 171 ? 0 : 1;
    _rgbaf c;
    ASSERT_TRUE(colourTrackColour(r.slider, r.f, &c)) << r.what;
    EXPECT_NEAR(c.r, r.expect.r, 0.01f) << r.what;
    EXPECT_NEAR(c.g, r.expect.g, 0.01f) << r.what;
    EXPECT_NEAR(c.b, r.expect.b, 0.01f) << r.what;
  }
  _rgbaf c;
  EXPECT_FALSE(colourTrackColour(165, 0, &c)) << "other sliders have no colour track";
}

// The swatch beside the pointer: only while picking with the button down,
// the option on and the brush not hiding it; it shows the pick target.
TEST_F(ColourStateTest, PickBarShowsWhilePicking) {
  struct Row {
    const char* what;
    _pickbarstate s;
    bool shown;
  };
  const Row rows[] = {
      {"eyedropper pressed", {true, false, false, true, true, false}, true},
      {"eyedropper released", {true, false, false, false, true, false}, false},
      {"option off", {true, false, false, true, false, false}, false},
      {"the brush hides it", {true, false, false, true, true, true}, false},
      {"no picking tool", {false, false, false, true, true, false}, false},
      {"mixing palette picking", {false, true, true, true, true, false}, true},
      {"mixing palette not picking", {false, true, false, true, true, false}, false},
  };
  for (const Row& r : rows) EXPECT_EQ(pickBarShown(r.s), r.shown) << r.what;
  maincolor = {255, 0, 0, 255};
  secondcolor = {0, 0, 255, 255};
  EXPECT_TRUE(same(pickBarColour(false), 1, 0, 0));
  colourState.pickSecond = 1;
  EXPECT_TRUE(same(pickBarColour(false), 0, 0, 1)) << "picking into the second colour shows it";
  colourState.pickSecond = 0;
}

// A press in the LAB triangle picks the colour the field shows there.
TEST_F(ColourStateTest, LabTriangleShowsWhatItPicks) {
  _colorpicker& p = picker();
  p.triangle = 1;
  wnd[4].layoutOnly = 1;
  drawObjects_ColorPicker(wnd[4]);
  _vec2d W, H, K;
  p.triangleCorners(W, H, K);
  for (float fx : {0.2f, 0.5f, 0.8f})
    for (float fy : {0.3f, 0.5f, 0.7f}) {
      const _vec2d m{W.x + fx * (H.x - W.x) * (fy < 0.5f ? 2 * fy : 2 * (1 - fy)),
                     W.y + fy * (K.y - W.y)};
      float s, v, u, lv;
      p.triangleSatVal(float(m.x), float(m.y), s, v);
      _mlab::triangleCoords(W, H, K, m, &u, &lv);
      EXPECT_NEAR(u, s, 0.01f) << fx << " " << fy;
      EXPECT_NEAR(lv, 1 - v, 0.01f) << fx << " " << fy;
    }
}

// The colour panel's options popup toggles the recent colours and the
// recentring on zoom.
TEST_F(ColourStateTest, OptionsPopupTogglesTheColourPanelsSettings) {
  _wnd& o = wnd[17];
  o.x = 500, o.y = 100, o.popup = 1, o.shown = 1;
  createObj_Wndoptions(o);
  irf->optionsOwner = 4;
  notRealDrawFl = true;
  drawObjects_Wndoptions(o);
  notRealDrawFl = false;
  for (int i : {5, 13}) {
    const _cheackbtn& c = o.checkButtons[size_t(i)];
    ASSERT_TRUE(c.visible) << i;
    const uint8_t before = i == 5 ? colourState.showRecentColors : colourState.recentreOnZoom;
    wnd[4].dirty = 0;
    mousex = o.x + c.x + 5, mousey = o.y + c.y + 5;
    pen.penDown = 1;
    getMessage_Wndoptions(o, 513);
    pen.penDown = 0;
    getMessage_Wndoptions(o, 514);
    const uint8_t after = i == 5 ? colourState.showRecentColors : colourState.recentreOnZoom;
    EXPECT_NE(after, before) << i;
    EXPECT_EQ(wnd[4].dirty, 1) << i;
  }
}

