// The workspace across a restart of the whole program in this process:
// settings changed at their controls come back after the shutdown wrote the
// workspace, and the frame's clock saves it every five minutes, never while
// a stroke is being drawn.
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "spine_fixture.h"

#include "app/keyboard.h"
#include "app/frame_rendering.h"
#include "app/recording_hooks.h"
#include "brush/brush_globals.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/hotkey_ids.h"
#include "panels/colour_library.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/panels_globals.h"
#include "platform/tablet.h"
#include "selection/selection_globals.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"
#include "ui/messages.h"
#include "ui/panels/window_options/window_options.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWndOptions = 17;

// The window options popup opened for a panel, as its caption button does.
_wnd& optionsFor(int owner) {
  irf->optionsOwner = owner;
  return wnd[kWndOptions];
}

// A slider of the window options popup moved to v, as a drag writes it.
void slideOption(int owner, int slider, float v) {
  _wnd& w = optionsFor(owner);
  writeSliderParam(w.polzuns[size_t(slider)], v);
  sliderParamEndMove(w.polzuns[size_t(slider)]);
}

// A choice made in the popup's drop-down list (tag 1: the brush list's view).
void chooseInOptions(int owner, int tag, int item) {
  _wnd& w = optionsFor(owner);
  irf->combobox.owner = kWndOptions;
  irf->combobox.tag = tag;
  irf->combobox.result = item;
  getMessage_Wndoptions(w, kMsgComboChosen);
}

void forgetLayouts() {
  fs::remove_all(spinetest::userFile("Data/Workspace"));
  fs::remove(spinetest::userFile("Data/cur.dat"));
}

// Frames through the real turn, each drawn: the frame clock starts afresh
// (tests before may have left it anywhere) and every turn is due.
void frames(int n) {
  refreshrate = 1e9f;
  timer[0] = 0;
  for (int i = 0; i < n; i++) {
    noteInput();
    MyIdle();
  }
}

int32_t storedCellSize() {
  std::ifstream f(spinetest::userFile("Data/Workspace/1/irf.dat"), std::ios::binary);
  f.seekg(1055);  // field 79, the colour library's cell size
  int32_t v = 0;
  f.read(reinterpret_cast<char*>(&v), 4);
  return v;
}

}  // namespace

TEST(SpineWorkspace, SettingsChangedAtTheirControlsSurviveARestart) {
  CV_REQUIRE_GL();
  forgetLayouts();
  spinetest::startProgram();
  ASSERT_NE(irf, nullptr);
  // Each row: the change at the setting's control, the value a fresh
  // process starts with (globals outlive the in-process restart), and
  // whether the change is in force.
  struct Row {
    const char* setting;
    std::function<void()> change;
    std::function<void()> fresh;
    std::function<bool()> kept;
  };
  const Row rows[] = {
      {"the Brushes panel's view mode", [] { chooseInOptions(11, 1, 2); }, [] { brushView.viewMode = 0; },
       [] { return brushView.viewMode == 2; }},
      {"the layer row size", [] { slideOption(9, 1, 0.75f); }, [] { listState.layerRowHeight = 40; },
       [] { return listState.layerRowHeight == 50; }},
      {"the lasso's polygonal mode",
       [] {
         selopt.polygonal = 1;
         irf->lassoPolygonal = 1;
       },
       [] { selopt.polygonal = 0; }, [] { return selopt.polygonal == 1 && irf->lassoPolygonal == 1; }},
      {"the colour library's cell size", [] { slideOption(62, 1, 0.5f); }, [] { collib.itemSize = 25; },
       [] { return collib.itemSize == 35; }},
      {"the onion-skin opacity", [] { slideOption(9, 3, 0.6f); }, [] { viewset.isolateOpacity = 0.2f; },
       [] { return std::fabs(viewset.isolateOpacity - 0.6f) < 1e-6f; }},
      {"picking from the current layer only", [] { keyb.runCommand(kHkPickCurrentLayerOnly); }, [] {},
       [] { return irf->pickOption == 1; }},
      {"smooth dabs", [] { keyb.runCommand(kHkSmoothDabs); }, [] { brushAntialiasing = 1; },
       [] { return brushAntialiasing == 0; }},
      {"the navigator's grey view", [] { keyb.runCommand(kHkNavigatorGrey); }, [] {},
       [] { return irf->navigatorOption == 1; }},
      {"the layers' hierarchy guides", [] { listState.hierarchyGuides = 1; }, [] { listState.hierarchyGuides = 0; },
       [] { return listState.hierarchyGuides == 1; }},
      {"the forms list's scroll position", [] { sheetOf(12, 0)->scroll = 30; },
       [] {
         if (_sheet* l = sheetOf(12, 0)) l->scroll = 0;
       },
       [] { return sheetOf(12, 0)->scroll == 30; }},
      {"a folder of the swatch list closed", [] { sheetOf(36, 0)->folders[1].open = 0; },
       [] {
         if (_sheet* l = sheetOf(36, 0)) l->folders[1].open = 1;
       },
       [] { return sheetOf(36, 0)->folders[1].open == 0; }},
      {"the wand's sample source",
       [] {
         selopt.sampleAll = 1;
         selopt.sampleReference = 0;
       },
       [] { selopt.sampleAll = 0, selopt.sampleReference = 1; },
       [] { return selopt.sampleAll == 1 && selopt.sampleReference == 0; }},
      // The start-up's reset of the clone source must not undo the choice.
      {"the clone source kind", [] { myclone.sourceKind = 1; }, [] { myclone.sourceKind = 0; },
       [] { return myclone.sourceKind == 1; }},
  };
  for (const Row& r : rows) EXPECT_FALSE(r.kept()) << r.setting << " is set before the test changes it";
  for (const Row& r : rows) r.change();
  for (const Row& r : rows) EXPECT_TRUE(r.kept()) << r.setting << " is not changed by its control";
  spinetest::stopProgram();
  for (const Row& r : rows) r.fresh();
  spinetest::startProgram();
  ASSERT_NE(irf, nullptr);
  for (const Row& r : rows) EXPECT_TRUE(r.kept()) << r.setting << " is lost at the restart";
  for (const Row& r : rows) r.fresh();
  spinetest::stopProgram();
  forgetLayouts();
}

TEST(SpineWorkspace, TheClockSavesTheWorkspaceEveryFiveMinutesButNotDuringAStroke) {
  CV_REQUIRE_GL();
  forgetLayouts();
  spinetest::startProgram();
  ASSERT_NE(irf, nullptr);
  ASSERT_TRUE(autosave.enabled);
  frames(35);  // past the start-up recovery, about thirty frames in
  ASSERT_TRUE(autosaveIdle()) << "tool " << tool << " main tool " << maintool << " captured "
                              << int(irf->pointerCaptured) << " pen " << int(wacom->penDown);
  const int drawn = framesDrawn;
  const fs::path placement = spinetest::userFile("Data/wplace.dat");
  fs::remove(placement);
  const int32_t before = storedCellSize();
  collib.itemSize = before == 45 ? 40 : 45;
  // Four minutes and a half: not yet.
  autosave.timeWorkspace = 4.5f * 60000;
  frames(2);
  EXPECT_EQ(storedCellSize(), before);
  // Past five minutes with the pen down on the canvas: held back.
  autosave.timeWorkspace = 5 * 60000 + 1;
  wacom->penDown = 1;
  frames(3);
  EXPECT_EQ(storedCellSize(), before) << "saved during a stroke";
  EXPECT_GT(autosave.timeWorkspace, 5 * 60000) << "the held-back timer keeps growing";
  // The first idle frame after it saves the placement and the workspace.
  wacom->penDown = 0;
  frames(1);
  EXPECT_EQ(storedCellSize(), collib.itemSize);
  EXPECT_TRUE(fs::exists(placement));
  EXPECT_LT(autosave.timeWorkspace, 60000);
  EXPECT_GT(framesDrawn, drawn);
  spinetest::stopProgram();
  forgetLayouts();
}
