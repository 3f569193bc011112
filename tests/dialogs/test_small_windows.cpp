// The statistics window's values and layer line, the about box and the
// new-version window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../document/doc_fixture.h"
#include "../ui/ui_fixture.h"
#include "dialogs/about/about_box.h"
#include "dialogs/statistics/statistics_window.h"
#include "document/usage_stats.h"
#include "platform/launchers.h"
#include "platform/version_check.h"
#include "ui/messages.h"
#include "ui/window_ids.h"

namespace fs = std::filesystem;

namespace {

class StatisticsValues : public DocTest {};

TEST_F(StatisticsValues, AFolderCountsAsALayerAndAsAFolder) {
  CV_REQUIRE_GL();
  openDocument(64, 64, 4);
  // layers is indexed by slot, so findId first turns the stack position into one.
  d().layers[d().findId(1)].isFolder = 1;
  d().layers[d().findId(2)].isMask = 1;
  const statistics::_layercounts n = statistics::countLayers(d());
  // The total includes the folder and the mask, so 4 is not reduced to 2.
  EXPECT_EQ(n.layers, 4);
  EXPECT_EQ(n.folders, 1);
  EXPECT_EQ(n.masks, 1);

  // 86400 stored seconds plus 0.5 make one day; the half second is dropped and no hours part is
  // written. Strokes add up the same way, 5 + 2 = 7.
  d().stat.storedOpen = 86400, d().stat.openTime = 0.5;
  d().stat.storedStrokes = 5, d().stat.strokes = 2;
  std::wstring v[5];
  statistics::documentValues(d(), v);
  EXPECT_EQ(v[0], L"1d 0m 0s ");
  EXPECT_EQ(v[2], L"1");
  EXPECT_EQ(v[3], L"1");
  EXPECT_EQ(v[4], L"7");
}

TEST(StatisticsProgram, ShowsStoredPlusThisRun) {
  // globalstat is shared by the whole program, so it is put back at the end. The checks between
  // are non-fatal, which lets the last line always be reached.
  const _globalstat saved = globalstat;
  globalstat = _globalstat();
  // 50 + 9.5 = 59.5 seconds shows as 59, cut off and not rounded up to a minute.
  globalstat.storedRun = 50, globalstat.runTime = 9.5;
  globalstat.runs = 3;
  std::wstring v[5];
  statistics::programValues(v);
  EXPECT_EQ(v[0], L"0m 59s ");
  EXPECT_EQ(v[2], L"3");
  globalstat = saved;
}

class SmallWindows : public UiTest {};

TEST_F(SmallWindows, StatisticsWindowRedrawsOnceASecondAndClosesOnEscape) {
  _wnd& w = wnd[kWndStatistic];
  createObj_Statistic(w);
  showMenuWnd(kWndStatistic, 0, 0);
  _globalstat g;
  _docstat* none = nullptr;
  w.dirty = 0;
  int redraws = 0;
  // Twelve steps of 0.25 make exactly 3 seconds, but two redraws are expected: one at each exact
  // second would give three.
  for (int i = 0; i < 12; i++)
    if (g.calcTimer(0.25, &none, 0, nullptr)) redraws++;
  EXPECT_EQ(redraws, 2);
  getMessage_Statistic(w, kMsgCancel);
  EXPECT_FALSE(w.shown);
  EXPECT_FALSE(irf->modalOpen);
}

TEST_F(SmallWindows, AboutClosesOnAnyRelease) {
  _wnd& w = wnd[kWndAbout];
  createObj_About(w);
  showMenuWnd(kWndAbout, 10, 10);
  // A plain move must not close the box; only the release does.
  getMessage_About(w, kMsgMove);
  EXPECT_TRUE(w.shown);
  getMessage_About(w, kMsgLeftUp);
  EXPECT_FALSE(w.shown);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(std::wstring(about::kLines[0]).rfind(L"Corvendale", 0), 0u);
  for (const wchar_t* line : about::kLines) EXPECT_FALSE(std::wstring(line).empty());
}

TEST_F(SmallWindows, NewVersionIgnoresEscapeAndItsFirstButtonOpensTheHelpPage) {
  const fs::path bin = cvtest::freshFolder("browser");
  const fs::path record = bin / "args.txt";
  {
    // A substitute xdg-open that appends each argument it receives to args.txt on its own line, so
    // no browser starts. The inner block closes the stream before the script is made executable
    // and run.
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // A std::string must not be built from a null pointer, so an unset PATH becomes an empty string.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The folder goes first so that its xdg-open is found before the system's.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  _wnd& w = wnd[kWndNewVersion];
  w.id = kWndNewVersion;
  createObj_NewVersion(w);
  w.layoutOnly = 0;
  w.x = 0, w.y = 0;
  // Both buttons close the window, but only button 0 opens the page. The record is compared with a
  // single address at the end, so button 1 must add nothing to it.
  for (int button : {1, 0}) {
    showMenuWnd(kWndNewVersion, 0, 0);
    getMessage_NewVersion(w, kMsgCancel);
    EXPECT_TRUE(w.shown);
    // The buttons' places as drawing gives them.
    w.buttons[0].x = 73, w.buttons[0].y = 100, w.buttons[0].w = 210, w.buttons[0].h = 20;
    w.buttons[1].x = 125.5f, w.buttons[1].y = 130, w.buttons[1].w = 105, w.buttons[1].h = 20;
    const _button& b = w.buttons[size_t(button)];
    irf->activeWnd = kWndNewVersion;
    // Five pixels inside the button, for example (78, 105) for button 0. Old, current and start
    // positions agree, making this a click without movement.
    mouseoldx = mousex = mousestartx = b.x + 5, mouseoldy = mousey = mousestarty = b.y + 5;
    pen.penDown = 1;
    getMessage_NewVersion(w, kMsgLeftDown);
    pen.penDown = 0;
    getMessage_NewVersion(w, kMsgLeftUp);
    EXPECT_FALSE(w.shown) << button;
    EXPECT_FALSE(irf->modalOpen) << button;
  }
  std::string got;
  // The script may still be running when the release returns, so its output is polled for up to
  // 100 * 20 ms = 2 seconds.
  for (int i = 0; i < 100 && got.empty(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    got.assign(std::istreambuf_iterator<char>(in), {});
  }
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(got, helpPageAddress() + "\n");
}

TEST_F(SmallWindows, TheVersionCheckRaisesTheNewVersionWindowAboveEveryOther) {
  _wnd& w = wnd[kWndNewVersion];
  // Clearing these first ensures that the values checked below come from openNewVersionWindow.
  w.shown = 0;
  irf->activeWnd = 0;
  irf->modalOpen = 0;
  openNewVersionWindow();
  EXPECT_TRUE(w.shown);
  EXPECT_TRUE(w.dirty);
  EXPECT_EQ(w.z, irf->windowCount - 1);
  EXPECT_EQ(irf->activeWnd, kWndNewVersion);
  EXPECT_TRUE(irf->modalOpen);
  // Strictly below: no other window may share the top position.
  for (int i = 0; i < irf->windowCount; i++) {
    if (i != kWndNewVersion) {
      EXPECT_LT(wnd[i].z, w.z) << i;
    }
  }
}

}  // namespace
