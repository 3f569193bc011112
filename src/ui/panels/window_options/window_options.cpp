// The window options popup: layout, drawing and input.
#include "ui/panels/window_options/window_options.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/brushes/category_strip.h"
#include "panels/colour_library.h"
#include "panels/colour_library_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "panels/reference/reference_panel.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/recent_brush_strip.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/wnd.h"

namespace {

// Sliders: 0 opacity, 1 item size, 2 zoom, 3 isolated layers opacity.
constexpr int kSliderParams[4] = {131, 173, 174, 247};
constexpr int kSliderTexts[4] = {229, 376, 46, 758};
constexpr int kCheckTexts[14] = {230, 231, 232, 437, 455, 557, 560, 700, 747, 748, 755, 756, 793, 827};
constexpr int kButtonTexts[8] = {255, 256, 257, 258, 356, 825, 828, 829};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

int ownerId() {
  return irf && irf->optionsOwner >= 0 && irf->optionsOwner < kWindowCount ? irf->optionsOwner : -1;
}

// The owner's three behaviour flags.
uint8_t* ownerFlag(_wnd& o, int k) {
  switch (k) {
    case 0: return &o.hoverOpaque;
    case 1: return &o.hoverZoom;
    default: return &o.zoomable;
  }
}

// The navigator's and the reference panel's own options: check buttons 4
// (the view frame, shown as its opposite), 7 (black and white) and 12 (live
// update), and for the reference its mirror list.
constexpr int kChkHideFrame = 4, kChkGrey = 7, kChkLive = 12;
// The colour panel's: the recent colours shown, zoom recentring on the colour.
constexpr int kChkRecentColours = 5, kChkRecentre = 13;
constexpr int kMirrorTexts[3] = {666, 665, 717};
constexpr int kTagMirror = 0;
// The Brushes panel's: the recent brushes shown, random folder colours, the
// side of its category strip and the brush list's view mode.
constexpr int kChkRecentBrushes = 6, kChkFolderColours = 7;
constexpr int kStripSideTexts[3] = {813, 846, 814};
constexpr int kViewModeTexts[4] = {816, 817, 818, 442};
constexpr int kTagStripSide = 0, kTagViewMode = 1;
constexpr int kBrushesWnd = 11;
// The Brush panel's section: reset to and save as the factory copy, clear
// the panel's slider hot keys, undo the reset, copy and paste the settings.
constexpr int kBrushWnd = 0;
constexpr int kBtnReset = 2, kBtnSaveDefault = 3, kBtnClearKeys = 4, kBtnUndoReset = 5, kBtnCopy = 6,
              kBtnPaste = 7;
// The Layers panel's: the row size and the isolate view's opacity, fitted
// thumbnails, hierarchy guides and automatic folder colours.
constexpr int kLayersWnd = 9;
constexpr int kSliderItemSize = 1, kSliderIsolate = 3;
constexpr int kChkFitThumbs = 3, kChkGuides = 10, kChkAutoFolders = 11;
// The mixing pad's: each stroke undone in mixing mode, picking the area's
// average.
constexpr int kPaletteWnd = 22;
constexpr int kChkAutoUndo = 8, kChkAreaPick = 9;
// The colour library's: the cell size and the recent colours strip (check 5).
constexpr int kColorlibWnd = 62;
// The colour every folder takes when automatic folder colours go off.
constexpr _rgba kPlainFolder{180, 180, 180, 255};

// The item size slider (parameter 173): the layer rows' height 40 v + 20 or
// the colour library's cell size 40 v + 15, read back from them.
bool readItemSize(_property& out) {
  float v;
  switch (ownerId()) {
    case kLayersWnd: v = float(listState.layerRowHeight - 20) / 40; break;
    case kColorlibWnd: v = float(collib.itemSize - 15) / 40; break;
    default: return false;
  }
  v = std::clamp(v, 0.0f, 1.0f);
  out = {v, v, 0, 1};
  return true;
}

void writeItemSize(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (ownerId() == kLayersWnd) {
    listState.layerRowHeight = int(40 * v + 20);
    markWndDirty(kLayersWnd);
  } else if (ownerId() == kColorlibWnd) {
    collib.itemSize = int(40 * v + 15);
    markWndDirty(kColorlibWnd);
  }
}

// The isolate view's opacity of the layers it sets aside (parameter 247);
// let go, a document in isolate view is composited again.
bool readIsolateOpacity(_property& out) {
  out = {viewset.isolateOpacity, viewset.isolateOpacity, 0, 1};
  return true;
}

void writeIsolateOpacity(float v) { viewset.isolateOpacity = std::clamp(v, 0.0f, 1.0f); }

void endIsolateOpacity() {
  if (doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen()) doc[cd].solo.onEndMoveOpacPolzun();
}

// The thumbnails of every layer of the current document, made again (with
// the GPU engine's copies of the current layer held back meanwhile).
void remakeThumbnails() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s < 0 || s >= kLayerSlots) continue;
    d.layers[s].makePreviewTexture(false);
  }
}

// Without automatic colours every folder of the open documents is grey.
void greyFolders() {
  if (!doc) return;
  for (int i = 1; i <= 9 && i < kDocumentCount; ++i) {
    _DOCUMENT& d = doc[i];
    if (!d.isOpen()) continue;
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (s >= 0 && s < kLayerSlots && d.layers[s].isFolder) d.layers[s].labelColor = kPlainFolder;
    }
  }
}

// The painting brush's settings were replaced: the brush change rebuilds
// what depends on them, and the brush settings panel shows them.
void brushSettingsChanged() {
  if (!brushf.empty() && numberOfBrushes > 0) selectCurrentBrush(currentBrush);
  markWndDirty(kBrushWnd);
}

uint8_t* viewOption(int owner, int check) {
  if (!irf) return nullptr;
  if (owner == 8) {
    if (check == kChkHideFrame) return &navigatorOptions.viewFrame;
    if (check == kChkGrey) return &irf->navigatorOption;
    if (check == kChkLive) return &navigatorOptions.liveUpdate;
  }
  if (owner == 37) {
    if (check == kChkGrey) return &irf->referenceOption;
    if (check == kChkLive) return &reference::options.liveUpdate;
  }
  return nullptr;
}

// A drop-down field after its label, showing the current choice.
void placeChoice(_cheack& field, int label, const std::wstring& choice, float W, float& y) {
  const std::wstring t = text(label);
  const float lw = getTextLengthW(t) + 10;
  if (!notRealDrawFl) drawText(5, y + drawState.fontSize, 1, irf->themeColors[kThemeBLACK], t);
  field.x = 5 + lw, field.y = y, field.w = std::max(20.0f, W - 10 - lw), field.h = 18;
  field.text = choice;
  field.draw();
  y += 23;
}

void placeButton(_wnd& w, _button& b, float& y) {
  b.w = getTextLengthW(b.text) + 20;
  b.h = 20;
  b.x = w.w / 2 - b.w / 2;
  b.y = y;
  y += b.h + 5;
}

// Check buttons that each switch one setting of the owner, which is then
// drawn again.
void toggleOptions(_wnd& w, _wnd& o, unsigned msg, std::initializer_list<std::pair<int, uint8_t*>> checks) {
  for (auto [i, flag] : checks) {
    if (!w.checkButtons[size_t(i)].visible || !w.checkButtons[size_t(i)].getMessage(msg)) continue;
    *flag = *flag ? 0 : 1;
    o.dirty = 1;
    w.dirty = 1;
  }
}

// The Brushes panel's section: its two checks and two drop-downs.
void brushesSection(_wnd& w, _wnd& o, unsigned msg) {
  toggleOptions(w, o, msg,
                {{kChkRecentBrushes, &recentStrip.on}, {kChkFolderColours, &brtool.randomFolderColors}});
  _combobox& combo = irf->combobox;
  if (w.items[0].y > -1000 && w.items[0].getMessage(msg)) {
    combo.Set(w.id, 170, kTagStripSide, int(mousex - 50), int(mousey - 20));
    for (int t : kStripSideTexts) combo.addItem(text(t));
    return;
  }
  if (w.items[1].y > -1000 && w.items[1].getMessage(msg)) {
    combo.Set(w.id, 220, kTagViewMode, int(mousex - 50), int(mousey - 20));
    for (int t : kViewModeTexts) combo.addItem(text(t));
    return;
  }
  if (msg != kMsgComboChosen || combo.owner != w.id || combo.result < 0) return;
  if (combo.tag == kTagStripSide) {
    // A strip moved to another side starts again at its default size.
    brushespanel::panel.position = std::clamp(combo.result, 0, 2);
    brushespanel::panel.thickness = 60;
    brushespanel::panel.scroll = 0;
    brushView.columnLayout = brushespanel::panel.position;
  } else if (combo.tag == kTagViewMode) {
    brushView.viewMode = std::clamp(combo.result, 0, 3);
    brushesPanelList().initForBrushes();
  } else {
    return;
  }
  o.dirty = 1;
  w.dirty = 1;
}

// The Brush panel's section: every button gets the message; a click acts.
void brushSection(_wnd& w, unsigned msg) {
  bool clicked[8] = {};
  for (int i = kBtnReset; i <= kBtnPaste; ++i) clicked[i] = w.buttons[size_t(i)].getMessage(msg);
  auto close = [&] {
    w.shown = 0;
    irf->modalOpen = 0;
  };
  if (clicked[kBtnReset] && brush) {
    brtool.onLoadDefaultBrush_forUndo();
    brush->loadDefaultBrush();
    brush->curPreset = -1;
    brushSettingsChanged();
    close();
  }
  if (clicked[kBtnSaveDefault] && brush) {
    brush->SaveDefaultBrush();
    close();
  }
  if (clicked[kBtnClearKeys]) {
    resetPolzunsHotkeys(kBrushWnd);
    savePolzunsKeys();
  }
  // The undo and the paste make the changed brush current again themselves.
  if (clicked[kBtnUndoReset] && brtool.undoDefaultAvailable()) brtool.doUndoDefaultBrush();
  if (clicked[kBtnCopy]) brtool.copyBrushSettingsToBuffer();
  if (clicked[kBtnPaste] && brtool.clipFull) brtool.pasteBrushSettingsFromBuffer();
  if (clicked[kBtnUndoReset] || clicked[kBtnCopy] || clicked[kBtnPaste]) w.dirty = 1;
}

}  // namespace

float wndoptionsWidth(int owner) {
  return owner == 0 || owner == 9 || owner == 11 || owner == 22 ? 260 : 200;
}

float wndoptionsHeight(int owner) {
  switch (owner) {
    // One row more while the reset of the current brush can be undone.
    case 0: return brtool.undoDefaultAvailable() ? 355 : 330;
    case 9: return 330;
    case 4: return 225;
    case 8: case 37: return 260;
    case 11: return 290;
    case 22: return 230;
    case 62: return 240;
    default: return 190;
  }
}

void createObj_Wndoptions(_wnd& w) {
  w.x = 1120, w.y = 620;
  w.shown = 0;
  w.popup = 1;
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
    w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
  }
  static std::wstring sliderNames[4];
  w.polzuns.assign(4, _polzun());
  for (int i = 0; i < 4; i++) {
    _polzun& s = w.polzuns[size_t(i)];
    s.window = static_cast<int16_t>(w.id);
    s.paramId = kSliderParams[i];
    s.index = i;
    sliderNames[i] = text(kSliderTexts[i]);
    s.name = &sliderNames[i];
    s.visible = i == 0 || i == 2;
    s.propsMenu = 0;
  }
  setSliderHook(kSliderParams[kSliderItemSize], {readItemSize, writeItemSize, nullptr});
  setSliderHook(kSliderParams[kSliderIsolate], {readIsolateOpacity, writeIsolateOpacity, endIsolateOpacity});
  w.checkButtons.assign(14, _cheackbtn());
  for (int i = 0; i < 14; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.text = text(kCheckTexts[i]);
    c.index = i;
    c.visible = i < 3;
    c.labelOffset = 4;
  }
  w.buttons.assign(8, _button());
  for (int i = 0; i < 8; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.hasText = 1;
    b.text = text(kButtonTexts[i]);
    b.icon = -1;
    b.index = i;
    b.visible = i < 2;
  }
  // Drop-down fields: item 0 the reference's mirror or the Brushes panel's
  // strip side, item 1 the brush list's view mode.
  w.items.assign(2, _cheack());
  for (int i = 0; i < 2; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id, c.index = i, c.checkable = 0, c.framed = 1, c.icon = 107;
    c.y = -10000;
  }
}

void drawObjects_Wndoptions(_wnd& w) {
  const int owner = ownerId();
  w.w = wndoptionsWidth(owner);
  w.h = wndoptionsHeight(owner);
  if (w.layoutOnly || owner < 0 || w.polzuns.size() < 4) return;
  _wnd& o = wnd[owner];
  const float W = w.w;
  const _rgbaf line = irf->themeColors[kThemeDARKWHITE];
  float y = 5;
  auto check = [&](int i, uint8_t on) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = 5, c.y = y, c.w = W - 10, c.h = 15, c.on = on, c.visible = 1;
    y += 20;
  };
  auto separator = [&] {
    drawRazdelitel(5, y, W - 5, y, line, 1);
    y += 5;
  };
  for (size_t i = 3; i < w.checkButtons.size(); ++i) w.checkButtons[i].visible = 0;
  check(0, *ownerFlag(o, 0));
  separator();
  auto slider = [&](int i) {
    _polzun& s = w.polzuns[size_t(i)];
    s.x = 15, s.y = y, s.w = W - 30, s.h = 20, s.visible = 1;
    y += 25;
  };
  for (int i : {kSliderItemSize, kSliderIsolate}) {
    w.polzuns[size_t(i)].visible = 0;
    w.polzuns[size_t(i)].y = -10000;
  }
  slider(0);
  slider(2);
  check(1, *ownerFlag(o, 1));
  separator();
  check(2, *ownerFlag(o, 2));
  placeButton(w, w.buttons[0], y);
  placeButton(w, w.buttons[1], y);
  for (_cheack& c : w.items) c.y = -10000;
  if (owner == 4) {
    separator();
    check(kChkRecentColours, colourState.showRecentColors);
    check(kChkRecentre, colourState.recentreOnZoom);
  }
  if (owner == 8 || owner == 37) {
    separator();
    if (owner == 8) check(kChkHideFrame, !navigatorOptions.viewFrame);
    check(kChkGrey, *viewOption(owner, kChkGrey));
    if (owner == 37 && !w.items.empty()) {
      _cheack& mirror = w.items[0];
      const std::wstring label = text(716);
      const float lw = getTextLengthW(label) + 10;
      drawText(5, y + drawState.fontSize, 1, irf->themeColors[kThemeBLACK], label);
      mirror.x = 5 + lw, mirror.y = y, mirror.w = W - 10 - lw, mirror.h = 18;
      mirror.text = text(kMirrorTexts[std::clamp(reference::options.mirrorMode, 0, 2)]);
      mirror.draw();
      y += 23;
    }
    check(kChkLive, *viewOption(owner, kChkLive));
  }
  if (owner == kBrushesWnd && w.items.size() >= 2) {
    separator();
    w.checkButtons[size_t(kChkFolderColours)].text = text(756);
    check(kChkRecentBrushes, recentStrip.on);
    check(kChkFolderColours, brtool.randomFolderColors);
    placeChoice(w.items[0], 812, text(kStripSideTexts[std::clamp(brushespanel::panel.position, 0, 2)]), W, y);
    placeChoice(w.items[1], 815, text(kViewModeTexts[std::clamp(brushView.viewMode, 0, 3)]), W, y);
  } else {
    w.checkButtons[size_t(kChkGrey)].text = text(kCheckTexts[kChkGrey]);
  }

  if (owner == kLayersWnd) {
    separator();
    slider(kSliderItemSize);
    check(kChkFitThumbs, viewset.fitThumbnailToContent);
    check(kChkGuides, listState.hierarchyGuides);
    check(kChkAutoFolders, listState.autoFolderColours);
    slider(kSliderIsolate);
  }
  if (owner == kPaletteWnd) {
    separator();
    check(kChkAutoUndo, mixingpad::mixer.autoUndo);
    check(kChkAreaPick, mixingpad::mixer.areaPick);
  }
  if (owner == kColorlibWnd) {
    separator();
    slider(kSliderItemSize);
    check(kChkRecentColours, collibpanel::state.showRecentColorsLib);
  }

  // The Brush section; the undo of a reset only while the reset brush is
  // current, the paste button dimmed while the clipboard is empty.
  for (int i = 2; i < 8; i++) w.buttons[size_t(i)].visible = 0;
  if (owner == kBrushWnd) {
    separator();
    for (int i : {kBtnReset, kBtnSaveDefault, kBtnClearKeys, kBtnUndoReset, kBtnCopy, kBtnPaste}) {
      if (i == kBtnUndoReset && !brtool.undoDefaultAvailable()) continue;
      w.buttons[size_t(i)].visible = 1;
      placeButton(w, w.buttons[size_t(i)], y);
    }
    w.buttons[size_t(kBtnPaste)].textColor =
        irf->themeColors[brtool.clipFull ? kThemeBLACK : kThemeDARKBLACK];
  }
  w.drawWidgets();
  for (_cheackbtn& c : w.checkButtons) c.draw();
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Wndoptions(_wnd& w, unsigned msg) {
  const int owner = ownerId();
  if (owner < 0 || w.polzuns.size() < 4 || w.checkButtons.size() < 3 || w.buttons.size() < 8)
    return;
  _wnd& o = wnd[owner];
  // A number being typed into a slider takes the keys first.
  w.sliderEditor.owner = w.id;
  if (w.sliderEditor.active()) {
    if (msg == kMsgCancel) {
      w.sliderEditor.confirm();
    } else {
      w.sliderEditor.getMessage(msg);
      if (msg != kMsgLeftDown) return;
    }
  }
  w.polzuns[0].getMessage(msg);
  w.polzuns[2].getMessage(msg);
  if (msg == kMsgCancel) {
    w.shown = 0;
    irf->modalOpen = 0;
    return;
  }
  for (int i = 0; i < 3; i++)
    if (w.checkButtons[size_t(i)].getMessage(msg)) {
      *ownerFlag(o, i) = w.checkButtons[size_t(i)].on;
      o.dirty = 1;
      w.dirty = 1;
    }
  if (w.buttons[0].getMessage(msg)) {
    o.zoom = 1;
    const float s = Scale(owner);
    o.w = std::min(o.w, o.texW / s);
    o.h = std::min(o.h, o.texH / s);
    o.dirty = 1;
    if (o.dock >= 0 && o.dock < 6) irf->margs[o.dock].placeWnds();
    w.dirty = 1;
  }
  if (w.buttons[1].getMessage(msg)) o.resetColors();
  if (owner == 4)
    toggleOptions(w, o, msg,
                  {{kChkRecentColours, &colourState.showRecentColors}, {kChkRecentre, &colourState.recentreOnZoom}});
  for (int i : {kChkHideFrame, kChkGrey, kChkLive}) {
    uint8_t* v = viewOption(owner, i);
    if (!v || !w.checkButtons[size_t(i)].visible || !w.checkButtons[size_t(i)].getMessage(msg)) continue;
    *v = *v ? 0 : 1;
    o.dirty = 1;
    w.dirty = 1;
  }
  if (owner == 37 && !w.items.empty()) {
    _combobox& combo = irf->combobox;
    if (w.items[0].y > -1000 && w.items[0].getMessage(msg)) {
      combo.Set(w.id, 200, kTagMirror, int(mousex - 50), int(mousey - 20));
      for (int t : kMirrorTexts) combo.addItem(text(t));
    }
    if (msg == kMsgComboChosen && combo.owner == w.id && combo.tag == kTagMirror && combo.result >= 0) {
      reference::options.mirrorMode = std::clamp(combo.result, 0, 2);
      o.dirty = 1;
      w.dirty = 1;
    }
  }
  if (owner == kBrushesWnd && w.items.size() >= 2) brushesSection(w, o, msg);
  if (owner == kLayersWnd || owner == kColorlibWnd) w.polzuns[size_t(kSliderItemSize)].getMessage(msg);
  if (owner == kLayersWnd) {
    w.polzuns[size_t(kSliderIsolate)].getMessage(msg);
    auto clicked = [&](int i) {
      return w.checkButtons[size_t(i)].visible && w.checkButtons[size_t(i)].getMessage(msg);
    };
    bool changed = false;
    if (clicked(kChkFitThumbs)) {
      viewset.fitThumbnailToContent ^= 1;
      remakeThumbnails();
      changed = true;
    }
    if (clicked(kChkGuides)) {
      listState.hierarchyGuides ^= 1;
      changed = true;
    }
    if (clicked(kChkAutoFolders)) {
      listState.autoFolderColours ^= 1;
      if (!listState.autoFolderColours) greyFolders();
      changed = true;
    }
    if (changed) o.dirty = 1, w.dirty = 1;
  }
  if (owner == kPaletteWnd)
    toggleOptions(w, o, msg,
                  {{kChkAutoUndo, &mixingpad::mixer.autoUndo}, {kChkAreaPick, &mixingpad::mixer.areaPick}});
  if (owner == kColorlibWnd)
    toggleOptions(w, o, msg, {{kChkRecentColours, &collibpanel::state.showRecentColorsLib}});
  if (owner == kBrushWnd) brushSection(w, msg);
}
