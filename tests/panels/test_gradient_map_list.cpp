// The gradients of the colour correction's gradient-map page: choosing one
// from the list, the new and delete menu, the map's own stops (invert,
// delete a stop, the shared opacity slider) and the quick picker for a stop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../ui/ui_fixture.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "colourcorrection/fraw.h"
#include "foundation/foundation_globals.h"
#include "library/gradient_library.h"
#include "panels/gradient_list/gradient_map_list.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/user_folders.h"
#include "ui/colour_state.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/theme_editing.h"
#include "ui/widgets/gradient_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"

namespace {

namespace fs = std::filesystem;

class GradientMapList : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    GETProfilePath();
    myCreateFolder(profilePath);
    appPath(L"Gradients");
    folder = strPath;
    myCreateFolder(folder);
    prepareGradients();
    for (int i = 0; i < 3; i++) {
      grmini[0].stops[1].g = 0.25f * float(i + 1);
      newGradientPreset(0);
    }
    state = std::make_unique<_fraw>();
    fraw = state.get();
    wnd[kWndGradient].id = kWndGradient;
    createObj_Gradient(wnd[kWndGradient]);
    gradientmap::rebuildItems();
    wnd[kWndFraw].shown = 1;
  }
  void TearDown() override {
    if (HasFatalFailure() || !state) return;
    gradientListsReloaded = nullptr;
    fs::remove_all(fs::path(folder));
    for (_gradientmini& g : grmini) g.destructor();
    grmini.clear();
    fraw = nullptr;
    UiTest::TearDown();
  }
  _gradientmini& map() { return fraw->mapGradient; }
  std::wstring folder;
  std::unique_ptr<_fraw> state;
};

}  // namespace

TEST_F(GradientMapList, ChoosingAGradientMakesItTheCurrentOneAndTheMaps) {
  fraw->recalc = 0;
  gradientmap::choose(2);
  EXPECT_EQ(listState.gradientPreset, 2);
  EXPECT_EQ(map().count, grmini[2].count);
  EXPECT_EQ(std::memcmp(map().stops, grmini[2].stops, sizeof map().stops), 0);
  EXPECT_EQ(fraw->recalc, 1);
  // Editing the map leaves the user's gradient as it is.
  map().stops[0].r = 0.9f;
  EXPECT_NE(grmini[2].stops[0].r, 0.9f);
  // Out of range: nothing changes.
  gradientmap::choose(int(grmini.size()));
  EXPECT_EQ(listState.gradientPreset, 2);
}

TEST_F(GradientMapList, NewStoresTheGradientAndDeleteHidesAndRemovesTheFile) {
  const size_t n = grmini.size();
  const size_t files = std::distance(fs::directory_iterator(fs::path(folder)), fs::directory_iterator());
  gradientmap::choose(3);
  map().stops[1].b = 0.7f;
  gradientmap::menu(0);
  ASSERT_EQ(grmini.size(), n + 1);
  EXPECT_FLOAT_EQ(grmini[n].stops[1].b, 0.7f) << "a copy of the map's stops";
  EXPECT_EQ(listState.gradientPreset, 3) << "the current gradient stays";
  EXPECT_EQ(gradientmap::list().itemCount, int(n + 1));
  // Stored at once as the gradients panel stores its new presets: its file
  // holds it, numbered after the others, so a reload keeps it last.
  EXPECT_EQ(size_t(std::distance(fs::directory_iterator(fs::path(folder)), fs::directory_iterator())), files + 1);
  ASSERT_TRUE(fs::exists(fs::path(folder) / grmini[n].name));
  const std::wstring made = grmini[n].name;
  reloadGradients();
  ASSERT_EQ(grmini.size(), n + 1);
  EXPECT_EQ(grmini[n].name, made);
  EXPECT_FLOAT_EQ(grmini[n].stops[1].b, 0.7f);
  EXPECT_EQ(grmini[n].count, map().count);

  struct Case {
    int current;
    std::wstring name;  // empty: keep the gradient's own
    bool deleted;
  };
  const std::vector<Case> cases = {{0, L"", false}, {2, L"../outside.dat", false}, {1, L"", true}};
  const fs::path outside = fs::path(folder).parent_path() / "outside.dat";
  std::ofstream(outside) << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    if (!c.name.empty()) grmini[size_t(c.current)].name = c.name;
    const fs::path file = fs::path(folder) / grmini[size_t(c.current)].name;
    listState.gradientPreset = c.current;
    gradientmap::menu(1);
    EXPECT_EQ(gradientmap::list().items[c.current].visible, c.deleted ? 0 : 1);
    EXPECT_EQ(gradientpanel::list().items[c.current].visible, c.deleted ? 0 : 1);
    if (c.deleted) {
      EXPECT_FALSE(fs::exists(file));
    }
  }
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
  EXPECT_EQ(grmini.size(), n + 1) << "the entries stay until the next reload";
  // A hidden preset is not saved back by the panel.
  grmini[1].stops[0].r = 0.5f;
  gradientpanel::select(1);
  gradientpanel::invert();
  gradientpanel::saveChanged();
  EXPECT_FALSE(fs::exists(fs::path(folder) / grmini[1].name));
  // A reload shows every remaining gradient again.
  reloadGradients();
  EXPECT_EQ(gradientmap::list().itemCount, int(grmini.size()));
  for (int i = 0; i < gradientmap::list().itemCount; ++i) EXPECT_EQ(gradientmap::list().items[i].visible, 1);
}

TEST_F(GradientMapList, TheMapsStopsInvertDeleteAndTakeTheOpacitySlider) {
  gradientmap::choose(1);
  _gradientmini& g = map();
  ASSERT_EQ(g.count, 2);
  g.stops[0].r = 0.1f, g.stops[1].r = 0.8f;
  gradientmap::invert();
  gradientmap::invert();
  EXPECT_FLOAT_EQ(g.stops[0].r, 0.1f);
  EXPECT_FLOAT_EQ(g.stops[1].r, 0.8f);

  // A middle stop, then deleting it; the ends stay.
  gradientmap::editor().target = &g;
  ASSERT_TRUE(gradientmap::editor().addStop(0.5f));
  ASSERT_EQ(g.count, 3);
  g.selected = 2;
  gradientmap::deleteStop();
  EXPECT_EQ(g.count, 2);
  g.selected = 0;
  gradientmap::deleteStop();
  EXPECT_EQ(g.count, 2) << "two stops cannot lose one";

  // The shared stop-opacity slider writes the map while window 58 is open.
  const _sliderhook* h = sliderHook(gradientpanel::kOpacityParam);
  ASSERT_NE(h, nullptr);
  const float userAlpha = grmini[size_t(gradientpanel::selected())].stops[0].a;
  fraw->recalc = 0;
  h->write(0.25f);
  EXPECT_FLOAT_EQ(g.stops[0].a, 0.25f);
  EXPECT_EQ(grmini[size_t(gradientpanel::selected())].stops[0].a, userAlpha);
  EXPECT_EQ(fraw->recalc, 1);
  _property p;
  ASSERT_TRUE(h->read(p));
  EXPECT_FLOAT_EQ(p.val, 0.25f);
}

TEST_F(GradientMapList, TheQuickPickerColoursTheMapsStopLiveAndOnClosing) {
  _wnd& w = wnd[kWndFraw];
  w.x = 1400, w.y = 100, w.w = 400, w.h = 600;
  gradientmap::choose(1);
  _gradientmini& g = map();
  g.stops[0].r = 0.2f, g.stops[0].g = 0.2f, g.stops[0].b = 0.2f, g.stops[0].a = 0.6f;
  _gradient& e = gradientmap::editor();
  e.target = &g;
  e.owner = kWndFraw;
  e.quickPick = 1;
  e.openQuickPicker(0);
  ASSERT_TRUE(wnd[kWndFastColorpicker].shown);
  EXPECT_EQ(themeEdit.quickPickerTarget, kWndFraw);
  EXPECT_EQ(themeEdit.quickPickerItem, -1) << "the edited gradient";
  EXPECT_EQ(maincolor.r, 51);
  // No room right of the window: the picker opens left of it.
  EXPECT_LT(wnd[kWndFastColorpicker].x, w.x);

  // The live target follows the picker's colour.
  maincolor = {0, 255, 0, 255};
  quickPickerLiveTarget(kWndFraw);
  EXPECT_FLOAT_EQ(g.stops[0].g, 1);
  fraw->recalc = 0;
  maincolor = {0, 0, 255, 255};
  quickTargets.correctionGradient = &g;
  closeFastColorPicker(false);
  EXPECT_FLOAT_EQ(g.stops[0].b, 1);
  EXPECT_FLOAT_EQ(g.stops[0].g, 0);
  EXPECT_FLOAT_EQ(g.stops[0].a, 0.6f) << "alpha kept";
  EXPECT_EQ(maincolor.b, 255) << "the picked colour stays the main colour";
}
