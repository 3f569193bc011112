// The editor of one text layer: an edit from start to end as one undo step,
// the caret and the selection, the keys, typing, splitting and joining
// lines, and applying the tool's style to the selection or the whole text.
#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "text/text_globals.h"
#include "text/text_input.h"
#include "text/text_internal.h"
#include "text/text_tool.h"
#include "ui/messages.h"
#include "ui/redraw.h"

// Pointer and key messages enter through getMessage(), which moves the caret, changes the lines
// and then brings the selection and the tool's style into step with the caret. Typed characters
// come separately through onInputText(). Letters take their look from the tool, and the tool takes
// its look from the letter beside the caret, so typing goes on in the surrounding style. The
// low-level edits leave the redraw to their callers, which rasterise once the lines are complete.
// An edit ends in confirm(), which closes the undo record, or in onEsc(), which withdraws it.
_textpointer textpointer;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool held(int key) { return keystate.keys[key] != 0; }
// The shortcuts in getMessage() go by kKeyCmd; kKeyCtrl only keeps onInputText() from taking a
// character.
bool ctrlHeld() { return held(kKeyCmd); }

// A letter with the tool's look.
_msubstr toolLetter(wchar_t ch) {
  _msubstr r;
  r.size = clampTextSize(mttool.fontSize);
  r.family = mttool.curFamilyName();
  r.style = mttool.curStyleName();
  r.color = mttool.textColor;
  r.text = std::wstring(1, ch);
  // The font is looked up with the clamped size, so the id matches the size stored in the letter.
  // Such a letter is bound at once, while a pasted or restyled one starts from 0.
  r.fontId = mttool.findFontIdByFontsizeAndName(r.size, r.family, r.style);
  return r;
}

// Sets the look that counts while the line has no letters. The alignment is left alone;
// startNewText() and onEnter() set it themselves.
void giveToolLook(_mstrings& line) {
  line.size = clampTextSize(mttool.fontSize);
  line.family = mttool.curFamilyName();
  line.style = mttool.curStyleName();
  line.color = mttool.textColor;
}

void rasterise(_mtext& t) { t.renderTextToLayer(); }

}  // namespace

// ---- Selection ----------------------------------------------------------------------

bool _mtext::selectionEmpty() const { return selAnchorLine == selEndLine && selAnchorPos == selEndPos; }

void _mtext::orderedSelection(int& ls, int& ps, int& le, int& pe) const {
  ls = selAnchorLine, ps = selAnchorPos, le = selEndLine, pe = selEndPos;
  if (le < ls || (le == ls && pe < ps)) std::swap(ls, le), std::swap(ps, pe);
}

// ---- Starting and ending ------------------------------------------------------------

void _mtext::startNewText(int x, int y) {
  posX = x;
  posY = y;
  // Records where the layer's grid stands now, so that correctPpx() has a base for later moves.
  if (const _layer* l = textint::layerOf(*this)) layoutOffX = int32_t(l->offsetX), layoutOffY = int32_t(l->offsetY);
  mttool.destroyFonts();
  // Leaves exactly one line, whether the text had none or several; its letters are cleared next.
  if (lines.empty()) lines.emplace_back();
  lines.resize(1);
  lines[0].runs.clear();
  lines[0].align = mttool.align;
  giveToolLook(lines[0]);
  caretLine = caretPos = 0;
  selAnchorLine = selEndLine = selAnchorPos = selEndPos = 0;
  editing = true;
  // onEsc() takes this mark away again when a new text is abandoned.
  if (_layer* l = textint::layerOf(*this)) l->isText = 1;
  caretShown = true;
  markWndDirty(18);
}

void _mtext::confirm() {
  // A text without a single letter is not kept: onEsc() then brings back the state before the
  // edit, or removes the layer if the text was new.
  const bool letters = std::any_of(lines.begin(), lines.end(), [](const _mstrings& l) { return !l.runs.empty(); });
  if (!letters) {
    onEsc();
    return;
  }
  editing = false;
  _DOCUMENT* d = textint::currentDoc();
  // Closes the undo record that was opened when the edit began; with `true` as the first argument
  // the same call opens one, as in onChangeAllText().
  if (d) d->ctrlz.text(false, false);
  if (!nameKept)
    if (_layer* l = textint::layerOf(*this)) l->name = getTextWstringForLayerName();
  markWndDirty(9);
}

// Ends the edit without keeping it. What follows depends on the pending undo record: an existing
// text gets its earlier state back, a new one loses its layer, and without an open text record
// only the editing flag changes.
void _mtext::onEsc() {
  _DOCUMENT* d = textint::currentDoc();
  editing = false;
  if (!d || !d->ctrlz.bufs) return;
  _ctrlz& h = d->ctrlz;
  _ctrlzbuf& pending = h.bufs[h.pos];
  const bool open = pending.kind == kUndoText && pending.texts.size() == 1;
  // These facts are read before the record is cleared below, which destroys the saved text.
  const bool isNew = open && pending.texts[0].newText;
  const int before = h.pos - 1;
  // The step before the pending one may already have dropped out of the kept history.
  const bool hasBefore = before >= h.oldest && before >= 0;
  bool restored = false;
  _mtext state;
  if (open && !isNew) {
    state = pending.texts[0].before;
    restored = true;
  }
  // Withdraw the pending record.
  if (open) {
    pending.texts.clear();
    // With its texts gone, the record must no longer be taken for an open text edit.
    pending.kind = kUndoPixels;
  }
  const int slot = layerIndex;
  if (restored) {
    _layer* l = textint::layerOf(*this);
    *this = state;
    // The saved state brings its own slot and editing flag. The slot the text lives in now is put
    // back, and the edit stays ended.
    layerIndex = slot;
    editing = false;
    if (l) {
      mttool.fontsLayer = -1;
      rasterise(*this);
    }
  } else if (isNew) {
    // A new text has no state to go back to: the layer made for it goes,
    // by undoing its creation, or by deleting it once that step is gone.
    if (_layer* l = textint::layerOf(*this)) {
      l->isText = 0;
      lines.clear();
      l->freeTiles();
    }
    if (hasBefore && h.bufs[before].kind == kUndoLayerNew) {
      h.undo(before, true);
    } else if (d->layersCount > 1 && slot >= 0 && slot < kLayerSlots) {
      // deleteLayer() is given no slot, so the current layer and the bundle are pointed at this
      // one first. The only layer of a document is not deleted, just emptied above.
      d->currentLayer = slot;
      d->bundle.slots.assign(1, slot);
      deleteLayer();
    }
  }
  markWndDirty(18);
}

// ---- Caret ---------------------------------------------------------------------------

void _mtext::onTextClick(float x, float y, bool force) {
  if (!isTextLayer()) return;
  // `force` skips the frame test, so a drag that leaves the frame goes on moving the caret. A
  // click that fails the test leaves the caret where it was.
  if (textpointer.activeWindow == -1 && (force || isMouseInPrect(x, y))) {
    getAllTextRect();
    editing = true;
    const double a = angle;
    const _vec2d d{std::cos(a + kPi / 2), std::sin(a + kPi / 2)}, e{std::cos(a), std::sin(a)};
    const _vec2d P1 = corners[0], P2 = corners[1], P4 = corners[3];
    for (int i = 0; i < int(lines.size()); ++i) {
      const double t = i == 0 ? 0.0 : getSSypos(i - 1), b = getSSypos(i);
      const _vec2d q[4] = {{P1.x + t * d.x, P1.y + t * d.y}, {P2.x + t * d.x, P2.y + t * d.y},
                           {P2.x + b * d.x, P2.y + b * d.y}, {P1.x + b * d.x, P1.y + b * d.y}};
      // Edges run from the left side to the right; "pravee" of such an edge is above it.
      const bool belowTop = !isPraveeOtrezka(q[0], q[1], x, y);
      const bool aboveBottom = isPraveeOtrezka(q[3], q[2], x, y);
      if ((belowTop && aboveBottom) || pnpolyd2(q, 4, x, y)) {
        caretLine = i;
        // Stands for an empty line, and for a click in the margin left of a centred or
        // right-aligned line, which matches no strip below.
        caretPos = 0;
        break;
      }
    }
    const int n = caretLine >= 0 && caretLine < int(lines.size()) ? int(lines[size_t(caretLine)].runs.size()) : 0;
    if (n > 0) {
      const double s = calcAddx(caretLine);
      // The middle of letter k, or the start of the line for -1. The caret goes to the nearer side
      // of a letter: with letters 10 wide the middles are 5, 15 and 25, so a click at 12 gives
      // position 1 and one at 17 gives 2.
      auto mid = [&](int k) {
        if (k < 0) return s;
        return s + (getSSxpos(caretLine, k) + getSSxpos(caretLine, k + 1)) / 2.0;
      };
      // The strip is as high as the whole frame, since the line has already been chosen.
      auto inStrip = [&](double u, double v) {
        const _vec2d q[4] = {{P1.x + u * e.x, P1.y + u * e.y}, {P1.x + v * e.x, P1.y + v * e.y},
                             {P4.x + v * e.x, P4.y + v * e.y}, {P4.x + u * e.x, P4.y + u * e.y}};
        return pnpolyd2(q, 4, x, y);
      };
      const double right = getgipd(P1, P2);
      for (int k = 0; k < n; ++k) {
        // Everything from the middle of the last letter to the frame's right side means the end of
        // the line; in the example above, a click at 27 gives 3.
        if (k == n - 1 && inStrip(mid(n - 1), right)) { caretPos = n; break; }
        if (!isPraveeOtrezka(P1, P4, x, y)) { caretPos = 0; break; }
        if (isPraveeOtrezka(P2, corners[2], x, y)) { caretPos = n; break; }
        if (inStrip(mid(k - 1), mid(k))) { caretPos = k; break; }
      }
    }
  }
  onChangeCursorPos();
}

// Only the end of the selection follows the caret; the anchor stays where it was set.
void _mtext::makeSelection(float x, float y) {
  onTextClick(x, y, true);
  selEndLine = caretLine;
  selEndPos = caretPos;
}

void _mtext::onChangeCursorPos() {
  // Each line with letters remembers the look of its first one, so that it still has a look when
  // its letters are deleted.
  for (_mstrings& l : lines)
    if (!l.runs.empty()) {
      l.size = l.runs[0].size, l.family = l.runs[0].family, l.style = l.runs[0].style, l.color = l.runs[0].color;
    }
  if (caretLine >= 0 && caretLine < int(lines.size())) {
    const _mstrings& line = lines[size_t(caretLine)];
    mttool.align = line.align;
    float size;
    _rgbaf colour;
    std::wstring family, style;
    // The letter before the caret decides: at position 3 that is runs[2]. At position 0 it is the
    // line's own look if the line is empty, otherwise its first letter.
    if (caretPos > 0 && caretPos <= int(line.runs.size())) {
      const _msubstr& r = line.runs[size_t(caretPos - 1)];
      size = r.size, family = r.family, style = r.style, colour = r.color;
    } else if (line.runs.empty()) {
      size = line.size, family = line.family, style = line.style, colour = line.color;
    } else {
      const _msubstr& r = line.runs[0];
      size = r.size, family = r.family, style = r.style, colour = r.color;
    }
    // Only the tool's value is capped; the letter keeps its size.
    mttool.fontSize = std::min(clampTextSize(size), kTextToolMaxSize);
    mttool.getCurIdsByFamilyAndStyleNames(family, style);
    mttool.textColor = colour;
  }
  caretShown = true;
}

// ---- Letters ----------------------------------------------------------------------------

void _mtext::addLetter(wchar_t ch) {
  // Typing replaces the selection. The redraw is left to the caller, so paste() can add many
  // letters and rasterise once.
  if (!selectionEmpty()) deleteSelection(false);
  if (lines.empty()) {
    lines.emplace_back();
    giveToolLook(lines[0]);
  }
  // Caret values can be out of date after the lines changed, so both are brought into range before
  // they serve as an index and an iterator offset.
  caretLine = std::clamp(caretLine, 0, int(lines.size()) - 1);
  _mstrings& line = lines[size_t(caretLine)];
  caretPos = std::clamp(caretPos, 0, int(line.runs.size()));
  line.runs.insert(line.runs.begin() + caretPos, toolLetter(ch));
  ++caretPos;
  selAnchorLine = selEndLine = caretLine;
  selAnchorPos = selEndPos = caretPos;
}

void _mtext::onInputText(wchar_t ch) {
  // Keys such as Return and Backspace are acted on in getMessage(); without this test their
  // characters would also be added as letters.
  if (held(kKeyReturn) || held(kKeyBsp) || held(kKeyDel) || held(kKeyCtrl) || held(kKeyCmd)) return;
  addLetter(ch == L'\t' ? L' ' : ch);
  rasterise(*this);
}

// Splits the line at the caret: abcd at 2 becomes ab and cd, with the caret at the start of cd.
// The caller has to redraw, and to move the selection to the new caret.
void _mtext::onEnter() {
  if (!selectionEmpty()) deleteSelection(false);
  if (lines.empty()) return;
  caretLine = std::clamp(caretLine, 0, int(lines.size()) - 1);
  _mstrings& line = lines[size_t(caretLine)];
  caretPos = std::clamp(caretPos, 0, int(line.runs.size()));
  _mstrings next;
  next.align = mttool.align;
  // The tail must be copied before the resize cuts it off.
  next.runs.assign(line.runs.begin() + caretPos, line.runs.end());
  line.runs.resize(size_t(caretPos));
  if (line.runs.empty()) giveToolLook(line);
  giveToolLook(next);
  // The insert can move the lines in memory, so `line` must not be used after it.
  lines.insert(lines.begin() + caretLine + 1, std::move(next));
  ++caretLine;
  caretPos = 0;
}

// Works only during an edit. Two partly selected lines are shortened but stay separate: deleting
// from letter 1 of abc to letter 2 of def leaves a and f, with the caret behind a.
void _mtext::deleteSelection(bool redraw) {
  if (!editing || selectionEmpty() || lines.empty()) return;
  int ls, ps, le, pe;
  orderedSelection(ls, ps, le, pe);
  const int last = int(lines.size()) - 1;
  ls = std::clamp(ls, 0, last), le = std::clamp(le, 0, last);
  ps = std::clamp(ps, 0, int(lines[size_t(ls)].runs.size()));
  pe = std::clamp(pe, 0, int(lines[size_t(le)].runs.size()));
  // Drops the fully selected lines in between, so that the rest deals with one line or two
  // adjacent ones.
  if (le - ls > 1) lines.erase(lines.begin() + ls + 1, lines.begin() + le), le = ls + 1;
  if (ls == le) {
    auto& runs = lines[size_t(ls)].runs;
    runs.erase(runs.begin() + ps, runs.begin() + pe);
  } else {
    auto& end = lines[size_t(le)].runs;
    // An end line selected to its last letter would be left empty, so it goes as a whole.
    if (pe == int(end.size())) lines.erase(lines.begin() + le);
    else end.erase(end.begin(), end.begin() + pe);
    auto& start = lines[size_t(ls)].runs;
    start.erase(start.begin() + ps, start.end());
    // The same holds for a start line selected from its first letter, but only while another line
    // follows it. The caret then stands at the start of that next line, and the text never loses
    // its last line.
    if (ps == 0 && lines.size() > 1 && ls != int(lines.size()) - 1) lines.erase(lines.begin() + ls);
  }
  caretLine = selAnchorLine = selEndLine = std::min(ls, int(lines.size()) - 1);
  caretPos = selAnchorPos = selEndPos = ps;
  if (redraw) rasterise(*this);
}

// ---- Keys and pointer ----------------------------------------------------------------------

void _mtext::getMessage(unsigned msg, float x, float y) {
  if (maintool != kToolText || !isTextLayer()) return;
  if (msg == kMsgMove) {
    if (editing && textpointer.activeWindow == -1 && textpointer.held) {
      // Forced, so the selection keeps growing when the pointer leaves the frame.
      onTextClick(x, y, true);
      selEndLine = caretLine, selEndPos = caretPos;
    }
    return;
  }
  if (msg == kMsgLeftDown) {
    if (editing && textpointer.activeWindow == -1) {
      onTextClick(x, y, false);
      // A press collapses the selection onto the caret, which makes it the anchor for a following
      // drag.
      selAnchorLine = selEndLine = caretLine;
      selAnchorPos = selEndPos = caretPos;
    }
    return;
  }
  if (msg == kMsgLeftUp) {
    const int w = textpointer.activeWindow;
    // A release while one of these windows is active does not end the edit.
    if (editing && w != 18 && w != 44 && w != 60 && w != 71) {
      getAllTextRect();
      // The place of the press decides, not that of the release, so a selection dragged out of the
      // frame does not confirm the text. The corners are refreshed first because the test reads
      // them.
      if (!isMouseInPrect_pad(textpointer.pressX, textpointer.pressY, 3)) confirm();
    }
    return;
  }
  if (msg != kMsgKeyDown || !editing || lines.empty()) return;
  caretLine = std::clamp(caretLine, 0, int(lines.size()) - 1);
  caretPos = std::clamp(caretPos, 0, int(lines[size_t(caretLine)].runs.size()));
  auto count = [&](int line) { return int(lines[size_t(line)].runs.size()); };
  const int lastLine = int(lines.size()) - 1;
  bool moved = false, edited = false;
  // Nothing may follow onEsc() here, as it can replace the lines or remove the layer.
  if (held(kKeyEsc)) {
    onEsc();
    return;
  }
  // `moved` stays false, otherwise the end of this method would collapse the new selection.
  if (ctrlHeld() && held(kKeyA)) {
    caretLine = caretPos = selAnchorLine = selAnchorPos = 0;
    selEndLine = lastLine;
    selEndPos = count(lastLine);
  }
  if (ctrlHeld() && held(kKeyV)) mttool.paste();
  if (ctrlHeld() && held(kKeyC)) mttool.copy();
  if (held(kKeyEnd)) {
    if (ctrlHeld()) caretLine = lastLine;
    caretPos = count(caretLine);
    moved = true;
  }
  if (held(kKeyHome)) {
    if (ctrlHeld()) caretLine = 0;
    caretPos = 0;
    moved = true;
  }
  const double a = angle;
  const _vec2d d{std::cos(a + kPi / 2), std::sin(a + kPi / 2)};
  if (held(kKeyUp)) {
    if (caretLine == 0) {
      caretPos = 0;
    } else if (caretPos > 0 && caretPos < count(caretLine)) {
      // Aims a click one line height and 2 pixels above the caret's baseline. With baselines at 30
      // and 70 and a height of 40 that is 28, inside the strip of the line above, so the caret
      // keeps its place across.
      const double h = lines[size_t(caretLine)].getHeight();
      const float cx = float(caretX - (h + 2) * d.x), cy = float(caretY - (h + 2) * d.y);
      onTextClick(cx, cy, true);
    } else {
      // A caret at the end of its line goes to the end of the next one, and a caret at the start
      // to the start. An empty line counts as a start.
      const bool atEnd = caretPos == count(caretLine) && caretPos > 0;
      --caretLine;
      caretPos = atEnd ? count(caretLine) : 0;
    }
    moved = true;
  }
  if (held(kKeyDown)) {
    if (caretLine == lastLine) {
      caretPos = count(caretLine);
    } else if (caretPos > 0 && caretPos < count(caretLine)) {
      // Two pixels below the baseline the strip of the next line has already begun.
      onTextClick(float(caretX + 2 * d.x), float(caretY + 2 * d.y), true);
    } else {
      const bool atEnd = caretPos == count(caretLine) && caretPos > 0;
      ++caretLine;
      caretPos = atEnd ? count(caretLine) : 0;
    }
    moved = true;
  }
  if (held(kKeyLeft)) {
    // Stepping past the start goes to the end of the line above; on the first line the caret stays
    // at 0.
    if (--caretPos < 0) {
      if (caretLine > 0) --caretLine, caretPos = count(caretLine);
      else caretPos = 0;
    }
    moved = true;
  }
  if (held(kKeyRight)) {
    if (++caretPos > count(caretLine)) {
      if (caretLine < lastLine) ++caretLine, caretPos = 0;
      else caretPos = count(caretLine);
    }
    moved = true;
  }
  if (held(kKeyReturn)) {
    onEnter();
    rasterise(*this);
    moved = true;
  }
  bool stop = false;
  if (held(kKeyBsp) && !held(kKeyShift)) {
    if (!selectionEmpty()) {
      deleteSelection(true);
      // deleteSelection() has already set the caret and the selection and redrawn, so the
      // remaining steps are skipped, the Delete key included.
      stop = true;
    } else if (caretPos > 0) {
      auto& runs = lines[size_t(caretLine)].runs;
      runs.erase(runs.begin() + caretPos - 1);
      --caretPos;
    } else if (caretLine > 0) {
      auto& above = lines[size_t(caretLine - 1)].runs;
      // The length before joining is where the two lines meet: cd joined to ab gives abcd with the
      // caret at 2.
      const int join = int(above.size());
      above.insert(above.end(), lines[size_t(caretLine)].runs.begin(), lines[size_t(caretLine)].runs.end());
      lines.erase(lines.begin() + caretLine);
      --caretLine;
      caretPos = join;
    }
    if (!stop) rasterise(*this);
    edited = true;
  }
  if (!stop && held(kKeyDel)) {
    if (!selectionEmpty()) {
      deleteSelection(true);
      stop = true;
    } else if (caretPos < count(caretLine)) {
      auto& runs = lines[size_t(caretLine)].runs;
      runs.erase(runs.begin() + caretPos);
    } else if (caretLine < int(lines.size()) - 1) {
      auto& here = lines[size_t(caretLine)].runs;
      // Delete at the end of a line pulls the next one up behind the caret, which does not move.
      // The letters are copied before their line is erased.
      here.insert(here.end(), lines[size_t(caretLine + 1)].runs.begin(), lines[size_t(caretLine + 1)].runs.end());
      lines.erase(lines.begin() + caretLine + 1);
    }
    if (!stop) rasterise(*this);
    edited = true;
  }
  if (!stop && (edited || moved)) {
    // With Shift held the anchor stays and the selection stretches to the caret; otherwise it
    // collapses there.
    if (held(kKeyShift)) {
      selEndLine = caretLine, selEndPos = caretPos;
    } else {
      selAnchorLine = selEndLine = caretLine;
      selAnchorPos = selEndPos = caretPos;
    }
    onChangeCursorPos();
  }
  markWndDirty(18);
}

// ---- Styles ---------------------------------------------------------------------------------

namespace {

// Applies `fn` to the selected letters and to the selected lines without letters.
template <typename Letter, typename Line>
void forSelection(_mtext& t, Letter letter, Line emptyLine) {
  int ls, ps, le, pe;
  t.orderedSelection(ls, ps, le, pe);
  for (int i = std::max(ls, 0); i <= le && i < int(t.lines.size()); ++i) {
    _mstrings& line = t.lines[size_t(i)];
    // The look of a line counts only while it has no letters, so a line with letters is changed
    // through them alone.
    if (line.runs.empty()) {
      emptyLine(line);
      continue;
    }
    // The first and last lines are taken in part, those between in full. The loop also stops at
    // the line's size, so a position past its end does no harm.
    const int from = i == ls ? ps : 0, to = i == le ? pe : int(line.runs.size());
    for (int k = std::max(from, 0); k < to && k < int(line.runs.size()); ++k) letter(line.runs[size_t(k)]);
  }
}

// Copies one aspect of the tool's look: 0 the size, 1 family and style, 2 the style alone, 3 the
// colour. Callers pass either a letter or a line, and null for the other.
void applyKind(int kind, _msubstr* run, _mstrings* line) {
  const float size = clampTextSize(mttool.fontSize);
  const std::wstring family = mttool.curFamilyName(), style = mttool.curStyleName();
  if (run) {
    switch (kind) {
      case 0: run->size = size; break;
      case 1: run->family = family, run->style = style; break;
      // The tool's style belongs to its current family, so a letter of another family keeps its
      // own.
      case 2: if (run->family == family) run->style = style; break;
      case 3: run->color = mttool.textColor; break;
      default: break;
    }
    // The bound font no longer fits after a change of size or font; a colour does not affect it.
    if (kind != 3) run->fontId = 0;
  }
  if (line) {
    switch (kind) {
      case 0: line->size = size; break;
      case 1: line->family = family, line->style = style; break;
      case 2: if (line->family == family) line->style = style; break;
      case 3: line->color = mttool.textColor; break;
      default: break;
    }
  }
}

}  // namespace

void _mtext::onChangeAllText(int kind, bool withUndo) {
  _DOCUMENT* d = textint::currentDoc();
  // The undo record must be opened before the first change and closed after the rasterise, so that
  // it spans both states. Without `withUndo` that is left to the caller.
  if (withUndo && d) d->ctrlz.text(true, false);
  for (_mstrings& line : lines) {
    for (_msubstr& run : line.runs) applyKind(kind, &run, nullptr);
    applyKind(kind, nullptr, &line);
  }
  // Letters were unbound above, so the tool's note of the layer its fonts belong to is cleared
  // before the redraw.
  mttool.fontsLayer = -1;
  rasterise(*this);
  if (withUndo && d) d->ctrlz.text(false, false);
}

// Opens no undo step of its own, unlike onChangeAllText().
void _mtext::onChangeForSelection(int kind) {
  if (selectionEmpty()) return;
  forSelection(*this, [&](_msubstr& r) { applyKind(kind, &r, nullptr); }, [&](_mstrings& l) { applyKind(kind, nullptr, &l); });
  mttool.fontsLayer = -1;
  rasterise(*this);
}

void _mtext::onChangeAlign(bool withUndo) {
  if (!isTextLayer()) return;
  _DOCUMENT* d = textint::currentDoc();
  if (editing) {
    int ls, ps, le, pe;
    orderedSelection(ls, ps, le, pe);
    // Alignment belongs to whole lines, so without a selection the caret's line is changed.
    if (selectionEmpty()) ls = le = caretLine;
    for (int i = std::max(ls, 0); i <= le && i < int(lines.size()); ++i) lines[size_t(i)].align = mttool.align;
  } else {
    // Outside an edit no text record is open, so the change to all lines gets its own step.
    if (withUndo && d) d->ctrlz.text(true, false);
    for (_mstrings& l : lines) l.align = mttool.align;
    rasterise(*this);
    if (withUndo && d) d->ctrlz.text(false, false);
    return;
  }
  rasterise(*this);
}

void _mtext::onChangeFontSize() {
  if (!isTextLayer()) return;
  // An empty line at the caret takes the new size even without a selection, as it has no letter to
  // carry it.
  if (caretLine >= 0 && caretLine < int(lines.size()) && lines[size_t(caretLine)].runs.empty())
    lines[size_t(caretLine)].size = clampTextSize(mttool.fontSize);
  if (!editing) {
    onChangeAllText(0, true);
    return;
  }
  // With only a caret no letter changes; the next one typed takes the size from the tool.
  if (selectionEmpty()) return;
  forSelection(*this, [&](_msubstr& r) { applyKind(0, &r, nullptr); }, [&](_mstrings& l) { applyKind(0, nullptr, &l); });
  mttool.fontsLayer = -1;
  rasterise(*this);
}

void _mtext::onChangeFontStyle() {
  if (!isTextLayer()) return;
  if (!editing) {
    onChangeAllText(2, true);
    return;
  }
  if (selectionEmpty()) return;
  forSelection(*this, [&](_msubstr& r) { applyKind(2, &r, nullptr); r.fontId = 0; },
               [&](_mstrings& l) { applyKind(2, nullptr, &l); });
  mttool.fontsLayer = -1;
  rasterise(*this);
}

void _mtext::onChangeColor() {
  if (!isTextLayer()) return;
  // Brings the main colour from 0..255 to 0..1, so 51 becomes 0.2, and makes it opaque.
  mttool.textColor = _rgbaf{maincolor.r / 255.0f, maincolor.g / 255.0f, maincolor.b / 255.0f, 1};
  if (!editing) {
    onChangeAllText(3, true);
    return;
  }
  if (selectionEmpty()) return;
  // Selected lines without letters keep their colour, and the fonts need no new binding.
  forSelection(*this, [&](_msubstr& r) { r.color = mttool.textColor; }, [](_mstrings&) {});
  rasterise(*this);
}

// Tells whether the selected letters, or all letters outside an edit, share family and style; size
// and colour are not compared. A bare caret or a range without letters counts as the same.
bool _mtext::isSelectSame() const {
  if (editing && selectionEmpty()) return true;
  const _msubstr* first = nullptr;
  // The large end position is cut to the length of the last line in the loop.
  int ls = 0, ps = 0, le = int(lines.size()) - 1, pe = 1 << 30;
  if (editing) orderedSelection(ls, ps, le, pe);
  for (int i = std::max(ls, 0); i <= le && i < int(lines.size()); ++i) {
    const auto& runs = lines[size_t(i)].runs;
    const int from = i == ls ? ps : 0, to = i == le ? std::min(pe, int(runs.size())) : int(runs.size());
    for (int k = std::max(from, 0); k < to; ++k) {
      if (!first) first = &runs[size_t(k)];
      else if (runs[size_t(k)].family != first->family || runs[size_t(k)].style != first->style) return false;
    }
  }
  return true;
}
