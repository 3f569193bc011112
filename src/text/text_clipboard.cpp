// Copy and paste inside texts through the tool's own clipboard of styled
// lines; the system's text clipboard is handed the plain letters.
#include <algorithm>

#include "document/document.h"
#include "document/layer.h"
#include "platform/x11_window.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_tool.h"

namespace {

// Copying cuts the ordered selection into line records and also flattens it to plain letters for
// the system. Pasting first removes the selection, then takes the styled lines if there are any
// and the system's text otherwise, and inserts at the caret. Both work on the text in the current
// document's current layer and do nothing without one. Each way of pasting ends in a single
// rasterise, so the layer is not redrawn for every letter.
_mtext* editedText() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d || d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return nullptr;
  return &d->layers[d->currentLayer].text;
}

// A letter from the clipboard: its own look, bound afresh to this text's fonts.
_msubstr pasted(_msubstr r) {
  // An id copied along with the letter may belong to another set of fonts, so the letter goes back
  // to unbound.
  r.fontId = 0;
  r.size = clampTextSize(r.size);
  if (r.text.empty()) r.text = L" ";
  return r;
}

}  // namespace

void _mtexttool::copy() {
  _mtext* t = editedText();
  if (!t || t->selectionEmpty() || t->lines.empty()) return;
  hasStyledClipboard = true;
  int ls, ps, le, pe;
  t->orderedSelection(ls, ps, le, pe);
  const int last = int(t->lines.size()) - 1;
  ls = std::clamp(ls, 0, last), le = std::clamp(le, 0, last);
  clipboardLines.clear();
  std::wstring plain;
  for (int i = ls; i <= le; ++i) {
    const _mstrings& line = t->lines[size_t(i)];
    _mstrings copy = line;
    const int n = int(line.runs.size());
    const int from = std::clamp(i == ls ? ps : 0, 0, n), to = std::clamp(i == le ? pe : n, from, n);
    copy.runs.assign(line.runs.begin() + from, line.runs.begin() + to);
    for (const _msubstr& r : copy.runs) plain += r.text;
    if (i < le) plain += wchar_t(13);
    clipboardLines.push_back(std::move(copy));
  }
  setClipBoard_os_text(plain);
}

void _mtexttool::paste() {
  _mtext* t = editedText();
  if (!t) return;
  if (!t->selectionEmpty()) t->deleteSelection(false);
  if (t->lines.empty()) return;
  if (hasStyledClipboard && !clipboardLines.empty()) {
    const int L = std::clamp(t->caretLine, 0, int(t->lines.size()) - 1);
    _mstrings& line = t->lines[size_t(L)];
    const int P = std::clamp(t->caretPos, 0, int(line.runs.size()));
    const size_t n = clipboardLines.size();
    std::vector<_msubstr> first;
    for (const _msubstr& r : clipboardLines[0].runs) first.push_back(pasted(r));
    if (n == 1) {
      line.runs.insert(line.runs.begin() + P, first.begin(), first.end());
      t->caretLine = L;
      t->caretPos = P + int(first.size());
    } else {
      // The letters after the caret end up behind the last pasted line: pasting the lines X and YZ
      // into abcd at 2 gives abX and YZcd, with the caret at 2 of the second.
      const std::vector<_msubstr> tail(line.runs.begin() + P, line.runs.end());
      line.runs.resize(size_t(P));
      line.runs.insert(line.runs.end(), first.begin(), first.end());
      for (size_t k = 1; k < n; ++k) {
        _mstrings added = clipboardLines[k];
        for (_msubstr& r : added.runs) r = pasted(r);
        added.size = clampTextSize(added.size);
        t->lines.insert(t->lines.begin() + L + int(k), std::move(added));
      }
      // The inserts may have moved the lines in memory, so `line` can no longer be used here.
      _mstrings& lastLine = t->lines[size_t(L) + n - 1];
      const int count = int(lastLine.runs.size());
      lastLine.runs.insert(lastLine.runs.end(), tail.begin(), tail.end());
      t->caretLine = L + int(n) - 1;
      t->caretPos = count;
    }
    t->selAnchorLine = t->selEndLine = t->caretLine;
    t->selAnchorPos = t->selEndPos = t->caretPos;
    t->onChangeCursorPos();
    fontsLayer = -1;
    t->renderTextToLayer();
    return;
  }
  for (wchar_t ch : getClipBoard_os_text()) {
    // Only 13 splits a line, as copy() writes it between lines, so the pair 13, 10 makes one
    // break.
    if (ch == 10) continue;
    if (ch == 13) {
      t->onEnter();
      t->onChangeCursorPos();
    } else {
      t->addLetter(ch);
    }
  }
  t->renderTextToLayer();
}
