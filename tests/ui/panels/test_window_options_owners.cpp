// The owner sections of the window options popup: the Brush panel's
// (reset to and save as the factory copy, the undo of a reset, clearing the
// slider keys, the settings clipboard), the Layers panel's, the mixing
// pad's and the colour library's, clicked through the popup as the artist
// does.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../document/layer_fixture.h"
#include "../../library/library_test_support.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/colour_library.h"
#include "panels/colour_library_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

using namespace libtest;

// The pointer's part, shared by both fixtures: clicks at screen pixels
// through the interface's message routing to the active window.
struct OptionsPointer {
  _wacom pen;
  _wacom* savedWacom = nullptr;
  void begin() {
    savedWacom = wacom;
    wacom = &pen;
  }
  void end() { wacom = savedWacom; }
  void click(float x, float y) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = mousestartx = x, mousey = mousestarty = y;
    pen.penDown = 1;
    irf->sendMessage(kMsgLeftDown);
    pen.penDown = 0;
    irf->sendMessage(kMsgLeftUp);
  }
};

bool sameRgba(const _rgbaf& a, const _rgbaf& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The popup's layout pass, as a frame makes it.
void layOutOptionsPopup() {
  notRealDrawFl = true;
  wndRow(17).draw(wnd[17]);
  notRealDrawFl = false;
}

// The bottom of the lowest control the popup shows.
float lowestOptionsControl(const _wnd& p) {
  float bottom = 0;
  for (const _button& b : p.buttons)
    if (b.visible) bottom = std::max(bottom, b.y + b.h);
  for (const _cheackbtn& c : p.checkButtons)
    if (c.visible) bottom = std::max(bottom, c.y + c.h);
  for (const _polzun& s : p.polzuns)
    if (s.visible) bottom = std::max(bottom, s.y + s.h);
  return bottom;
}

// ---- The Brush panel's section ----------------------------------------------------

enum { kBrushA = 0, kBrushB = 1 };

class WndOptionsBrushSection : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    registerWindowKinds();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    pointer.begin();
    tool = maintool = kToolBrush;
    listState = _liststate();
    brushView = _brushlistview();
    brushesPanelList().grid = 0;  // the list in rows, whatever a test before left
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    brtool.clipFull = 0, brtool.clipPartnerIndex = -1, brtool.undoBrush = -1;
    makeCategory();
    fs::create_directories(userFolder() / "Data");
    // The brush settings panel, the Brushes panel beside it, the popup.
    for (int id : {0, 11, 17}) irf->createWnd(id);
    _wnd& settingsPanel = wnd[0];
    settingsPanel.x = 400, settingsPanel.y = 100, settingsPanel.w = 260, settingsPanel.captionH = 23;
    settingsPanel.shown = 1;
    _wnd& list = wnd[11];
    list.x = 100, list.y = 100, list.w = 248, list.h = 493, list.captionH = 23, list.shown = 1;
  }
  void TearDown() override {
    setWndSheets(11, nullptr, 0);
    brushesPanelList().setBrushItems(nullptr, 0);
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    pointer.end();
    brtool.clipFull = 0, brtool.clipPartnerIndex = -1, brtool.undoBrush = -1;
    LibraryTest::TearDown();
  }
  // Category "7": brushes A and B, their ".dat" files written.
  void makeCategory() {
    brgroups.groups.assign(1, _brushgroup{});
    brgroups.count = 1;
    brgroups.groups[0].folder = L"7";
    fs::create_directories(settings() / "7");
    brushf.assign(2, _brush{});
    numberOfBrushes = 2;
    for (int i = 0; i < 2; i++) {
      _brush& b = brushf[size_t(i)];
      b.group = 0, b.arrange = i, b.name = std::wstring(1, wchar_t(L'A' + i));
      b.relPath = L"7/" + std::to_wstring(1000000 + i);
      b.fullPath = (settings() / fs::path(b.relPath)).wstring();
      b.getWri();
      b.uniqueId = b.resId;
      b.saveBrush((b.fullPath + L".dat").c_str());
    }
    currentGroup = 0;
    selectCurrentBrush(kBrushA);
  }
  // A click on brush i's row of the Brushes panel.
  void choose(int i) {
    tool = maintool = kToolBrush;
    notRealDrawFl = true;
    wndRow(11).draw(wnd[11]);
    notRealDrawFl = false;
    const _sheet& l = brushesPanelList();
    const _itembrush& r = l.brushItems[i];
    irf->activeWnd = 11;
    pointer.click(100 + l.x + r.x + r.width / 2, 100 + l.y + r.y + r.height / 2);
    ASSERT_EQ(currentBrush, i);
  }
  // The options button of the brush settings panel's caption.
  _wnd& openOptions() {
    _wnd& o = wnd[0];
    notRealDrawFl = true;
    o.drawCaption();
    notRealDrawFl = false;
    const _button& b = o.buttons[2];
    irf->activeWnd = 0;
    pointer.click(o.x + b.x + b.w / 2, o.y + b.y + b.h / 2);
    EXPECT_TRUE(wnd[17].shown);
    EXPECT_EQ(irf->optionsOwner, 0);
    layOutOptionsPopup();
    return wnd[17];
  }
  // A click on button i of the open popup.
  void press(int i) {
    _wnd& p = wnd[17];
    layOutOptionsPopup();
    const _button& b = p.buttons[size_t(i)];
    ASSERT_TRUE(b.visible) << i;
    irf->activeWnd = 17;
    pointer.click(p.x + b.x + b.w / 2, p.y + b.y + b.h / 2);
  }
  OptionsPointer pointer;
};

enum { kOptReset = 2, kOptSaveDefault = 3, kOptClearKeys = 4, kOptUndoReset = 5, kOptCopy = 6, kOptPaste = 7 };

TEST_F(WndOptionsBrushSection, CopyOnOneBrushPasteOnAnother) {
  _brush& a = brushf[kBrushA];
  _brush& b = brushf[kBrushB];
  a.size.val = 40, a.opacity.val = 0.3f, a.spacing.val = 0.7f;
  b.size.val = 10, b.opacity.val = 0.9f, b.spacing.val = 0.1f;
  b.hotkey.key[0] = 9;
  a.labelColor = _rgbaf{255, 0, 0, 255};

  _wnd& p = openOptions();
  EXPECT_EQ(p.h, 330);
  EXPECT_FALSE(p.buttons[kOptUndoReset].visible) << "no reset to undo yet";
  EXPECT_TRUE(p.buttons[kOptPaste].visible);
  EXPECT_TRUE(sameRgba(p.buttons[kOptPaste].textColor, irf->themeColors[kThemeDARKBLACK]))
      << "paste is dimmed while the clipboard is empty";
  // Paste with nothing copied changes nothing.
  press(kOptPaste);
  EXPECT_EQ(a.size.val, 40);
  press(kOptCopy);
  EXPECT_TRUE(p.shown) << "copying keeps the popup open";
  layOutOptionsPopup();
  EXPECT_TRUE(sameRgba(p.buttons[kOptPaste].textColor, irf->themeColors[kThemeBLACK]));
  irf->sendMessage(kMsgCancel);
  EXPECT_FALSE(p.shown);

  choose(kBrushB);
  openOptions();
  b.savePending = 0;
  press(kOptPaste);
  EXPECT_EQ(currentBrush, kBrushB);
  EXPECT_EQ(brush, &brushf[kBrushB]);
  EXPECT_EQ(b.size.val, 40);
  EXPECT_FLOAT_EQ(b.opacity.val, 0.3f);
  EXPECT_FLOAT_EQ(b.spacing.val, 0.7f);
  // The brush keeps what is its own, and is written with the next save.
  EXPECT_EQ(b.name, L"B");
  EXPECT_EQ(b.arrange, 1);
  EXPECT_EQ(b.hotkey.key[0], 9);
  EXPECT_TRUE(sameRgba(b.labelColor, _rgbaf{180, 180, 180, 255})) << "and its colour label";
  EXPECT_EQ(b.savePending, 1);
  EXPECT_TRUE(wnd[0].dirty) << "the brush settings panel shows the pasted settings";
  EXPECT_EQ(a.size.val, 40);

  // A paste takes the copy made last.
  b.size.val = 12;
  press(kOptCopy);
  choose(kBrushA);
  openOptions();
  press(kOptPaste);
  EXPECT_EQ(a.size.val, 12);
}

TEST_F(WndOptionsBrushSection, ResetToTheFactoryCopyAndItsUndo) {
  _brush& b = brushf[kBrushB];
  choose(kBrushB);
  b.size.val = 25;
  _wnd& p = openOptions();
  press(kOptSaveDefault);
  EXPECT_FALSE(p.shown) << "saving closes the popup";
  ASSERT_TRUE(fs::exists(settings() / "7" / "Default" / "1000001.dat"));

  b.size.val = 70;
  b.curPreset = 0;
  b.presets.resize(1);
  openOptions();
  press(kOptReset);
  EXPECT_FALSE(p.shown) << "a reset closes the popup";
  EXPECT_EQ(b.size.val, 25);
  EXPECT_EQ(b.curPreset, -1);
  EXPECT_EQ(b.presets.size(), 1u) << "the presets stay";

  // While the reset brush is current the popup offers the undo, one row
  // taller, with every button inside it.
  openOptions();
  EXPECT_EQ(p.h, 355);
  ASSERT_TRUE(p.buttons[kOptUndoReset].visible);
  EXPECT_GT(p.buttons[kOptUndoReset].y, p.buttons[kOptClearKeys].y);
  EXPECT_LT(p.buttons[kOptUndoReset].y, p.buttons[kOptCopy].y);
  EXPECT_LE(lowestOptionsControl(p), p.h);
  press(kOptUndoReset);
  EXPECT_EQ(b.size.val, 70);
  EXPECT_EQ(b.savePending, 1);

  // The undo belongs to B: with A current it is not offered.
  irf->sendMessage(kMsgCancel);
  choose(kBrushA);
  openOptions();
  EXPECT_EQ(p.h, 330);
  EXPECT_FALSE(p.buttons[kOptUndoReset].visible);
  EXPECT_LE(lowestOptionsControl(p), p.h);
}

TEST_F(WndOptionsBrushSection, ClearingTheSliderKeysOfTheBrushPanel) {
  ASSERT_FALSE(wnd[0].polzuns.empty());
  _polzun& s = wnd[0].polzuns[0];
  s.keyMinus.key[0] = kKeyA;
  s.keyPlus.key[0] = kKeyB;
  s.digitsOn = 1;
  openOptions();
  press(kOptClearKeys);
  EXPECT_EQ(s.keyMinus.key[0], kNoKey);
  EXPECT_EQ(s.keyPlus.key[0], kNoKey);
  EXPECT_EQ(s.digitsOn, 0);
  EXPECT_TRUE(fs::exists(userFolder() / "Data" / "sliderskeys.dat")) << "the cleared keys are kept";
}

// ---- The Layers panel's, the mixing pad's and the colour library's ----------------

class WndOptionsPanelSections : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    registerWindowKinds();
    irf = new _INTERFACE;
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    pointer.begin();
    tool = maintool = kToolBrush;
    listState = _liststate();
    viewset = _viewsettings{};
    collib.itemSize = 25;
    collibpanel::state = collibpanel::_panelstate();
    mixingpad::mixer.autoUndo = 1, mixingpad::mixer.areaPick = 0;
    irf->createWnd(17);
    _wnd& p = wnd[17];
    p.x = 100, p.y = 100, p.shown = 1;
    irf->modalOpen = 1;
  }
  void TearDown() override {
    delete irf;
    irf = nullptr;
    pointer.end();
    listState = _liststate();
    viewset = _viewsettings{};
    collib.itemSize = 25;
    collibpanel::state = collibpanel::_panelstate();
    mixingpad::mixer.autoUndo = 1, mixingpad::mixer.areaPick = 0;
    LayerFixture::TearDown();
  }
  _wnd& optionsOf(int owner) {
    irf->optionsOwner = owner;
    wnd[owner].shown = 1;
    wnd[owner].dirty = 0;
    layOutOptionsPopup();
    return wnd[17];
  }
  void clickCheck(int i) {
    layOutOptionsPopup();
    const _cheackbtn& c = wnd[17].checkButtons[size_t(i)];
    ASSERT_TRUE(c.visible) << i;
    irf->activeWnd = 17;
    pointer.click(100 + c.x + 3, 100 + c.y + 3);
  }
  // A click on slider i's track at the fraction given.
  void setSlider(int i, float fraction) {
    layOutOptionsPopup();
    const _polzun& s = wnd[17].polzuns[size_t(i)];
    ASSERT_TRUE(s.visible) << i;
    irf->activeWnd = 17;
    pointer.click(100 + s.trackX + s.trackLength * fraction, 100 + s.trackY + 1);
  }
  // The alpha of the middle pixel of the right half of a layer's thumbnail.
  int thumbnailAlphaRight(const _layer& l) {
    std::vector<uint8_t> px(128 * 128 * 4);
    glBindTexture(GL_TEXTURE_2D, l.previewTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px[(size_t(64) * 128 + 96) * 4 + 3];
  }
  OptionsPointer pointer;
};

TEST_F(WndOptionsPanelSections, SizesFitTheirControls) {
  build({{"bg", 'l'}});
  struct Case {
    int owner;
    float w, h;
  };
  for (const Case c : {Case{9, 260, 330}, Case{22, 260, 230}, Case{62, 200, 240}}) {
    _wnd& p = optionsOf(c.owner);
    EXPECT_EQ(p.w, c.w) << c.owner;
    EXPECT_EQ(p.h, c.h) << c.owner;
    EXPECT_LE(lowestOptionsControl(p), p.h) << c.owner;
  }
  // Each section shows its own controls only.
  _wnd& p = optionsOf(22);
  EXPECT_FALSE(p.polzuns[1].visible);
  EXPECT_FALSE(p.checkButtons[3].visible);
  EXPECT_TRUE(p.checkButtons[8].visible);
  optionsOf(9);
  EXPECT_TRUE(p.polzuns[1].visible);
  EXPECT_TRUE(p.polzuns[3].visible);
  EXPECT_FALSE(p.checkButtons[8].visible);
  optionsOf(62);
  EXPECT_TRUE(p.polzuns[1].visible);
  EXPECT_FALSE(p.polzuns[3].visible);
}

TEST_F(WndOptionsPanelSections, LayersRowsGuidesFolderColoursAndIsolateOpacity) {
  build({{"bg", 'l'}, {"F1", 'f'}, {"in", 'l', "F1"}, {"F2", 'f'}});
  // A second open document with a folder of its own.
  doc[2].init(256, 256, 0);
  doc[2].layers[5].init(256, 256, 5);
  doc[2].layers[5].arrange = 0;
  doc[2].layers[5].isFolder = 1;
  doc[2].layersCount = 1;
  const _rgba red{200, 30, 30, 255};
  for (_layer* l : {&L("bg"), &L("F1"), &L("F2"), &doc[2].layers[5]}) l->labelColor = red;

  _wnd& o = wnd[9];
  optionsOf(9);
  // The row size: 20 + 40 x the value.
  setSlider(1, 0.5f);
  EXPECT_NEAR(listState.layerRowHeight, 40, 1);
  setSlider(1, 0.25f);
  EXPECT_NEAR(listState.layerRowHeight, 30, 1);
  EXPECT_TRUE(o.dirty);
  // The isolate view's opacity of the layers it sets aside.
  setSlider(3, 0.75f);
  EXPECT_NEAR(viewset.isolateOpacity, 0.75f, 0.02f);

  clickCheck(10);
  EXPECT_EQ(listState.hierarchyGuides, 1);
  // Automatic folder colours on, then off: every folder of every open
  // document is grey at once.
  clickCheck(11);
  EXPECT_EQ(listState.autoFolderColours, 1);
  clickCheck(11);
  EXPECT_EQ(listState.autoFolderColours, 0);
  const _rgba grey{180, 180, 180, 255};
  for (_layer* f : {&L("F1"), &L("F2"), &doc[2].layers[5]}) EXPECT_EQ(f->labelColor.packed(), grey.packed());
  EXPECT_EQ(L("bg").labelColor.packed(), red.packed()) << "a layer keeps its label";
}

TEST_F(WndOptionsPanelSections, FittedThumbnailsAreMadeAgainAtOnce) {
  build({{"bg", 'l'}, {"corner", 'l'}});
  // Content in the top left quarter of the canvas only.
  fillTiles(L("corner"), {{0, 0}});
  L("corner").calculateMinmaxtileAll();
  L("corner").makePreviewTexture();
  ASSERT_NE(L("corner").previewTexture, 0u);
  EXPECT_EQ(thumbnailAlphaRight(L("corner")), 0) << "the whole canvas: the right half is empty";
  optionsOf(9);
  clickCheck(3);
  EXPECT_EQ(viewset.fitThumbnailToContent, 1);
  EXPECT_EQ(thumbnailAlphaRight(L("corner")), 255) << "fitted to the content, which fills it";
  clickCheck(3);
  EXPECT_EQ(viewset.fitThumbnailToContent, 0);
  EXPECT_EQ(thumbnailAlphaRight(L("corner")), 0);
}

TEST_F(WndOptionsPanelSections, MixingPadAndColourLibrarySettings) {
  build({{"bg", 'l'}});
  optionsOf(22);
  clickCheck(8);
  EXPECT_EQ(mixingpad::mixer.autoUndo, 0);
  clickCheck(9);
  EXPECT_EQ(mixingpad::mixer.areaPick, 1);
  EXPECT_TRUE(wnd[22].dirty);

  optionsOf(62);
  // The cell size: 15 + 40 x the value.
  setSlider(1, 0.5f);
  EXPECT_NEAR(collib.itemSize, 35, 1);
  EXPECT_EQ(listState.layerRowHeight, 40) << "the layer rows keep their height";
  clickCheck(5);
  EXPECT_EQ(collibpanel::state.showRecentColorsLib, 0);
  EXPECT_TRUE(wnd[62].dirty);
}

}  // namespace
