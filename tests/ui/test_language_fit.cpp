// Every caption of the interface fits its control in every language: each
// window is laid out with the drawing primitives off, in each of the states
// that rearrange it, with the language's own font and metrics, at interface
// scale 100 % and 150 %, and each button, check item, round check button,
// slider name, drop-down entry and field label is measured against the room
// its control gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "dialogs/preferences/preferences_dialog.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "aids/mirror.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "filters/filters_globals.h"
#include "selection/colour_range.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/layers/layers_panel.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/widgets/list_control.h"
#include "ui/window_table.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

// Ordered by font, so the fonts are made again only when the file changes.
const char* const kLanguagesByFont[] = {"English", "Polish",  "Spanish",  "Italian", "German", "French",
                                  "Portuguese", "Russian", "Japanese", "Chinese", "Korean"};

std::string utf8(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | ((c >> 12) & 0x0F)), out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Text -> its lowest number, in the language loaded last.
std::unordered_map<std::wstring, int> numbers;
void indexTexts() {
  numbers.clear();
  for (int n = kLocTexts - 1; n >= 0; n--) numbers[locText(n)] = n;
}
// The number of the text a caption shows, or -1 for a caption of its own.
int textNumber(const std::wstring& caption) {
  const auto n = numbers.find(caption);
  return n == numbers.end() ? -1 : n->second;
}

// The widest caption (times its size) a slider draws whole: beside its
// track from after its left buttons when the slider is wide enough for a
// caption column, on its track otherwise, as the slider lays itself out;
// shortened with "..." in its last 20 units.
float sliderNameRoom(const _polzun& p) {
  const float b = 20 * std::clamp(p.w / 150, 0.5f, 1.5f);
  const float d = std::clamp(p.w < 320 && b < 0.8f * p.h ? b : 0.8f * p.h, 12.0f, 28.0f), g = d / 5;
  const float n = p.x + (g + d) * float(p.hasMinButton + p.hasControlButton) + g + 2;
  float r = p.x + p.w;
  if (p.hasRightButton) r -= 0.6f * p.h * (1 + 2 / 3.0f);
  const bool column = r - n > float(p.nameColumn);
  return (column ? p.trackX - n + 20 : p.trackLength / (p.smallText ? 0.85f : 1)) - 20;
}

constexpr float kNotLaidOut = -12345;

// One layer of a test stack: kind 'l' layer, 'f' folder, 'm' mask; parent
// the index of its folder in the stack, -1 for the top level.
struct _fitstackrow {
  char kind;
  int parent = -1;
};

// A state of the interface that rearranges some windows: entering it sets
// the program up, `windows` are the windows it changes.
struct _state {
  std::string name;
  std::vector<int> windows;
  std::function<void()> enter;
};

// The windows whose check items open drop-down lists, and the items to try.
struct _opener {
  int window;
  int firstItem, lastItem;  // the items tried, lastItem included
};
const _opener kOpeners[] = {
    {kWndSettings, 0, 3}, {5, 0, 2}, {34, 0, 0}, {35, 0, 0},
    {kWndColorRange, 0, 0}, {kWndRefineEdge, 0, 0},
};

class LanguageFit : public UiTest {
 protected:
  fs::path languageTxt;
  std::unordered_map<std::wstring, int> english;  // the English texts and their numbers
  bool savedAutosave = false, savedSteps = false;

  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(GETProfilePath());
    ASSERT_TRUE(appPath(L"language.txt"));
    languageTxt = fs::path(strPath);
    fs::create_directories(languageTxt.parent_path());
    savedAutosave = autosave.enabled, savedSteps = autosave.stepsEnabled;
    choose("English");
    english = numbers;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(256, 256, 0);
    doc[1].name = L"Study 7";  // a name of the user's, in no language
    stack({{'l'}, {'l'}}, {1});
    irf->init();
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      releaseWndsFonts();
      choose("English");
      delete[] doc;
      doc = nullptr;
      opt.settingsItem = 0;
      tool = maintool = 1;
      autosave.enabled = savedAutosave, autosave.stepsEnabled = savedSteps;
    }
    UiTest::TearDown();
  }
  void choose(const char* name) {
    std::ofstream(languageTxt, std::ios::binary | std::ios::trunc) << name;
    loadLoc();
    indexTexts();
  }

  // Document 1 holds the rows bottom to top; the selected rows are the
  // selected layers, the first of them current.
  void stack(const std::vector<_fitstackrow>& rows, const std::vector<int>& selected) {
    _DOCUMENT& D = doc[1];
    for (size_t i = 0; i < rows.size(); ++i) {
      const int slot = 3 + 2 * int(i);
      _layer& l = D.layers[slot];
      l.arrange = int(i);
      l.init(256, 256, slot);
      l.name = L"Layer " + std::to_wstring(i + 1);
      l.isFolder = rows[i].kind == 'f';
      l.open = true;
      l.isMask = rows[i].kind == 'm';
      l.parent = rows[i].parent < 0 ? -1 : 3 + 2 * rows[i].parent;
      l.labelColor = {180, 180, 180, 255};
    }
    D.layersCount = int(rows.size());
    D.colorMode = 0;
    crange.fromLayer = true;
    D.bundle.slots.clear();
    for (int s : selected) D.bundle.slots.push_back(3 + 2 * s);
    D.currentLayer = D.bundle.slots.front();
    D.refLayer = D.currentLayer;
    D.rebuildUnder = 0;
    D.needUpload.store(0);
  }

  // The states beyond the one every window starts in.
  std::vector<_state> states() {
    std::vector<_state> out;
    const int menu = 47;
    out.push_back({"a mask", {menu}, [this] { stack({{'l'}, {'m'}}, {1}); }});
    out.push_back({"a layer", {menu}, [this] { stack({{'l'}, {'l'}}, {1}); }});
    out.push_back({"several layers", {menu}, [this] { stack({{'l'}, {'l'}}, {0, 1}); }});
    out.push_back({"a folder", {menu}, [this] { stack({{'l', 1}, {'f'}}, {1}); }});
    out.push_back({"a labelled layer", {menu}, [this] {
                     stack({{'l'}, {'l'}}, {1});
                     doc[1].layers[5].labelColor = {200, 40, 40, 255};
                   }});
    for (int p = 0; p < preferences::kPages; p++)
      out.push_back({"page " + std::to_string(p + 1), {kWndSettings}, [p] {
                       opt.settingsItem = p;
                       // The rows these switches hide show too.
                       autosave.enabled = autosave.stepsEnabled = 1;
                       irf->gradientFlag = 1;
                     }});
    // The colour balance's tonal ranges, and a LAB document without the
    // red sliders and the channel option.
    for (int r = 0; r < 3; r++)
      out.push_back({"range " + std::to_string(r), {kWndCtrlb}, [r] { ctrlb.range = r; }});
    out.push_back({"a LAB document", {kWndCtrlb}, [] { doc[1].colorMode = 1; }});
    out.push_back({"the whole image as source", {kWndColorRange}, [] { crange.fromLayer = false; }});
    const int tools[] = {kToolBrush,  kToolPan,      kToolMoveLayer, kToolEyedropper, kToolFill,
                         kToolGradient, kToolZoom,   kToolCrop,      kToolText,       kToolWand,
                         kToolRectSelect, kToolLasso};
    for (int t : tools)
      out.push_back({"tool " + std::to_string(t), {kWndUp}, [t] { tool = maintool = t; }});
    // The brush row with the drawing aids' options.
    out.push_back({"symmetry and ruler", {kWndUp}, [] {
                     tool = maintool = kToolBrush;
                     doc[1].mirror->on = 1, doc[1].ruler.active = 1, doc[1].guidesMode = -1;
                   }});
    out.push_back({"guides", {kWndUp}, [] {
                     doc[1].mirror->on = 0, doc[1].ruler.active = 0, doc[1].guidesMode = 1;
                   }});
    return out;
  }

  // Lays the window out as drawing it would, with nothing drawn.
  void layOut(_wnd& w) {
    // A slider the window does not lay out keeps this length.
    for (_polzun& p : w.polzuns) p.trackLength = kNotLaidOut;
    w.getWidthHeight();
    notRealDrawFl = 1;
    w.drawObjects();
    notRealDrawFl = 0;
  }

  // Clicks the centre of check item i of window w.
  void clickItem(_wnd& w, size_t i) {
    const _cheack& c = w.items[i];
    const float s = Scale(w.id);
    mousex = mouseoldx = mousestartx = w.x + s * (c.x + c.w / 2);
    mousey = mouseoldy = mousestarty = w.y + s * (c.y + c.h / 2);
    pen.penDown = 1;
    w.getMessage(kMsgLeftDown);
    pen.penDown = 0;
    w.getMessage(kMsgLeftUp);
  }

  // The captions of window id wider than their room, one line each.
  void measure(int id, const std::string& state, const char* language, float scale,
               std::vector<std::string>& out) {
    auto report = [&](const char* control, size_t i, const std::wstring& text, float need, float room) {
      const int n = textNumber(text);
      std::ostringstream s;
      s << language << " at " << scale * 100 << " %: window " << id << " (" << wndRow(id).kind
        << ", " << state << "), " << control << " " << i << ", text ";
      // A caption still in English after the switch would show English.
      if (n < 0 && std::string(language) != "English") {
        const auto e = english.find(text);
        if (e != english.end() && text.size() > 2) {
          s << e->second << " \"" << utf8(text) << "\" is still English";
          out.push_back(s.str());
        }
        return;
      }
      // Captions of the code's own (names, "RGB") are no language's words.
      if (need <= room || n < 0) return;
      s << n << " \"" << utf8(text) << "\" needs " << need << " of " << room;
      out.push_back(s.str());
    };
    _wnd& w = wnd[id];
    for (size_t i = 0; i < w.buttons.size(); i++) {
      const _button& b = w.buttons[i];
      if (!b.hasText || b.text.empty() || !b.visible || b.y <= -1000 || b.w <= 1) continue;
      report("button", i, b.text, getTextLengthW(b.text), b.w);
    }
    for (size_t i = 0; i < w.items.size(); i++) {
      const _cheack& c = w.items[i];
      if (c.text.empty() || c.y <= -1000 || c.x <= -1000 || c.w <= 1) continue;
      // Shortened with "..." when it runs into the item's last 20 units.
      report("check item", i, c.text, getTextLengthW(c.text), c.w - 20);
    }
    for (size_t i = 0; i < w.checkButtons.size(); i++) {
      const _cheackbtn& c = w.checkButtons[i];
      if (c.text.empty() || !c.visible || c.y <= -1000 || c.w <= 1) continue;
      // Shortened when it runs into the last 20 units of the button's width.
      report("check button", i, c.text, c.textScale * getTextLengthW(c.text), c.w - 20);
    }
    for (size_t i = 0; i < w.polzuns.size(); i++) {
      const _polzun& p = w.polzuns[i];
      if (!p.name || p.name->empty() || !p.visible || !p.showText || p.y <= -1000 ||
          p.trackLength == kNotLaidOut)
        continue;
      report("slider", i, *p.name, (p.smallText ? 0.8f : 1) * getTextLengthW(*p.name), sliderNameRoom(p));
    }
    for (size_t i = 0; i < w.edits.size(); i++) {
      const _edit& e = w.edits[i];
      if (!e.label || e.label->empty() || e.y <= -1000) continue;
      // The label stands at labelX and ends before the field.
      report("field label", i, *e.label, getTextLengthW(*e.label), e.x - float(e.labelX));
    }
  }

  // Every window in every state, and the drop-down lists the openers give.
  std::vector<std::string> misfits(const char* language, float scale) {
    std::vector<std::string> out;
    irf->uiScale = scale;
    // Every window's font is made from the same file at the same size and
    // every window has the same scale here: window 0's font measures for
    // all of them, so each glyph is made once.
    setCurrentWnd(0);
    auto run = [&](int id, const std::string& state) {
      layOut(wnd[id]);
      measure(id, state, language, scale, out);
    };
    stack({{'l'}, {'l'}}, {1});
    for (int id = 0; id < kWindowCount; id++)
      if (wndRow(id).kind) run(id, "as it opens");
    for (const _state& s : states()) {
      s.enter();
      for (int id : s.windows) run(id, s.name);
      if (s.windows == std::vector<int>{kWndSettings}) dropDowns(kWndSettings, s.name, language, scale, out);
    }
    stack({{'l'}, {'l'}}, {1});
    opt.settingsItem = 0;
    tool = maintool = 1;
    for (const _opener& o : kOpeners)
      if (o.window != kWndSettings) dropDowns(o.window, "as it opens", language, scale, out);
    irf->uiScale = 1;
    setCurrentWnd(-1);
    return out;
  }

  // Opens each drop-down list of the window's openers and measures its entries.
  void dropDowns(int id, const std::string& state, const char* language, float scale,
                 std::vector<std::string>& out) {
    _wnd& w = wnd[id];
    _wnd& list = wnd[kWndCombobox];
    for (const _opener& o : kOpeners) {
      if (o.window != id) continue;
      for (int i = o.firstItem; i <= o.lastItem; i++) {
        layOut(w);
        if (size_t(i) >= w.items.size() || w.items[size_t(i)].y <= -1000) continue;
        list.shown = 0;
        clickItem(w, size_t(i));
        if (!list.shown || irf->combobox.owner != id) continue;
        opened++;
        layOut(list);
        measure(kWndCombobox, state + ", the list of item " + std::to_string(i), language, scale, out);
        list.shown = 0;
        irf->modalOpen = 0;
      }
    }
  }
  int opened = 0;  // drop-down lists the openers opened
};

TEST_F(LanguageFit, EveryCaptionFitsItsControlInEveryLanguage) {
  _fontchoice made{};
  for (const char* language : kLanguagesByFont) {
    choose(language);
    const _fontchoice font = fontForScript(YaHei);
    if (!made.file || std::wstring(font.file) != made.file || font.charWidth != made.charWidth) setWndsFont();
    made = font;
    for (float scale : {1.0f, 1.5f})
      for (const std::string& m : misfits(language, scale)) ADD_FAILURE() << m;
  }
  // Each opener gave its lists in each language at each scale.
  EXPECT_GE(opened, 22 * 4);
}

// The room each kind of control gives its caption: a German text made
// three times as long no longer fits, and the check names the language,
// the window, the control and the text.
TEST_F(LanguageFit, AnOverlongTextIsFound) {
  struct Case {
    int text;
    const char* found;  // the control that no longer fits
  };
  const Case cases[] = {
      {82, "window 5 (FileNew, as it opens), button 1, text 82 "},
      {110, "window 5 (FileNew, as it opens), field label 1, text 110 "},
      {267, "window 2 (Menu_Controls, as it opens), check button 2, text 267 "},
      {792, "window 75 (Video, as it opens), slider 1, text 792 "},
      {646, "window 20 (Settings, as it opens), check item 8, text 646 "},
  };
  choose("German");
  setWndsFont();
  ASSERT_EQ(misfits("German", 1), std::vector<std::string>{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The text and every caption showing it, as a language file with the
    // longer words would give them.
    wchar_t* entry = loc + c.text * kLocTextChars;
    const std::wstring old = entry, longer = old + old + old;
    ASSERT_LT(longer.size(), size_t(kLocTextChars));
    std::copy(longer.begin(), longer.end(), entry);
    entry[longer.size()] = 0;
    auto swap = [&](const std::wstring& from, const std::wstring& to) {
      for (int id = 0; id < kWindowCount; id++) {
        _wnd& w = wnd[id];
        for (_button& b : w.buttons) if (b.text == from) b.text = to;
        for (_cheack& i : w.items) if (i.text == from) i.text = to;
        for (_cheackbtn& b : w.checkButtons) if (b.text == from) b.text = to;
        for (_polzun& p : w.polzuns)
          if (p.name && *p.name == from) *const_cast<std::wstring*>(p.name) = to;
        for (_edit& e : w.edits)
          if (e.label && *e.label == from) *const_cast<std::wstring*>(e.label) = to;
      }
    };
    swap(old, longer);
    indexTexts();
    const std::vector<std::string> found = misfits("German", 1);
    swap(longer, old);
    std::copy(old.begin(), old.end(), entry);
    entry[old.size()] = 0;
    indexTexts();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].rfind("German at 100 %: window ", 0), 0u) << found[0];
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) {
      return f.find(c.found) != std::string::npos;
    })) << found[0];
    for (const std::string& f : found)
      EXPECT_NE(f.find(", text " + std::to_string(c.text) + " "), std::string::npos) << f;
  }
}


// Where its name would be cut short beside the blend item, the Layers
// panel's opacity slider takes a row of its own under the item, and the row
// of toggles and the list move down clear of it; where it fits, it stays
// beside the item.
TEST_F(LanguageFit, TheLayersOpacitySliderTakesARowWhereItsNameNeedsOne) {
  struct Case {
    const char* language;
    float width;
    bool ownRow;
  };
  const Case cases[] = {{"English", 200, true}, {"English", 300, false}, {"Russian", 195, true},
                        {"Russian", 300, false}};
  _wnd& w = wnd[kWndLayers];
  const float savedW = w.w;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(int(c.width)));
    choose(c.language);
    setWndsFont();
    w.w = c.width;
    layOut(w);
    const _polzun& s = w.polzuns[0];
    const _cheack& item = w.items[0];
    const _button& toggle = w.buttons[7];
    EXPECT_LE(getTextLengthW(*s.name), sliderNameRoom(s));
    EXPECT_LE(s.x + s.w, w.w);
    if (c.ownRow) {
      EXPECT_EQ(s.x, item.x);
      EXPECT_GE(s.y, item.y + item.h);
      EXPECT_GE(toggle.y, s.y + s.h);
    } else {
      EXPECT_GE(s.x, item.x + item.w);
      EXPECT_EQ(s.y, item.y + 2);
      EXPECT_EQ(toggle.y, item.y + item.h + 10);
    }
    EXPECT_GE(layersPanelList().y, toggle.y + toggle.h);
  }
  w.w = savedW;
}

}  // namespace
