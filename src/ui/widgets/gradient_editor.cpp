// The gradient stop editor: the stop operations, drawing and the pointer.
#include "ui/redraw.h"
#include "ui/widgets/gradient_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "brush/brush_globals.h"
#include "foundation/lab_tables.h"
#include "platform/drawn_cursor.h"
#include "ui/colour_state.h"
#include "ui/theme_editing.h"
#include "ui/window_ids.h"
#include "brush/gradients.h"
#include "foundation/foundation_globals.h"
#include "brush/main_colour.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Edits the stops of one gradient on a strip, with colour swatches above it and position markers
// below. A press finds the zone under the pointer, sets a tool with dragIndex and pointer capture,
// and that tool decides what the following messages do until the pen is up. Stops 0 and 1 are the
// left and right ends whatever their positions, while the others stand in no fixed order; adding,
// moving and deleting all keep to that. Each operation asks edited() for the gradient again and
// does nothing without one.
constexpr int kToolDragStop = 21, kToolColourStop = 22, kToolAddStop = 23, kToolPickStrip = 24;
// addStop refuses at this count, so adding brings a gradient to 19 stops at most.
constexpr int kMostAddedStops = 19;
constexpr float kGap = 0.001f;

bool penDown() { return wacom && wacom->penDown; }

}  // namespace

// An explicit target wins over the indexed gradient. The check of count lets the callers use stops
// 0 and 1 without testing.
_gradientmini* _gradient::edited() const {
  _gradientmini* g = target;
  if (!g) {
    if (gradientIndex < 0 || size_t(gradientIndex) >= grmini.size()) return nullptr;
    g = &grmini[size_t(gradientIndex)];
  }
  if (g->count < 2 || g->count > _gradientmini::kMaxStops) return nullptr;
  return g;
}

void _gradient::openQuickPicker(int stop) {
  _gradientmini* g = edited();
  if (!g || !wnd || stop < 0 || stop >= g->count) return;
  g->selected = stop;
  // Beside the owner: at its right edge, or left of it when the picker
  // would not fit on the screen there.
  const _wnd& o = wnd[owner];
  const _wnd& picker = wnd[kWndFastColorpicker];
  // With the screen 1000 wide, the owner's right edge at 900 and a picker 150 wide, only 100 are
  // left, so the picker goes to the owner's left side.
  const float right = o.x + o.w * Scale(owner);
  const float pickerW = picker.w * Scale(kWndFastColorpicker);
  const float px = float(WindowWidth) - right < pickerW ? o.x - pickerW : right;
  showFastColorPicker(px, o.y, owner, false);
  const _gradstop& s = g->stops[stop];
  uint8_t c[4] = {uint8_t(std::clamp(s.r, 0.0f, 1.0f) * 255), uint8_t(std::clamp(s.g, 0.0f, 1.0f) * 255),
                  uint8_t(std::clamp(s.b, 0.0f, 1.0f) * 255), 255};
  if (currentDocLab()) _mlab::RGB2LAB_table(c);
  colorDop(c);
  setMyCursor(0);
  if (irf) {
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
  }
  if (tool == kToolColourStop) tool = maintool;
  markWndDirty(owner);
}

bool _gradient::addStop(float p) {
  _gradientmini* g = edited();
  if (!g || g->count >= kMostAddedStops) return false;
  p = std::clamp(p, 0.0f, 1.0f);
  const int n = g->count;
  _gradstop& s = g->stops[n];
  // Sampled before the slot is written and count grows, so the new stop takes the colour the
  // gradient had at that place.
  const _rgbaf c = g->getRgbaf(p);
  s = _gradstop();
  s.r = c.r, s.g = c.g, s.b = c.b, s.a = c.a;
  s.pos = p;
  g->selected = n;
  // A point outside the ends swaps positions with the end, not colours, so stop 0 stays leftmost.
  // With the ends at 0.2 and 0.9, adding at 0.1 moves stop 0 to 0.1 and puts the new stop at 0.2.
  if (p < g->stops[0].pos) {
    std::swap(s.pos, g->stops[0].pos);
    g->selected = 0;
  } else if (p > g->stops[1].pos) {
    std::swap(s.pos, g->stops[1].pos);
    g->selected = 1;
  }
  g->count = n + 1;
  markWndDirty(owner);
  return true;
}

// An end stays at least kGap from the other end, and an inner stop stays between them: with ends
// at 0.2 and 0.8, 0.95 becomes 0.8 and 0 becomes 0.201. The max and min around the limits keep
// them in order, which std::clamp requires.
void _gradient::moveStop(int i, float p) {
  _gradientmini* g = edited();
  if (!g || i < 0 || i >= g->count) return;
  const float left = g->stops[0].pos, right = g->stops[1].pos;
  if (i == 0)
    p = std::clamp(p, 0.0f, std::max(0.0f, right - kGap));
  else if (i == 1)
    p = std::clamp(p, std::min(1.0f, left + kGap), 1.0f);
  else
    p = std::clamp(p, left + kGap, std::max(left + kGap, right));
  g->stops[i].pos = p;
  g->selected = i;
  markWndDirty(owner);
}

void _gradient::deletePoint(int i) {
  _gradientmini* g = edited();
  if (!g || i < 0 || i >= g->count) return;
  if (i <= 1 && g->count <= 2) return;
  // An end cannot simply be removed, as slots 0 and 1 must stay ends. The stop found next to it is
  // swapped into its slot, and the old end is removed from the inner slot. With stops at 0, 1 and
  // 0.4, deleting stop 0 makes 0.4 the left end.
  if (i == 0 || i == 1) {
    const int near = i == 0 ? g->findRight(g->stops[0].pos + 0.0001f)
                            : g->findLeft(g->stops[1].pos - 0.0001f);
    if (near < 2 || near >= g->count) return;
    std::swap(g->stops[i], g->stops[near]);
    i = near;
  }
  for (int k = i; k < _gradientmini::kMaxStops - 1; k++) g->stops[k] = g->stops[k + 1];
  g->count--;
  g->selected = std::clamp(g->selected - 1, 0, g->count - 1);
  if (irf) {
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
  }
  // Ends the drag as well; otherwise the next message could move whichever stop now has the
  // deleted one's index.
  if (wacom) wacom->penDown = 0;
  markWndDirty(owner);
}

void _gradient::draw() {
  if (notRealDrawFl || !irf) return;
  const _gradientmini* g = edited();
  if (!g) return;
  const _rgbaf* t = irf->themeColors;
  drawRectSimple(x - 1, y - 1, w + 2, h + 2, t[3], 1);
  drawRectTexturedOpacityScWidth(x, y, w, h, 5);
  drawRectGrad(x, y, w, h, *g);
  for (int i = 0; i < g->count; i++) {
    const _gradstop& s = g->stops[i];
    const float c = s.pos * w;
    // The swatch and the marker are centred on the stop's position; the press zones in getMessage
    // use the same places.
    drawRectSimple(x - 5 + c, y - 13, 10, 10, {s.r, s.g, s.b, 1});
    if (s.kind >= 1)
      drawText(x - 3 + c, y - 4, 0.8f, {1 - s.r, 1 - s.g, 1 - s.b, 1}, s.kind >= 10 ? L"2" : L"1");
    drawRectTextured(x - 8 + c, y + h, 16, 16, i == g->selected ? t[13] : t[7], 9);
  }
}

void _gradient::getMessage(unsigned msg) {
  _gradientmini* g = edited();
  if (!g || !irf || !wnd || owner < 0 || owner >= kWindowCount) return;
  const float S = Scale(owner);
  // The pointer as a fraction of the strip, undoing window position and scale. With scale 2,
  // window at 100, x 10 and w 200, a pointer at 320 gives 0.5. It can lie outside 0 to 1, so its
  // users clamp it.
  const float px = (mousex - wnd[owner].x - S * x) / (S * w);
  // Actions of the tool a press or a drag started.
  if (tool == kToolAddStop && msg == kMsgLeftDown) addStop(px);
  if (tool == kToolPickStrip && msg == kMsgLeftDown) {
    const _rgbaf c = g->getRgbaf(std::clamp(px, 0.0f, 1.0f));
    _gradstop& s = g->stops[std::clamp(g->selected, 0, g->count - 1)];
    s.r = c.r, s.g = c.g, s.b = c.b;
    maincolor = {std::trunc(c.r * 255), std::trunc(c.g * 255), std::trunc(c.b * 255), 255};
    setBrushColor(maincolor.r, maincolor.g, maincolor.b);
    markWndDirty(4);
    markWndDirty(owner);
  }
  if (msg == kMsgLeftUp && (tool == kToolDragStop || tool == kToolColourStop)) {
    markWndDirty(owner);
  }
  // Relies on the four tool numbers being consecutive.
  const bool ours = tool >= kToolDragStop && tool <= kToolPickStrip;
  // With the pen up, any message except a right press ends the tool, so a missed release cannot
  // leave it active.
  if (ours && msg != kMsgRightDown && !penDown()) {
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
    tool = maintool;
    return;
  }
  if (tool == kToolDragStop && (penDown() || msg == kMsgRightDown) && irf->dragIndex >= 0) {
    const int i = irf->dragIndex;
    moveStop(i, px);
    // Pulling a stop more than 25 below the strip deletes it. The tool ends even when deletePoint
    // refuses because two stops are left.
    if (mousey > wnd[owner].y + S * (y + h + 25)) {
      deletePoint(i);
      tool = maintool;
    }
    return;
  }
  if (tool == kToolColourStop && msg == kMsgLeftDown && irf->dragIndex >= 0 &&
      irf->dragIndex < g->count) {
    if (quickPick) return openQuickPicker(irf->dragIndex);
    _gradstop& s = g->stops[irf->dragIndex];
    g->selected = irf->dragIndex;
    s.r = maincolor.r / 255, s.g = maincolor.g / 255, s.b = maincolor.b / 255;
    markWndDirty(owner);
  }
  // The zones.
  if (msg != kMsgLeftDown) return;
  const bool captured = irf->pointerCaptured != 0;
  // Stops are tested before the bands along the strip, which overlap their zones; the other way
  // round, pressing a marker would add a stop. Where stops overlap, the lowest index wins.
  for (int i = 0; i < g->count; i++) {
    const float c = std::trunc(g->stops[i].pos * w);
    if (irf->mouseInRect(x + c - 5, y + h, 10, 10, owner) && !captured) {
      tool = kToolDragStop;
      irf->dragIndex = i;
      irf->pointerCaptured = 1;
      g->selected = i;
      return;
    }
    if (irf->mouseInRect(x + c - 5, y - 13, 10, 13, owner) && !captured) {
      tool = kToolColourStop;
      irf->dragIndex = i;
      irf->pointerCaptured = 1;
      getMessage(msg);  // the press colours the stop at once
      return;
    }
  }
  // The nested calls also end here: capture is already set, so they run the tool's action above
  // and do not start a zone again.
  if (captured) return;
  if (irf->mouseInRect(x, y - 10, w, 10, owner) || irf->mouseInRect(x, y + h, w, 10, owner)) {
    tool = kToolAddStop;
    irf->pointerCaptured = 1;
    irf->dragIndex = 1;
    getMessage(msg);
  } else if (irf->mouseInRect(x, y, w, h, owner)) {
    tool = kToolPickStrip;
    irf->pointerCaptured = 1;
    irf->dragIndex = 1;
    getMessage(msg);
  }
}
