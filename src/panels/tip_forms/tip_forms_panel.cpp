// The tip forms popup and the centre-offset popup.
#include "panels/tip_forms/tip_forms_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/tip_forms.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "library/background_loader.h"
#include "library/library_records.h"
#include "panels/layers/layers_panel.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace tipforms {

// Runs two popups: one gives the current brush a tip form or a pack of forms, the other sets the
// offset of the form's centre. open copies the brush's own forms into pack 0 of bfp, the slot
// buttons edit packs in place, and useForm or usePack writes the outcome back to the brush. The
// offset popup edits brush->formsdvig directly, with the handle held in window coordinates:
// placeHandle must run before it is shown and takeHandle when it closes. Menu and name answers
// arrive as combobox messages sorted by tag.
_formimports imports;

namespace {

// The selected slot of each pack, indexed by pack number and grown on demand by selectedSlot.
std::vector<int> gSelected;
constexpr float kMid = kOffsetSide / 2;

}  // namespace

void open(int x, int y) {
  if (!wnd || !irf || !brush || currentBrush < 0) return;
  bgloader.makeForCurBrush(currentBrush);
  resourceView.currentBrform = brush->formIndex;
  // Pack 0 is the brush's own form list.
  bfp.currentPack = 0;
  if (bfp.packs.empty()) bfp.packs.resize(1);
  _pack& own = bfp.packs[0];
  // Ids are looked up on a copy, which leaves the brush's own names alone.
  _brformsselfpack names = brush->formsPack;
  own.count = std::min(int(names.names.size()), kPackForms);
  // A name that yields a negative id is shown as form 0, so the slot keeps its place.
  for (int i = 0; i < own.count; ++i) own.forms[i] = std::max(0, names.getId(i));
  showMenuWnd(kWndBrforms, x, y);
  centreListOn(kWndBrforms, brush->formIndex);
}

// True when the current form or a form of the current pack has four channels. Layout and message
// handling both ask this, so the colour row takes clicks only under the condition that makes it
// visible.
bool colourFormsShown() {
  auto colour = [](int f) { return f >= 0 && f < numberOfBrforms && f < int(brformf.size()) && brformf[size_t(f)].channels == 4; };
  if (colour(resourceView.currentBrform)) return true;
  const int p = bfp.currentPack;
  if (p < 0 || p >= int(bfp.packs.size())) return false;
  const _pack& pack = bfp.packs[size_t(p)];
  // The count is capped at the array's size in case it is larger.
  for (int i = 0; i < std::min(pack.count, kPackForms); ++i)
    if (colour(pack.forms[i])) return true;
  return false;
}

// The reference points into a vector that may grow, so a later call with a higher pack number can
// invalidate it; use it at once and don't keep it.
int& selectedSlot(int p) {
  if (p < 0) p = 0;
  if (int(gSelected.size()) <= p) gSelected.resize(size_t(p) + 1, 0);
  return gSelected[size_t(p)];
}

// Closes the gap by moving later forms down. From {4, 7, 9} with slot 1 selected it leaves {4, 9}
// and slot 1 now holds 9; with slot 2 selected it leaves {4, 7} and selects slot 1. A pack's only
// form can't be removed.
bool removeSlot(_pack& pack, int& selected) {
  if (pack.count < 2 || pack.count > kPackForms) return false;
  selected = std::clamp(selected, 0, pack.count - 1);
  for (int i = selected; i + 1 < pack.count; ++i) pack.forms[i] = pack.forms[i + 1];
  --pack.count;
  if (selected >= pack.count) selected = pack.count - 1;
  return true;
}

// Puts the form behind the selected slot: {4, 9} with slot 0 selected and form 7 gives {4, 7, 9}.
// The selection is passed by value and stays put, so repeated adds land in the same place with the
// newest first.
bool insertAfter(_pack& pack, int selected, int form) {
  if (pack.count > kMaxPackForms - 1 || pack.count < 0) return false;
  const int at = std::clamp(selected + 1, 0, pack.count);
  // Runs from the end backwards, so each form is copied before its slot is overwritten.
  for (int i = pack.count; i > at; --i) pack.forms[i] = pack.forms[i - 1];
  pack.forms[at] = form;
  ++pack.count;
  return true;
}

void useForm(_brush& b, int f) {
  if (f < 0 || f >= numberOfBrforms || f >= int(brformf.size())) return;
  b.formIndex = f;
  // Points into the brformf vector, so it must be set again if that vector is ever reallocated.
  brform = &brformf[size_t(f)];
  b.genVors();
  // A negative value marks a brush on a single form; getMessage_Brforms reads 0 or more as a pack
  // in use.
  b.formPackRes = -1;
  b.makeBrushPreview();
  b.savePending = 1;
}

void usePack(_brush& b, int p) {
  if (p < 0 || p >= int(bfp.packs.size())) return;
  const _pack& pack = bfp.packs[size_t(p)];
  b.formPackRes = p;
  b.size.max = opt.maxBrushSize.val;
  b.isBristle = 0;
  b.formsPack.names.clear();
  for (int i = 0; i < pack.count && i < kPackForms; ++i) {
    const int f = pack.forms[i];
    // A form outside the library becomes an empty name instead of being skipped, which keeps the
    // number and order of the slots.
    b.formsPack.names.push_back(f >= 0 && f < int(brformf.size()) ? brformf[size_t(f)].relPath : L"");
  }
  // Only when nothing enabled drives control 12 are the forms switched to sequential; otherwise
  // the brush keeps its own arrangement.
  if (b.numOfEnabledCtrl(12) == 0) {
    b.formsPack.sequential = 1;
    b.ctrl[12].sourceIcon = 40;
  }
  b.makeBrushPreview();
  b.savePending = 1;
}

// Turns distance and angle into the handle's position, on the side opposite the angle: distance 30
// at angle 0 puts the handle 30 to the left of the centre. takeHandle is the inverse.
void placeHandle(_formsdvig& f) {
  f.spare1 = kMid + f.distance * std::cos(f.offsetAngle + float(M_PI));
  f.spare2 = kMid + f.distance * std::sin(f.offsetAngle + float(M_PI));
}

void takeHandle(_formsdvig& f) {
  const float dx = f.spare1 - kMid, dy = f.spare2 - kMid;
  // For a handle 30 left of the centre, dx is -30 and dy 0, so the distance is 30 and atan2 gives
  // pi; adding pi makes a full turn, which the last line brings back to 0.
  f.distance = std::sqrt(dx * dx + dy * dy);
  f.offsetAngle = std::atan2(dy, dx) + float(M_PI);
  // The sum runs from 0 to a full turn; the small tolerance also wraps values that rounding left
  // just short of it.
  if (f.offsetAngle >= float(2 * M_PI) - 1e-5f) f.offsetAngle -= float(2 * M_PI);
}

// The handle's cross reaches 8 to each side, so a border of 10 keeps it whole inside the square.
float clampHandle(float v) { return std::clamp(v, 10.0f, kOffsetSide - 10); }

}  // namespace tipforms

using namespace tipforms;

namespace {

// In order: the form library, the slots of the current pack, and the packs.
_sheet gLists[3];
const wchar_t* text(int n) { return loc ? locText(n) : L""; }

void closePopup(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  if (wnd) wnd[kWndBrush].dirty = 1;
}

// Null when no valid pack is current. The pointer goes into bfp.packs, so it must not be held
// across a change to that vector.
_pack* currentPack() {
  const int c = bfp.currentPack;
  return c >= 0 && c < int(bfp.packs.size()) ? &bfp.packs[size_t(c)] : nullptr;
}

}  // namespace

void createObj_Brforms(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  for (int i = 0; i < 3; ++i) {
    gLists[i].owner = w.id;
    gLists[i].listIndex = i;
    gLists[i].init();
  }
  gLists[0].initForBrforms(false);
  _item* slots = new _item[kPackForms];
  for (int i = 0; i < kPackForms; ++i) slots[i].owner = w.id;
  gLists[1].setItems(slots, kPackForms);
  gLists[2].initForBfpacks();
  setWndSheets(w.id, gLists, 3);
  w.buttons.assign(6, _button());
  // In order: 0 uses the form, 1 adds it to the pack, 2 removes a slot, 3 uses the pack, 4 opens
  // the form menu and 5 opens the centre offset. The layout and the handlers rely on these
  // indices.
  const int icons[6] = {-1, 40, 4, -1, 14, 95};
  for (int i = 0; i < 6; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = icons[i];
  }
  w.buttons[0].hasText = 1, w.buttons[0].text = text(261);
  w.buttons[3].hasText = 1, w.buttons[3].text = text(262);
  w.buttons[2].frameless = w.buttons[4].frameless = 1;
  // The colour-form row: the blend of the form's colours and their mode.
  w.items.assign(2, _cheack());
  for (int i = 0; i < 2; ++i) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id, c.index = i, c.icon = 33, c.checkable = 0, c.framed = 1, c.text = text(115);
    c.y = -10000;
  }
}

void drawObjects_Brforms(_wnd& w) {
  if (w.layoutOnly || w.buttons.size() < 6) return;
  const bool colour = colourFormsShown();
  // The colour row takes another 40 from the lists: at height 400 they are 335 tall without it and
  // 295 with it.
  const float W = w.w, H = w.h, band = colour ? 80 : 40;
  const float listH = H - 25 - band;
  _sheet& packs = gLists[2];
  _sheet& slots = gLists[1];
  _sheet& forms = gLists[0];
  // Refills the pack list when packs were added or removed elsewhere; the smaller of the two
  // counts is the one that can be indexed.
  if (packs.itemCount != std::min(bfp.packCount, int(bfp.packs.size()))) packs.initForBfpacks();
  packs.x = W - 100, packs.y = 25, packs.width = 90, packs.height = listH;
  // Columns are placed from the right edge. At width 600 the packs start at 500, the slots at 398
  // and the forms end at 358, leaving room for the button column at 366.
  slots.x = packs.x - 55 - 47, slots.y = 25, slots.width = 47, slots.height = listH;
  forms.x = 10, forms.y = 25, forms.width = std::max(10.0f, slots.x - 40 - 10), forms.height = listH;
  auto put = [](_button& b, float x, float y, float bw, float bh) { b.x = x, b.y = y, b.w = bw, b.h = bh; };
  const float mid = slots.y + slots.height / 2;
  put(w.buttons[1], slots.x - 32, mid - 11, 25, 25);
  put(w.buttons[2], slots.x - 32, mid - 11 + 30, 25, 25);
  put(w.buttons[5], slots.x - 32, slots.y + slots.height - 25, 25, 25);
  put(w.buttons[4], slots.x - 30 - 20, slots.y + slots.height - 50, 20, 20);
  put(w.buttons[0], 10, H - 30, 118, 20);
  put(w.buttons[3], packs.x + packs.width - 118, H - 30, 118, 20);
  for (_sheet& s : gLists) s.draw();
  if (!irf) return;
  const _rgbaf ink = irf->themeColors[kThemeBLACK];
  // Parked on each draw, so the row vanishes as soon as no colour form is shown.
  for (_cheack& c : w.items) c.y = -10000;
  if (colour && w.items.size() >= 2 && brush) {
    // Blend: [mode]  Color mode: [mode], in the band above the buttons.
    const float y = H - 62;
    const std::wstring blend = text(694), mode = std::wstring(text(632)) + L":";
    float x = 10;
    if (!notRealDrawFl) drawText(x, y + 13, 1, ink, blend);
    // The position advances even when the label isn't drawn, so both controls get the same place
    // in every pass.
    x += getTextLengthW(blend) + 6;
    _cheack& b = w.items[0];
    b.x = x, b.y = y, b.w = 100, b.h = 18, b.text = layerspanel::blendModeText(std::clamp(brush->formColorBlend, 0, 26));
    x += 100 + 12;
    if (!notRealDrawFl) drawText(x, y + 13, 1, ink, mode);
    x += getTextLengthW(mode) + 6;
    _cheack& m = w.items[1];
    const int modeTexts[3] = {115, 692, 693};
    // The stored mode is clamped before it indexes the three texts.
    m.x = x, m.y = y, m.w = 145, m.h = 18, m.text = text(modeTexts[std::clamp(brush->formColorMode, 0, 2)]);
    if (!notRealDrawFl) b.draw(), m.draw();
  }
  if (notRealDrawFl) return;
  drawText(forms.x, forms.y - 8, 1, ink, text(259));
  drawText(packs.x, packs.y - 8, 1, ink, text(260));
  for (_button& b : w.buttons) b.draw();
}

namespace {

// Each menu carries a tag so that its later answer can be told apart; the forms and packs tags
// also travel with the folder name prompts.
constexpr int kTagPacks = 0, kTagForms = 1, kTagColourMode = 2, kTagImport = 3;

// The menus of the form list and the pack list, and their answers.
bool formMenus(_wnd& w, unsigned msg) {
  // A true result means the message was used up here, and getMessage_Brforms then skips its lists
  // and buttons.
  if (!irf) return false;
  _combobox& box = irf->combobox;
  const bool overForms = irf->mouseInRect(gLists[0].x, gLists[0].y, gLists[0].width, gLists[0].height, w.id);
  const bool overPacks = irf->mouseInRect(gLists[2].x, gLists[2].y, gLists[2].width, gLists[2].height, w.id);
  if ((msg == kMsgRightDown && overForms) || w.buttons[4].getMessage(msg)) {
    irf->pointerCaptured = 0;
    box.Set(w.id, 200, kTagForms, int(mousex) - 100, int(mousey));
    for (int t : {406, 407}) box.addItem(text(t));
    box.addRazdelitel();
    for (int t : {408, 409}) box.addItem(text(t));
    box.addRazdelitel();
    box.addItem(text(410));
    return true;
  }
  if (msg == kMsgRightDown && overPacks) {
    irf->pointerCaptured = 0;
    box.Set(w.id, 200, kTagPacks, int(mousex) - 100, int(mousey));
    for (int t : {411, 407}) box.addItem(text(t));
    box.addRazdelitel();
    for (int t : {413, 409}) box.addItem(text(t));
    return true;
  }
  // The colour-form row: its blend opens the blend chooser once that takes
  // a brush's form blend; its mode opens a list.
  if (colourFormsShown() && w.items.size() >= 2 && brush) {
    w.items[0].getMessage(msg);
    if (w.items[1].getMessage(msg)) {
      box.Set(w.id, 200, kTagColourMode, int(mousex) - 100, int(mousey));
      for (int t : {115, 692, 693}) box.addItem(text(t));
      return true;
    }
  }
  if (msg == kMsgComboChosen) {
    irf->modalOpen = 1;
    const int i = box.result;
    // A menu closed without a choice still counts as handled.
    if (i < 0) return true;
    if (box.tag == kTagColourMode) {
      // Asked again because the answer comes in a later message than the one that opened the menu.
      if (brush && i <= 2 && colourFormsShown()) brush->formColorMode = i;
      w.dirty = 1;
      return true;
    }
    if (box.tag == kTagForms) {
      // The forms are loaded in the background, so the loader is waited for before the library is
      // changed.
      bgloader.waitForLoadBrforms();
      if (i == 0) {
        // The import first asks for the kind under its own tag; answer 1, RGBA, becomes true for
        // importForm.
        box.Set(w.id, 200, kTagImport, int(mousex) - 100, int(mousey));
        box.addItem(text(575));
        box.addItem(L"RGBA");
      } else if (i == 1) {
        box.SetNewfolder(w.id, int(mousex), int(mousey), kTagForms);
      } else if (i == 2 && imports.deleteForm) {
        imports.deleteForm();
      } else if (i == 3 && imports.deleteFormFolder) {
        imports.deleteFormFolder();
      } else if (i == 4 && imports.importAbr) {
        imports.importAbr(true);
      }
    } else if (box.tag == kTagImport) {
      if (imports.importForm && (i == 0 || i == 1)) imports.importForm(i == 1);
    } else if (box.tag == kTagPacks) {
      bgloader.waitForLoadBrforms();
      // Deleting a preset spares pack 0, which is the brush's own form list and not a stored pack.
      if (i == 0) bfp.newPreset();
      else if (i == 1) box.SetNewfolder(w.id, int(mousex) - 100, int(mousey), kTagPacks);
      else if (i == 2 && bfp.currentPack != 0) bfp.deleteCurrentPreset();
      else if (i == 3) bfp.deletePacksFolder();
      gLists[2].initForBfpacks();
    }
    return true;
  }
  if (msg == kMsgComboNamed) {
    irf->modalOpen = 1;
    // Only result 0 with a name field present is a confirmed name.
    if (box.result != 0 || !wnd || wnd[kWndCombobox].edits.empty()) return true;
    const std::wstring name = wnd[kWndCombobox].edits[0].text;
    // False picks the form library, where the textures popup passes true; a negative result means
    // no folder was made, so the list isn't refilled.
    if (box.tag == kTagForms && createLibraryFolder(false, name) >= 0) gLists[0].initForBrforms(true);
    // Pack folders take the names the form and texture folders take.
    if (box.tag == kTagPacks && isGoodLibraryName(name) && bfp.createFolderForPacks(name))
      gLists[2].initForBfpacks();
    return true;
  }
  return false;
}

}  // namespace

void getMessage_Brforms(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 6) return;
  if (formMenus(w, msg)) return;
  for (_sheet& s : gLists) s.getMessage(msg);
  // Fetched after the lists have handled the message, so that a pack just clicked is the one the
  // buttons below edit.
  _pack* pack = currentPack();
  const int p = bfp.currentPack;
  if (w.buttons[2].getMessage(msg) && pack) {
    removeSlot(*pack, selectedSlot(p));
    return;
  }
  if (w.buttons[1].getMessage(msg) && pack) {
    insertAfter(*pack, selectedSlot(p), resourceView.currentBrform);
    return;
  }
  // Escape closes the popup through the same path as the matching button: a brush on a pack takes
  // the current pack, another takes the current form.
  const bool packInUse = brush && brush->formPackRes >= 0;
  if (w.buttons[0].getMessage(msg) || (msg == kMsgCancel && !packInUse)) {
    if (brush) useForm(*brush, resourceView.currentBrform);
    closePopup(w);
    return;
  }
  if (w.buttons[3].getMessage(msg) || (msg == kMsgCancel && packInUse)) {
    if (brush) usePack(*brush, p);
    closePopup(w);
    return;
  }
  if (w.buttons[5].getMessage(msg) && brush && wnd) {
    // Drawing and dragging read only the handle's position, so it must be worked out from the
    // stored distance and angle first.
    placeHandle(brush->formsdvig);
    showMenuWnd(kWndCentersdvig, int(w.x + 50), int(w.y + 50));
  }
}

// ---- Centre offset ------------------------------------------------------------------

void createObj_Centersdvig(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  w.checkButtons.assign(3, _cheackbtn());
  // This order must match the on states set while drawing and the flags array in the message
  // handler.
  const int texts[3] = {425, 805, 806};
  for (int i = 0; i < 3; ++i) {
    w.checkButtons[size_t(i)].owner = w.id;
    w.checkButtons[size_t(i)].index = i;
    w.checkButtons[size_t(i)].text = text(texts[i]);
  }
  w.buttons.assign(6, _button());
  // In order: OK, reset, flip X, flip Y, then a turn forwards and a turn backwards.
  const int icons[6] = {-1, -1, 29, 98, 78, 77};
  for (int i = 0; i < 6; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = icons[i];
  }
  w.buttons[0].hasText = 1, w.buttons[0].text = L"OK";
  w.buttons[1].hasText = 1, w.buttons[1].text = text(362);
}

void drawObjects_Centersdvig(_wnd& w) {
  // Set before the early return, so a layout-only pass still learns the size.
  w.w = kOffsetSide, w.h = 365;
  if (w.layoutOnly || !brush || w.buttons.size() < 6 || w.checkButtons.size() < 3) return;
  const _formsdvig& f = brush->formsdvig;
  const float W = kOffsetSide;
  for (int i = 0; i < 3; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = 10, c.y = 272 + 20 * float(i), c.w = W - 20, c.h = 16;
  }
  // The controls are refreshed from the brush on each draw, so changes made by the reset button
  // show up without touching them there.
  w.checkButtons[0].on = f.affectGradients;
  w.checkButtons[1].on = f.randomFlipX;
  w.checkButtons[2].on = f.randomFlipY;
  const float xs[4] = {W / 2 - 55, W / 2 - 25, W / 2 + 5, W / 2 + 35};
  for (int i = 0; i < 4; ++i) {
    _button& b = w.buttons[size_t(i + 2)];
    b.x = xs[i], b.y = W - 8, b.w = b.h = 20;
  }
  w.buttons[2].pressed = f.flipX;
  w.buttons[3].pressed = f.flipY;
  w.buttons[0].x = W / 2 - 70, w.buttons[1].x = W / 2 + 10;
  for (int i = 0; i < 2; ++i) w.buttons[size_t(i)].y = w.h - 28, w.buttons[size_t(i)].w = 60, w.buttons[size_t(i)].h = 18;
  if (notRealDrawFl || !irf) return;
  const _rgbaf ink = irf->themeColors[kThemeBLACK], hi = irf->themeColors[kThemeSELECTION];
  drawRectSimple(0, 0, W, W, irf->themeColors[kThemeRWHITE]);
  // The form's reference square, turned by the rotation.
  const float c = std::cos(f.value5), s = std::sin(f.value5), r = 40;
  float px[4], py[4];
  const float cx[4] = {-r, r, r, -r}, cy[4] = {-r, -r, r, r};
  // Plain rotation about the square's centre: at a quarter turn the corner (-40, -40) moves to
  // (40, -40).
  for (int i = 0; i < 4; ++i) px[i] = W / 2 + cx[i] * c - cy[i] * s, py[i] = W / 2 + cx[i] * s + cy[i] * c;
  for (int i = 0; i < 4; ++i) drawRazdelitel(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], ink, 1);
  drawRazdelitel(f.spare1 - 8, f.spare2, f.spare1 + 8, f.spare2, hi, 2);
  drawRazdelitel(f.spare1, f.spare2 - 8, f.spare1, f.spare2 + 8, hi, 2);
  for (_cheackbtn& b : w.checkButtons) b.draw();
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Centersdvig(_wnd& w, unsigned msg) {
  if (!brush || w.buttons.size() < 6 || w.checkButtons.size() < 3 || !irf) return;
  _formsdvig& f = brush->formsdvig;
  // Mouse positions are divided by the zoom to get window units: 120 from the window's edge at
  // zoom 2 is 60. The lower bound avoids dividing by zero.
  const float S = std::max(w.zoom, 0.01f);
  // While the drag tool is set, every message moves the handle and nothing else in the popup
  // reacts, until the release restores maintool and frees the pointer.
  if (tool == kToolFormCentreDrag) {
    f.spare1 = clampHandle((mousex - w.x) / S);
    f.spare2 = clampHandle((mousey - w.y) / S);
    if (msg == kMsgLeftUp) tool = maintool, irf->pointerCaptured = 0;
    w.dirty = 1;
    return;
  }
  if (msg == kMsgLeftDown && irf->mouseInRect(f.spare1 - 5, f.spare2 - 5, 10, 10, w.id)) {
    tool = kToolFormCentreDrag;
    irf->pointerCaptured = 1;
    return;
  }
  if (w.buttons[0].getMessage(msg) || msg == kMsgCancel) {
    // Dragging moves only the handle; distance and angle are brought up to date here, on closing.
    takeHandle(f);
    brush->savePending = 1;
    w.shown = 0;
    if (wnd) wnd[kWndBrforms].dirty = 1, irf->activeWnd = kWndBrforms;
    return;
  }
  if (w.buttons[1].getMessage(msg)) {
    f.distance = 0, f.value5 = 0, f.flipX = f.flipY = 0;
    // The handle must return to the centre too, or takeHandle would bring the old distance back on
    // closing. The three check boxes keep their values.
    f.spare1 = f.spare2 = kOffsetSide / 2;
  }
  if (w.buttons[2].getMessage(msg)) f.flipX = !f.flipX;
  if (w.buttons[3].getMessage(msg)) f.flipY = !f.flipY;
  // One click turns by 2.5 degrees, so 36 clicks make a quarter turn.
  if (w.buttons[4].getMessage(msg)) f.value5 += float(M_PI / 72);
  if (w.buttons[5].getMessage(msg)) f.value5 -= float(M_PI / 72);
  uint8_t* flags[3] = {&f.affectGradients, &f.randomFlipX, &f.randomFlipY};
  for (int i = 0; i < 3; ++i)
    if (w.checkButtons[size_t(i)].getMessage(msg)) *flags[i] = w.checkButtons[size_t(i)].on;
  w.dirty = 1;
}
