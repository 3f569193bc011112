// Window 58 (pages 0 to 2, the tabs and the footer) and the side window 59
// of colour correction.
#include "panels/colour_correction/colour_correction_windows.h"

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "brush/gradients.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/blend_chooser/blend_chooser.h"
#include "panels/gradient_list/gradient_map_list.h"
#include "panels/layers/layer_panel_state.h"
#include "panels/layers/layers_panel.h"
#include "panels/panels_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"
#include "platform/tablet.h"
#include "foundation/colours.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "ui/colour_state.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/theme_editing.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace ccwin {

namespace {

// Slider indices of window 58 for each slider id (ids 183..209).
constexpr int kSliders58 = 31;
// Tab buttons of pages 0..5 and their icons.
constexpr int kTabButtons[6] = {2, 3, 4, 8, 9, 10};
// Index p pairs an icon with kTabButtons[p]: page 3 has button 8 and icon 61. The button numbers
// skip 5 to 7, which are the reset button and the first two curve groups.
constexpr int kTabIcons[6] = {122, 2, 123, 61, 63, 87};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Asks for a new calculation. Callers store the changed setting first and call this afterwards;
// the fence orders the flag before later memory operations.
void raise() {
  if (!fraw) return;
  fraw->recalc = 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Captions of the sliders, kept for the widgets' pointers.
std::array<std::wstring, kSliders58> gCaptions;
// Lives outside createObj_Frawc because the slider of window 59 keeps a pointer to it.
std::wstring gOpacityCaption;

// The slider ids of window 58 by slider index; -1 for the unused ones.
int sliderId(int index) {
  // Indices 0 to 18 become 183 to 201, and readSlider subtracts 183 again to find the slot. 202 is
  // missing here because the slider of window 59 has it. 204 to 207 are values of the selected
  // mask, and 129 lies outside the ids bindControls hooks up.
  if (index <= 18) return 183 + index;
  if (index == 20) return 203;
  if (index == 21) return 129;
  if (index >= 25 && index <= 28) return 204 + (index - 25);
  if (index == 29) return 208;
  if (index == 30) return 209;
  return -1;
}

// Reads the current value behind one slider id. The id is a template argument, so each slider gets
// a plain function of its own and nothing has to be passed at run time. False means there is no
// value now, and out is left untouched.
template <int Id>
bool readSlider(_property& out) {
  if (!fraw) return false;
  if (Id >= 183 && Id <= 203) {
    out = fraw->sliders[Id - 183];
    return true;
  }
  // These two use named slots and not the Id - 183 rule above.
  if (Id == 208 || Id == 209) {
    out = fraw->sliders[Id == 208 ? kSlotFinalChroma : kSlotFinalSaturation];
    return true;
  }
  // The remaining ids, 204 to 207, belong to the selected mask, so they have no value while no
  // mask is selected.
  if (fraw->curMask < 0 || fraw->curMask >= fraw->cnum()) return false;
  _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
  const _property* byId[4] = {&m.hueOffset, &m.maskShift1, &m.maskShift2, &m.maskShift3};
  // Id 206 gives byId[2], the second shift. For ids outside 204 to 207 this line is compiled but
  // not reached, as the returns above have already taken them.
  out = *byId[Id - 204];
  return true;
}

// Unlike reading, writing does not sort the ids here: the id goes to fraw unchanged, and a write
// without fraw is dropped.
template <int Id>
void writeSlider(float v) {
  if (fraw) fraw->setPolzunParam(Id, v);
}

template <int Id>
void bindOne() {
  setSliderHook(Id, _sliderhook{readSlider<Id>, writeSlider<Id>, nullptr});
}

template <int... Ids>
void bindAll(std::integer_sequence<int, Ids...>) {
  (bindOne<183 + Ids>(), ...);
}

}  // namespace

// Builds the colour ruler below a mask's hue curve: 20 stops covering one full turn of hue,
// shifted by the offset. An offset of 0.25 starts at 270 degrees and crosses red, 360, a quarter
// of the way along. The first and last stops have the same hue, as they lie 360 degrees apart.
_gradientmini calculatePolzunHuesdvigColor(float hueOffset) {
  _gradientmini g;
  g.count = 20;
  const float first = 360 - 360 * hueOffset;
  for (int k = 0; k < 20; ++k) {
    _rgba c{0, 0, 0, 255};
    float h = std::fmod(first + 360.0f / 19 * float(k), 360.0f);
    // An offset above 1 makes the start negative, and fmod keeps that sign. The negated test also
    // turns a NaN into 0.
    if (!(h >= 0)) h = 0;
    HSV2RGB(c, _hsb{h, 1, 1});
    _gradstop& st = g.stops[k];
    st = _gradstop{};
    st.r = c.r / 255.0f, st.g = c.g / 255.0f, st.b = c.b / 255.0f, st.a = 1, st.pos = float(k) / 19;
  }
  return g;
}

// Built at first use and kept until the program ends. The index is the curve number curveOf
// understands: 0 to 3 RGB, 4 to 6 HSL, 7 to 9 HSB, 10 to 12 the curves of the selected mask.
std::array<_graph, kEditors>& editors() {
  static std::array<_graph, kEditors> e;
  return e;
}

// Finds the stored curve behind an editor. For 10 to 12 the pointer leads into the selected mask's
// record, so fetch it again after masks are added or removed or the selection changes. It is null
// without fraw, and for those three also while no mask is selected.
_graphminibase* curveOf(int editor) {
  if (!fraw) return nullptr;
  if (editor >= 0 && editor <= 3) return &fraw->curves[kCurveRgbMaster + editor];
  if (editor >= 4 && editor <= 6) return &fraw->curves[kCurveHslHue + editor - 4];
  if (editor >= 7 && editor <= 9) return &fraw->curves[kCurveHsbHue + editor - 7];
  if (editor >= 10 && editor <= 12 && fraw->curMask >= 0 && fraw->curMask < fraw->cnum()) {
    _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
    _graphminibase* c[3] = {&m.hueCurve, &m.satCurve, &m.lumCurve};
    return c[editor - 10];
  }
  return nullptr;
}

// Runs when an editor hands over its curve: stores the curve, updates the used flag of its group
// and asks for a calculation. Editors 10 to 12 belong to no group, so they change no flag.
void takeResultFromGraph(int editor) {
  if (!fraw) return;
  if (editor >= 0 && editor < kEditors) {
    if (_graphminibase* c = curveOf(editor)) editors()[size_t(editor)].copyToGraphminibase(*c);
    // A group counts as used while one of its curves differs from the
    // neutral line (the editors hand over their curves also when reset).
    auto anyEdited = [](int first, int last) {
      for (int e = first; e <= last; ++e)
        if (!fraw->isGraphSetAsDefault(*curveOf(e))) return true;
      return false;
    };
    if (editor <= 3) fraw->rgbUsed = anyEdited(0, 3);
    else if (editor <= 6) fraw->hslUsed = anyEdited(4, 6);
    else if (editor <= 9) fraw->hsbUsed = anyEdited(7, 9);
  }
  raise();
}

// Resets the stored curves first and then copies them into the editors; the other way round the
// editors would go on showing the old curves. Group 0 is RGB, 1 HSL, 2 HSB and -1 stands for the
// three together. The mask editors are not reloaded here.
void resetGGgraphics(int group) {
  if (!fraw) return;
  fraw->resetGGgraphics(group);
  for (int e = 0; e <= 9; ++e) {
    const int g = e <= 3 ? 0 : e <= 6 ? 1 : 2;
    if (group != -1 && group != g) continue;
    _graph& ed = editors()[size_t(e)];
    ed.copyFromGraphminibase(*curveOf(e));
    ed.calculatePoints();
  }
}

void bindControls() {
  // 27 ids counted from 183, so 183 to 209.
  bindAll(std::make_integer_sequence<int, 27>{});
  // An editor's target is its own index, set in createObj_Fraw, so it can be used directly as the
  // curve number.
  graphHandOver = [](const _graph& g) { takeResultFromGraph(g.target); };
  frawPresetRows.count = [] { return fraw ? int(fraw->presets.size()) : 0; };
  frawPresetRows.text = [](int i) {
    return fraw && i >= 0 && i < int(fraw->presets.size()) ? fraw->presets[size_t(i)].name : std::wstring();
  };
  // The two functions above look fraw up at each call, but this stores an address. If fraw is
  // created or replaced later, bindControls has to run again.
  frawPresetRows.current = fraw ? &fraw->curPreset : nullptr;
}

// Here i counts within the group shown, while the stored channel is an editor index: entry 2 of
// HSL becomes hslChannel 6. For RGB both numbers are the same. An entry beyond the group's last
// curve is ignored.
void chooseChannel(int i) {
  if (!fraw || i < 0) return;
  const int base = fraw->curveGroup == 0 ? 0 : fraw->curveGroup == 1 ? 4 : 7;
  const int n = fraw->curveGroup == 0 ? 4 : 3;
  if (i >= n) return;
  if (fraw->curveGroup == 0) fraw->rgbChannel = i;
  else if (fraw->curveGroup == 1) fraw->hslChannel = 4 + i;
  else fraw->hsbChannel = 7 + i;
  for (int k = 0; k < n; ++k) {
    _graph& g = editors()[size_t(base + k)];
    g.editShown = k == i;
    // One inactive curve carries the frame: the second when the first is active, otherwise the
    // first. That is the curve drawPage1 draws first, so the frame lies beneath the others.
    g.framed = k == (i == 0 ? 1 : 0);
  }
}

// Choosing a mode resets the curves of the three groups, even when the mode picked is the one
// already in use.
void chooseCurveMode(int i) {
  if (!fraw || i < 0 || i > 1) return;
  fraw->relativeCurves = i;
  resetGGgraphics(-1);
  raise();
}

void chooseTarget(int i) {
  if (!fraw || i < 0 || i > 1) return;
  fraw->target = i;
  raise();
  fraw->makeData();
}

void chooseScale(int i) {
  if (!fraw || i < 0 || !doc) return;
  const _DOCUMENT& src = doc[fraw->srcDoc];
  // Window 59 filled its drop-down from this same list, so the index can be turned back into a
  // scale.
  const std::vector<float> choices = _fraw::scaleChoices(src.canvas.width, src.canvas.height);
  if (size_t(i) >= choices.size()) return;
  fraw->previewScale = choices[size_t(i)];
  raise();
  // A new scale needs a new draft: the old one goes first, then the document copy and its data are
  // made, and rendering comes last because it uses both.
  fraw->deleteDraft();
  if (!fraw->createAndCopyNewDoc() || !fraw->makeData()) {
    // When either step fails the correction ends the way Cancel ends it, and nothing is rendered.
    fraw->disableEsc();
    return;
  }
  fraw->createAndDrawRenderData(fraw->srcBuf);
}

// Editors 10 to 12 are skipped while no mask is selected, since curveOf gives null for them.
void loadCurveEditors() {
  for (int e = 0; e < kEditors; ++e)
    if (const _graphminibase* c = curveOf(e)) editors()[size_t(e)].copyFromGraphminibase(*c);
}

}  // namespace ccwin

using namespace ccwin;

namespace {

void makeButton(_button& b, int owner, int icon, const std::wstring& label) {
  b.owner = owner;
  b.icon = icon;
  // A negative icon makes a text button. With an icon the label is ignored, which is why icon
  // buttons pass an empty one.
  if (icon < 0) b.hasText = 1, b.text = label;
}

void drawMarker(float x, float y) {
  if (irf) drawRectSimple(x - 3, y - 3, 6, 6, irf->themeColors[kThemeRED]);
}

bool tablesReady() { return fraw && fraw->tablesDone >= kTableSlices; }

// The three mask editors are shared between the masks, so this has to follow a change of the
// selected mask. With none selected they keep their old contents, and drawPage3 parks them off the
// window.
void loadMaskEditors() {
  for (int e = 10; e <= 12; ++e)
    if (_graphminibase* c = curveOf(e)) {
      editors()[size_t(e)].copyFromGraphminibase(*c);
      editors()[size_t(e)].calculatePoints();
    }
}

void addMaskFromPresets(int index) {
  if (index < 0 || index >= int(fraw->maskPresets.size()) || fraw->cnum() >= kMaxColourMasks) return;
  fraw->addNewCustomMsk();
  // Entry 0 adds a mask without reading a file. If loading a later entry fails, the error is shown
  // and the added mask stays in the list.
  if (index > 0) {
    std::wstring error;
    if (!fraw->masks.back().loadFromFile(fraw->maskPresets[size_t(index)].path, &error))
      MessageBoxMy(0, error.c_str(), L"Error", 0);
  }
  loadMaskEditors();
  raise();
}

// The rename field over the selected mask's button: the typed name, when
// there is one, becomes the mask's name; the field parks off the window.
void confirmEdit0(_edit& field) {
  if (fraw && fraw->curMask >= 0 && fraw->curMask < fraw->cnum() && !field.text.empty())
    fraw->masks[size_t(fraw->curMask)].name = field.text;
  field.y = -10000;
  if (wnd) wnd[kWndFraw].dirty = 1;
}

// Text input runs in the rename field (parked off the window when idle).
bool renaming(const _wnd& w) { return !w.edits.empty() && w.edits[0].y > -10000 && w.edits[0].active(); }

void startMaskRename(_wnd& w, _colormaskrec& m) {
  if (!irf || w.edits.empty()) return;
  // Button 15 + k belongs to mask k. The field takes over the rectangle that button got in the
  // last draw.
  const _button& b = w.buttons[size_t(15 + fraw->curMask)];
  _edit& f = w.edits[0];
  f.x = b.x, f.y = b.y, f.w = b.w, f.h = b.h;
  f.savedText = f.text = m.name;
  f.startInput();
  tool = kToolEditField;
  irf->pointerCaptured = 1;
  if (wacom) wacom->penDown = 0;
  w.dirty = 1;
}

// The quick picker edits the selected mask's swatch; the main colour comes
// back when it closes.
void pickMaskColour(_colormaskrec& m) {
  // The picker works on the colour inside the mask's record, so this address holds just as long as
  // the record stays in place.
  quickTargets.correctionMaskColour = &m.color;
  showFastColorPicker(mousex - 50, mousey - 50, kWndFraw, true);
  themeEdit.quickPickerItem = -2243;
  // Clamped before scaling, because converting a float outside the byte range to uint8_t is
  // undefined. The fraction is cut off, so 0.5 becomes 127.
  uint8_t c[4] = {uint8_t(std::clamp(m.color.r, 0.0f, 1.0f) * 255), uint8_t(std::clamp(m.color.g, 0.0f, 1.0f) * 255),
                  uint8_t(std::clamp(m.color.b, 0.0f, 1.0f) * 255), 255};
  // In a Lab document the bytes are converted in place before they are set as the colour.
  if (currentDocLab()) _mlab::RGB2LAB_table(c);
  colorDop(c);
}

// The selected mask's menu: remove, rename, pick its swatch colour, save as
// a mask file, delete its file.
void maskCommand(_wnd& w, int index) {
  if (fraw->curMask < 0 || fraw->curMask >= fraw->cnum()) return;
  _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
  std::wstring error;
  switch (index) {
    case 0: fraw->removeCurrentMsk(); break;
    // Returning here skips the editor reload and recalculation at the end, which are for the
    // entries that remove a mask.
    case 1: return startMaskRename(w, m);
    case 2: return pickMaskColour(m);
    case 3:
      if (!m.saveToFile(L"", &error)) MessageBoxMy(0, error.c_str(), L"Error", 0);
      return;
    case 4:
      // The file is deleted first, because m refers to the selected record and no longer stands
      // for this mask once it is removed.
      m.deleteFile();
      fraw->removeCurrentMsk();
      break;
    default: return;
  }
  // The selection has changed after a removal, so the shared editors must show another mask's
  // curves.
  loadMaskEditors();
  raise();
}

void presetCommand(int index) {
  if (index == 0) importFrawPresets(1);
  if (index == 1) exportFrawPresets();
  if (index == 2) importFrawPresets(0);
  // Both imports can add presets, so the list is read again. Exporting leaves it as it is.
  if (index == 0 || index == 2) fraw->createPresetsList();
}

// Relies on the graph tools having consecutive ids from kToolGraphPoint to kToolGraphBar.
bool curveDragTool(int t) { return t >= kToolGraphPoint && t <= kToolGraphBar; }

// The selection curves of the selected mask: a drag stays with the curve it
// began in, even over another enabled curve.
void maskCurvesMessage(unsigned msg, bool* const use[3]) {
  if (curveDragTool(tool)) {
    const int e = fraw->activeMaskGraph;
    // If the curve was switched off in the meantime, the drag reaches no curve at all.
    if (e >= 10 && e <= 12 && *use[e - 10]) editors()[size_t(e)].getMessage(msg);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    if (!*use[c]) continue;
    editors()[size_t(10 + c)].getMessage(msg);
    // The tool tells whether this editor has just begun a drag. If so, its number is kept for the
    // following messages and the remaining curves do not see this press.
    if (curveDragTool(tool)) {
      fraw->activeMaskGraph = 10 + c;
      return;
    }
  }
}

void page3Message(_wnd& w, unsigned msg) {
  if (w.checkButtons[8].getMessage(msg)) fraw->maskPanelFlag = !fraw->maskPanelFlag, w.dirty = 1;
  if (fraw->curMask >= 0 && fraw->curMask < fraw->cnum()) {
    _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
    for (int i = 26; i <= 28; ++i) w.polzuns[size_t(i)].getMessage(msg);
    if (w.checkButtons[9].getMessage(msg)) {
      m.rgbMode = !m.rgbMode;
      // The three sliders stand for R, G, B in one mode and for other channels in the other, so
      // their old values would mean something else. 0.5 is the neutral position.
      m.maskShift1.val = m.maskShift2.val = m.maskShift3.val = 0.5f;
      raise();
    }
    // Check button 3 is shared with page 2, where it stands for channelBalance. Here it belongs to
    // the mask and counts just in RGB mode.
    if (m.rgbMode && w.checkButtons[3].getMessage(msg)) m.rgbBalance = !m.rgbBalance, raise();
    if (w.buttons[26].getMessage(msg) && irf) {
      _combobox& combo = irf->combobox;
      // Kept on the screen: the button sits at the window's right edge.
      combo.Set(w.id, 250, 1, std::min(int(mousex) - 20, WindowWidth - 250), int(mousey) - 20);
      // The five entries follow cases 0 to 4 of maskCommand, with the divider left out of the
      // count. Keep both in the same order.
      combo.addItem(text(499));
      combo.addItem(text(424));
      combo.addItem(text(500));
      combo.addRazdelitel();
      combo.addItem(text(139));
      combo.addItem(text(501));
    }
    if (fraw->maskPanelFlag) {
      // Pointers to the flags and not copies, so a check toggled by this message already applies
      // when maskCurvesMessage looks at it.
      bool* use[3] = {&m.useHue, &m.useSat, &m.useLum};
      for (int c = 0; c < 3; ++c)
        if (w.checkButtons[size_t(5 + c)].getMessage(msg)) *use[c] = !*use[c], raise();
      maskCurvesMessage(msg, use);
      if (m.useHue) w.polzuns[25].getMessage(msg);
    }
  }
  for (int k = 0; k < fraw->cnum() && k < kMaxColourMasks; ++k)
    if (w.buttons[size_t(15 + k)].getMessage(msg)) {
      fraw->curMask = k;
      loadMaskEditors();
      w.dirty = 1;
    }
  if (fraw->cnum() < kMaxColourMasks && w.buttons[14].getMessage(msg) && irf) {
    // The mask files are listed again at each opening. The cast picks the list of _colormask,
    // because calling it on fraw directly builds the presets of page 5.
    static_cast<_colormask*>(fraw)->createPresetsList();
    _combobox& combo = irf->combobox;
    combo.Set(w.id, 195, 0, int(mousex) - 50, int(mousey) - 50);
    for (const _presetsList& e : fraw->maskPresets) {
      // An entry without a file has no colour of its own to show.
      if (e.path.empty()) combo.addItemIcon(e.name, 110);
      else combo.addItemIcon(e.name, 110, e.colour);
    }
  }
}

}  // namespace

void createObj_Fraw(_wnd& w) {
  w.shown = 0;
  w.w = 400, w.h = 333;
  // The numbers are fixed, since drawing and messages address buttons by them: 0 and 1 OK and
  // Cancel, 5 reset, 6, 7 and 13 the curve groups, 14 new mask, 15 to 25 the masks, 26 the mask
  // menu, and 11, 12 and 27 the presets page.
  w.buttons.assign(29, _button());
  for (_button& b : w.buttons) b.owner = w.id;
  makeButton(w.buttons[0], w.id, -1, L"OK");
  makeButton(w.buttons[1], w.id, -1, text(82));
  for (int p = 0; p < 6; ++p) makeButton(w.buttons[size_t(kTabButtons[p])], w.id, kTabIcons[p], L"");
  makeButton(w.buttons[5], w.id, -1, text(362));
  makeButton(w.buttons[6], w.id, -1, L"RGB");
  makeButton(w.buttons[7], w.id, -1, L"HSL");
  makeButton(w.buttons[13], w.id, -1, L"HSB");
  makeButton(w.buttons[11], w.id, 14, L"");
  makeButton(w.buttons[12], w.id, 4, L"");
  makeButton(w.buttons[14], w.id, -1, text(495));
  for (int k = 15; k <= 25; ++k) makeButton(w.buttons[size_t(k)], w.id, -1, L"");
  makeButton(w.buttons[26], w.id, 14, L"");
  makeButton(w.buttons[27], w.id, 32, L"");
  makeButton(w.buttons[28], w.id, 92, L"");

  w.polzuns.assign(kSliders58, _polzun());
  const int captionText[kSliders58] = {486, 487, 87, 88, 89, 90, 91, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       74, 75, 77, -1, 458, 9, -1, -1, -1, -1, -1, -1, -1, 503, 504};
  for (int i = 0; i < kSliders58; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id), p.index = i, p.paramId = sliderId(i), p.power = 1, p.noMinHandle = 1;
    p.propsMenu = 0;
    if (captionText[i] >= 0) gCaptions[size_t(i)] = text(captionText[i]);
    else if (i >= 7 && i <= 15) gCaptions[size_t(i)] = i % 3 == 1 ? L"R" : i % 3 == 2 ? L"G" : L"B";
    else gCaptions[size_t(i)] = L" ";
    p.name = &gCaptions[size_t(i)];
    // Indices 19 and 22 to 24 have no id and stay hidden.
    p.visible = sliderId(i) >= 0;
  }
  auto setTrack = [&](int i, _gradientmini g) {
    w.polzuns[size_t(i)].gradientTrack = 1;
    w.polzuns[size_t(i)].gradient = g;
  };
  // A stop is red, green and blue from 0 to 255, then its position from 0 to 1.
  setTrack(0, gradientTrack({{48, 155, 255, 0}, {255, 195, 48, 1}}));
  setTrack(1, gradientTrack({{0, 255, 0, 0}, {255, 0, 255, 1}}));
  setTrack(2, gradientTrack({{0, 0, 0, 0}, {255, 255, 255, 1}}));
  {
    _gradientmini g;
    g.count = 20;
    for (int k = 0; k < 20; ++k) {
      // Odd stops stay white while even ones darken, so the stripes grow stronger along the track:
      // stop 2 is 0.9 and stop 18 is 0.1.
      const float grey = k % 2 ? 1.0f : (255 - 255.0f * k / 20) / 255;
      g.stops[k] = _gradstop{};
      g.stops[k].r = g.stops[k].g = g.stops[k].b = grey, g.stops[k].a = 1, g.stops[k].pos = k / 19.0f;
    }
    setTrack(3, g);
  }
  setTrack(4, gradientTrack({{0, 0, 0, 0}, {100, 100, 100, 1}}));
  setTrack(5, gradientTrack({{70, 70, 70, 0}, {180, 180, 180, 1}}));
  setTrack(6, gradientTrack({{150, 150, 150, 0}, {255, 255, 255, 1}}));
  // One round per tonal set, with the tracks running from cyan to red, magenta to green and yellow
  // to blue.
  for (int r = 0; r < 3; ++r) {
    setTrack(7 + r * 3, gradientTrack({{0, 255, 255, 0}, {255, 0, 0, 1}}));
    setTrack(8 + r * 3, gradientTrack({{255, 0, 255, 0}, {0, 255, 0, 1}}));
    setTrack(9 + r * 3, gradientTrack({{255, 255, 0, 0}, {0, 0, 255, 1}}));
  }
  const _gradientmini hue = gradientTrack({{255, 0, 0, 0}, {255, 255, 0, 0.17f}, {0, 255, 0, 0.25f}, {0, 255, 255, 0.46f},
                                   {0, 0, 255, 0.7f}, {255, 0, 255, 0.84f}, {255, 0, 0, 1}});
  setTrack(16, hue);
  setTrack(17, gradientTrack({{180, 180, 180, 0}, {180, 0, 0, 1}}));
  setTrack(18, gradientTrack({{25, 0, 0, 0}, {255, 0, 0, 0.5f}, {255, 255, 255, 1}}));
  // The mask's sliders repeat the tracks of 16 to 18. Slider 25 gets its track in drawPage3, as it
  // depends on the mask.
  setTrack(26, hue);
  setTrack(27, gradientTrack({{180, 180, 180, 0}, {180, 0, 0, 1}}));
  setTrack(28, gradientTrack({{25, 0, 0, 0}, {255, 0, 0, 0.5f}, {255, 255, 255, 1}}));
  setTrack(29, gradientTrack({{180, 180, 180, 0}, {180, 0, 0, 1}}));
  setTrack(30, gradientTrack({{159, 159, 159, 0}, {159, 159, 159, 0.3f}, {216, 0, 235, 0.7f}, {144, 60, 152, 1}}));

  w.checkButtons.assign(10, _cheackbtn());
  // By index: 0 to 2 pick the balance set, 3 is shared by pages 2 and 3, 4 reverses the gradient,
  // 5 to 7 switch the mask curves, 8 opens their panel and 9 is the RGB mode, which has a fixed
  // label.
  const int checkText[10] = {89, 90, 91, 491, 25, 496, 497, 498, 502, -1};
  for (int i = 0; i < 10; ++i) {
    w.checkButtons[size_t(i)].owner = w.id;
    w.checkButtons[size_t(i)].text = checkText[i] >= 0 ? text(checkText[i]) : L"RGB";
  }
  w.edits.assign(1, _edit());
  // This y is the idle mark renaming() tests for, so the field has to start with it.
  w.edits[0].owner = w.id, w.edits[0].index = 0, w.edits[0].y = -10000;
  setEditApply(w.id, confirmEdit0);
  w.items.assign(2, _cheack());
  w.items[0].owner = w.id, w.items[0].text = L"RGB";
  w.items[1].owner = w.id, w.items[1].text = text(488);

  const _rgbaf colours[kEditors] = {{1, 1, 1, 1},         {1, 0, 0, 1},           {0, 1, 0, 1},
                                    {0, 0, 1, 1},         {180 / 255.f, 0, 160 / 255.f, 1},
                                    {100 / 255.f, 225 / 255.f, 1, 1}, {1, 205 / 255.f, 100 / 255.f, 1},
                                    {180 / 255.f, 0, 160 / 255.f, 1}, {100 / 255.f, 225 / 255.f, 1, 1},
                                    {1, 205 / 255.f, 100 / 255.f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  for (int e = 0; e < kEditors; ++e) {
    _graph& g = editors()[size_t(e)];
    g.init();
    g.owner = w.id;
    g.target = e;
    g.noBar = 1;
    // Editor 0 keeps the colour init() gave it; the first table entry just fills the place.
    if (e > 0) g.curveColour = colours[e];
    // The mask editors are placed one below the other and not stacked in one rectangle, so each of
    // them is editable and has its own frame.
    g.editShown = e == 0 || e == 6 || e == 9 || e >= 10;
    g.framed = e == 1 || e == 4 || e == 7 || e >= 10;
    if (e >= 10) g.grid = 0;
  }
  bindControls();
}

namespace {

// Sliders stacked from y, each 50 high and the page wide; the y below them.
float stackSliders(_wnd& w, float m, float y, std::initializer_list<int> sliders) {
  for (int i : sliders) {
    _polzun& p = w.polzuns[size_t(i)];
    p.x = m, p.y = y, p.w = w.w - 2 * m, p.h = 50;
    p.draw();
    y += 50;
  }
  return y;
}

// Does nothing in a pass that is not really drawn, so pages can call it without testing.
void separator(_wnd& w, float m, float y) {
  if (!notRealDrawFl && irf) drawRazdelitel(m, y, w.w - m, y, irf->themeColors[kThemeGRAY], 1);
}

// With y = 63 the first two sliders end at 163, the next five run from 176 to 426, and the last
// two from 446 to 546. That stays above the footer, which begins at 570 in a window of the least
// height, 600.
void drawPage0(_wnd& w, float m, float y) {
  y = stackSliders(w, m, y, {0, 1}) + 10;
  separator(w, m, y);
  y = stackSliders(w, m, y + 3, {2, 3, 4, 5, 6}) + 10;
  separator(w, m, y);
  stackSliders(w, m, y + 10, {29, 30});
}

// The first and last editor of the curve group shown.
void groupEditors(int group, int& first, int& last, int& active) {
  first = group == 0 ? 0 : group == 1 ? 4 : 7;
  last = group == 0 ? 3 : first + 2;
  active = group == 0 ? fraw->rgbChannel : group == 1 ? fraw->hslChannel : fraw->hsbChannel;
}

// HSL and HSB channels are stored as editor indices, so the group's first index is subtracted
// before the table is read: hslChannel 5 gives entry 1, text 75. The clamp keeps a stray channel
// inside the table.
std::wstring channelCaption() {
  static const wchar_t* rgb[4] = {L"RGB", L"R", L"G", L"B"};
  if (fraw->curveGroup == 0) return rgb[std::clamp(fraw->rgbChannel, 0, 3)];
  const int hsl[3] = {74, 75, 77}, hsb[3] = {92, 93, 87};
  if (fraw->curveGroup == 1) return text(hsl[std::clamp(fraw->hslChannel - 4, 0, 2)]);
  return text(hsb[std::clamp(fraw->hsbChannel - 7, 0, 2)]);
}

void drawPage1(_wnd& w, float m, float y) {
  const bool draw = !notRealDrawFl && irf;
  if (draw) drawRectSimple(0, y, w.w, 30, irf->themeColors[kThemeDARKWHITE]);
  const int groupButtons[3] = {6, 7, 13};
  for (int g = 0; g < 3; ++g) {
    _button& b = w.buttons[size_t(groupButtons[g])];
    b.x = m + 53 * g, b.y = y + 5, b.w = 40, b.h = 20;
    b.pressed = fraw->curveGroup == g;
    b.draw();
  }
  float top = y + 5 + 35;
  _cheack& channel = w.items[0];
  channel.x = m + 10, channel.y = top, channel.w = fraw->curveGroup == 0 ? 80 : 95, channel.h = 18;
  channel.text = channelCaption();
  channel.draw();
  _cheack& mode = w.items[1];
  mode.x = w.w - m - 90, mode.y = top, mode.w = 80, mode.h = 18;
  mode.text = text(fraw->relativeCurves == 0 ? 489 : 490);
  mode.draw();
  if (draw) {
    const std::wstring label = text(488);
    drawText(mode.x - 4 - getTextLengthW(label), top + 13, 1, irf->themeColors[kThemeBLACK], label);
  }
  int first, last, active;
  groupEditors(fraw->curveGroup, first, last, active);
  const float ex = m + 10, ey = top + 30, ew = w.w - 2 * m - 20, eh = 340;
  // The curves of a group share one rectangle. The first pass draws the inactive ones and the
  // second the active one, so that it lies on top.
  for (int pass = 0; pass < 2; ++pass)
    for (int e = first; e <= last; ++e) {
      if ((pass == 0) == (e == active)) continue;
      _graph& g = editors()[size_t(e)];
      g.rectX = ex, g.rectY = ey, g.rectW = ew, g.rectH = eh;
      g.editShown = e == active;
      const bool hueGuide = (e == 4 || e == 5) ? fraw->hslChannel == 4 : (e == 7 || e == 8) ? fraw->hsbChannel == 7 : false;
      g.refLine = hueGuide ? 0 : fraw->relativeCurves == 0 ? 1 : 2;
      g.draw();
    }
}

void drawPage2(_wnd& w, float m, float y) {
  // balanceRange 2 gives sliders 13 to 15. The sets not chosen keep their old positions, but
  // getMessage_Fraw passes them nothing.
  const int base = 7 + 3 * std::clamp(fraw->balanceRange, 0, 2);
  y = stackSliders(w, m, y, {base, base + 1, base + 2});
  for (int c = 0; c < 3; ++c) {
    _cheackbtn& b = w.checkButtons[size_t(c)];
    b.h = 18, b.w = getTextLengthW(b.text) + 40, b.y = y;
    // The three checks sit at the left margin, in the middle and at the right margin, each as wide
    // as its text needs.
    b.x = c == 0 ? m : c == 1 ? w.w / 2 - b.w / 2 : w.w - m - b.w;
    b.on = fraw->balanceRange == c;
    b.draw();
  }
  y += 28;
  _cheackbtn& rel = w.checkButtons[3];
  rel.x = m, rel.y = y, rel.h = 18, rel.w = getTextLengthW(rel.text) + 40, rel.on = fraw->channelBalance;
  rel.draw();
  y += 48;
  separator(w, m, y);
  stackSliders(w, m, y + 20, {16, 17, 18});
}

// One list shared by drawing and messages, built the first time either asks for it.
_sheet& presetList() {
  static _sheet list;
  return list;
}

bool maskSelected() { return fraw->curMask >= 0 && fraw->curMask < fraw->cnum(); }

// Returns the bottom of the page's content.
float drawPage3(_wnd& w, float m, float y) {
  const bool draw = !notRealDrawFl && irf;
  y += 20;
  // Buttons left over from removed masks must not keep their old rectangles, or they would still
  // take clicks. Those in use are placed again below.
  for (int k = 15; k <= 26; ++k) w.buttons[size_t(k)].y = -10000;
  for (int k = 0; k < fraw->cnum() && k < kMaxColourMasks; ++k) {
    _button& b = w.buttons[size_t(15 + k)];
    const _colormaskrec& mask = fraw->masks[size_t(k)];
    b.x = m + 20, b.y = y, b.w = w.w - 2 * m - 40, b.h = 20;
    b.text = mask.name;
    b.pressed = fraw->curMask == k;
    b.draw();
    if (draw) {
      drawRectSimple(b.x + 2, b.y + 2, 16, 16, _rgbaf{mask.color.r, mask.color.g, mask.color.b, 1});
      // A red square marks a mask with a shift away from the neutral 0.5, so changed masks can be
      // told apart without selecting them.
      if (mask.maskShift1.val != 0.5f || mask.maskShift2.val != 0.5f || mask.maskShift3.val != 0.5f)
        drawRectSimple(b.x + b.w - 16, b.y + 6, 8, 8, irf->themeColors[kThemeRED]);
    }
    if (fraw->curMask == k) {
      _button& menu = w.buttons[26];
      menu.x = b.x + b.w + 5, menu.y = y, menu.w = 20, menu.h = 20;
      menu.draw();
    }
    y += 22;
  }
  _button& add = w.buttons[14];
  if (fraw->cnum() < kMaxColourMasks) {
    add.x = 70, add.y = y, add.w = w.w - 140, add.h = 20;
    add.draw();
    y += 26;
  } else {
    // At the limit the button for a new mask is parked, and page3Message tests the same limit.
    add.y = -10000;
  }
  if (draw) drawRazdelitel(m, y, w.w - m, y, irf->themeColors[kThemeGRAY], 1);
  y += 6;
  _cheackbtn& panel = w.checkButtons[8];
  panel.x = m, panel.y = y, panel.w = 150, panel.h = 16, panel.on = fraw->maskPanelFlag;
  panel.draw();
  y += 24;
  // Parked first, so a curve that is switched off or belongs to a closed panel cannot be hit.
  // curveKey also knows a parked curve by this y.
  for (int e = 10; e <= 12; ++e) editors()[size_t(e)].rectY = -10000;
  w.polzuns[25].y = -10000;
  if (fraw->maskPanelFlag && maskSelected()) {
    _colormaskrec& mask = fraw->masks[size_t(fraw->curMask)];
    const bool use[3] = {mask.useHue, mask.useSat, mask.useLum};
    for (int c = 0; c < 3; ++c) {
      _cheackbtn& b = w.checkButtons[size_t(5 + c)];
      b.x = m, b.y = y, b.w = 150, b.h = 16, b.on = use[c];
      b.draw();
      y += 20;
      // A row costs 20 when its curve is off and 60 more when it is on, with another 10 for the
      // hue ruler. With the three curves on, the block is 250 high.
      if (!use[c]) continue;
      _graph& g = editors()[size_t(10 + c)];
      g.rectX = m, g.rectY = y, g.rectW = w.w - 2 * m, g.rectH = 50;
      g.draw();
      y += 60;
      if (c == 0) {
        _polzun& p = w.polzuns[25];
        p.gradientTrack = 1;
        // Built anew in each draw because it follows the mask's hue offset, which this same slider
        // changes.
        p.gradient = calculatePolzunHuesdvigColor(mask.hueOffset.val);
        // y has already moved past the curve, so y - 8 puts the ruler 2 below the curve's lower
        // edge.
        p.x = m - 3, p.y = y - 8, p.w = g.rectW + 6, p.h = 13;
        p.draw();
        y += 10;
      }
    }
  }
  if (draw) drawRazdelitel(m, y, w.w - m, y, irf->themeColors[kThemeGRAY], 1);
  y += 6;
  // The selected mask's controls are parked before the test for a selection, so without one they
  // take no clicks.
  for (int i = 26; i <= 28; ++i) w.polzuns[size_t(i)].y = -10000;
  w.checkButtons[9].y = w.checkButtons[3].y = -10000;
  // Drawn after the mask buttons, as it lies over one of them. Once text input has ended in some
  // other way, the else branch parks the field again.
  if (renaming(w)) w.edits[0].draw();
  else if (!w.edits.empty()) w.edits[0].y = -10000;
  if (!maskSelected()) return y;
  const _colormaskrec& mask = fraw->masks[size_t(fraw->curMask)];
  // Static because the sliders keep pointers to these names after the function returns.
  static std::wstring shiftNames[3];
  const wchar_t* rgb[3] = {L"R", L"G", L"B"};
  const int hcl[3] = {74, 75, 77};
  for (int i = 0; i < 3; ++i) {
    shiftNames[i] = mask.rgbMode ? std::wstring(rgb[i]) : text(hcl[i]);
    _polzun& p = w.polzuns[size_t(26 + i)];
    p.name = &shiftNames[i];
    p.x = m, p.y = y, p.w = w.w - 2 * m, p.h = 35;
    p.draw();
    y += 35;
  }
  _cheackbtn& mode = w.checkButtons[9];
  mode.w = 70, mode.h = 16, mode.x = w.w - m - 70, mode.y = y, mode.on = mask.rgbMode;
  mode.draw();
  // Outside RGB mode check button 3 stays parked, as it has no meaning there.
  if (mask.rgbMode) {
    _cheackbtn& bal = w.checkButtons[3];
    bal.x = m, bal.y = y, bal.h = 16, bal.w = 150, bal.on = mask.rgbBalance;
    bal.draw();
  }
  return y + 16;
}

void drawPage4(_wnd& w, float m, float y) {
  _polzun& amount = w.polzuns[20];
  amount.x = m, amount.y = y + 10, amount.w = w.w - 2 * m, amount.h = 50;
  amount.draw();
  // The gradient list is given a starting y and returns where it ended, so the row below moves
  // with it.
  y = gradientmap::draw(w, m, amount.y + amount.h + 30) + 7;
  _cheackbtn& reverse = w.checkButtons[4];
  reverse.x = m, reverse.y = y, reverse.h = 18, reverse.w = getTextLengthW(reverse.text) + 40;
  reverse.on = fraw->gradMapReverse;
  reverse.draw();
  // Item 0 is shared with page 1, where it shows the channel, so place, size and text are set
  // again in each draw.
  _cheack& source = w.items[0];
  source.x = 260, source.y = y, source.w = 95, source.h = 18;
  static const wchar_t* rgb[6] = {L"R", L"G", L"B", L"Max", L"Min", L"Mid"};
  // Sources 0 to 2 take their names from the language file and 3 to 8 from the table: source 5
  // gives entry 2, "B".
  const int s = std::clamp(fraw->gradMapSource, 0, 8);
  source.text = s < 3 ? text(s == 0 ? 74 : s == 1 ? 75 : 77) : std::wstring(rgb[s - 3]);
  source.draw();
  if (!notRealDrawFl && irf) {
    const std::wstring label = text(505);
    drawText(source.x - 4 - getTextLengthW(label), y + 13, 1, irf->themeColors[kThemeBLACK], label);
  }
  _button& menu = w.buttons[size_t(gradientmap::kMenu)];
  menu.x = w.w - m - 18, menu.y = y, menu.w = menu.h = 18;
  menu.draw();
}

void drawPage5(_wnd& w, float m, float y) {
  _sheet& list = presetList();
  list.owner = w.id, list.listIndex = 1;
  // One list item per preset.
  const int n = int(fraw->presets.size());
  // Rebuilt when the number of presets changes. The names are looked up through frawPresetRows, so
  // the items carry no text here.
  if (list.itemCount != n) {
    _item* a = n > 0 ? new _item[size_t(n)] : nullptr;
    for (int i = 0; i < n; ++i) a[i].owner = w.id, a[i].listIndex = 1;
    // The array from new[] is handed to the list and not freed here. Without presets the list gets
    // null and a count of 0.
    list.setItems(a, n);
  }
  list.x = m + 5, list.y = y + 30, list.width = w.w - 2 * m - 10, list.height = 300;
  list.draw();
  const float by = list.y + list.height + 5;
  _button& save = w.buttons[27];
  save.x = list.x, save.y = by, save.w = save.h = 20;
  save.draw();
  _button& del = w.buttons[12];
  del.x = save.x + 30, del.y = by, del.w = del.h = 20;
  del.draw();
  _button& menu = w.buttons[11];
  menu.x = list.x + list.width - 20, menu.y = by, menu.w = menu.h = 20;
  menu.draw();
}

void openDropDown(_wnd& w, const _cheack& item, int width, int tag, std::initializer_list<std::wstring> entries) {
  if (!irf) return;
  _combobox& combo = irf->combobox;
  // Item positions are in unscaled window units, so they are multiplied by the zoom before the
  // window's place is added: a window at 100 with an item at 20 and zoom 1.5 gives 130. The list
  // opens at the item's lower edge.
  combo.Set(w.id, width, tag, int(w.x + item.x * w.zoom), int(w.y + (item.y + item.h) * w.zoom));
  for (const std::wstring& e : entries) combo.addItem(e);
}

}  // namespace

// Draws the header, the tabs, the current page and then the footer. The footer has to come after
// the page, because page 3 may make the window taller and the footer hangs from its lower edge.
void drawObjects_Fraw(_wnd& w) {
  w.w = std::max(w.w, 400.0f);
  w.h = std::max(w.h, 600.0f);
  if (w.layoutOnly || !fraw || w.buttons.size() < 29 || w.polzuns.size() < size_t(kSliders58)) return;
  const float m = 14;
  const bool draw = !notRealDrawFl && irf;
  if (draw) {
    drawRectSimple(0, 0, w.w, w.h, irf->themeColors[kThemeLIGHTGRAY]);
    drawRectSimple(0, 0, w.w, 45, irf->themeColors[kThemeDARKWHITE]);
    // A patch in the page's colour behind the current tab. It starts at 12 and is 33 high, so it
    // reaches the header's edge at 45 and the tab runs into the page.
    drawRectSimple(m + 40 * fraw->section - 2, 12, 34, 33, irf->themeColors[kThemeLIGHTGRAY]);
  }
  for (int p = 0; p < 6; ++p) {
    _button& b = w.buttons[size_t(kTabButtons[p])];
    b.x = m + 40 * p, b.y = 13, b.w = 30, b.h = 30;
    b.pressed = fraw->section == p;
    b.draw();
    if (draw && fraw->isSectionChanged(p)) drawMarker(b.x + 15, 13 - 6);
  }
  const float top = 43 + 20;
  switch (fraw->section) {
    case 0: drawPage0(w, m, top); break;
    case 1: drawPage1(w, m, 43); break;
    case 2: drawPage2(w, m, top); break;
    case 3: {
      // Many masks and open curves make the window taller, so 50 pixels
      // stay below them for the footer.
      const float bottom = drawPage3(w, m, 43);
      // The background was painted at the old height, so another draw is requested.
      if (w.h - bottom < 50) w.h = std::ceil(bottom + 50), w.dirty = 1;
      break;
    }
    case 4: drawPage4(w, m, 43); break;
    case 5: drawPage5(w, m, 43); break;
    default: break;
  }
  _button& reset = w.buttons[5];
  reset.x = w.w - 100, reset.y = w.h - 30, reset.w = 80, reset.h = 20;
  reset.text = text(fraw->section == 5 ? 380 : 362);
  reset.draw();
  _button& ok = w.buttons[0];
  ok.x = 20, ok.y = w.h - 30, ok.w = 60, ok.h = 20;
  ok.draw();
  _button& cancel = w.buttons[1];
  cancel.x = 94, cancel.y = w.h - 30, cancel.w = 60, cancel.h = 20;
  cancel.draw();
}

namespace ccwin {

// Passes a key to the curve under the pointer and returns true when one took it. Page 1 and the
// open mask panel of page 3 have such curves; elsewhere the key is left to the caller.
bool curveKey(int code) {
  if (!fraw || !irf || !wnd || !wnd[kWndFraw].shown) return false;
  auto under = [](_graph& g) {
    // Curves that are not editable or are parked off the window are ruled out before the pointer
    // is tested.
    if (!g.editShown || g.rectY < -1000 || !irf->mouseInRect(g.rectX, g.rectY, g.rectW, g.rectH, kWndFraw))
      return false;
    return true;
  };
  if (fraw->section == 1) {
    int first, last, active;
    groupEditors(fraw->curveGroup, first, last, active);
    (void)first, (void)last;
    // The group's curves share a rectangle, so just the active one is asked.
    _graph& g = editors()[size_t(active)];
    if (!under(g)) return false;
    g.on1234keys(code);
    wnd[kWndFraw].dirty = 1;
    return true;
  }
  if (fraw->section != 3 || !fraw->maskPanelFlag || !maskSelected()) return false;
  const _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
  const bool use[3] = {m.useHue, m.useSat, m.useLum};
  for (int c = 0; c < 3; ++c) {
    _graph& g = editors()[size_t(10 + c)];
    if (!use[c] || !under(g)) continue;
    g.on1234keys(code);
    wnd[kWndFraw].dirty = 1;
    return true;
  }
  return false;
}

}  // namespace ccwin

// Handles messages by priority: the rename field, then results of the drop-down, the tabs, reset,
// the controls of the current page, and last OK and Cancel. The early returns keep a message from
// reaching a second control that may lie under the same point.
void getMessage_Fraw(_wnd& w, unsigned msg) {
  if (!fraw || w.buttons.size() < 29 || w.polzuns.size() < size_t(kSliders58)) return;
  // Until the last table slice is done no message is handled, OK and Cancel included.
  if (!tablesReady()) return;
  // While a mask's name is typed only the rename field listens.
  if (renaming(w)) {
    w.edits[0].getMessage(msg);
    return;
  }
  // The application's one drop-down serves other windows too, so the owner is checked. A tag has a
  // meaning just within its page: tag 1 is the curve mode on page 1, the mask menu on page 3, the
  // source on page 4 and the preset menu on page 5.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    const int tag = irf->combobox.tag, index = irf->combobox.result;
    irf->modalOpen = 0;
    for (_cheack& item : w.items) item.checked = 0;
    if (fraw->section == 1 && tag == 0) chooseChannel(index);
    if (fraw->section == 1 && tag == 1) chooseCurveMode(index);
    if (fraw->section == 3 && tag == 0) addMaskFromPresets(index);
    if (fraw->section == 3 && tag == 1) maskCommand(w, index);
    if (fraw->section == 4 && tag == gradientmap::kTagMenu) gradientmap::menu(index);
    if (fraw->section == 4 && tag == 1) {
      // An index outside 0 to 8, such as -1, keeps the source as it was.
      if (index >= 0 && index <= 8) fraw->gradMapSource = index;
      raise();
    }
    if (fraw->section == 5 && tag == 1) presetCommand(index);
    w.dirty = 1;
    return;
  }
  if (msg == kMsgComboNamed && irf && irf->combobox.owner == w.id) {
    irf->modalOpen = 0;
    // A result of -1 saves nothing. The typed name is still in the drop-down window's own field.
    if (fraw->section == 5 && irf->combobox.result != -1 && wnd && !wnd[kWndCombobox].edits.empty()) {
      std::wstring error;
      if (!fraw->savePreset(wnd[kWndCombobox].edits[0].text, &error)) MessageBoxMy(0, error.c_str(), L"Error", 0);
      fraw->createPresetsList();
    }
    w.dirty = 1;
    return;
  }
  for (int p = 0; p < 6; ++p)
    if (w.buttons[size_t(kTabButtons[p])].getMessage(msg)) {
      fraw->section = p;
      // With no row selected on arrival, a click on any preset counts as a change below and loads
      // it, even the one used last.
      if (p == 5) fraw->curPreset = -1;
      w.dirty = 1;
      return;
    }
  if (w.buttons[5].getMessage(msg)) {
    fraw->resetCurrentSection();
    // Page 1 resets the group shown and the presets page resets the three groups. The other pages
    // hold no group curves, so their editors need no reload.
    if (fraw->section == 1 || fraw->section == 5) resetGGgraphics(fraw->section == 1 ? fraw->curveGroup : -1);
    w.dirty = 1;
  }
  switch (fraw->section) {
    case 0:
      for (int i : {0, 1, 2, 3, 4, 5, 6, 29, 30}) w.polzuns[size_t(i)].getMessage(msg);
      break;
    case 1: {
      if (w.items[1].getMessage(msg)) openDropDown(w, w.items[1], 80, 1, {text(489), text(490)});
      const int groupButtons[3] = {6, 7, 13};
      for (int g = 0; g < 3; ++g)
        if (w.buttons[size_t(groupButtons[g])].getMessage(msg)) fraw->curveGroup = g, w.dirty = 1;
      int first, last, active;
      groupEditors(fraw->curveGroup, first, last, active);
      (void)first, (void)last;
      // The inactive curves lie under the same rectangle and must not react.
      editors()[size_t(active)].getMessage(msg);
      if (w.items[0].getMessage(msg)) {
        if (fraw->curveGroup == 0) openDropDown(w, w.items[0], 80, 0, {L"RGB", L"R", L"G", L"B"});
        else if (fraw->curveGroup == 1) openDropDown(w, w.items[0], 95, 0, {text(74), text(75), text(77)});
        else openDropDown(w, w.items[0], 95, 0, {text(92), text(93), text(87)});
      }
      break;
    }
    case 2: {
      for (int c = 0; c < 3; ++c)
        if (w.checkButtons[size_t(c)].getMessage(msg)) fraw->balanceRange = c, w.dirty = 1;
      if (w.checkButtons[3].getMessage(msg)) {
        fraw->channelBalance = !fraw->channelBalance;
        raise();
      }
      const int base = 7 + 3 * std::clamp(fraw->balanceRange, 0, 2);
      for (int i = base; i < base + 3; ++i) w.polzuns[size_t(i)].getMessage(msg);
      for (int i = 16; i <= 18; ++i) w.polzuns[size_t(i)].getMessage(msg);
      break;
    }
    case 3: page3Message(w, msg); break;
    case 4: {
      // True means the gradient list used the message, so the page's other controls and the footer
      // do not see it.
      if (gradientmap::message(w, msg)) return;
      w.polzuns[20].getMessage(msg);
      if (w.checkButtons[4].getMessage(msg)) {
        fraw->gradMapReverse = !fraw->gradMapReverse;
        raise();
      }
      if (w.items[0].getMessage(msg)) {
        static const wchar_t* rgb[6] = {L"R", L"G", L"B", L"Max", L"Min", L"Mid"};
        // The order must match gradMapSource 0 to 8 as drawPage4 names them, because the chosen
        // index is stored unchanged.
        openDropDown(w, w.items[0], 115, 1, {text(74), text(75), text(77), rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5]});
      }
      break;
    }
    case 5: {
      // The list changes curPreset itself, through the pointer in frawPresetRows. Comparing before
      // and after shows whether this message picked another row.
      const int before = fraw->curPreset;
      presetList().getMessage(msg);
      if (fraw->curPreset != before && fraw->curPreset >= 0) {
        fraw->loadPreset();
        // Loading replaces the stored curves, so the group editors must copy them again or they
        // would show the earlier ones.
        for (int e = 0; e <= 9; ++e) editors()[size_t(e)].copyFromGraphminibase(*curveOf(e));
        w.dirty = 1;
      }
      // The preset is saved later, when the typed name arrives as kMsgComboNamed.
      if (w.buttons[27].getMessage(msg) && irf) irf->combobox.SetNewfolder(w.id, int(mousex), int(mousey), 0);
      if (w.buttons[12].getMessage(msg) && fraw->curPreset >= 0 && fraw->curPreset < int(fraw->presets.size())) {
        // The path is taken from the list before createPresetsList builds it anew.
        myDeleteFile(fraw->presets[size_t(fraw->curPreset)].path);
        fraw->resetAll();
        resetGGgraphics(-1);
        fraw->createPresetsList();
        w.dirty = 1;
      }
      if (w.buttons[11].getMessage(msg) && irf) {
        _combobox& combo = irf->combobox;
        combo.Set(w.id, 200, 1, int(mousex) - 100, int(mousey));
        // Entries 0 to 2 match the indices in presetCommand.
        combo.addItem(text(506));
        combo.addItem(text(507));
        combo.addItem(text(377));
      }
      break;
    }
    default: break;
  }
  if (w.buttons[0].getMessage(msg)) {
    w.shown = 0;
    fraw->confirm();
    // Returning keeps Cancel from being tested once the correction has been confirmed.
    return;
  }
  if (w.buttons[1].getMessage(msg)) {
    w.shown = 0;
    fraw->disableEsc();
  }
}

// ---- Window 59 ---------------------------------------------------------------

void createObj_Frawc(_wnd& w) {
  w.shown = 0;
  w.w = 256, w.h = 500;
  w.polzuns.assign(1, _polzun());
  _polzun& p = w.polzuns[0];
  gOpacityCaption = text(9);
  // Id 202 is slot 19 of fraw->sliders, the index window 58 leaves unused. The hook set in
  // bindControls serves both windows.
  p.window = int16_t(w.id), p.index = 0, p.paramId = 202, p.power = 1, p.noMinHandle = 1, p.propsMenu = 0;
  p.name = &gOpacityCaption;
  w.items.assign(3, _cheack());
  for (_cheack& i : w.items) i.owner = w.id;
  w.checkButtons.assign(2, _cheackbtn());
  w.checkButtons[0].owner = w.id, w.checkButtons[0].text = text(476);
  w.checkButtons[1].owner = w.id, w.checkButtons[1].text = text(477);
}

void drawObjects_Frawc(_wnd& w) {
  w.w = 220, w.h = 230;
  if (w.layoutOnly || !fraw || w.items.size() < 3 || w.polzuns.empty() || w.checkButtons.size() < 2) return;
  const float m = 10;
  const bool draw = !notRealDrawFl && irf;
  const _rgbaf black = irf ? irf->themeColors[kThemeBLACK] : _rgbaf{0, 0, 0, 1};
  if (draw) drawRectSimple(0, 0, w.w, w.h, irf->themeColors[kThemeLIGHTGRAY]);
  float y = 10;
  // Writes a caption to the left of an item, ending 4 before it, so captions of different length
  // line up at the right.
  auto label = [&](const _cheack& item, int n) {
    if (!draw) return;
    const std::wstring t = text(n);
    drawText(item.x - 4 - getTextLengthW(t), item.y + 13, 1, black, t);
  };
  _cheack& blendItem = w.items[0];
  blendItem.x = 220 - 100 - m, blendItem.y = y, blendItem.w = 100, blendItem.h = 18;
  blendItem.text = layerspanel::blendModeText(std::clamp(fraw->blendMode, 0, 26));
  blendItem.draw();
  label(blendItem, 235);
  y += 18 + 5;
  _polzun& p = w.polzuns[0];
  p.x = m, p.y = y, p.w = 220 - 2 * m, p.h = 25;
  p.draw();
  y += 25 + 10;
  if (draw) drawRazdelitel(m, y, 220 - m, y, irf->themeColors[kThemeGRAY], 1);
  y += 3 + 13;
  _cheack& targetItem = w.items[1];
  targetItem.x = 220 - 120 - m, targetItem.y = y, targetItem.w = 120, targetItem.h = 18;
  targetItem.text = text(fraw->target == 1 ? 225 : 492);
  targetItem.draw();
  label(targetItem, 494);
  y += 18 + 15;
  if (draw) drawRazdelitel(m, y, 220 - m, y, irf->themeColors[kThemeGRAY], 1);
  y += 10;
  _cheack& scaleItem = w.items[2];
  scaleItem.x = 220 - 120 - m, scaleItem.y = y, scaleItem.w = 120, scaleItem.h = 18;
  // The size text needs the source document's canvas. With no valid document the item keeps its
  // last text.
  if (doc && fraw->srcDoc >= 0 && fraw->srcDoc < kDocumentCount)
    scaleItem.text = _fraw::getTextOfscale(fraw->previewScale, doc[fraw->srcDoc].canvas.width,
                                           doc[fraw->srcDoc].canvas.height);
  scaleItem.draw();
  label(scaleItem, 461);
  y += 18 + 15;
  // With target 1 the two checks have no use and stay parked. Otherwise they are placed below,
  // button 1 above button 0.
  for (_cheackbtn& b : w.checkButtons) b.y = -10000;
  if (fraw->target != 1) {
    _cheackbtn& above = w.checkButtons[1];
    above.x = m, above.y = y, above.h = 15, above.w = getTextLengthW(above.text) + 40, above.on = fraw->showAbove;
    above.draw();
    y += 20;
    _cheackbtn& below = w.checkButtons[0];
    below.x = m, below.y = y, below.h = 15, below.w = getTextLengthW(below.text) + 40, below.on = fraw->showBelow;
    below.draw();
  }
}

void getMessage_Frawc(_wnd& w, unsigned msg) {
  if (!fraw || w.items.size() < 3 || w.polzuns.empty() || w.checkButtons.size() < 2) return;
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    const int tag = irf->combobox.tag, index = irf->combobox.result;
    irf->modalOpen = 0;
    for (_cheack& item : w.items) item.checked = 0;
    // A negative index means nothing was chosen; the window is still redrawn to show the items
    // released.
    if (index >= 0) {
      if (tag == 0) chooseTarget(index);
      if (tag == 1) chooseScale(index);
    }
    w.dirty = 1;
    return;
  }
  w.polzuns[0].getMessage(msg);
  if (w.items[0].getMessage(msg) && wnd) {
    showMenuWnd(kWndBlendModes, int(w.x + w.items[0].x * w.zoom), int(w.y + w.items[0].y * w.zoom));
    // The blend modes have a window of their own. The value 4 records that it was opened from
    // here, and the current mode is then marked in it.
    layerpanel.blendOpener = 4;
    blendChooserMark(fraw->blendMode);
  }
  if (w.items[1].getMessage(msg)) openDropDown(w, w.items[1], 120, 0, {text(492), text(225)});
  if (fraw->target != 1) {
    if (w.checkButtons[0].getMessage(msg)) {
      fraw->showBelow = !fraw->showBelow;
      // What is shown above or below changes the picture, not its scale, so the data is made again
      // without the new draft chooseScale needs.
      raise();
      fraw->makeData();
    }
    if (w.checkButtons[1].getMessage(msg)) {
      fraw->showAbove = !fraw->showAbove;
      raise();
      fraw->makeData();
    }
  }
  if (w.items[2].getMessage(msg) && doc && irf) {
    const _DOCUMENT& src = doc[fraw->srcDoc];
    _combobox& combo = irf->combobox;
    combo.Set(w.id, 120, 1, int(w.x + w.items[2].x * w.zoom), int(w.y + (w.items[2].y + 18) * w.zoom));
    // Filled in the order of scaleChoices, since chooseScale turns the chosen index back into a
    // scale with the same list.
    for (float s : _fraw::scaleChoices(src.canvas.width, src.canvas.height))
      combo.addItem(_fraw::getTextOfscale(s, src.canvas.width, src.canvas.height));
  }
}
