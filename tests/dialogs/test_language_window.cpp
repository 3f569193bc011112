// The language window: its eleven items, the choice it stores in
// "language.txt", and the switch of texts, fonts and tooltips it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ui/ui_fixture.h"
#include "app/menu_bar.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/language/language_window.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/tooltips.h"
#include "ui/window_ids.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::wstring> languageBoxes;

class LanguageWindow : public UiTest {
 protected:
  fs::path languageTxt;

  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(GETProfilePath());
    ASSERT_TRUE(appPath(L"language.txt"));
    languageTxt = fs::path(strPath);
    fs::create_directories(languageTxt.parent_path());
    fs::remove_all(languageTxt);
    std::ofstream(languageTxt, std::ios::binary) << "English";
    loadLoc();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      languageBoxes.push_back(text);
      return 1;
    };
    languageBoxes.clear();
    createObj_Language(wnd[kWndLanguage]);
  }
  void TearDown() override {
    releaseWndsFonts();
    fs::remove_all(languageTxt);
    std::ofstream(languageTxt, std::ios::binary) << "English";
    loadLoc();
    UiTest::TearDown();
  }
  std::string stored() const {
    std::ifstream in(languageTxt, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(LanguageWindow, OffersTheElevenLanguagesInItsOrder) {
  _wnd& w = wnd[kWndLanguage];
  EXPECT_FALSE(w.shown);
  EXPECT_EQ(w.captionH, 0);
  const wchar_t* names[] = {L"English", L"Russian", L"Polish",  L"Japanese",   L"Spanish", L"Italian",
                            L"German",  L"Chinese", L"French",  L"Portuguese", L"Korean"};
  ASSERT_EQ(w.items.size(), 11u);
  for (size_t i = 0; i < 11; i++) EXPECT_EQ(w.items[i].text, names[i]);
  drawObjects_Language(w);
  EXPECT_EQ(w.w, 170);
  EXPECT_EQ(w.h, 264);
  EXPECT_EQ(w.x, 1920 / 2 - 170);
  EXPECT_EQ(w.y, 1080 / 2 - 264);
  EXPECT_EQ(w.items[6].y, 7 + 6 * 24);
  EXPECT_EQ(w.items[6].h, 16);
  showMenuWnd(kWndLanguage, 400, 30);
  getMessage_Language(w, kMsgCancel);
  EXPECT_FALSE(w.shown);
  EXPECT_FALSE(irf->modalOpen);
}

// Each choice stores exactly its name and switches the texts, the script's
// font family and the tooltips at once; English brings every text back.
TEST_F(LanguageWindow, AChoiceSwitchesTextsFontsAndTips) {
  struct Case {
    int item;
    const char* name;
    const wchar_t* fileMenu;  // text 213
    int yaHei;
    const wchar_t* newLayerTip;  // the Layers panel's new-layer button
  };
  const Case cases[] = {{6, "German", L"Datei", 0, L"Neue Ebene"},
                        {10, "Korean", L"파일", 4, L"새 레이어"},
                        {3, "Japanese", L"ファイル", 1, L"新規レイヤー"},
                        {1, "Russian", L"Файл", 3, L"Новый слой"},
                        {0, "English", L"File", 0, L"New layer"}};
  const wchar_t* file = locText(213);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    language::choose(c.item);
    EXPECT_EQ(stored(), c.name);
    EXPECT_EQ(std::wstring(file), c.fileMenu);  // the same entry, new words
    EXPECT_EQ(YaHei, c.yaHei);
    EXPECT_TRUE(languageBoxes.empty());
    const auto tip = std::find_if(tooltips.tips.begin(), tooltips.tips.end(), [](const _ttip& t) {
      return t.window == 9 && t.kind == 1 && t.id == 3;
    });
    ASSERT_NE(tip, tooltips.tips.end());
    EXPECT_EQ(tip->text, c.newLayerTip);
  }
}

TEST_F(LanguageWindow, TheMenuBarTitlesFollowTheSwitch) {
  _wnd& bar = wnd[kWndTopMenu];
  createObj_TopMenu(bar);
  ASSERT_GT(bar.buttons.size(), size_t(kBarFirstTitle));
  EXPECT_EQ(bar.buttons[kBarFirstTitle].text, L"File");
  language::choose(6);
  EXPECT_EQ(bar.buttons[kBarFirstTitle].text, L"Datei");
  language::choose(0);
  EXPECT_EQ(bar.buttons[kBarFirstTitle].text, L"File");
}

// The labels before the new-document dialog's fields are relabelled with
// the rest: they are kept by the dialog, not by the texts.
TEST_F(LanguageWindow, FieldLabelsFollowTheSwitch) {
  _wnd& dialog = wnd[kWndFileNew];
  createObj_FileNew(dialog);
  ASSERT_EQ(dialog.edits.size(), 4u);
  ASSERT_NE(dialog.edits[1].label, nullptr);
  EXPECT_EQ(*dialog.edits[1].label, L"Width");
  language::choose(6);
  EXPECT_EQ(*dialog.edits[1].label, L"Breite");
  EXPECT_EQ(*dialog.edits[2].label, L"Höhe");
  language::choose(0);
  EXPECT_EQ(*dialog.edits[1].label, L"Width");
}

// Korean has one word for "Layer" and "Layers", German one for "Brush" and
// "Brushes": a start in German, then Korean, then English, still gives each
// caption its own text back.
TEST_F(LanguageWindow, ACaptionKeepsItsTextThroughLanguagesWithFewerWords) {
  language::choose(6);
  _wnd& bar = wnd[kWndTopMenu];
  createObj_TopMenu(bar);  // made in German, as after a restart
  _wnd& brushes = wnd[11];
  brushes.caption = locText(78);
  ASSERT_EQ(brushes.caption, L"Pinsel");
  language::choose(10);
  EXPECT_EQ(bar.buttons[size_t(barTitleButton(3))].text, L"레이어");
  language::choose(0);
  EXPECT_EQ(bar.buttons[size_t(barTitleButton(3))].text, L"Layer");
  EXPECT_EQ(bar.buttons[size_t(barTitleButton(2))].text, L"Image");
  EXPECT_EQ(brushes.caption, L"Brushes");
}

TEST_F(LanguageWindow, TheFontsAreMadeAgainForTheNewScript) {
  CV_REQUIRE_GL();
  setWndsFont();
  const float latinSize = drawState.fontSize;
  language::choose(10);
  EXPECT_EQ(drawState.fontSize, 11);
  EXPECT_NE(interfaceFont(int(drawState.fontSize)), nullptr);
  language::choose(6);
  EXPECT_EQ(drawState.fontSize, latinSize);
  EXPECT_NE(interfaceFont(int(drawState.fontSize)), nullptr);
}

// When "language.txt" cannot be replaced the old file and the texts stay, and
// the window says so.
TEST_F(LanguageWindow, AFileThatCannotBeWrittenKeepsTheOldChoice) {
  language::choose(6);
  ASSERT_EQ(std::wstring(locText(213)), L"Datei");
  // A folder in the file's place: no file can be renamed over it.
  fs::remove(languageTxt);
  fs::create_directory(languageTxt);
  language::choose(10);
  EXPECT_EQ(languageBoxes, std::vector<std::wstring>{L"Can not create language.txt"});
  EXPECT_TRUE(fs::is_directory(languageTxt));
  EXPECT_EQ(std::wstring(locText(213)), L"Datei");
  EXPECT_EQ(YaHei, 0);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(languageTxt.parent_path()))
    if (e.path().filename().string().rfind("language.txt", 0) == 0) files++;
  EXPECT_EQ(files, 1);
}

}  // namespace
