#include "ui/language_switch.h"

#include <unordered_map>

#include "foundation/localisation.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// The number each caption was given at the last switch. A language may use
// one word for two texts (Korean for both "Layer" and "Layers"); the caption
// then goes back to the number it had, not to the first with that word.
std::unordered_map<const std::wstring*, int> captionNumbers;

// Gives a caption that is one of the old texts the new text of the same
// number; a typed caption stays.
void relabel(const std::vector<std::wstring>& oldTexts, std::wstring& caption) {
  const auto known = captionNumbers.find(&caption);
  if (known != captionNumbers.end() && oldTexts[size_t(known->second)] == caption) {
    caption = loc + known->second * kLocTextChars;
    return;
  }
  for (int j = 0; j < kLocTexts; j++) {
    if (oldTexts[size_t(j)] == caption) {
      caption = loc + j * kLocTextChars;
      captionNumbers[&caption] = j;
      return;
    }
  }
}

// Every check item of every window, and its buttons, round check buttons,
// section headers, slider names, field labels and caption, so the menu
// bar's titles and the panels follow the switch at once; empty captions
// (icon-only buttons) stay empty.
void relabelCaptions(const std::vector<std::wstring>& oldTexts) {
  for (int id = 0; id < kWindowCount; id++) {
    _wnd& w = wnd[id];
    for (_cheack& item : w.items) relabel(oldTexts, item.text);
    for (_button& b : w.buttons)
      if (!b.text.empty()) relabel(oldTexts, b.text);
    for (_cheackbtn& c : w.checkButtons)
      if (!c.text.empty()) relabel(oldTexts, c.text);
    for (_wndgroup& g : w.groups)
      if (!g.title.empty()) relabel(oldTexts, g.title);
    // A slider's name lives in its panel's own table of names.
    for (_polzun& p : w.polzuns)
      if (p.name && !p.name->empty()) relabel(oldTexts, *const_cast<std::wstring*>(p.name));
    // So does a field's label.
    for (_edit& e : w.edits)
      if (e.label && !e.label->empty()) relabel(oldTexts, *const_cast<std::wstring*>(e.label));
    relabel(oldTexts, w.caption);
  }
}

}  // namespace

void afterLanguageSwitch(const std::vector<std::wstring>& oldTexts) {
  if (wnd && !oldTexts.empty()) relabelCaptions(oldTexts);
  tooltips.initLoad();
}
