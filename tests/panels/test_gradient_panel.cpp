// The gradient editor popup (window 13) and its binding popup (window 50)
// driven by the pointer: the binding's check buttons, OK and Escape to each
// opener, inverting, the preset menu and the presets it saves.
#include <gtest/gtest.h>

#include <cstring>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/main_colour.h"
#include "foundation/foundation_globals.h"
#include "library/gradient_library.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/user_folders.h"
#include "selection/fills.h"
#include "gldraw/primitives.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/theme_editing.h"
#include "ui/widgets/gradient_editor.h"
#include "ui/window_ids.h"

namespace {

class GradientPanel : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    GETProfilePath();
    myCreateFolder(profilePath);
    appPath(L"Gradients");
    myCreateFolder(strPath);
    prepareGradients();
    // Three presets besides the built-in one, each a colour of its own.
    for (int i = 0; i < 3; i++) {
      grmini[0].stops[1].r = 0.2f * float(i + 1);
      newGradientPreset(0);
    }
    grmini[0].stops[1].r = 1;
    editor = &wnd[kWndGradient];
    binding = &wnd[kWndGradMainSecond];
    editor->id = kWndGradient, binding->id = kWndGradMainSecond;
    createObj_Gradient(*editor);
    createObj_GradMainSecond(*binding);
    savedBrush = brush;
    brush = &ownBrush;
  }
  void TearDown() override {
    if (HasFatalFailure() || !editor) return;
    brush = savedBrush;
    gradientListsReloaded = nullptr;
    // The folder is left as empty as it was found.
    for (size_t i = 1; i < grmini.size(); i++)
      if (appPath(L"Gradients/" + grmini[i].name)) myDeleteFile(strPath);
    for (_gradientmini& g : grmini) g.destructor();
    grmini.clear();
    UiTest::TearDown();
  }
  // A click at (x, y) inside the window, the pointer moved there first.
  void click(_wnd& w, float x, float y) {
    mousex = mousestartx = w.x + x, mousey = mousestarty = w.y + y;
    w.getMessage(kMsgMove);
    pen.penDown = 1;
    w.getMessage(kMsgLeftDown);
    pen.penDown = 0;
    w.getMessage(kMsgLeftUp);
  }
  void layOut(_wnd& w) {
    w.layoutOnly = 1;
    w.drawObjects();
    w.layoutOnly = 0;
  }
  void clickCheck(int i) {
    layOut(*binding);
    const _cheackbtn& c = binding->checkButtons[size_t(i)];
    click(*binding, c.x + 5, c.y + c.h / 2);
  }
  void clickButton(_wnd& w, int i) {
    layOut(w);
    const _button& b = w.buttons[size_t(i)];
    click(w, b.x + b.w / 2, b.y + b.h / 2);
  }
  void clickItem(int i) {
    layOut(*editor);
    _sheet& l = gradientpanel::list();
    const _item& it = l.items[i];
    click(*editor, l.x + it.x + it.width / 2, l.y + it.y + it.height / 2);
  }
  _gradientmini& edited() { return grmini[size_t(gradientpanel::selected())]; }

  _wnd* editor = nullptr;
  _wnd* binding = nullptr;
  _brush ownBrush;
  _brush* savedBrush = nullptr;
};

}  // namespace

TEST_F(GradientPanel, BindingButtonsWriteTheSelectedStopsKind) {
  gradientpanel::open(kOpenerGradientTool, 1, 400, 200);
  showMenuWnd(kWndGradMainSecond, 300, 150);
  binding->animating = 0;
  edited().selected = 1;
  struct Step {
    int button, kind;
  };
  // Main, H off, H on, Second, S off, B off, H (the last part) stays, OFF,
  // H does nothing unbound.
  const Step steps[] = {{kBindMain, 7}, {kBindH, 5},  {kBindH, 7},   {kBindSecond, 17}, {kBindS, 13},
                        {kBindB, 11},   {kBindH, 11}, {kBindOff, 0}, {kBindH, 0}};
  for (const Step& s : steps) {
    clickCheck(s.button);
    EXPECT_EQ(edited().stops[1].kind, s.kind) << "after button " << s.button;
    EXPECT_EQ(edited().stops[0].kind, 0);
  }
  // Bound to the main colour's saturation and brightness, a dark blue stop
  // takes those of a full red on OK and keeps its hue: full blue.
  clickCheck(kBindMain);
  clickCheck(kBindH);
  ASSERT_EQ(edited().stops[1].kind, 5);
  _gradstop& s = edited().stops[1];
  s.r = 0.1f, s.g = 0.1f, s.b = 0.4f;
  maincolor = {255, 0, 0, 255};
  clickButton(*binding, 0);
  EXPECT_FALSE(binding->shown);
  EXPECT_TRUE(editor->shown);
  EXPECT_EQ(irf->activeWnd, kWndGradient);
  EXPECT_NEAR(s.b, 1.0f, 0.02f);  // brightness and saturation of the red
  EXPECT_NEAR(s.r, 0.0f, 0.02f);
  EXPECT_NEAR(s.g, 0.0f, 0.02f);
  EXPECT_TRUE(gradientpanel::changed(1));
}

TEST_F(GradientPanel, OkAndEscapeHandTheChosenPresetToTheOpener) {
  struct Case {
    const char* what;
    int opener;
    bool escape;
  };
  const Case cases[] = {{"gradient tool, OK", kOpenerGradientTool, false},
                        {"gradient tool, Escape", kOpenerGradientTool, true},
                        {"brush, OK", kOpenerBrush, false},
                        {"brush, Escape", kOpenerBrush, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gradglob.gradient = 0;
    ownBrush.grad.count = 2;
    ownBrush.grad.stops[1].r = 0.9f;
    if (c.opener == kOpenerBrush) gradientpanel::openForBrush(400, 200);
    else gradientpanel::open(c.opener, 1, 400, 200);
    ASSERT_TRUE(editor->shown);
    EXPECT_EQ(editor->gradientOpener, c.opener);
    if (c.opener == kOpenerBrush) {
      // The brush's own stops are the working preset 0.
      EXPECT_EQ(gradientpanel::selected(), 0);
      EXPECT_EQ(grmini[0].stops[1].r, 0.9f);
    }
    clickItem(2);
    EXPECT_EQ(gradientpanel::selected(), 2);
    if (c.escape) editor->getMessage(kMsgCancel);
    else clickButton(*editor, 0);
    EXPECT_FALSE(editor->shown);
    EXPECT_EQ(irf->modalOpen, 0);
    if (c.opener == kOpenerGradientTool) {
      EXPECT_EQ(gradglob.gradient, 2);
    } else {
      EXPECT_EQ(ownBrush.gradientSetting, 2);
      EXPECT_EQ(std::memcmp(ownBrush.grad.stops, grmini[2].stops, sizeof ownBrush.grad.stops), 0);
    }
  }
}

TEST_F(GradientPanel, InvertTwiceRestoresAndChangedPresetsAreSaved) {
  gradientpanel::open(kOpenerGradientTool, 2, 400, 200);
  _gradientmini& g = edited();
  g.stops[0].r = 0.3f, g.stops[1].b = 0.7f;
  const _gradientmini before = g;
  clickButton(*editor, 3);
  EXPECT_EQ(g.stops[0].b, 0.7f);
  EXPECT_EQ(g.stops[1].r, 0.3f);
  clickButton(*editor, 3);
  EXPECT_EQ(std::memcmp(before.stops, g.stops, sizeof g.stops), 0);
  EXPECT_TRUE(gradientpanel::changed(2));
  EXPECT_FALSE(gradientpanel::changed(1));

  // The workspace save writes what the editor changed, never preset 0.
  grmini[0].stops[0].g = 0.5f;
  gradientpanel::select(0);
  clickButton(*editor, 3);
  EXPECT_TRUE(gradientpanel::changed(0));
  gradientpanel::saveChanged();
  EXPECT_FALSE(gradientpanel::changed(2));
  EXPECT_TRUE(gradientpanel::changed(0));
  appPath(L"Gradients/" + grmini[2].name);
  _gradientmini onDisk;
  ASSERT_TRUE(_gradientmini::readFile(strPath, onDisk));
  EXPECT_EQ(onDisk.stops[0].r, 0.3f);
}

TEST_F(GradientPanel, MenuNewAndDelete) {
  gradientpanel::open(kOpenerGradientTool, 3, 400, 200);
  const size_t n = grmini.size();
  // New copies the selected preset and selects the copy.
  gradientpanel::choose(*editor, 0, 0);
  ASSERT_EQ(grmini.size(), n + 1);
  EXPECT_EQ(gradientpanel::selected(), int(n));
  EXPECT_EQ(std::memcmp(grmini[n].stops, grmini[3].stops, sizeof grmini[n].stops), 0);
  EXPECT_EQ(gradientpanel::list().itemCount, int(n + 1));

  // Preset 0 cannot be deleted; a cancelled menu does nothing.
  gradientpanel::select(0);
  gradientpanel::choose(*editor, 0, 1);
  gradientpanel::choose(*editor, 0, -1);
  EXPECT_EQ(grmini.size(), n + 1);

  // Deleting reloads the list from disk: an unsaved edit of another preset
  // is written first and survives.
  gradientpanel::select(1);
  clickButton(*editor, 3);
  const float kept = grmini[1].stops[0].r;
  gradientpanel::select(int(n));
  gradientpanel::choose(*editor, 0, 1);
  ASSERT_EQ(grmini.size(), n);
  EXPECT_EQ(gradientpanel::selected(), 0);
  EXPECT_EQ(gradientpanel::list().itemCount, int(n));
  EXPECT_EQ(grmini[1].stops[0].r, kept);
  EXPECT_FALSE(gradientpanel::changed(1));
}

TEST_F(GradientPanel, AStopsColourBoxOpensTheQuickPickerAndTheColourStays) {
  gradientpanel::open(kOpenerGradientTool, 2, 400, 200);
  layOut(*editor);
  _gradientmini& g = edited();
  g.stops[1].r = 0.2f, g.stops[1].g = 0.4f, g.stops[1].b = 0.6f, g.stops[1].a = 0.5f;
  const float alpha = g.stops[1].a;
  maincolor = {1, 2, 3, 255};
  _gradient& e = gradientpanel::editor();
  // The colour box of stop 1 (the right end) lies just above the strip.
  click(*editor, e.x + g.stops[1].pos * e.w, e.y - 6);
  ASSERT_TRUE(wnd[kWndFastColorpicker].shown);
  EXPECT_EQ(themeEdit.quickPickerTarget, kWndGradient);
  EXPECT_EQ(themeEdit.quickPickerSaved.a, -10) << "the picked colour stays the main colour";
  EXPECT_EQ(g.selected, 1);
  EXPECT_EQ(maincolor.r, 51);
  EXPECT_EQ(maincolor.g, 102);
  EXPECT_EQ(maincolor.b, 153);
  EXPECT_EQ(irf->pointerCaptured, 0) << "the pointer is released";
  // Beside the editor, at its right edge and top.
  EXPECT_EQ(wnd[kWndFastColorpicker].y, editor->y);
  EXPECT_FLOAT_EQ(wnd[kWndFastColorpicker].x, editor->x + editor->w * Scale(kWndGradient));

  maincolor = {255, 0, 51, 255};
  closeFastColorPicker(false);
  EXPECT_FALSE(wnd[kWndFastColorpicker].shown);
  EXPECT_FLOAT_EQ(g.stops[1].r, 1);
  EXPECT_FLOAT_EQ(g.stops[1].g, 0);
  EXPECT_FLOAT_EQ(g.stops[1].b, 0.2f);
  EXPECT_EQ(g.stops[1].a, alpha);
  EXPECT_EQ(maincolor.r, 255);
  EXPECT_EQ(maincolor.b, 51);
}
