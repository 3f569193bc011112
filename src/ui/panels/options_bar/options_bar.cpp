// The tool options bar: its widget stock, the choice of row, the frame and
// leading controls, and the order a message is offered to the controls.
#include "ui/panels/options_bar/options_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "deform/warp_tool.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "ui/interface.h"
#include "ui/options_bar_band.h"
#include "ui/panels/options_bar/options_brush_row.h"
#include "ui/panels/options_bar/options_rows.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace optionsbar {

// Builds the tool options bar and feeds its rows. Creation fills fixed lists of buttons, check
// buttons and sliders and ties slider parameters to the selection, fill and quick mask settings.
// For each draw and each message, currentState takes a fresh snapshot of the document and tool,
// and the rows code lays out, draws or answers from it. The remaining helpers decide which row
// wins, what a mode button switches to and how the two sampling flags exclude each other. The
// actions object supplies optional callbacks for crop and liquify.
Actions actions;
uint8_t pickBar = 1;

namespace {

// Per stock button: its icon (-1 none) and whether it toggles or is
// frameless. Buttons 13, 21 and 24 are spare and never placed.
struct StockButton {
  int index, icon;
  bool toggle, frameless;
  const wchar_t* text;
};
// Each entry names its button, so the order here does not matter. A button without an entry keeps
// the plain look given during creation.
constexpr StockButton kStock[] = {
    {4, 77, false, false, nullptr},   {5, 78, false, false, nullptr},
    {9, 62, true, false, nullptr},    {10, 93, true, false, nullptr},
    {11, 50, true, false, nullptr},   {12, 95, true, false, nullptr},
    {14, 29, false, true, nullptr},   {15, 98, false, true, nullptr},
    {16, 78, false, true, L"   90"},  {17, 77, false, true, L"   90"},
    {18, -1, false, false, L"OK"},    {19, -1, false, false, nullptr},
    {20, 90, false, true, nullptr},   {22, 101, false, true, nullptr},
    {23, 100, false, true, nullptr},  {25, 86, true, true, nullptr},
    {26, 104, true, true, nullptr},   {27, 200, true, true, nullptr},
    {28, 201, true, true, nullptr},   {30, 63, true, true, nullptr},
    {31, 117, true, true, nullptr},   {32, 116, true, true, nullptr},
    {33, 115, true, true, nullptr},   {35, 128, false, true, nullptr},
    {42, 131, true, true, nullptr},   {43, -1, false, false, nullptr},
    {44, 49, false, true, nullptr},   {45, 133, false, true, nullptr},
    {46, 134, false, true, nullptr},  {47, 135, false, true, nullptr},
    {48, 136, false, true, nullptr},  {49, 137, false, true, nullptr},
    {50, 138, false, true, nullptr},  {51, 139, true, true, nullptr},
    {57, 183, true, true, nullptr},   {58, 191, true, true, nullptr},
    {60, 202, true, true, nullptr},
    {61, -1, false, false, nullptr},  {62, 152, true, true, nullptr},
    {53, 145, true, true, nullptr},   {54, 146, true, true, nullptr},
    {55, 147, true, true, nullptr},   {56, -1, false, false, nullptr},
};

// Null when no document array exists or none is current; callers must test it.
_DOCUMENT* current() { return doc && cd >= 0 ? &doc[cd] : nullptr; }

// The sliders' parameters and name texts, by slider index.
constexpr int kSliderParams[kSliderCount] = {132, 133, 134, 135, 165, 163, 164, 172,
                                             216, 237, 238, 239, 240, 250, 251};
// Parallel to kSliderParams: entry i of both describes slider i.
constexpr int kSliderTexts[kSliderCount] = {220, 221, 222, 223, 341, 342, 343, 373,
                                            12,  46,  366, 367, 113, 808, 809};
// The sliders keep pointers to these strings, so they live as long as the program.
std::wstring sliderNames[kSliderCount];

// A number of the selection tools or the fill bound to a slider: kept in its
// property's range and never below Low / Divisor (a flood-fill value counts
// truncated where it is read).
template <auto* Object, auto Field, int Low = 0, int Divisor = 1>
void bindSlider(int param) {
  // The object and field are template arguments, so the lambdas need no captures and each binding
  // gets its own pair.
  setSliderHook(param, {[](_property& out) {
                          out = (*Object).*Field;
                          return true;
                        },
                        [](float v) {
                          _property& p = (*Object).*Field;
                          // The lower limit is the larger of the property's minimum and Low /
                          // Divisor: 1 and 10 give 0.1, 1 and 100 give 0.01. With the default Low
                          // of 0, a negative minimum is raised to 0. Both values of the property
                          // are set alike.
                          p.val = p.val2 = std::clamp(v, std::max(p.min, float(Low) / Divisor), p.max);
                        },
                        nullptr});
}

}  // namespace

// The same twelve tools as in the families of modeSwitch, so a new selection tool has to be added
// to both.
bool isSelectionTool(int t) {
  switch (t) {
    case kToolRectSelect: case kToolRectSelectAdd: case kToolRectSelectSubtract:
    case kToolRectSelectIntersect: case kToolLasso: case kToolLassoAdd: case kToolLassoSubtract:
    case kToolLassoIntersect: case kToolWand: case kToolWandAdd: case kToolWandSubtract:
    case kToolWandIntersect: return true;
    default: return false;
  }
}

// The order is the priority: an unfinished polygon hides the crop row, and crop hides the
// transform row. The tool's own row shows when none of them is active.
Row chooseRow(const State& s) {
  if (s.polygonInProgress) return Row::kPolygon;
  if (s.cropActive) return Row::kCrop;
  if (s.transformActive) return Row::kTransform;
  return Row::kTool;
}

// Finds the tool's family and present mode, then gives the tool, mode and cursor to change to.
// From kToolLassoAdd, the subtract button gives mode 2 and cursor 19 (27 when polygonal), while
// the add button returns to mode 0 with cursor 18 (26). For another button or a tool outside the
// families it returns false and leaves out untouched.
bool modeSwitch(int t, int button, bool polygonal, ModeChoice* out) {
  // Per family: the tools of modes 0..3 and the cursor of each mode (the
  // lasso's polygonal form has its own cursors).
  struct Family {
    int tools[4];
    int cursors[4];
    int polyCursors[4];
  };
  static constexpr Family kFamilies[] = {
      {{kToolRectSelect, kToolRectSelectAdd, kToolRectSelectSubtract, kToolRectSelectIntersect},
       {15, 17, 16, 38}, {15, 17, 16, 38}},
      {{kToolLasso, kToolLassoAdd, kToolLassoSubtract, kToolLassoIntersect},
       {18, 20, 19, 36}, {26, 28, 27, 37}},
      {{kToolWand, kToolWandAdd, kToolWandSubtract, kToolWandIntersect},
       {10, 11, 12, 39}, {10, 11, 12, 39}},
  };
  int mode;
  switch (button) {
    case kBtnModeAdd: mode = 1; break;
    case kBtnModeSubtract: mode = 2; break;
    case kBtnModeIntersect: mode = 3; break;
    default: return false;
  }
  for (const Family& f : kFamilies)
    for (int m = 0; m < 4; m++) {
      if (f.tools[m] != t) continue;
      const int next = m == mode ? 0 : mode;  // the lit mode returns to a new selection
      const int* cursors = polygonal ? f.polyCursors : f.cursors;
      *out = {f.tools[next], next, cursors[next]};
      return true;
    }
  return false;
}

// Turning one flag on clears the other, so this never leaves both set; turning it off leaves both
// off.
void flipSample(bool reference) {
  uint8_t& flag = reference ? selopt.sampleReference : selopt.sampleAll;
  uint8_t& other = reference ? selopt.sampleAll : selopt.sampleReference;
  flag = !flag;
  if (flag) other = 0;
}

// Without a document, the fields that depend on one keep State's defaults, and the callbacks are
// still asked.
State currentState() {
  State s;
  s.maintool = maintool;
  s.docked = irf && irf->barDockedTop;
  if (_DOCUMENT* d = current()) {
    s.polygonInProgress = d->cut.lassoOpen && d->cut.lassoPolygonal && selopt.polygonal;
    s.transformActive = d->cut.active;
    // The transform details are read just while a transform is active; otherwise they stay at
    // their defaults.
    if (d->cut.active) {
      s.proportions = d->cut.proportionSwitch, s.distort = d->cut.distortSwitch;
      s.pivot = d->cut.pivotSwitch;
      s.lifted = d->cut.pixelsLifted;
      s.warp = warpActive(d->cut);
      // A warp already running stays offered even if warpIsSupport would now refuse it.
      s.warpOffered = s.warp || warpIsSupport(*d);
      const _warptool& wt = warpOf(d->cut);
      s.mirrorX = wt.mirrorX, s.mirrorY = wt.mirrorY, s.warpPreset = wt.mode;
    }
    s.selection = d->selectionActive;
    s.quickMask = d->quickMask.on;
    // Align_can is asked only for the move tool.
    if (maintool == kToolMoveLayer) s.canAlign = d->Align_can();
  }
  // An unset callback counts as inactive.
  s.cropActive = actions.cropActive && actions.cropActive();
  s.liquify = actions.liquifyActive && actions.liquifyActive();
  return s;
}

}  // namespace optionsbar

using namespace optionsbar;

void createObj_Up(_wnd& w) {
  w.x = 320, w.y = 120, w.w = 400, w.h = kRowHeight;
  w.minH = 40;
  w.caption = L"Up";
  // The first three buttons are the window's standard ones. They are made when missing, and the
  // loop below starts at 3 to leave them alone.
  if (w.buttons.size() < 3) w.createStandart(3);
  w.buttons.resize(kButtonCount);
  for (int i = 3; i < kButtonCount; i++) {
    _button& b = w.buttons[size_t(i)];
    // Starts from a fresh button, so creating the bar again drops icons, texts and flags set
    // earlier.
    b = _button();
    b.owner = w.id;
    b.index = i;
    b.icon = -1;
    if (irf) {
      b.iconColor = irf->themeColors[kThemeLIGHTWHITE];
      b.frameColor = irf->themeColors[kThemeLIGHTBLACK];
    }
  }
  // Runs after the reset loop, which would otherwise wipe these settings.
  for (const StockButton& s : kStock) {
    _button& b = w.buttons[size_t(s.index)];
    b.icon = s.icon;
    b.toggle = s.toggle;
    b.frameless = s.frameless;
    if (s.text) b.hasText = 1, b.text = s.text;
  }
  w.buttons[kBtnCancel].hasText = 1;
  w.buttons[kBtnCancel].text = locText(82);
  // The check buttons' label texts.
  constexpr int kCheckTexts[kCheckButtonCount] = {224, 226, 227, 225, 344, 345, 346,
                                                  224, 225, 485, 158, 25,  641, 714};
  w.checkButtons.resize(kCheckButtonCount);
  for (int i = 0; i < kCheckButtonCount; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.h = 15;
    c.text = locText(kCheckTexts[i]);
  }
  w.polzuns.assign(kSliderCount, _polzun());
  for (int i = 0; i < kSliderCount; i++) {
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id);
    p.index = i;
    // The parameter id is the link to the hooks bound below: the slider and its setting meet
    // through this number.
    p.paramId = kSliderParams[i];
    sliderNames[i] = locText(kSliderTexts[i]);
    p.name = &sliderNames[i];
  }
  bindSlider<&selopt, &_selopt::closeGaps>(kSliderParams[kSliderGapClosing]);
  bindSlider<&selopt, &_selopt::gapRadius>(kSliderParams[kSliderGapSecond]);
  bindSlider<&selopt, &_selopt::grow>(kSliderParams[kSliderGrow]);
  bindSlider<&selopt, &_selopt::tolerance>(kSliderParams[kSliderTolerance]);
  // The last two numbers set the floor of 1 / 10, so the outline cannot be made fully transparent
  // from the slider.
  bindSlider<&selopt, &_selopt::outlineOpacity, 1, 10>(kSliderParams[kSliderOutline]);
  bindSlider<&selopt, &_selopt::lassoStabiliser>(kSliderParams[kSliderLassoSmoothing]);
  bindSlider<&filltex, &_filltex::tileSizeParam, 1>(kSliderParams[kSliderTileSize]);
  bindSlider<&filltex, &_filltex::offsetXParam>(kSliderParams[kSliderOffsetX]);
  bindSlider<&filltex, &_filltex::offsetYParam>(kSliderParams[kSliderOffsetY]);
  bindSlider<&filltex, &_filltex::opacityParam, 1, 100>(kSliderParams[kSliderFillOpacity]);
  // The quick mask's opacity, never below 0.1; the canvas shows it at once.
  setSliderHook(kSliderParams[kSliderQuickMask],
                {[](_property& out) {
                   if (!irf) return false;
                   // The slider shows a range of 0 to 1, yet the setter stops at 0.1: dragging to
                   // 0 stores 0.1.
                   out = {viewset.qmaskOpacity, viewset.qmaskOpacity, 0, 1};
                   return true;
                 },
                 [](float v) {
                   if (!irf) return;
                   viewset.qmaskOpacity = std::clamp(v, 0.1f, 1.0f);
                   // Refreshes only when there is a current document with layers; the new opacity
                   // is kept either way.
                   if (_DOCUMENT* d = current(); d && d->layers) d->refresh();
                 },
                 nullptr});
  // The warp mirror and preset lists open from framed items.
  makeListOpeners(w, kItemCount);
  // The row builders come after the lists have their full size, and the colour and inset changes
  // below come after the loops that reset the buttons.
  rows::createTextRow(w);
  brushrow::create(w);
  w.buttons[kBtnDeselect].iconColor = {1, 0.35f, 0.35f, 1};
  for (int i = kBtnAlignLeft; i <= kBtnAlignBottom; i++) w.buttons[size_t(i)].iconInset = 2;
}

void drawObjects_Up(_wnd& w) {
  if (w.buttons.size() < size_t(kButtonCount)) return;
  // Layout runs before the layoutOnly exit, so such a pass still updates the widget positions that
  // messages are tested against.
  rows::layout(w, currentState());
  if (w.layoutOnly) return;
  drawWndupsnap();
  rows::draw(w);
}

void getMessage_Up(_wnd& w, unsigned msg) {
  // The state is taken anew for each message, so the row that answers fits the document as it is
  // now, not as last drawn.
  if (w.buttons.size() >= size_t(kButtonCount)) rows::message(w, msg, currentState());
  // The window's standard handling comes after the rows and is skipped while the bar is a popup.
  if (!w.popup) w.getMessageStandart(msg);
}
