// The quick-export options window: layout, drawing and input, and the
// fading result message of quick export.
#include "ui/panels/export_options/export_options.h"

#include <algorithm>
#include <cmath>

#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/file_choosers.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// Lays out, draws and runs the quick-export options window, with the global fastexport as the one
// holder of the settings. A draw pass first places the widgets from those settings, and message
// handling then offers input to widgets at those places and writes the answers back. Drop-down
// choices arrive later as separate messages, matched by owner and tag. gOpener decides which
// bottom buttons exist and what a confirm does. The hooks set during creation let the export code
// open, close and read the window, and a separate method draws the fading result text.
constexpr float kWidth = 585, kHeight = 710;
// Drop-down tags.
constexpr int kTagExists = 9, kTagNewPreset = 11, kTagPreset = 12, kTagFormat = 28, kTagSize = 120;
// Items.
constexpr int kItemFormat = 8, kItemExists = 9, kItemPreset = 10, kItemSize = 11;
// Buttons.
constexpr int kBtnFolder = 0, kBtnOk = 1, kBtnCancel = 2, kBtnPicture = 3, kBtnNewPreset = 4,
              kBtnDeletePreset = 5, kBtnLayers = 6;
// Check buttons 0..3 the destination; then these.
constexpr int kChkAskFirst = 4, kChkShowResult = 5, kChkFit = 6, kChkVisible = 7;
// Number fields.
constexpr int kFieldWidth = 8, kFieldHeight = 9, kFieldGap = 10;

int gOpener = 0;
// Set by the first full layout, which centres the window; later layouts leave its position alone.
bool gPlaced = false;

// Gives an empty string while no localisation is loaded, so widgets can be built without one.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

_wnd* window() { return wnd ? &wnd[kWndExportopt] : nullptr; }

bool shown() {
  const _wnd* w = window();
  return w && w->shown;
}

// Indexed by sizeMode. The drop-down is filled in this same order, so the picked row number is
// stored directly as the mode; reordering one means reordering both.
constexpr int kSizeTexts[6] = {103, 830, 833, 540, 838, 839};

// Mode 3 takes both dimensions, 4 the width alone and 5 the height alone.
bool usesWidth(int m) { return m == 3 || m == 4; }
bool usesHeight(int m) { return m == 3 || m == 5; }
// Modes 1 and 2 show the gap at once, while 3 to 5 need fitToSize as well: mode 4 with the fit box
// off has a width field but no gap field.
bool showsGap(const _fastexport& f) {
  return f.sizeMode == 1 || f.sizeMode == 2 || (f.sizeMode >= 3 && f.sizeMode <= 5 && f.fitToSize);
}

// Sets the text and the parsed number together, so the field shows and holds the same value.
// Needed after any outside change, because drawing places the fields but does not refill them.
void writeNumberFields(_wnd& w) {
  if (w.edits.size() < 11) return;
  w.edits[kFieldWidth].text = std::to_wstring(fastexport.customWidth);
  w.edits[kFieldHeight].text = std::to_wstring(fastexport.customHeight);
  w.edits[kFieldGap].text = std::to_wstring(fastexport.gap);
  w.edits[kFieldWidth].number = float(fastexport.customWidth);
  w.edits[kFieldHeight].number = float(fastexport.customHeight);
  w.edits[kFieldGap].number = float(fastexport.gap);
}

// Refills the typed text of the eight name components; fields 0..7 line up with comps 0..7.
void writeComponentFields(_wnd& w) {
  if (w.edits.size() < 8) return;
  for (int k = 0; k < 8; ++k) w.edits[size_t(k)].text = fastexport.comps[k].text;
}

// The opener is stored before the window appears, since the layout and the message handling both
// branch on it. The window reopens at its present position.
void show(int opener) {
  _wnd* w = window();
  if (!w || !irf) return;
  gOpener = opener;
  showMenuWnd(kWndExportopt, int(w->x), int(w->y));
  writeNumberFields(*w);
}

// Parks the field far above the window; the next layout that needs it gives it a real position
// again.
void hideField(_edit& e) { e.y = -10000; }

// True exports the whole picture, false the layers.
void exportNow(bool whole) { fastexport.doExport(0, false, whole); }

}  // namespace

int exportOptionsOpener() { return gOpener; }

// Also releases the modal flag, without which the interface would still count a modal window as
// open. Works when the window array does not exist yet.
void closeExportOptions() {
  gOpener = 0;
  if (_wnd* w = window()) w->shown = 0;
  if (irf) irf->modalOpen = 0;
}

// Keeps the current state: 0 after a close, but still 1 if the window is open for an export.
void _fastexport::showSettingsWnd() { show(gOpener); }

void createObj_Exportopt(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.caption = L"Export";
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
    w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
  }
  w.buttons.assign(7, _button());
  for (int i = 0; i < 7; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.hasText = 1;
    b.icon = -1;
  }
  w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].text = text(82);
  w.buttons[kBtnPicture].text = text(738);
  w.buttons[kBtnLayers].text = text(746);
  // These two carry icons in place of captions, undoing the text default set in the loop above.
  for (int i : {kBtnNewPreset, kBtnDeletePreset}) {
    w.buttons[size_t(i)].hasText = 0;
    w.buttons[size_t(i)].icon = i == kBtnNewPreset ? 161 : 4;
  }
  // In the order of the check button indexes: four destinations, then ask first, show result, fit
  // and visible layers.
  static constexpr int kCheckTexts[8] = {719, 720, 721, 722, 735, 743, 832, 845};
  w.checkButtons.assign(8, _cheackbtn());
  for (int i = 0; i < 8; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.text = text(kCheckTexts[i]);
    c.labelOffset = 4;
  }
  // Items 0..7 are the name components, four for the picture and four for the layers; 8..11 are
  // format, existing files, preset and size.
  makeListOpeners(w, 12);
  for (_cheack& c : w.items) c.text = L"Default";
  w.edits.assign(11, _edit());
  for (int i = 0; i < 11; ++i) {
    _edit& e = w.edits[size_t(i)];
    e.owner = w.id;
    e.index = i;
    e.h = 18;
    // Fields 0..7 take free text; 8..10 are whole numbers up to 15000, where width and height
    // start at 8 and the gap may be 0.
    if (i >= 8) {
      e.numeric = 1;
      e.integer = 1;
      e.minValue = i == kFieldGap ? 0 : 8;
      e.maxValue = 15000;
    }
  }
  // Static because the slider keeps a pointer to the name, which must outlive this call.
  static std::wstring qualityName;
  qualityName = text(742);
  w.polzuns.assign(1, _polzun());
  _polzun& q = w.polzuns[0];
  q.window = int16_t(w.id);
  q.paramId = 246;
  q.index = 0;
  q.name = &qualityName;
  q.propsMenu = 0;

  // A confirmed field reaches the settings through this callback, with the field index telling
  // which value changed.
  setEditApply(w.id, [](_edit& e) { fastexport.onEditConfirm(e.index, e.number); });
  _fastexporthooks& h = fastexport.hooks;
  h.showOptionsForExport = [] {
    if (irf) irf->closeMenuWnds();
    show(1);
  };
  // Reports -1 while the window is hidden, so a hidden window is distinct from the settings state
  // 0.
  h.optionsState = [] { return shown() ? gOpener : -1; };
  h.closeOptions = [] { closeExportOptions(); };
  // Returns false and leaves the output untouched when there is no window or no such field.
  h.fieldText = [](int k, std::wstring& out) {
    _wnd* ww = window();
    if (!ww || k < 0 || size_t(k) >= ww->edits.size()) return false;
    out = ww->edits[size_t(k)].text;
    return true;
  };
  h.settingsChanged = [] {
    if (_wnd* ww = window()) {
      writeComponentFields(*ww);
      writeNumberFields(*ww);
    }
  };
}

void drawObjects_Exportopt(_wnd& w) {
  w.w = kWidth, w.h = kHeight;
  // The code below indexes these lists by fixed numbers without further checks, so a window that
  // is not fully built stops here.
  if (!irf || w.buttons.size() < 7 || w.items.size() < 12 || w.edits.size() < 11 ||
      w.checkButtons.size() < 8 || w.polzuns.empty())
    return;
  // Centres the scaled size: in a 1920 by 1080 area at scale 1, x is (1920 - 585) / 2 = 667.5 and
  // y is (1080 - 710) / 2 = 185.
  if (!gPlaced) {
    gPlaced = true;
    const float s = Scale(w.id);
    w.x = (float(WindowWidth) - kWidth * s) / 2;
    w.y = (float(WindowHeight) - kHeight * s) / 2;
  }
  _fastexport& f = fastexport;
  const bool draw = !w.layoutOnly && !notRealDrawFl;
  const float W = w.w;
  const _rgbaf ink = theme(kThemeBLACK), line = theme(kThemeDARKWHITE);
  // Returns the width even when nothing is drawn, so a layout-only pass places the widgets exactly
  // where a drawing pass does.
  auto label = [&](float x, float y, const std::wstring& t) {
    if (draw) drawText(x, y, 1, ink, t);
    return getTextLengthW(t);
  };
  if (draw) drawText(11, 15, 1, ink, w.caption);

  // Row 1: format, quality, presets.
  float y = 25;
  const float formatEnd = 25 + label(25, y + 13, text(731));
  _cheack& format = w.items[kItemFormat];
  format.x = formatEnd + 10, format.y = y, format.w = 50;
  format.text = f.format == 1 ? L"jpg" : L"png";
  _polzun& quality = w.polzuns[0];
  // The quality slider belongs to jpg; for png it is hidden and also parked out of reach.
  quality.visible = f.format == 1;
  quality.x = format.x + format.w + 10, quality.y = y - 3, quality.w = 120, quality.h = 23;
  if (!quality.visible) quality.y = -10000;
  _button& del = w.buttons[kBtnDeletePreset];
  _button& add = w.buttons[kBtnNewPreset];
  // Placed from the right edge inwards: at width 585 the delete button is at 542, the add button
  // at 514, and the preset list runs from 414 to 504.
  del.x = W - 43, del.y = y, del.w = del.h = 18;
  add.x = del.x - 28, add.y = y, add.w = add.h = 18;
  _cheack& preset = w.items[kItemPreset];
  preset.x = add.x - 100, preset.y = y, preset.w = 90;
  preset.text = f.getCurPresetName();
  y += 18;

  // Advances y by 52 in total, drawn or not. The first header starts from y 43, puts its lines at
  // 55 and 75, and leaves y at 95.
  auto section = [&](int title) {
    y += 12;
    if (draw) {
      drawRazdelitel(15, y, W - 15, y, line, 1);
      const std::wstring t = text(title);
      drawText(W / 2 - getTextLengthW(t) / 2, y + 15, 1, ink, t);
      drawRazdelitel(15, y + 20, W - 15, y + 20, line, 1);
    }
    y += 40;
  };

  // Destination.
  section(729);
  for (int i = 0; i < 4; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = 15, c.y = y, c.h = 16, c.w = W - 30;
    c.on = f.destMode == i;
    const float cw = getTextLengthW(c.text);
    if (i == 1 || i == 2) {
      const std::wstring path = L"(" + (i == 1 ? f.getLastsavePath() : f.getSourcePath()) + L")";
      if (draw) drawTextFit(cw + 65, y + 13, 1, ink, path, W - cw - 80);
    }
    // The fourth destination is cut to its label so that it does not cover the folder button
    // beside it. That button's own text stays empty, because the path is drawn over it at the end.
    if (i == 3) {
      c.w = cw + 40;
      _button& b = w.buttons[kBtnFolder];
      b.x = cw + 60, b.y = y - 3, b.w = W - 15 - b.x, b.h = 22;
      b.text.clear();
    }
    y += 36;
  }
  const std::wstring chosen = L"(" + f.getAbsolutePath() + L")";

  // The two name templates.
  auto templateRows = [&](int first, bool whole) {
    // One template covers components first..first + 3, laid out 130 apart, so the columns begin at
    // 25, 155, 285 and 415.
    if (draw) drawText(25, y, 1, ink, f.getExampleFname(whole));
    y += 15;
    bool anyField = false;
    for (int k = first; k < first + 4; ++k) {
      _cheack& c = w.items[size_t(k)];
      c.x = 25 + float(k - first) * 130, c.y = y, c.w = 120;
      c.text = _fastexport::getCompnameByType(f.comps[k].type);
      _edit& e = w.edits[size_t(k)];
      // Type 2 is the typed text component, so only it gets an edit field under its list.
      if (f.comps[k].type == 2) {
        e.x = c.x, e.y = y + 24, e.w = 120, e.h = 18;
        anyField = true;
      } else {
        hideField(e);
      }
    }
    // The extra 24 make room for the line of edit fields when at least one component of this
    // template has one.
    y += anyField ? 50 : 26;
  };
  section(730);
  templateRows(0, true);
  section(739);
  _cheackbtn& visible = w.checkButtons[kChkVisible];
  visible.w = getTextLengthW(visible.text) + 40, visible.h = 16;
  // Sits at the right end of the example name's line, so it must be placed before templateRows
  // moves y on.
  visible.x = W - 30 - visible.w - 20, visible.y = y - 13;
  visible.on = f.visibleLayers;
  templateRows(4, false);

  // Size row.
  y += 20;
  const float sizeEnd = 25 + label(25, y + 13, text(7));
  _cheack& size = w.items[kItemSize];
  size.x = sizeEnd + 10, size.y = y, size.w = 120;
  // The range check keeps an unknown mode from reading past the six texts; it shows an empty
  // caption instead.
  size.text = f.sizeMode >= 0 && f.sizeMode < 6 ? text(kSizeTexts[f.sizeMode]) : std::wstring();
  const float after = size.x + size.w + 20;
  _edit& width = w.edits[kFieldWidth];
  _edit& height = w.edits[kFieldHeight];
  _edit& gapField = w.edits[kFieldGap];
  _cheackbtn& fit = w.checkButtons[kChkFit];
  // Hide everything first, then let the current mode bring back what it uses; otherwise fields of
  // the previous mode would stay in place.
  hideField(width), hideField(height), hideField(gapField);
  fit.y = -10000;
  if (f.sizeMode == 1 || f.sizeMode == 2) {
    const float lw = label(after, y + 13, text(831));
    gapField.x = after + lw + 10, gapField.y = y, gapField.w = 40;
  } else if (f.sizeMode >= 3 && f.sizeMode <= 5) {
    if (usesWidth(f.sizeMode)) width.x = after, width.y = y, width.w = 40;
    // The height keeps its own slot 45 to the right even when the width field is absent.
    if (usesHeight(f.sizeMode)) height.x = after + 45, height.y = y, height.w = 40;
    fit.x = after + 90, fit.y = y + 1, fit.h = 16, fit.w = W - 15 - fit.x;
    fit.on = f.fitToSize;
    if (f.fitToSize) {
      gapField.x = W - 90, gapField.y = y, gapField.w = 40;
      const float lw = getTextLengthW(text(831));
      label(gapField.x - 10 - lw, y + 13, text(831));
      // Shortens the check button to end 15 before the gap label, so their areas do not overlap.
      fit.w = gapField.x - 10 - lw - 15 - fit.x;
    }
  }
  y += 30;

  // Preferences.
  section(142);
  const float existsEnd = 25 + label(25, y + 13, text(732));
  _cheack& exists = w.items[kItemExists];
  exists.x = existsEnd + 10, exists.y = y, exists.w = 100;
  exists.text = text(f.existsMode == 0 ? 733 : 734);
  y += 36;
  for (int i : {kChkAskFirst, kChkShowResult}) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = 15, c.y = y, c.h = 16, c.w = W - 30;
    c.on = i == kChkAskFirst ? f.askFirst : f.showResult;
    y += 36;
  }

  // Bottom row.
  const float bottom = w.h - 40;
  // Park the four bottom buttons before placing those of the current state, so that the others are
  // neither drawn nor left at old positions.
  for (_button& b : w.buttons)
    if (b.index == kBtnOk || b.index == kBtnCancel || b.index == kBtnPicture || b.index == kBtnLayers)
      b.y = -10000, b.h = 25;
  // Caption plus 40, but at least 100: a caption 50 wide gives 100, one 80 wide gives 120.
  auto wide = [](const _button& b) { return std::max(100.0f, getTextLengthW(b.text) + 40); };
  _button& ok = w.buttons[kBtnOk];
  _button& cancel = w.buttons[kBtnCancel];
  _button& picture = w.buttons[kBtnPicture];
  _button& layers = w.buttons[kBtnLayers];
  if (gOpener == 0) {
    ok.x = 15, ok.y = bottom, ok.w = 100;
    picture.w = wide(picture), picture.x = W - 15 - picture.w, picture.y = bottom;
    layers.w = wide(layers), layers.x = picture.x - 10 - layers.w, layers.y = bottom;
  } else {
    // A pending export offers just its own kind, next to Cancel, with 10 on either side of the
    // window's middle.
    _button& e = f.pendingWhole ? picture : layers;
    e.w = wide(e), e.x = W / 2 - 10 - e.w, e.y = bottom;
    cancel.x = W / 2 + 10, cancel.y = bottom, cancel.w = 100;
  }

  if (!draw) {
    w.drawWidgets();
    return;
  }
  for (_cheack& c : w.items)
    if (c.y > -1000) c.draw();
  w.drawWidgets();
  for (_cheackbtn& c : w.checkButtons)
    if (c.y > -1000) c.draw();
  for (_button& b : w.buttons)
    if (b.y > -1000) b.draw();
  const _button& folderBtn = w.buttons[kBtnFolder];
  // Must follow the buttons, since the folder button would otherwise be painted over the path.
  drawTextFit(folderBtn.x + 5, folderBtn.y + 15, 1, ink, chosen, folderBtn.w - 10);
}

void getMessage_Exportopt(_wnd& w, unsigned msg) {
  if (!irf || w.buttons.size() < 7 || w.items.size() < 12 || w.edits.size() < 11 ||
      w.checkButtons.size() < 8 || w.polzuns.empty())
    return;
  _fastexport& f = fastexport;
  _combobox& combo = irf->combobox;
  // A dismissed list answers with a negative result, so it counts as no choice.
  const bool chosen = msg == kMsgComboChosen && combo.owner == w.id && combo.result >= 0;
  // Copied up front because the handlers below reopen the same shared drop-down while this message
  // is still being processed.
  const int tag = combo.tag, pick = combo.result;
  // The drop-down that answers has closed as a popup; this window is still
  // open and modal.
  if ((msg == kMsgComboChosen || msg == kMsgComboNamed) && combo.owner == w.id && w.shown)
    irf->modalOpen = 1;

  // A number being typed into the quality slider takes the keys first.
  w.sliderEditor.owner = w.id;
  if (w.sliderEditor.active()) {
    // Cancel ends the typing and keeps the window open; a second one closes the window.
    if (msg == kMsgCancel) {
      w.sliderEditor.confirm();
      return;
    }
    w.sliderEditor.getMessage(msg);
    // A left press goes on to the other widgets, so one click can leave the slider editor and
    // press something else.
    if (msg != kMsgLeftDown) return;
  }
  if (msg == kMsgCancel) {
    closeExportOptions();
    return;
  }
  // In the settings state a confirm just closes the window; in the export state it starts the
  // pending export.
  if (gOpener == 0) {
    if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) {
      closeExportOptions();
      return;
    }
    if (w.buttons[kBtnPicture].getMessage(msg)) return exportNow(true);
    if (w.buttons[kBtnLayers].getMessage(msg)) return exportNow(false);
  } else {
    _button& e = w.buttons[f.pendingWhole ? kBtnPicture : kBtnLayers];
    if (msg == kMsgConfirm || e.getMessage(msg)) return exportNow(f.pendingWhole);
    if (w.buttons[kBtnCancel].getMessage(msg)) {
      closeExportOptions();
      return;
    }
  }
  w.dirty = 1;

  // Format, quality and presets.
  if (f.format == 1) w.polzuns[0].getMessage(msg);
  // Opens the name prompt at the mouse; the preset is stored when the kMsgComboNamed answer comes
  // back with this tag.
  if (w.buttons[kBtnNewPreset].getMessage(msg))
    combo.SetNewfolder(w.id, int(mousex), int(mousey), kTagNewPreset);
  if (w.buttons[kBtnDeletePreset].getMessage(msg)) {
    const int i = f.getCurPresetId();
    if (i >= 0) f.presets.erase(f.presets.begin() + i);
  }
  if (msg == kMsgComboNamed && combo.owner == w.id && tag == kTagNewPreset && combo.result == 0 &&
      wnd && !wnd[kWndCombobox].edits.empty()) {
    // The name goes in before the copy so that the stored preset carries it. Adding f to the list
    // copies its preset part.
    f.presetName = wnd[kWndCombobox].edits[0].text;
    f.presets.push_back(f);
  }
  if (chosen && tag == kTagPreset && size_t(pick) < f.presets.size()) {
    // Replaces just the preset part of the settings. The edit fields hold their own text, so they
    // are refilled right after.
    static_cast<_fastexportpreset&>(f) = f.presets[size_t(pick)];
    writeComponentFields(w);
    writeNumberFields(w);
  }
  // Rows are added in preset order, which makes the picked row an index into presets. With no
  // presets the list stays closed.
  if (w.items[kItemPreset].getMessage(msg) && !f.presets.empty()) {
    openListUnder(w, kItemPreset, 150, kTagPreset);
    for (const _fastexportpreset& p : f.presets) combo.addItem(p.presetName);
  }

  // Templates.
  if (chosen && tag >= 0 && tag <= 3) f.comps[tag].type = pick == 9 ? 10 : pick;
  if (chosen && tag >= 4 && tag <= 7) f.comps[tag].type = pick;
  for (int k = 0; k < 8; ++k) {
    if (w.items[size_t(k)].getMessage(msg)) {
      openListUnder(w, k, 150, k);
      // The picture lists (k below 4) leave out kind 9, so their row 9 holds kind 10 and a pick of
      // 9 is stored as 10. The layer lists have all eleven kinds, and there the row is the kind.
      for (int kind = 0; kind <= 10; ++kind)
        if (k >= 4 || kind != 9) combo.addItem(_fastexport::getCompnameByType(kind));
    }
    if (f.comps[k].type == 2) w.edits[size_t(k)].getMessage(msg);
  }
  if (w.checkButtons[kChkVisible].getMessage(msg)) f.visibleLayers = !f.visibleLayers;

  // Size.
  if (w.items[kItemSize].getMessage(msg)) {
    openListUnder(w, kItemSize, 150, kTagSize);
    for (int t : kSizeTexts) combo.addItem(text(t));
  }
  if (chosen && tag == kTagSize) f.sizeMode = pick;
  if (f.sizeMode >= 3 && f.sizeMode <= 5 && w.checkButtons[kChkFit].getMessage(msg))
    f.fitToSize = !f.fitToSize;
  // The fields get input under the same conditions that place them in the layout; change both
  // together.
  if (f.sizeMode != 0 && showsGap(f)) w.edits[kFieldGap].getMessage(msg);
  if (usesWidth(f.sizeMode)) w.edits[kFieldWidth].getMessage(msg);
  if (usesHeight(f.sizeMode)) w.edits[kFieldHeight].getMessage(msg);
  // Rows count from 0 but formats from 1: jpg is row 0 and format 1, png row 1 and format 2.
  if (chosen && tag == kTagFormat) f.format = pick + 1;
  if (w.items[kItemFormat].getMessage(msg)) {
    openListUnder(w, kItemFormat, 50, kTagFormat);
    combo.addItem(L"jpg");
    combo.addItem(L"png");
  }
  if (chosen && tag == kTagExists) f.existsMode = pick;
  if (w.items[kItemExists].getMessage(msg)) {
    openListUnder(w, kItemExists, 130, kTagExists);
    combo.addItem(text(733));
    combo.addItem(text(734));
  }

  // Destination and preferences.
  for (int i = 0; i < 4; ++i)
    if (w.checkButtons[size_t(i)].getMessage(msg)) f.destMode = i;
  if (w.checkButtons[kChkAskFirst].getMessage(msg)) f.askFirst = !f.askFirst;
  if (w.checkButtons[kChkShowResult].getMessage(msg)) f.showResult = !f.showResult;
  if (w.buttons[kBtnFolder].getMessage(msg)) f.folder = chooseFolderDialog();
}

// ---- The result message ----------------------------------------------------------

void _fastexport::drawShowRes() {
  if (!showResult || !resShow || !irf || !wnd) return;
  // The cube keeps the message nearly solid for long and then drops it fast: a timer of 0.5 gives
  // 0.875, and 0.9 gives about 0.27.
  const float a = 1 - resTimer * resTimer * resTimer;
  // Drawing switches to the top menu's window, so the previous one is remembered and restored at
  // the end.
  const int saved = irf->currentWnd;
  setCurrentWnd(kWndTopMenu);
  const float s = Scale(kWndTopMenu);
  const float w = getTextLengthW(resText);
  const float x = (float(WindowWidth / 2) - w * s) / s;
  // Screen pixels are divided by the scale to get window units: a height of 1000 at scale 2 gives
  // 490.
  const float y = (float(WindowHeight) - 20) / s;
  // Copies, so the fade multiplies their alpha without altering the theme.
  _rgbaf box = irf->themeColors[kThemeGRAY];
  _rgbaf ink = irf->themeColors[kThemeBLACK];
  box.a *= a;
  ink.a *= a;
  drawRectSimple(x - 10, y - drawState.fontSize - 3, w + 20, 25, box);
  drawText(x, y, 1, ink, resText);
  setCurrentWnd(saved);
}
