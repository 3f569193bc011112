// What the tooltips and captions of every window read in the started
// program, with its default keys: no placeholder for a missing key and no
// empty chord.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/tool_ids.h"
#include "foundation/options.h"
#include "foundation/foundation_globals.h"
#include "gldraw/gldraw_globals.h"
#include "platform/platform_globals.h"
#include "ui/messages.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/window_scale.h"
#include "ui/window_table.h"
#include "ui/wnd.h"
#include "spine_fixture.h"

namespace {

std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// A text an artist cannot read: a placeholder for keys, or a chord with
// no key in it.
bool unreadable(const std::wstring& t) {
  for (const wchar_t* bad : {L"[...]", L"[]", L"[ ]", L"()", L"( )", L"(+", L"+)"})
    if (t.find(bad) != std::wstring::npos) return true;
  return false;
}

class TooltipTexts : public SpineTest {
 protected:
  void layOut(_wnd& w) {
    w.getWidthHeight();
    notRealDrawFl = 1;
    w.drawObjects();
    notRealDrawFl = 0;
  }
  // Rests the pointer on the centre of a widget's rectangle in window w, as
  // the artist does before a tip shows; true when the widget asked for a
  // tip and the tip box was laid out into `lines`.
  bool hover(_wnd& w, float x, float y, float width, float height, std::vector<std::wstring>& lines) {
    if (width <= 1 || height <= 1 || x <= -1000 || y <= -1000) return false;
    const float s = Scale(w.id);
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = w.x + s * (x + width / 2), mousey = w.y + s * (y + height / 2);
    tooltips.curWindow = tooltips.hoverWindow = -1;
    tool = kToolInterface;
    irf->activeWnd = w.id;
    w.getMessage(kMsgMove);
    if (tooltips.curWindow == -1) return false;
    tooltips.lastX = mousex, tooltips.lastY = mousey;
    lines = tooltips.layout(1, 1920, 1080, [](const std::wstring& t, bool) { return 6.0f * float(t.size()); }).lines;
    return true;
  }
};

TEST_F(TooltipTexts, NoTipOrCaptionOfAnyWindowShowsAnEmptyOrPlaceholderShortcut) {
  const uint8_t savedTips = opt.tooltipsOn;
  opt.tooltipsOn = 1;
  std::vector<uint8_t> shown(kWindowCount);
  for (int id = 0; id < kWindowCount; id++) shown[size_t(id)] = wnd[id].shown;
  std::vector<std::string> faults;
  int tips = 0;
  auto check = [&](int id, const char* what, size_t i, const std::wstring& text) {
    if (!unreadable(text)) return;
    std::ostringstream m;
    m << "window " << id << " (" << wndRow(id).kind << "), " << what << " " << i << ": \"" << narrow(text) << "\"";
    faults.push_back(m.str());
  };
  for (int id = 0; id < kWindowCount; id++) {
    if (!wndRow(id).kind) continue;
    _wnd& w = wnd[id];
    w.shown = 1;
    layOut(w);
    std::vector<std::wstring> lines;
    auto tipOf = [&](const char* what, size_t i, float x, float y, float width, float height) {
      if (!hover(w, x, y, width, height, lines)) return;
      tips++;
      for (const std::wstring& l : lines) check(id, what, i, l);
    };
    for (size_t i = 0; i < w.buttons.size(); i++) {
      const _button& b = w.buttons[i];
      if (b.hasText) check(id, "button caption", i, b.text);
      if (b.visible) tipOf("button tip", i, b.x, b.y, b.w, b.h);
    }
    for (size_t i = 0; i < w.items.size(); i++) {
      const _cheack& c = w.items[i];
      check(id, "check item caption", i, c.text);
      tipOf("check item tip", i, c.x, c.y, c.w, c.h);
    }
    for (size_t i = 0; i < w.checkButtons.size(); i++) {
      const _cheackbtn& c = w.checkButtons[i];
      check(id, "check button caption", i, c.text);
      if (c.visible) tipOf("check button tip", i, c.x, c.y, c.w, c.h);
    }
    for (size_t i = 0; i < w.polzuns.size(); i++) {
      const _polzun& p = w.polzuns[i];
      if (p.name) check(id, "slider caption", i, *p.name);
      if (p.visible) tipOf("slider tip", i, p.x, p.y, p.w, p.h);
    }
    w.shown = shown[size_t(id)];
  }
  for (const std::string& f : faults) ADD_FAILURE() << f;
  // The walk reached the tips: most widgets of the program have one.
  EXPECT_GT(tips, 80);
  irf->activeWnd = -1;
  tool = maintool = kToolBrush;
  tooltips.curWindow = -1;
  opt.tooltipsOn = savedTips;
}

}  // namespace
