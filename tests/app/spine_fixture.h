// Shared set-up of the spine tests: the whole start-up run in this process
// (all six stages, on the test's GL context, without an X window), and the
// shutdown's release at the end.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "app/app_globals.h"
#include "app/mouse_dispatch.h"
#include "app/spine.h"
#include "brush/brush.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"
#include "ui/splash.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace spinetest {

// The message boxes asked, answered in turn from `answers` (Yes when empty).
inline std::vector<std::wstring> asked;
inline std::vector<int> answers;
inline int answerBox(const wchar_t* text, const wchar_t*, int) {
  asked.push_back(text);
  if (answers.empty()) return 1;
  const int a = answers.front();
  answers.erase(answers.begin());
  return a;
}

// The status of the last exit the program asked for, through recordExit in
// place of spineExit (-100: none).
inline int exitStatus = -100;
inline void recordExit(int status) { exitStatus = status; }

inline std::filesystem::path userFile(const std::string& rel) {
  return std::filesystem::path(cvtest::homeDir()) / "Corvendale" / rel;
}

// Runs every start-up stage as the event loop would; returns the stages run.
inline int startProgram() {
  messageBoxHook = answerBox;
  asked.clear();
  answers.clear();
  loading = _loading();
  opt = _options();
  int stages = 0;
  while (loading.active && stages < 10) {
    myMainInit();
    stages++;
  }
  WindowWidth = 1920;
  WindowHeight = 1080;
  return stages;
}

inline void stopProgram() {
  shutdownProgram();
  mthr.stopLiveThreads();
  messageBoxHook = nullptr;
}

}  // namespace spinetest

// One start-up for the whole suite: the stages build the interface's 80
// windows and their icons, which takes a while.
class SpineTest : public ::testing::Test {
 protected:
  // The canvas alone under the pointer, with the brush tool: no window
  // shown, none holding the pointer.
  static void brushToolOnBareCanvas() {
    for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
    irf->activeWnd = -1;
    tool = maintool = kToolBrush;
  }
  // The brush made a plain hard round one of 20 pixels: full opacity, no
  // texture, no pick-up, no curve, no stabiliser, normal blending.
  static void plainRoundBrush(_brush& b) {
    b.tipKind = 1;
    b.isBristle = 0;
    b.doubleOn = 0;
    b.textureOn = 0;
    b.size = {20, 20, 0, 1000};
    b.opacity = {1, 1, 0, 1};
    b.hardness = {1, 1, 0, 1};
    b.hardnessCurveOn = 0;
    b.hardnessNoise = 0;
    b.spacingAbsolute = 1;
    b.spacing = {4, 4, 0, 5000};
    b.blur = {1, 1, 0, 1};
    b.colorAmount = {1, 1, 0, 1};
    b.blending = {1, 1, 0, 1};
    b.stab.strength.val = 0;
    b.stab.finishToRelease = 0;
    b.pickUp = b.eraser = b.cloneMode = 0;
    b.ownBlend = 1;
    b.blendMode = 0;
  }
  // Turns until the main stroke engine has finished its runs.
  static void finishStrokes() {
    for (int i = 0; i < 2000 && (!mazok[0].runs.empty() || mazok[0].penDown.load()); i++) MyIdle();
  }
  // A mouse drag in `steps` moves from window point (x0, y0) to (x1, y1),
  // through the program's handlers and a turn after each move, then the
  // turns that finish the stroke.
  static void drag(float x0, float y0, float x1, float y1, int steps = 20) {
    onMouseMove(x0, y0);
    onMouseLeftDown(mousex, mousey);
    for (int i = 1; i <= steps; i++) {
      onMouseMove(x0 + (x1 - x0) * float(i) / float(steps), y0 + (y1 - y0) * float(i) / float(steps));
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
    finishStrokes();
  }
  static void SetUpTestSuite() {
    if (!cvtest::hasGL()) return;
    stagesRun = spinetest::startProgram();
  }
  static void TearDownTestSuite() {
    if (!cvtest::hasGL()) return;
    spinetest::stopProgram();
  }
  void SetUp() override {
    CV_REQUIRE_GL();
    spinetest::asked.clear();
    spinetest::answers.clear();
  }
  static inline int stagesRun = 0;
};
