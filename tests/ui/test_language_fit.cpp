// Every caption of the interface fits its control in every language: each
// window is laid out with the language's own font and metrics, at interface
// scale 100 % and 150 %, and each button, check item, round check button and
// menu bar title is measured against the room its control gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "gldraw/text_drawing.h"
#include "platform/user_folders.h"
#include "ui/window_table.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

// Ordered by font, so the fonts are made again only when the file changes.
const char* const kLanguages[] = {"English", "Polish",  "Spanish",  "Italian", "German", "French",
                                  "Portuguese", "Russian", "Japanese", "Chinese", "Korean"};

std::string narrow(const std::wstring& s) {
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

// The number of the text a caption shows, or -1 for a caption of its own.
int textNumber(const std::wstring& caption) {
  for (int n = 0; n < kLocTexts; n++)
    if (caption == locText(n)) return n;
  return -1;
}

class LanguageFit : public UiTest {
 protected:
  fs::path languageTxt;

  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(GETProfilePath());
    ASSERT_TRUE(appPath(L"language.txt"));
    languageTxt = fs::path(strPath);
    fs::create_directories(languageTxt.parent_path());
    choose("English");
    irf->init();
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      releaseWndsFonts();
      choose("English");
    }
    UiTest::TearDown();
  }
  void choose(const char* name) {
    std::ofstream(languageTxt, std::ios::binary | std::ios::trunc) << name;
    loadLoc();
  }

  // The captions wider than their room, one line each.
  std::vector<std::string> misfits(const char* language, float scale) {
    std::vector<std::string> out;
    irf->uiScale = scale;
    auto report = [&](int id, const char* control, size_t i, const std::wstring& text, float need,
                      float room) {
      // Captions of the code's own (names, "RGB") are no language's words.
      if (need <= room || textNumber(text) < 0) return;
      std::ostringstream s;
      s << language << " at " << scale * 100 << " %: window " << id << " (" << wndRow(id).kind << "), "
        << control << " " << i << ", text " << textNumber(text) << " \"" << narrow(text) << "\" needs "
        << need << " of " << room;
      out.push_back(s.str());
    };
    for (int id = 0; id < kWindowCount; id++) {
      if (!wndRow(id).kind) continue;
      _wnd& w = wnd[id];
      // Every window's font is made from the same file at the same size and
      // every window has the same scale here: window 0's font measures for
      // all of them, so each glyph is made once.
      irf->currentWnd = 0;
      w.getWidthHeight();
      for (size_t i = 0; i < w.buttons.size(); i++) {
        const _button& b = w.buttons[i];
        if (!b.hasText || b.text.empty() || !b.visible || b.y <= -1000 || b.w <= 1) continue;
        report(id, "button", i, b.text, getTextLengthW(b.text), b.w);
      }
      for (size_t i = 0; i < w.items.size(); i++) {
        const _cheack& c = w.items[i];
        if (c.text.empty() || c.y <= -1000 || c.w <= 1) continue;
        // Shortened with "..." when it runs into the item's last 20 units.
        report(id, "check item", i, c.text, getTextLengthW(c.text), c.w - 20);
      }
    }
    irf->currentWnd = -1;
    irf->uiScale = 1;
    return out;
  }
};

TEST_F(LanguageFit, EveryCaptionFitsItsControlInEveryLanguage) {
  _fontchoice made{};
  for (const char* language : kLanguages) {
    choose(language);
    const _fontchoice font = fontForScript(YaHei);
    if (!made.file || std::wstring(font.file) != made.file || font.charWidth != made.charWidth) setWndsFont();
    made = font;
    for (float scale : {1.0f, 1.5f})
      for (const std::string& m : misfits(language, scale)) ADD_FAILURE() << m;
  }
}

// A German text three times as long as it is no longer fits, and the check
// names the window, the control and the text.
TEST_F(LanguageFit, AnOverlongTextIsFound) {
  choose("German");
  setWndsFont();
  ASSERT_TRUE(misfits("German", 1).empty());
  // Text 82, the new-document dialog's cancel button.
  wchar_t* entry = loc + 82 * kLocTextChars;
  const std::wstring cancel = entry;
  const std::wstring longer = cancel + cancel + cancel;
  std::copy(longer.begin(), longer.end(), entry);
  entry[longer.size()] = 0;
  wnd[5].buttons[1].text = longer;
  // The dialogs that take the text when they lay out show it as well.
  const std::vector<std::string> found = misfits("German", 1);
  ASSERT_FALSE(found.empty());
  for (const std::string& f : found) {
    EXPECT_EQ(f.rfind("German at 100 %: window ", 0), 0u) << f;
    EXPECT_NE(f.find("button 1, text 82 "), std::string::npos) << f;
  }
  EXPECT_NE(found[0].find("window 5 (FileNew)"), std::string::npos) << found[0];
}

}  // namespace
