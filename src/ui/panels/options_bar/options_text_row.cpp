// The text tool's row of the tool options bar: the font family, which opens
// the font list; the style and the size with their lists; the size field;
// the three alignments; the text colour, which opens the quick colour picker.
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "panels/font_list/font_list.h"
#include "platform/platform_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/options_bar/options_rows.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace optionsbar::rows {

namespace {

constexpr float kHidden = -10000;
constexpr int kToolIcon = 143, kSizeIcon = 144;
// The quick colour picker's target for the text colour.
constexpr int kPickerTextColour = 71;

// Where the last layout put the row's pictures; shown false while another
// row is on the bar.
struct TextRow {
  bool shown = false;
  float toolX = 0, sizeX = 0;
};
TextRow row;

_DOCUMENT* current() {
  return doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd] : nullptr;
}

// The current layer's text when the current layer is a text layer.
_mtext* currentText(_DOCUMENT& d) {
  if (d.currentLayer < 0 || d.currentLayer >= kLayerSlots || !d.layers[d.currentLayer].isText) return nullptr;
  return &d.layers[d.currentLayer].text;
}

// Every letter of the text has the size of the first.
bool oneSize(const _mtext& t) {
  const _msubstr* first = nullptr;
  for (const _mstrings& l : t.lines)
    for (const _msubstr& r : l.runs) {
      if (!first) first = &r;
      else if (r.size != first->size) return false;
    }
  return true;
}

bool clicked(_wnd& w, int index, unsigned msg) {
  _button& b = w.buttons[size_t(index)];
  return b.y > kHidden / 2 && b.getMessage(msg);
}

bool itemClicked(_wnd& w, int index, unsigned msg) {
  _cheack& c = w.items[size_t(index)];
  return c.y > kHidden / 2 && c.getMessage(msg);
}

// The style list opens, and shows a style, only for one layer whose
// selected letters share one style.
bool styleOffered(_DOCUMENT* d) {
  if (!d) return true;
  const _mtext* t = currentText(*d);
  return (!t || t->isSelectSame()) && d->bundle.cnum() == 1;
}

}  // namespace

std::wstring textSizeText(float size) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%.2f", double(size));
  std::wstring s = buf;
  while (!s.empty() && s.back() == L'0') s.pop_back();
  if (!s.empty() && s.back() == L'.') s.pop_back();
  return s;
}

void createTextRow(_wnd& w) {
  if (w.edits.size() <= size_t(kEditTextSize)) w.edits.resize(size_t(kEditTextSize) + 1);
  _edit& e = w.edits[size_t(kEditTextSize)];
  e.owner = w.id;
  e.index = kEditTextSize;
  e.numeric = 1;
  e.minValue = kTextToolMinSize;
  e.maxValue = kTextToolMaxSize;
  e.w = 30, e.h = 18, e.y = kHidden;
  setEditApply(w.id, [](_edit& f) {
    if (f.index != kEditTextSize) return;
    mttool.fontSize = f.number;
    mttool.onChangeFontSize();
    markWndDirty(kWndUp);
  });
  // No text: an 18 px item has room for its list arrow only.
  w.items[kItemTextSize].text.clear();
}

void hideTextRow(_wnd& w) {
  row.shown = false;
  if (w.edits.size() > size_t(kEditTextSize)) w.edits[size_t(kEditTextSize)].y = kHidden;
}

float layoutTextRow(_wnd& w, float x) {
  row.shown = true;
  row.toolX = x + 5;
  x += 40;
  _DOCUMENT* d = current();
  _mtext* t = d ? currentText(*d) : nullptr;
  auto item = [&](int index, float width, const std::wstring& text) {
    _cheack& c = w.items[size_t(index)];
    c.x = x + 8, c.y = 12, c.w = width, c.h = 18;
    c.text = text;
    x = c.x + width;
  };
  item(kItemTextFont, 140, !t || t->isSelectSame() ? mttool.curFamilyName() : L" ");
  item(kItemTextStyle, 100, styleOffered(d) ? mttool.curStyleName() : L" ");
  row.sizeX = x + 10;
  x += 32;
  _edit& e = w.edits[size_t(kEditTextSize)];
  e.x = x + 4, e.y = 12, e.w = 30, e.h = 18;
  if (!(e.active() && irf && irf->activeWnd == w.id)) {
    const bool blank = t && !t->editing && d->bundle.cnum() == 1 && !oneSize(*t);
    e.text = blank ? L" " : textSizeText(mttool.fontSize);
  }
  x = e.x + e.w;
  _cheack& sizes = w.items[kItemTextSize];
  sizes.x = x + 2, sizes.y = 12, sizes.w = 18, sizes.h = 18;
  x = sizes.x + sizes.w + 6;
  for (int k = 0; k < 3; k++) {
    _button& b = w.buttons[size_t(kBtnTextAlignLeft + k)];
    b.x = x + 4, b.y = 7, b.w = 28, b.h = 28;
    b.pressed = mttool.align == k;
    x += 33;
  }
  _button& colour = w.buttons[kBtnTextColour];
  colour.x = x + 10, colour.y = 10, colour.w = 32, colour.h = 22;
  return colour.x + colour.w;
}

void drawTextRow(_wnd& w) {
  if (!row.shown || notRealDrawFl) return;
  const _rgbaf icon = irf ? irf->themeColors[kThemeLIGHTWHITE] : _rgbaf{1, 1, 1, 1};
  drawRectTextured(row.toolX, 5, 32, 32, icon, kToolIcon);
  drawRectTextured(row.sizeX, 10, 22, 22, icon, kSizeIcon);
  w.edits[size_t(kEditTextSize)].draw();
  const _button& b = w.buttons[kBtnTextColour];
  const _rgbaf& c = mttool.textColor;
  drawRectSimple(b.x, b.y, b.w, b.h, {c.r, c.g, c.b, 1});
  const bool hover = irf && irf->mouseInRect(b.x, b.y, b.w, b.h, w.id);
  drawRect(b.x, b.y, b.w, b.h, irf ? irf->themeColors[hover ? kThemeLIGHTWHITE : kThemeBLACK] : icon, 1);
}

bool textRowMessage(_wnd& w, unsigned msg) {
  if (!irf) return false;
  if (msg == kMsgComboChosen && irf->combobox.owner == w.id &&
      (irf->combobox.tag == kTagTextSize || irf->combobox.tag == kTagTextStyle)) {
    const int pick = irf->combobox.result;
    if (irf->combobox.tag == kTagTextSize && pick >= 0 && pick < kTextSizeCount) {
      mttool.fontSize = float(std::wcstod(kTextSizes[pick], nullptr));
      mttool.onChangeFontSize();
    }
    if (irf->combobox.tag == kTagTextStyle && pick >= 0 && size_t(mttool.curFamily) < mttool.families.size() &&
        size_t(pick) < mttool.families[size_t(mttool.curFamily)].styles.size()) {
      mttool.curStyle = pick;
      mttool.onChangeFontStyle();
    }
    markWndDirty(kWndUp);
    return true;
  }
  if (!row.shown) return false;
  w.edits[size_t(kEditTextSize)].getMessage(msg);
  if (itemClicked(w, kItemTextFont, msg)) {
    const _cheack& c = w.items[kItemTextFont];
    const float s = Scale(w.id);
    fontlist::open(int(w.x + s * c.x), int(w.y + s * (c.y + c.h)));
    return true;
  }
  if (itemClicked(w, kItemTextStyle, msg)) {
    if (styleOffered(current()) && mttool.curFamily >= 0 && size_t(mttool.curFamily) < mttool.families.size()) {
      openListUnder(w, kItemTextStyle, 120, kTagTextStyle);
      for (const _msysfont& f : mttool.families[size_t(mttool.curFamily)].styles) irf->combobox.addItem(f.style);
    }
    return true;
  }
  if (itemClicked(w, kItemTextSize, msg)) {
    openListUnder(w, kItemTextSize, 70, kTagTextSize);
    for (const wchar_t* size : kTextSizes) irf->combobox.addItem(size);
    return true;
  }
  for (int k = 0; k < 3; k++)
    if (clicked(w, kBtnTextAlignLeft + k, msg)) {
      mttool.align = k;
      mttool.onChangeAlign();
      markWndDirty(kWndUp);
      return true;
    }
  if (clicked(w, kBtnTextColour, msg)) {
    // The picker shows the text colour as the main colour while it is open
    // and gives the main colour back when it closes.
    showFastColorPicker(mousex - 50, mousey - 50, kPickerTextColour, true);
    const _rgbaf& c = mttool.textColor;
    auto byte = [](float v) { return uint8_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
    colorDop(byte(c.r), byte(c.g), byte(c.b));
    return true;
  }
  return false;
}

}  // namespace optionsbar::rows
