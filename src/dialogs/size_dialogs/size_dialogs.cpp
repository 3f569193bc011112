// The image size and canvas size windows: filling, layout and input.
#include "dialogs/size_dialogs/size_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "dialogs/new_document/new_document_dialog.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

constexpr int kEditWidth = 0, kEditHeight = 1, kEditDpi = kSizeResolutionField;
// Index 2 has two meanings: the proportions toggle in the image size window and the first anchor
// in the canvas size window. The anchors take 2 to 10, with the centre one at 6.
constexpr int kBtnOk = 0, kBtnCancel = 1, kBtnProportions = 2, kFirstAnchor = 2, kAnchors = 9;
constexpr int kCentreAnchor = 4;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The first three units have consecutive texts from 462 on. The clamp keeps an unexpected unit
// within them.
std::wstring unitText(int unit) { return unit == kUnitPercent ? std::wstring(L"%") : text(462 + std::clamp(unit, 0, 2)); }

// buttons is the number the calling window needs, 3 for image size and 11 for canvas size. Both
// index their controls freely after this test.
bool ready(const _wnd& w, size_t buttons) { return w.edits.size() >= 3 && !w.items.empty() && w.buttons.size() >= buttons; }

bool typing(const _wnd& w) {
  for (const _edit& e : w.edits)
    if (e.active()) return true;
  return false;
}

// Rounds halves up by truncation, so 10.5 gives 11 and 10.4 gives 10. This holds for positive
// values, and the fields have a minimum of 1.
int myround(float v) { return int(v + 0.5f); }

_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The size fields' texts from their pixel values in the windows' unit.
void writeSizeTexts(_wnd& w) {
  // Each size field's number stays in pixels and only its text follows the unit.
  const _DOCUMENT* d = current();
  if (!d) return;
  // Held at 1 or more so that the conversion does not get a zero resolution.
  const float dpi = std::max(1.0f, w.edits[kEditDpi].number);
  // The document's current sides serve as the reference for percentages, one for each field.
  const float refs[2] = {float(d->canvas.width), float(d->canvas.height)};
  for (int k : {kEditWidth, kEditHeight}) {
    _edit& e = w.edits[size_t(k)];
    e.text = sizeText(newfile.sizeUnit, convertSmToPixelsP(newfile.sizeUnit, e.number, dpi, refs[k]));
  }
}

// The numbers, resolution included, must be set before writeSizeTexts, which converts from them.
// savedText is copied last so that it matches the texts just written.
void fill(_wnd& w) {
  const _DOCUMENT* d = current();
  if (!d) return;
  w.edits[kEditWidth].number = float(d->canvas.width);
  w.edits[kEditHeight].number = float(d->canvas.height);
  w.edits[kEditDpi].number = float(d->dpi);
  w.edits[kEditDpi].text = std::to_wstring(d->dpi);
  writeSizeTexts(w);
  for (_edit& e : w.edits) e.savedText = e.text;
}

void createCommon(_wnd& w, int widthText, int heightText, int buttons) {
  w.popup = 1;
  w.shown = 0;
  // 178 is half the drawn width of 356, scaled for this window. The openers centre it again with
  // the program window's width at that time.
  w.x = float(WindowWidth) / 2 - 178 * Scale(w.id);
  // The fields keep pointers to their labels, so these must be static. Each window has its own
  // row, otherwise creating the second would relabel the first.
  static std::wstring labels[2][3];
  std::wstring* l = labels[w.id == kWndImageresize ? 0 : 1];
  l[0] = text(widthText), l[1] = text(heightText), l[2] = text(461);
  w.edits.assign(3, _edit());
  for (int i = 0; i < 3; ++i) {
    _edit& e = w.edits[size_t(i)];
    e.owner = w.id;
    e.index = i;
    e.h = 18;
    e.numeric = 1;
    // The limits are in pixels for the two sides, and in dots per inch for the resolution, which
    // takes whole numbers only.
    e.minValue = 1;
    e.maxValue = i == kEditDpi ? 7000 : 37000;
    e.integer = i == kEditDpi;
    e.label = &l[i];
  }
  // Only a starting value. fill replaces it with the document's resolution at each opening.
  w.edits[kEditDpi].number = 72, w.edits[kEditDpi].text = L"72";
  w.items.assign(1, _cheack());
  _cheack& u = w.items[0];
  u.owner = w.id;
  u.checkable = 0;
  u.framed = 1;
  u.icon = 107;
  u.h = 18;
  w.buttons.assign(size_t(buttons), _button());
  for (int i = 0; i < buttons; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = -1;
  }
  w.buttons[kBtnOk].hasText = 1, w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].hasText = 1, w.buttons[kBtnCancel].text = text(82);
  // Registered per window. The field itself carries owner and index, so the lambda needs no
  // capture.
  setEditApply(w.id, [](_edit& e) { confirmEditForDpi(e.owner, e.index); });
}

void close(_wnd& w) {
  // A field still being typed in is confirmed before the window hides, so no field stays active in
  // a hidden window. This happens on Cancel too, where the document is left as it was.
  for (_edit& e : w.edits)
    if (e.active()) e.confirm();
  if (irf) irf->modalOpen = 0, irf->dragIndex = -1;
  w.shown = 0;
}

// A field and its label, which stands labelGap left of it.
void place(_edit& e, float x, float y, float cw, float labelGap) {
  e.x = x, e.y = y, e.w = cw, e.h = 18;
  // With x at 128 and a gap of 60 the label starts at 68.
  e.labelX = int(x - labelGap);
}
void place(_button& b, float x, float y, float bw, float bh) { b.x = x, b.y = y, b.w = bw, b.h = bh; }

void drawCommon(_wnd& w) {
  // Only pixels are restricted to whole numbers, the other units need decimals. This is set before
  // the early return so that layout passes update it as well.
  for (int k : {kEditWidth, kEditHeight}) w.edits[size_t(k)].integer = newfile.sizeUnit == kUnitPixels;
  w.items[0].text = unitText(newfile.sizeUnit);
  if (w.layoutOnly || notRealDrawFl) return;
  if (irf) drawRectSimple(0, 0, w.w, w.h, irf->themeColors[kThemeLIGHTGRAY]);
  w.items[0].draw();
  for (_edit& e : w.edits) e.draw();
  for (_button& b : w.buttons) b.draw();
}

// The unit list and its answer; true when the unit changed.
bool unitInput(_wnd& w, unsigned msg) {
  // irf is used unchecked here, so the callers test it first.
  _combobox& combo = irf->combobox;
  if (w.items[0].getMessage(msg)) {
    combo.Set(w.id, 200, 0, int(mousex - 100), int(mousey - 50));
    // Entries are added in the order of the unit numbers, so the index that comes back is the
    // unit.
    for (int u = 0; u <= kUnitPercent; ++u) combo.addItem(unitText(u));
  }
  if (msg == kMsgComboChosen && combo.owner == w.id && combo.tag == 0 && combo.result >= 0) {
    newfile.sizeUnit = std::clamp(combo.result, 0, int(kUnitPercent));
    // Only the texts are rewritten. The pixel numbers stay as they are, so switching back and
    // forth adds up no rounding.
    writeSizeTexts(w);
    return true;
  }
  return false;
}

// The common steps of OK: the size checked and rounded; false when refused.
bool checkedSize(_wnd& w, int& W, int& H) {
  const float fw = w.edits[kEditWidth].number, fh = w.edits[kEditHeight].number;
  std::wstring message;
  // The finite tests must come first, because converting NaN or infinity to int is undefined.
  if (!std::isfinite(fw) || !std::isfinite(fh) || tooLargeCanvas(int(fw), int(fh), message)) {
    // A value that is not finite skips the size check and leaves the message empty, so the check
    // is called with 0 by 0 for a text to show.
    if (message.empty()) tooLargeCanvas(0, 0, message);
    MessageBoxW(0, message.c_str(), L"Warning", 0);
    return false;
  }
  // W and H are written only on success. After a refusal the caller's values are unchanged.
  W = myround(fw), H = myround(fh);
  return true;
}

// Both windows open across the middle of the program's window, whatever
// its width was when they were made.
int centredX(const _wnd& w) { return int(float(WindowWidth) / 2 - Scale(w.id) * 356 / 2); }

void takeResolution(_wnd& w, _DOCUMENT& d) {
  const int dpi = myround(w.edits[kEditDpi].number);
  // The document is written to only if the rounded resolution differs and is at least 1.
  if (dpi != d.dpi && dpi >= 1) d.dpi = dpi;
}

void answerModal(_wnd& w, unsigned msg) {
  // When the unit list answers, the window beneath it is still open, so the modal flag is raised
  // again for it.
  if ((msg == kMsgComboChosen || msg == kMsgComboNamed) && irf->combobox.owner == w.id && w.shown)
    irf->modalOpen = 1;
}

}  // namespace

void startImageResizeWnd() {
  _DOCUMENT* d = current();
  // Refused while the quick mask is on, a condition the canvas size window does not have.
  if (!wnd || !d || d->quickMask.on) return;
  _wnd& w = wnd[kWndImageresize];
  if (!ready(w, 3)) return;
  fill(w);
  // Every opening starts with the proportions kept, whatever was chosen last time.
  w.buttons[kBtnProportions].pressed = 1;
  showMenuWnd(kWndImageresize, centredX(w), int(w.y));
  if (irf) irf->modalOpen = 1;
  w.dirty = 1;
}

void startCanvasResizeWnd() {
  _DOCUMENT* d = current();
  if (!wnd || !d) return;
  _wnd& w = wnd[kWndCanvasresize];
  if (!ready(w, kFirstAnchor + kAnchors)) return;
  fill(w);
  // Exactly one anchor is pressed at each opening, the centre one.
  for (int i = 0; i < kAnchors; ++i) w.buttons[size_t(kFirstAnchor + i)].pressed = i == kCentreAnchor;
  showMenuWnd(kWndCanvasresize, centredX(w), int(w.y));
  if (irf) irf->modalOpen = 1;
  w.dirty = 1;
}

void createObj_Imageresize(_wnd& w) {
  createCommon(w, 118, 119, 3);
  _button& p = w.buttons[kBtnProportions];
  p.icon = 86;
  // The button flips its own pressed state, and the input code only reads it.
  p.toggle = 1;
  p.pressed = 1;
}

// Positions are set on every pass, and drawCommon decides whether anything is painted.
void drawObjects_Imageresize(_wnd& w) {
  w.w = 356, w.h = 200;
  if (!ready(w, 3)) return;
  const float W = w.w, H = w.h;
  place(w.buttons[kBtnOk], W / 2 - 67, 170, 60, 20);
  place(w.buttons[kBtnCancel], W / 2 + 7, H - 30, 60, 20);
  _cheack& u = w.items[0];
  u.x = W / 2 - 50, u.y = 40, u.w = 120, u.h = 18;
  place(w.edits[kEditWidth], W / 2 - 50, 70, 120, 60);
  place(w.edits[kEditHeight], W / 2 - 50, 100, 120, 60);
  place(w.edits[kEditDpi], W / 2 - 50, 130, 40, 80);
  // Placed 10 right of the fields and centred between their rows. These span 70 to 88 and 100 to
  // 118, so the middle is 94 and the button covers 84 to 104.
  place(w.buttons[kBtnProportions], W / 2 - 50 + 130, 70 + 9 + 5, 20, 20);
  drawCommon(w);
}

void getMessage_Imageresize(_wnd& w, unsigned msg) {
  if (!ready(w, 3) || !irf) return;
  answerModal(w, msg);
  // Tab moves between the fields; Return in a field confirms it, then does
  // what OK does.
  const bool returned = typing(w) && isReturnKey(msg);
  // returned is taken before this call, because confirming the field ends the typing that it tests
  // for.
  fieldsGetMessage(w.edits, msg);
  // After a change of unit the saved texts are replaced too, so none is left in the old unit.
  if (unitInput(w, msg))
    for (int k : {kEditWidth, kEditHeight}) w.edits[size_t(k)].savedText = w.edits[size_t(k)].text;
  w.dirty = 1;
  // The other side follows every keystroke while the proportions are kept.
  _DOCUMENT* d = current();
  // Read before the toggle receives the message further down, so a click on it affects the fields
  // from the next message on.
  const bool keep = w.buttons[kBtnProportions].pressed;
  if (keep && d && d->canvas.height > 0) {
    // The height was tested above, so this cannot divide by zero. For a canvas of 1000 by 500 r is
    // 2: typing width 600 gives height 300, and typing height 200 gives width 400.
    const float r = float(d->canvas.width) / float(d->canvas.height);
    const int unit = newfile.sizeUnit;
    for (int k : {kEditWidth, kEditHeight}) {
      _edit& typed = w.edits[size_t(k)];
      // Only the field being typed in drives the other one. With no active field neither text is
      // touched.
      if (!typed.active()) continue;
      _edit& other = w.edits[size_t(k == kEditWidth ? kEditHeight : kEditWidth)];
      const float v = wstringToFloat(typed.text);
      if (!std::isfinite(v)) continue;
      // Percentages refer to each side's own length, so keeping the proportions means the same
      // figure in both.
      if (unit == kUnitPercent) {
        other.text = typed.text;
        continue;
      }
      const float o = k == kEditWidth ? v / r : v * r;
      wchar_t buf[64];
      if (unit == kUnitPixels)
        std::swprintf(buf, 64, L"%d", int(o));
      else
        std::swprintf(buf, 64, L"%.2f", double(o));
      other.text = buf;
    }
  }
  // The toggle turns itself on and off.
  w.buttons[kBtnProportions].getMessage(msg);
  // While a field is active, only the cancel message gets past this point.
  if (typing(w) && msg != kMsgCancel) return;
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) return close(w);
  if (msg != kMsgConfirm && !returned && !w.buttons[kBtnOk].getMessage(msg)) return;
  int W = 0, H = 0;
  if (!d || !checkedSize(w, W, H)) return;
  // A recording script cannot hold an image resize: refused, the window stays.
  if (script && script->deny()) return;
  // Percent makes no sense without an existing document, so only the other units are passed on to
  // newfile.unit.
  if (newfile.sizeUnit != kUnitPercent) newfile.unit = newfile.sizeUnit;
  close(w);
  // The factors are old size over new size: going from 800 to 400 wide gives 2. They are worked
  // out from the canvas before the resize changes it.
  imageResize(*d, float(d->canvas.width) / float(W), float(d->canvas.height) / float(H), W, H);
  takeResolution(w, *d);
}

void createObj_Canvasresize(_wnd& w) { createCommon(w, 80, 81, kFirstAnchor + kAnchors); }

void drawObjects_Canvasresize(_wnd& w) {
  w.w = 356, w.h = 270;
  if (!ready(w, kFirstAnchor + kAnchors)) return;
  const float W = w.w, H = w.h;
  place(w.buttons[kBtnOk], W / 2 - 67, 240, 60, 20);
  place(w.buttons[kBtnCancel], W / 2 + 7, H - 30, 60, 20);
  _cheack& u = w.items[0];
  u.x = W / 2 - 50, u.y = 30, u.w = 120, u.h = 18;
  place(w.edits[kEditWidth], W / 2 - 50, 60, 60, 60);
  place(w.edits[kEditHeight], W / 2 - 50, 90, 60, 60);
  place(w.edits[kEditDpi], W / 2 - 50, 120, 40, 80);
  // A grid of three by three with a step of 25. Anchor 5 is column 2, row 1, and lands at 200,
  // 175.
  for (int i = 0; i < kAnchors; ++i)
    place(w.buttons[size_t(kFirstAnchor + i)], 150 + float(i % 3) * 25, 150 + float(i / 3) * 25, 20, 20);
  drawCommon(w);
}

void getMessage_Canvasresize(_wnd& w, unsigned msg) {
  if (!ready(w, kFirstAnchor + kAnchors) || !irf) return;
  answerModal(w, msg);
  // Tab moves between the fields; Return in a field confirms it, then does
  // what OK does.
  const bool returned = typing(w) && isReturnKey(msg);
  fieldsGetMessage(w.edits, msg);
  unitInput(w, msg);
  w.dirty = 1;
  // The anchors act as radio buttons: the one that was hit is pressed and the other eight are
  // released.
  for (int i = 0; i < kAnchors; ++i) {
    if (!w.buttons[size_t(kFirstAnchor + i)].getMessage(msg)) continue;
    for (int k = 0; k < kAnchors; ++k) w.buttons[size_t(kFirstAnchor + k)].pressed = k == i;
  }
  int anchor = -1;
  // The lowest pressed index wins. If none is pressed, the centre is pressed again, so anchor lies
  // in 0 to 8 when the offsets are computed.
  for (int i = 0; i < kAnchors; ++i)
    if (w.buttons[size_t(kFirstAnchor + i)].pressed) anchor = anchor < 0 ? i : anchor;
  if (anchor < 0) w.buttons[size_t(kFirstAnchor + kCentreAnchor)].pressed = 1, anchor = kCentreAnchor;
  if (typing(w) && msg != kMsgCancel) return;
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) return close(w);
  if (msg != kMsgConfirm && !returned && !w.buttons[kBtnOk].getMessage(msg)) return;
  _DOCUMENT* d = current();
  int W = 0, H = 0;
  if (!d || !checkedSize(w, W, H)) return;
  if (script && script->deny()) return;
  if (newfile.sizeUnit != kUnitPercent) newfile.unit = newfile.sizeUnit;
  // The remainder gives the anchor's column and the quotient its row, so anchor 5 uses 2 across
  // and 1 down.
  const int dx = anchorOffset(d->canvas.width, W, anchor % 3);
  const int dy = anchorOffset(d->canvas.height, H, anchor / 3);
  d->selectDisable();
  // Recorded while the canvas still has its old size, with the same size and offsets that
  // canvasResize then applies.
  recordCanvasResize(*d, W, H, dx, dy);
  canvasResize(*d, W, H, dx, dy);
  close(w);
  takeResolution(w, *d);
}
