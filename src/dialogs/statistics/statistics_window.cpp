/*
 * Turns usage counters into five text values for the document and five for the program, and draws
 * them in a modal window of fixed size. createObj_Statistic has to run first, because drawing and
 * message handling both find OK as the last button and return early when there is none. Each full
 * draw reads the counters afresh, so no value is kept between draws. Closing hides the window and
 * clears the interface's modal flag.
 */
#include "dialogs/statistics/statistics_window.h"

#include <cstdint>

#include "document/doc_stats.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/usage_stats.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/localisation.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace statistics {

// The layer total comes straight from layersCount, while folders and masks are found by walking
// the positions, so a position without a valid slot still counts as a layer. Five positions with
// one folder and one mask among them give 5, 1 and 1.
_layercounts countLayers(const _DOCUMENT& d) {
  _layercounts c;
  if (!d.isOpen()) return c;
  c.layers = d.layersCount;
  for (int a = 0; a < d.layersCount; a++) {
    const int slot = d.findId(a);
    if (slot < 0 || slot >= kLayerSlots) continue;
    const _layer& l = d.layers[slot];
    if (l.isFolder) c.folders++;
    if (l.isMask) c.masks++;
  }
  return c;
}

void documentValues(const _DOCUMENT& d, std::wstring out[5]) {
  const _docstat& s = d.stat;
  out[0] = _globalstat::getWstringFromTimer(s.storedOpen + s.openTime);
  out[1] = _globalstat::getWstringFromTimer(s.storedActive + s.activeTime);
  out[2] = std::to_wstring(s.openings);
  out[3] = std::to_wstring(s.days);
  // Widened to 64 bits before the addition, so the sum is not limited to the range of an int.
  out[4] = std::to_wstring(int64_t(s.storedStrokes) + s.strokes);
}

void programValues(std::wstring out[5]) {
  const _globalstat& g = globalstat;
  out[0] = _globalstat::getWstringFromTimer(g.storedRun + g.runTime);
  out[1] = _globalstat::getWstringFromTimer(g.storedActive + g.activeTime);
  out[2] = std::to_wstring(g.runs);
  out[3] = std::to_wstring(g.days);
  out[4] = std::to_wstring(int64_t(g.storedStrokes) + g.strokes);
}

}  // namespace statistics

namespace {

constexpr float kWidth = 385, kHeight = 410;
constexpr int kRowTexts[5] = {705, 706, 707, 708, 709};

// Without a loaded localisation the labels are empty, but the values are still drawn.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

void closeWindow(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

}  // namespace

void createObj_Statistic(_wnd& w) {
  w.shown = 0;
  w.caption = L"Statistic";
  w.w = kWidth, w.h = kHeight;
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[10];
    w.innerColor = w.defaultInnerColor = irf->themeColors[2];
  }
  // OK comes after the caption's own buttons.
  w.buttons.push_back(_button());
  // The reference is taken after push_back, which may move the vector's elements. OK has to stay
  // the last button, since later calls reach it with back().
  _button& ok = w.buttons.back();
  ok.owner = w.id;
  ok.index = int(w.buttons.size()) - 1;
  ok.icon = -1;
  ok.hasText = 1;
  ok.text = L"OK";
}

void drawObjects_Statistic(_wnd& w) {
  w.w = kWidth, w.h = kHeight;
  if (irf) {
    const float s = Scale(w.id);
    // The size is scaled before centring: at scale 1 in a window 1920 wide, x is (1920 - 385) / 2
    // = 767.5. This runs before the early return, so a layout-only pass gets the position too.
    w.x = (float(WindowWidth) - s * kWidth) / 2;
    w.y = (float(WindowHeight) - s * kHeight) / 2;
  }
  if (w.layoutOnly || !irf || w.buttons.empty()) return;
  w.drawCaption();
  const _rgbaf c = irf->themeColors[kThemeBLACK];
  const _rgbaf line = irf->themeColors[kThemeDARKWHITE];
  const float fh = drawState.fontSize + 10;
  const float top = w.captionH;
  _button& ok = w.buttons.back();
  ok.w = 60, ok.h = 22, ok.x = w.w / 2 - 30, ok.y = w.h - 15 - ok.h;
  ok.draw();
  auto centred = [&](float y, const std::wstring& t) {
    drawText(w.w / 2 - getTextLengthW(t) / 2, y, 1, c, t);
  };
  auto separator = [&](float y) { drawRazdelitel(20, y, w.w - 20, y, line, 1); };
  float y = top + 20;
  separator(y);
  y += 10 + drawState.fontSize;
  centred(y, text(704));
  y += 8;
  separator(y);
  std::wstring values[5];
  // cd is range-checked before it indexes doc. With no open document y does not advance through
  // this block, so the program's section moves up.
  const bool haveDoc = doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen();
  if (haveDoc) {
    const _DOCUMENT& d = doc[cd];
    y += fh;
    centred(y, d.name);
    statistics::documentValues(d, values);
    for (int i = 0; i < 5; i++) {
      y += fh;
      drawText(20, y, 1, c, text(kRowTexts[i]) + L": " + values[i]);
    }
    const statistics::_layercounts n = statistics::countLayers(d);
    y += fh;
    float x = 20;
    const std::wstring parts[3] = {text(114) + L": " + std::to_wstring(n.layers),
                                   text(710) + L": " + std::to_wstring(n.folders),
                                   text(711) + L": " + std::to_wstring(n.masks)};
    for (const std::wstring& p : parts) {
      drawText(x, y, 1, c, p);
      // Advancing by the measured width keeps the three counts apart whatever the length of the
      // translated labels.
      x += getTextLengthW(p) + 20;
    }
  }
  y += 12;
  separator(y);
  y += fh;
  centred(y, text(712));
  y += 8;
  separator(y);
  statistics::programValues(values);
  for (int i = 0; i < 5; i++) {
    y += fh;
    drawText(20, y, 1, c, text(kRowTexts[i]) + L": " + values[i]);
  }
}

void getMessage_Statistic(_wnd& w, unsigned msg) {
  if (w.buttons.empty() || !irf) return;
  if (w.buttons.back().getMessage(msg) || msg == kMsgCancel || keystate.keys[kKeyEsc])
    closeWindow(w);
}
