#include "dialogs/language/language_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace language {

const char* const kNames[kItems] = {"English", "Russian", "Polish",  "Japanese",   "Spanish", "Italian",
                                    "German",  "Chinese", "French",  "Portuguese", "Korean"};

namespace {

constexpr float kItemStep = 24;
constexpr float kDefaultFontSize = 12;  // the interface font size of the Latin and Cyrillic fonts

void closeWindow(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

}  // namespace

bool writeChoice(const char* name) {
  if (!appPath(L"language.txt")) return false;
  const std::wstring path = strPath;
  const size_t n = std::strlen(name);
  return saveThroughTemporary(path, [&](FILE* f) { return std::fwrite(name, 1, n, f) == n; });
}

void choose(int i) {
  if (i < 0 || i >= kItems) return;
  if (writeChoice(kNames[i])) {
    // The CJK fonts bring their own text size; the other scripts keep the
    // size they find, so leaving a CJK language gives the usual size back.
    const bool hadOwnSize = fontForScript(YaHei).fontSize != 0;
    // A window still captioned with its table text gets that text anew: the
    // table knows its number even where the language has one word for two.
    bool tableCaption[kWindowCount] = {};
    for (int id = 0; wnd && id < kWindowCount; id++) {
      const _wndrow& r = wndRow(id);
      tableCaption[id] = r.kind && r.captionText >= 0 && wnd[id].caption == locText(r.captionText);
    }
    loadLoc();
    if (wnd && irf) {
      for (int id = 0; id < kWindowCount; id++)
        if (tableCaption[id]) wnd[id].caption = locText(wndRow(id).captionText);
      releaseWndsFonts();
      for (int id = 0; id < kWindowCount; id++) wnd[id].dirty = 1;
      if (hadOwnSize && fontForScript(YaHei).fontSize == 0) drawState.fontSize = kDefaultFontSize;
      setWndsFont();
    }
  } else {
    MessageBoxW(0, L"Can not create language.txt", L"Application", 0);
  }
  tooltips.reset();
  tooltips.initLoad();
}

}  // namespace language

using namespace language;

void createObj_Language(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.captionH = 0;
  w.w = 170, w.h = kItemStep * kItems;
  if (irf) w.bodyColor = w.defaultBodyColor = irf->themeColors[10];
  w.items.assign(kItems, _cheack());
  for (int i = 0; i < kItems; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.checkable = 0;
    c.text = std::wstring(kNames[i], kNames[i] + std::strlen(kNames[i]));
  }
}

void drawObjects_Language(_wnd& w) {
  w.w = 170, w.h = kItemStep * float(w.items.size());
  if (!w.layoutOnly) {
    w.x = float(DisplayWidth) / 2 - 170;
    w.y = float(DisplayHeight) / 2 - w.h;
  }
  for (size_t i = 0; i < w.items.size(); i++) {
    _cheack& c = w.items[i];
    c.x = 0, c.y = 7 + kItemStep * float(i), c.w = w.w, c.h = 16;
  }
  if (w.layoutOnly) return;
  for (_cheack& c : w.items) c.draw();
}

void getMessage_Language(_wnd& w, unsigned msg) {
  if (msg == kMsgCancel) {
    closeWindow(w);
  } else {
    for (size_t i = 0; i < w.items.size(); i++) {
      if (!w.items[i].getMessage(msg)) continue;
      closeWindow(w);
      choose(int(i));
      break;
    }
  }
  // The titles' widths follow the texts of the language now in use.
  if (wnd) {
    wnd[kWndTopMenu].getWidthHeight();
    wnd[kWndTopMenu].dirty = 1;
  }
}
