// The text tool's pointer handling: a press on a text edits it, a press on
// empty canvas starts a new text in a new layer, a press elsewhere ends the
// edit; and the tool's style commands, on the edited text or on every text
// layer of the selection of layers as one undo step.
#include <algorithm>

#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "history/ctrlz.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "text/text_globals.h"
#include "text/text_input.h"
#include "text/text_internal.h"
#include "text/text_tool.h"
#include "ui/messages.h"
#include "ui/redraw.h"

namespace {

_mtext* currentText(_DOCUMENT& d) {
  if (d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return nullptr;
  return &d.layers[d.currentLayer].text;
}

bool editingNow(_DOCUMENT& d) {
  const _mtext* t = currentText(d);
  return t && d.layers[d.currentLayer].isText && t->editing;
}

// Windows over which a press does not end the edit: the colour picker, the
// tool options bar, the drop-down list, the quick colour picker, the font list.
bool keepsEdit(int w) { return w == 4 || w == 18 || w == 44 || w == 60 || w == 71; }

// The tool's own cursor, the text cursor over a text's frame.
constexpr int32_t kCursorTool = 34;
constexpr int32_t kCursorOverText = 32;
constexpr int32_t kCursorEditing = 0;

// The hover cursor of one text layer: the text cursor while the pointer
// rests on its frame (grown by 1.5) and no window has it.
void setCursorOnMouseMove(const _mtext& t, float x, float y) {
  if (t.isTextLayer() && textpointer.activeWindow == -1 && t.isMouseInPrect_pad(x, y, 1.5f))
    setMyCursor_after(kCursorOverText);
}

}  // namespace

void _mtexttool::onChooseTexttool() {
  if (_DOCUMENT* d = textint::currentDoc(); d && d->quickMask.on) d->quickMask.Confirm(true);
  tool = maintool = kToolText;
  markWndDirty(18);
  markWndDirty(15);
}

void _mtexttool::getMessage(unsigned msg) {
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return;
  if (msg == kMsgLeftDown || msg == kMsgLeftUp) {
    for (int p = 0; p < d->layersCount; ++p) {
      const int s = d->findId(p);
      if (s >= 0 && s < kLayerSlots && d->layers[s].isText) d->layers[s].text.correctPpx();
    }
  }
  if (msg == kMsgLeftDown) {
    const _point press = calPoint(mousestartx, mousestarty);
    textpointer.pressX = press.x, textpointer.pressY = press.y;
    textpointer.pressWindow = textpointer.activeWindow;
    if (maintool == kToolText) {
      if (changeRefused()) return;
      if (d->quickMask.on) d->quickMask.Confirm(true);
    }
  }
  const _point p = calPoint(mousex, mousey);
  if (editingNow(*d)) {
    _mtext& t = *currentText(*d);
    const bool outside = !t.isMouseInPrect(p.x, p.y);
    if ((msg == kMsgLeftDown || msg == kMsgLeftUp) && outside && (textpointer.pressWindow == 71 || textpointer.pressWindow == 44)) return;
    if (msg == kMsgLeftDown && outside && !keepsEdit(textpointer.activeWindow)) {
      t.confirm();
      return;
    }
  }
  if (tool != kToolText) return;
  recalcFonts();
  if (_mtext* t = currentText(*d)) t->correctPpx();

  if (msg == kMsgMove && textpointer.held) {
    setMyCursor_after_complete();
  } else if (msg == kMsgMove && textpointer.activeWindow == -1) {
    // Over a window the window's own cursor stays.
    setMyCursor_after(editingNow(*d) ? kCursorEditing : kCursorTool);
    for (int a = d->layersCount - 1; a >= 0; --a) {
      const int s = d->findId(a);
      if (s < 0 || s >= kLayerSlots || !d->layers[s].isText) continue;
      if (editingNow(*d) && s != d->currentLayer) continue;
      d->layers[s].text.correctPpx();
      setCursorOnMouseMove(d->layers[s].text, p.x, p.y);
    }
    setMyCursor_after_complete();
  }

  if (msg == kMsgLeftDown && !editingNow(*d) && textpointer.activeWindow == -1) {
    if (families.empty()) return;  // without fonts no text can be placed
    int found = -1;
    for (int a = d->layersCount - 1; a >= 0 && found < 0; --a) {
      const int s = d->findId(a);
      if (s < 0 || s >= kLayerSlots || !d->layers[s].isText) continue;
      _mtext& t = d->layers[s].text;
      fontsLayer = -1;
      recalcFontsFor(t, cd, s);
      t.getAllTextRect();
      if (t.isMouseInPrect(p.x, p.y)) found = s;
    }
    if (found >= 0) {
      if (found != d->currentLayer) {
        d->ctrlz.changeLayer(found);
        d->changeLayer(found);
      }
      isFontNeNayden();
      d->ctrlz.text(true, false);
      fontsLayer = -1;
      recalcFonts();
      _mtext& t = *currentText(*d);
      t.correctPpx();
      t.onTextClick(p.x, p.y, false);
      t.selAnchorLine = t.selEndLine = t.caretLine;
      t.selAnchorPos = t.selEndPos = t.caretPos;
    } else {
      const int before = d->layersCount;
      newLayer();
      if (d->layersCount == before) return;  // no layer could be added
      d->ctrlz.text(true, true);
      currentText(*d)->startNewText(int(p.x), int(p.y));
      return;
    }
  }
  recalcFonts();
  if (_mtext* t = currentText(*d)) {
    t->correctPpx();
    t->getMessage(msg, p.x, p.y);
  }
}

// ---- Style commands --------------------------------------------------------------------

void _mtexttool::applyToBundle(int kind) {
  // The colour is the tool's own first: chosen while a plain layer is
  // current, it is the colour the next text is typed in.
  if (kind == 3) textColor = _rgbaf{maincolor.r / 255.0f, maincolor.g / 255.0f, maincolor.b / 255.0f, 1};
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return;
  if (d->bundle.cnum() <= 1) {
    _mtext* t = currentText(*d);
    if (!t || !d->layers[d->currentLayer].isText) return;
    switch (kind) {
      case 0: t->onChangeFontSize(); break;
      case 2: t->onChangeFontStyle(); break;
      case 3: t->onChangeColor(); break;
      default: t->onChangeAlign(true); break;
    }
    return;
  }
  const std::vector<int32_t> slots = d->bundle.slots;
  d->ctrlz.makeBufBundle(0, 0, d->canvas.width, d->canvas.height, kUndoTextStyle, slots);
  d->ctrlz.addBufBundle_text(true);
  const int kept = d->currentLayer;
  for (int32_t s : slots) {
    if (s < 0 || s >= kLayerSlots || !d->layers[s].isText) continue;
    d->currentLayer = s;
    _mtext& t = d->layers[s].text;
    if (kind < 0) t.onChangeAlign(false);
    else t.onChangeAllText(kind, false);
  }
  d->currentLayer = kept;
  fontsLayer = -1;
  d->ctrlz.addBufBundle_text(false);
  d->refresh();
}

void _mtexttool::onChangeAlign() { applyToBundle(-1); }

void _mtexttool::onChangeFontSize() {
  // A size of 0 or less has no glyphs to lay out.
  fontSize = std::clamp(clampTextSize(fontSize), kTextToolMinSize, kTextToolMaxSize);
  applyToBundle(0);
}

void _mtexttool::onChangeFontStyle() { applyToBundle(2); }

void _mtexttool::onChangeColor() { applyToBundle(3); }

void _mtexttool::onChooseFont(int family) {
  if (family < 0 || size_t(family) >= families.size() || families[size_t(family)].styles.empty()) return;
  curFamily = family;
  curStyle = 0;
  const std::wstring name = families[size_t(family)].name, style = families[size_t(family)].styles[0].style;
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return;
  auto give = [&](_mtext& t, bool selectionOnly) {
    int ls = 0, ps = 0, le = int(t.lines.size()) - 1, pe = 1 << 30;
    if (selectionOnly) t.orderedSelection(ls, ps, le, pe);
    for (int i = std::max(ls, 0); i <= le && i < int(t.lines.size()); ++i) {
      _mstrings& line = t.lines[size_t(i)];
      if (line.runs.empty() || !selectionOnly) line.family = name, line.style = style;
      const int from = i == ls ? ps : 0, to = i == le ? std::min(pe, int(line.runs.size())) : int(line.runs.size());
      for (int k = std::max(from, 0); k < to; ++k)
        line.runs[size_t(k)].family = name, line.runs[size_t(k)].style = style, line.runs[size_t(k)].fontId = 0;
    }
    fontsLayer = -1;
    t.renderTextToLayer();
  };
  if (editingNow(*d)) {
    _mtext& t = *currentText(*d);
    if (!t.selectionEmpty()) give(t, true);
    return;
  }
  std::vector<int32_t> slots = d->bundle.slots;
  if (slots.empty()) slots.push_back(d->currentLayer);
  const int kept = d->currentLayer;
  for (int32_t s : slots) {
    if (s < 0 || s >= kLayerSlots || !d->layers[s].isText) continue;
    d->currentLayer = s;
    give(d->layers[s].text, false);
  }
  d->currentLayer = kept;
  d->refresh();
}
