// The curve editor: automatic handles, point edits, the pointer and keys,
// drawing, and the curve icons.
#include "ui/redraw.h"
#include "ui/widgets/curve_editor.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "foundation/colours.h"
#include "foundation/maths.h"
#include "foundation/resample.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/widget_behaviour.h"
#include "ui/wnd.h"

// Turns pointer and key input into edits of a Bezier curve held in the unit square, paints it, and
// renders curves into small icon textures. A message places the buttons, acts on their presses,
// then starts, continues or ends a drag. Edits that move points or change kinds end in
// calculatePoints, which refreshes the automatic handles before handing the curve over; flip and
// paste hand over directly. The drag state and the global tool are shared between editors, while
// points and selection belong to each one. Icon textures have to be created before their pixels
// can be uploaded.
_graphminibase curveClipboard = [] {
  _graphminibase empty;
  // A default curve is not empty (copyFromGraphminibase uses one as its fallback line), so it is
  // cleared here; paste reads fewer than two points as nothing copied.
  empty.points.clear();
  empty.count = 0;
  return empty;
}();
std::vector<_graphmini> graphminis;
int32_t graphminiCurrent = 0;
std::function<void(int owner)> graphTakeResult;
std::function<void(const _graph& editor)> graphHandOver;
// The names stay zero until initTexturesForBrushGraphs has run, and uploadIcon skips a zero name.
uint32_t brushgraph_tex[7] = {};

namespace {

// The drag in progress, shared by every editor: only one runs at a time.
bool dragging = false;
// Index into the points of the dragged editor, or -1. It stays -1 while the bar is dragged, so
// dragBy handles the bar before it looks at this index.
int dragPoint = -1;

// Indexed by button slot, so the order must match the kGraphBtn constants.
constexpr int kIcons[kGraphButtons] = {5, 8, 6, 7, 4, 92, 167, 169};
constexpr int kDragCursor = 1, kResizeCursor = 6;

// With no tablet object the button counts as not held, and no drag can start.
bool penHeld() { return wacom && wacom->penDown; }
// Relies on the four pseudo-tools being consecutive, 9 to 12; one numbered outside that range
// would not be reset when a drag ends.
bool graphTool() { return tool >= kToolGraphPoint && tool <= kToolGraphBar; }

double dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
double angle(double x1, double y1, double x2, double y2) { return getAlfad(x1, y1, x2, y2); }

// Puts the handle at (hx, hy) on the ray from (px, py) at direction a, length len.
void handleAt(double px, double py, double a, double len, double& hx, double& hy) {
  // A negative len puts the handle on the opposite side of the point, which is how incoming
  // handles are made from the outgoing direction.
  hx = px + std::cos(a) * len;
  hy = py + std::sin(a) * len;
}

// Moves a handle towards its point by a tenth of its length until test() is
// false; a point that cannot be reached stops after a bounded number of steps.
template <class Test>
void pullIn(double px, double py, double& hx, double& hy, Test test) {
  // The test sees only x, but both coordinates shrink together, so the handle keeps its direction.
  // A handle 0.3 away with 0.1 allowed needs 11 steps, ending about 0.094 away.
  for (int k = 0; k < 400 && test(hx); k++) {
    hx += (px - hx) / 10;
    hy += (py - hy) / 10;
  }
}

// Reflects a handle through its point: with the point at 0.5, a handle at 0.4 gives 0.6.
void mirror(const _graphpoint& p, double fromx, double fromy, double& tox, double& toy) {
  tox = 2 * p.x - fromx;
  toy = 2 * p.y - fromy;
}

void setPointCursor(int slot) {
  if (irf) setMyCursor(int32_t(irf->cursorTex[slot]));
}

}  // namespace

// Leaves owner and the rectangle as they are; the closing calculatePoints already hands the curve
// over if owner is 58 or 59.
void _graph::init() {
  selected = -1;
  barY = 150;
  curKind = 0;
  noBar = 0;
  if (irf) curveColour = irf->themeColors[kThemeWHITE];
  fill = 1;
  refLine = 0;
  target = 0;
  editShown = 1;
  framed = 1;
  rowGap = 4;
  rowOffset = 0;
  freeEnds = 0;
  grid = 1;
  for (int i = 0; i < kGraphButtons; i++) {
    buttons[size_t(i)].icon = buttons[size_t(i)].iconOn = kIcons[i];
    buttons[size_t(i)].index = i;
  }
  count = 2;
  // As y runs downwards, (0, 1) to (1, 0) rises from bottom left to top right. The handles start
  // on their points, and calculatePoints then moves them to (1/3, 2/3) and (2/3, 1/3).
  points[0] = _graphpoint{};
  points[0].x = points[0].inx = points[0].outx = 0;
  points[0].y = points[0].iny = points[0].outy = 1;
  points[1] = _graphpoint{};
  points[1].x = points[1].inx = points[1].outx = 1;
  points[1].y = points[1].iny = points[1].outy = 0;
  calculatePoints();
}

void _graph::copyFromGraphminibase(const _graphminibase& curve) {
  // A longer curve keeps its first 50 points; fewer than two give the
  // default line rather than an editor with nothing to hold.
  const int n = std::min<int>(int(curve.points.size()), kGraphMostPoints);
  if (n < 2) {
    const _graphminibase line;
    // The recursion ends only because a default curve holds at least two points.
    copyFromGraphminibase(line);
    return;
  }
  // Handles are taken as stored: nothing is recomputed and nothing is handed over here.
  count = n;
  std::copy_n(curve.points.begin(), n, points.begin());
  if (selected >= count) selected = -1;
}

void _graph::copyToGraphminibase(_graphminibase& curve) const {
  curve.resize(count);
  std::copy_n(points.begin(), count, curve.points.begin());
}

double _graph::curveY(double x) const {
  // The lookup goes through a temporary curve so that returnXY decides the value, not the sampling
  // used in draw. Each call copies all the points.
  _graphminibase c;
  copyToGraphminibase(c);
  return c.returnXY(x).y;
}

// Kinds 2 and 3 keep their handles. Without freeEnds the kind of the two end points is ignored and
// their inner handles are always automatic.
void _graph::calculatePoints() {
  if (count < 2) return;
  _graphpoint* P = points.data();
  const int last = count - 1;
  // The first point aims at the incoming handle of the second.
  if (!freeEnds || P[0].type == 0) {
    handleAt(P[0].x, P[0].y, angle(P[0].x, P[0].y, P[1].inx, P[1].iny),
             dist(P[0].x, P[0].y, P[1].x, P[1].y) / 3, P[0].outx, P[0].outy);
  } else if (P[0].type == 1) {
    P[0].outx = P[0].x, P[0].outy = P[0].y;
  }
  for (int i = 1; i < last; i++) {
    _graphpoint& p = P[i];
    const _graphpoint& a = P[i - 1];
    const _graphpoint& b = P[i + 1];
    if (p.type == 1) {
      p.inx = p.outx = p.x;
      p.iny = p.outy = p.y;
      continue;
    }
    if (p.type != 0) continue;
    // Treats the previous point, this point and the next as a triangle: c and e are the direction
    // and length of the chord between the neighbours, d and f the two other sides.
    const double c = angle(a.x, a.y, b.x, b.y);
    const double e = dist(a.x, a.y, b.x, b.y);
    const double d = dist(a.x, a.y, p.x, p.y);
    const double f = dist(p.x, p.y, b.x, b.y);
    const double s = (d + e + f) / 2;
    // The height of the point above the chord, from Heron's formula. Rounding can make the product
    // slightly negative when the three points lie on a line, hence fabs; neighbours at the same
    // spot give zero instead of a division by zero.
    const double g = e == 0 ? 0 : 2 * std::sqrt(std::fabs(s * (s - d) * (s - e) * (s - f))) / e;
    double h = 0, l = 0;
    // Splits the chord at the foot of the height: h is the part towards the next point, l the
    // rest. For (0, 0), (0.3, 0.4), (1, 0) the height is 0.4, h is 0.7 and l is 0.3, so the
    // handles become 0.233 and 0.1 long. If f does not exceed the height, both stay zero and the
    // handles fall on the point.
    if (!(f <= g)) {
      h = std::sqrt(f * f - g * g);
      l = std::fabs(e - h);
    }
    const double dl = p.x - a.x, dr = b.x - p.x;
    // The direction of whichever neighbouring segment is shorter in x.
    const double toward = dl >= dr ? angle(p.x, p.y, b.x, b.y) : angle(a.x, a.y, p.x, p.y);
    const double small = std::min(dl, dr), large = std::max(dl, dr);
    const double ratio = large > 0 ? small / large : 1;
    const auto [diff, sign] = raznicaUglov(float(c), float(toward));
    // The tangent follows the chord, turned towards the shorter segment by at most a quarter of
    // the angle between them. Equal gaps give no turn; gaps of 0.3 and 0.7 with a 53 degree
    // difference turn it by about 7.6 degrees.
    const double t = c + sign * diff / 4 * (1 - ratio);
    handleAt(p.x, p.y, t, h / 3, p.outx, p.outy);
    handleAt(p.x, p.y, t, -l / 3, p.inx, p.iny);
    // Handles that stay between the neighbours in x keep the curve from folding back, so each x
    // has one y.
    pullIn(p.x, p.y, p.inx, p.iny, [&](double hx) { return hx < a.x; });
    pullIn(p.x, p.y, p.outx, p.outy, [&](double hx) { return hx > b.x; });
  }
  // The last point aims at the outgoing handle of the point before it.
  _graphpoint& z = P[last];
  // This has to follow the loop, because it reads the outgoing handle the loop has just set.
  if (!freeEnds || z.type == 0) {
    const _graphpoint& y = P[last - 1];
    handleAt(z.x, z.y, angle(z.x, z.y, y.outx, y.outy), dist(z.x, z.y, y.x, y.y) / 3, z.inx,
             z.iny);
  } else if (z.type == 1) {
    z.inx = z.x, z.iny = z.y;
  }
  handOver();
}

void _graph::handOver() {
  if ((owner == 58 || owner == 59) && graphHandOver) graphHandOver(*this);
}

void _graph::redraw() const { markWndDirty(owner); }

void _graph::deletePoint(int index) {
  // Also rejects -1, so callers can pass selected without checking it. The handles are not
  // refreshed here; callers run calculatePoints afterwards.
  if (index < 1 || index >= count - 1) return;
  std::copy(points.begin() + index + 1, points.begin() + count, points.begin() + index);
  count--;
  if (selected == index)
    selected = -1;
  else if (selected > index)
    selected--;
  // With only two automatic points left, old handles would still bend the line. Once they lie on
  // their points, calculatePoints aims the first point straight at the second.
  if (count == 2 && points[0].type == 0 && points[1].type == 0) {
    points[0].outx = points[0].x, points[0].outy = points[0].y;
    points[1].inx = points[1].x, points[1].iny = points[1].y;
  }
}

// An index of -1, meaning no selection, gives false, so callers may test selected directly.
bool _graph::canChangeKind(int i) const {
  return i >= 0 && i < count && (freeEnds || (i > 0 && i < count - 1));
}

void _graph::handlesOnNeighbourLine(int i) {
  _graphpoint& p = points[size_t(i)];
  double a = 0, len = 0;
  if (i == 0) {
    const _graphpoint& n = points[1];
    a = angle(p.x, p.y, n.x, n.y);
    len = 2 * n.x / 6;
  } else if (i == count - 1) {
    const _graphpoint& v = points[size_t(i - 1)];
    a = angle(v.x, v.y, p.x, p.y);
    len = 2 * (p.x - v.x) / 6;
  } else {
    const _graphpoint& v = points[size_t(i - 1)];
    const _graphpoint& n = points[size_t(i + 1)];
    a = angle(v.x, v.y, n.x, n.y);
    // One sixth of the gap between the neighbours on either side: neighbours at x 0.2 and 0.8 give
    // handles 0.1 long.
    len = (n.x - v.x) / 6;
  }
  handleAt(p.x, p.y, a, -len, p.inx, p.iny);
  handleAt(p.x, p.y, a, len, p.outx, p.outy);
}

// The index is not checked, so callers ask canChangeKind first. The fresh handles matter for kinds
// 2 and 3, which start from them; calculatePoints replaces them for kinds 0 and 1. Handles set by
// hand earlier are lost.
void _graph::setKind(int i, int kind) {
  _graphpoint& p = points[size_t(i)];
  p.type = uint8_t(kind);
  handlesOnNeighbourLine(i);
  calculatePoints();
}

void _graph::flip() {
  std::reverse(points.begin(), points.begin() + count);
  for (int i = 0; i < count; i++) {
    _graphpoint& p = points[size_t(i)];
    // Reversing the direction swaps the roles of the two handles, so the incoming one is saved
    // before it is overwritten. A point at 0.2 with its outgoing handle at 0.3 ends at 0.8 with
    // its incoming handle at 0.7.
    const double ix = p.inx, iy = p.iny;
    p.x = 1 - p.x;
    p.inx = 1 - p.outx, p.iny = p.outy;
    p.outx = 1 - ix, p.outy = iy;
  }
  // Keeps the same point selected: index 0 of three becomes 2.
  if (selected >= 0) selected = count - 1 - selected;
  handOver();
}

void _graph::paste() {
  // An empty clipboard (nothing copied yet) keeps the curve.
  const _graphminibase& c = curveClipboard;
  if (c.points.size() < 2) return;
  // The point array has a fixed size, so a longer clipboard curve is cut to fit.
  count = std::min<int>(int(c.points.size()), kGraphMostPoints);
  std::copy_n(c.points.begin(), count, points.begin());
  if (selected >= count) selected = -1;
  handOver();
}

float _graph::buttonSize() const {
  // The size follows the bar between two limits: barY 150 gives 17 and 210 gives 27. Rectangles
  // narrower than 270 cap it at 16, and those narrower than 170 use 12.
  const float a = barY / 6;
  float size = a < 25 ? 17 : (a > 35 ? 27 : a - 8);
  if (rectW < 270 && size > 16) size = 16;
  if (rectW < 170 && size > 10) size = 12;
  return size;
}

void _graph::placeButtons() {
  const float size = buttonSize();
  const float y = rectY + rectH + float(rowGap);
  const float winW = owner >= 0 && owner < kWindowCount && wnd ? wnd[owner].w / Scale(owner) : 0;
  for (int i = 0; i < kGraphButtons; i++) {
    _button& b = buttons[size_t(i)];
    b.w = b.h = size;
    b.y = y;
    b.owner = owner;
  }
  // Delete skips one slot, which leaves a gap after the four kinds: at size 17 it sits 105 right
  // of the row's start.
  for (int k = 0; k <= kGraphBtnDelete; k++)
    buttons[size_t(k)].x =
        rectX + float(rowOffset) + float(k + (k == kGraphBtnDelete ? 1 : 0)) * (size + 4);
  // These three are aligned to the right with rectX as margin. In a window 300 wide with rectX 10
  // and size 16, copy, paste and flip land at 236, 254 and 274.
  buttons[kGraphBtnFlip].x = winW - rectX - size;
  buttons[kGraphBtnPaste].x = winW - rectX - 2 * (size + 2);
  buttons[kGraphBtnCopy].x = winW - rectX - 3 * (size + 2);
}

bool _graph::addPointAt(double x, double y) {
  // Clicks stop adding at 49 points, so the shift below stays inside the array of 50.
  if (count > 48) return false;
  // The press must lie within 10 units of the curve vertically; for a rectangle 100 high that is
  // 0.1 of the unit square.
  if (std::fabs(y - curveY(x)) > 10 / rectH) return false;
  int after = 0;
  // Finds the last point at or left of x, which relies on the points being in ascending x.
  for (int i = 0; i < count; i++)
    if (points[size_t(i)].x <= x) after = i;
  if (after >= count - 1) after = count - 2;  // never past the last point
  const int at = after + 1;
  // Copies from the back because the ranges overlap and the points move up by one.
  std::copy_backward(points.begin() + at, points.begin() + count, points.begin() + count + 1);
  // Must come before handlesOnNeighbourLine, which would otherwise take a point inserted just
  // before the end for the last one.
  count++;
  _graphpoint& p = points[size_t(at)];
  p = _graphpoint{};
  p.x = x, p.y = y;
  p.type = uint8_t(curKind);
  handlesOnNeighbourLine(at);
  if (selected >= at) selected++;
  calculatePoints();
  redraw();
  return true;
}

void _graph::dragBy(float dx, float dy) {
  if (tool == kToolGraphBar) {
    const float winH = wnd[owner].h / Scale(owner);
    // The lower limit wins in a window too short for both: the bar never goes above 80.
    barY = std::max(80.0f, std::min(barY + dy, winH - 50));
    redraw();
    return;
  }
  const int i = dragPoint;
  if (i < 0 || i >= count) return;
  // Converts the movement to the unit square: 5 units on a width of 100 is 0.05.
  const double mx = double(dx) / rectW, my = double(dy) / rectH;
  _graphpoint& p = points[size_t(i)];
  // The neighbours bound the movement, so points cannot pass each other and their order in x
  // survives the drag.
  const double lo = i > 0 ? points[size_t(i - 1)].x : 0;
  const double hi = i < count - 1 ? points[size_t(i + 1)].x : 1;
  if (tool == kToolGraphPoint) {
    selected = i;
    const double wantX = p.x + mx, wantY = p.y + my;
    double nx = std::clamp(wantX, 0.0, 1.0), ny = std::clamp(wantY, 0.0, 1.0);
    nx = std::clamp(nx, lo, hi);
    if (!freeEnds) {
      if (i == 0) nx = 0;
      if (i == count - 1) nx = 1;
    }
    // Clamping returns an unchanged value exactly, so equality means that no limit was hit. Only
    // then do hand-set handles travel along, and they must move before p.x and p.y are
    // overwritten.
    const bool free = nx == wantX && ny == wantY;
    if (free && (p.type == 2 || p.type == 3)) {
      p.inx += nx - p.x, p.outx += nx - p.x;
      p.iny += ny - p.y, p.outy += ny - p.y;
    }
    p.x = nx, p.y = ny;
  } else if (tool == kToolGraphIn) {
    // The handle stays between the previous point and its own in x, while y is not limited.
    p.inx = std::clamp(p.inx + mx, lo, p.x);
    p.iny += my;
    if (p.type == 2) mirror(p, p.inx, p.iny, p.outx, p.outy);
  } else if (tool == kToolGraphOut) {
    p.outx = std::clamp(p.outx + mx, p.x, hi);
    p.outy += my;
    if (p.type == 2) mirror(p, p.outx, p.outy, p.inx, p.iny);
  }
  // Also refreshes automatic neighbours, whose handles depend on the point that moved.
  calculatePoints();
  redraw();
}

void _graph::getMessage(unsigned message) {
  if (!irf || !wnd || owner < 0 || owner >= kWindowCount) return;
  const float S = Scale(owner);
  // The layout depends on the bar and the window width, so it is renewed before the buttons test
  // the pointer.
  placeButtons();
  // Buttons are ignored during a drag, so passing over one does not press it.
  if (!dragging) {
    for (int i = 0; i < kGraphButtons; i++) {
      if (!buttons[size_t(i)].getMessage(message)) continue;
      if (i < 4) {
        // Without a changeable selection this only sets the kind that the next added point
        // receives.
        curKind = int8_t(i);
        if (canChangeKind(selected) && points[size_t(selected)].type != i) setKind(selected, i);
      } else if (i == kGraphBtnDelete) {
        deletePoint(selected);
        calculatePoints();
      } else if (i == kGraphBtnFlip) {
        flip();
      } else if (i == kGraphBtnCopy) {
        curveClipboard.resize(count);
        std::copy_n(points.begin(), count, curveClipboard.points.begin());
      } else if (i == kGraphBtnPaste) {
        paste();
      }
      redraw();
    }
    // Makes the four kind buttons exclusive.
    for (int k = 0; k < 4; k++)
      if (k != curKind) buttons[size_t(k)].pressed = 0;
  }

  // Pointer position in the unit square. With scale 2, window x 100, hit origin 0, rectX 10 and
  // rectW 100, a mouse x of 220 becomes 0.5.
  const double px = ((mousex - wnd[owner].x) / S - irf->hitOriginX - rectX) / rectW;
  const double py = ((mousey - wnd[owner].y) / S - irf->hitOriginY - rectY) / rectH;
  auto nearSpot = [&](double x, double y) {
    return irf->mouseInRect(rectX + float(x) * rectW - 5, rectY + float(y) * rectH - 5, 10, 10,
                            owner);
  };
  // A press on a point or a handle grabs it rather than adding a second
  // point on top of it.
  auto onPointOrHandle = [&] {
    for (int i = 0; i < count; i++) {
      const _graphpoint& p = points[size_t(i)];
      if (nearSpot(p.x, p.y)) return true;
      if ((p.type == 2 || p.type == 3) && (nearSpot(p.inx, p.iny) || nearSpot(p.outx, p.outy)))
        return true;
    }
    return false;
  };
  // Runs before the search for something to drag, so the same press can grab the point it has just
  // added.
  if (message == kMsgLeftDown && tool != kToolGraphPoint && tool != kToolGraphIn &&
      tool != kToolGraphOut && irf->mouseInRect(rectX, rectY, rectW, rectH, owner) &&
      !onPointOrHandle())
    addPointAt(std::clamp(px, 0.0, 1.0), py);

  if (message == kMsgMove || message == kMsgLeftDown || message == kMsgDoubleClick) {
    // A drag starts only with the button held, so a double click after a
    // release still finds no drag running.
    if (graphTool() && !penHeld()) {
      dragging = false;
      dragPoint = -1;
      tool = maintool;
    }
    const float winW = wnd[owner].w / S;
    // Tested before the points, so the bar wins where they overlap.
    if (!noBar && !dragging && penHeld() && irf->mouseInRect(0, barY, winW, 4, owner)) {
      dragging = true;
      irf->pointerCaptured = 1;  // the window keeps the pointer until the release
      tool = kToolGraphBar;
      setPointCursor(kResizeCursor);
    }
    // Stops at the first hit: lower indices win, and a point wins over its own handles.
    for (int i = 0; i < count && !dragging && penHeld(); i++) {
      _graphpoint& p = points[size_t(i)];
      auto near = nearSpot;
      if (near(p.x, p.y)) {
        dragging = true;
        irf->pointerCaptured = 1;  // the window keeps the pointer until the release
        dragPoint = i;
        tool = kToolGraphPoint;
        setPointCursor(kDragCursor);
        // A double click steps through the kinds, 3 going back to 0.
        if (message == kMsgDoubleClick && canChangeKind(i)) {
          setKind(i, (p.type + 1) % 4);
          redraw();
        }
      } else if ((p.type == 2 || p.type == 3) && near(p.inx, p.iny)) {
        dragging = true;
        irf->pointerCaptured = 1;  // the window keeps the pointer until the release
        dragPoint = i;
        tool = kToolGraphIn;
        setPointCursor(kDragCursor);
      } else if ((p.type == 2 || p.type == 3) && near(p.outx, p.outy)) {
        dragging = true;
        irf->pointerCaptured = 1;  // the window keeps the pointer until the release
        dragPoint = i;
        tool = kToolGraphOut;
        setPointCursor(kDragCursor);
      }
    }
    // Only a move moves: the press that starts a drag would otherwise add
    // the pointer's last movement before it.
    if (message == kMsgMove && penHeld() && dragging && graphTool())
      dragBy(float(mousex - mouseoldx) / S, float(mousey - mouseoldy) / S);
  }

  if (message == kMsgLeftUp) {
    // The release is the first message without the button held: the drag ends.
    if (graphTool()) {
      dragging = false;
      dragPoint = -1;
      tool = maintool;
    }
    if ((owner == 1 || owner == 3) && graphTakeResult) {
      graphTakeResult(owner);
      redraw();
      if (owner == 3) markWndDirty(1);
    }
    // graphminiCurrent starts at 0 while the list is still empty, so the index is checked.
    if (graphminiCurrent >= 0 && size_t(graphminiCurrent) < graphminis.size())
      graphminis[size_t(graphminiCurrent)].edited = 1;
  }
}

void _graph::on1234keys(int key) {
  // The keys act like the kind buttons: '2' gives kind 1, both for a changeable selection and for
  // points added later.
  if (key >= '1' && key <= '4') {
    const int k = key - '1';
    curKind = int8_t(k);
    buttons[size_t(k)].pressed = 1;
    for (int j = 0; j < 4; j++)
      if (j != k) buttons[size_t(j)].pressed = 0;
    if (canChangeKind(selected) && points[size_t(selected)].type != k) {
      setKind(selected, k);
      redraw();
    }
  } else if (key == kGraphKeyDelete) {
    deletePoint(selected);
    calculatePoints();
    redraw();
  }
}

void _graph::draw() {
  if (notRealDrawFl || !irf || !wnd || owner < 0 || owner >= kWindowCount) return;
  placeButtons();
  const _rgbaf* t = irf->themeColors;
  const float S = Scale(owner);
  const float winW = wnd[owner].w / S;
  if (!noBar) drawRectSimple(0, barY, winW, 3, t[kThemeDARKGRAY]);
  // The curve area: a quiet box a shade lighter than the panel, the area
  // under the curve lighter again, so the curve's shape reads at a glance.
  if (framed) drawRectRamkaPh(rectX, rectY, rectW, rectH, brighten(t[kThemeGRAY], 0.9f), 1, 0, 0.9f);

  // Raw GL vertices need the window scale applied here, whereas the drawRect helpers are given
  // unscaled coordinates.
  auto X = [&](double x) { return float((rectX + x * rectW) * S); };
  auto Y = [&](double y) { return float((rectY + y * rectH) * S); };
  // A cubic Bezier segment whose inner control points are a's outgoing and d's incoming handle. At
  // u 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
  auto bez = [&](const _graphpoint& a, const _graphpoint& d, double u, double& bx, double& by) {
    const double s = 1 - u;
    const double k0 = s * s * s, k1 = 3 * s * s * u, k2 = 3 * s * u * u, k3 = u * u * u;
    bx = k0 * a.x + k1 * a.outx + k2 * d.inx + k3 * d.x;
    by = k0 * a.y + k1 * a.outy + k2 * d.iny + k3 * d.y;
  };
  const _graphpoint& first = points[0];
  const _graphpoint& last = points[size_t(count - 1)];

  // Blending must not change the alpha stored in the framebuffer; the mask is opened again after
  // the curve is drawn.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (framed && fill) {
    glMyColor4f(t[kThemeLIGHTBLACK]);
    glBegin(GL_QUADS);
    auto quad = [&](double x1, double y1, double x2, double y2) {
      glVertex2f(X(x1), Y(y1));
      glVertex2f(X(x2), Y(y2));
      glVertex2f(X(x2), Y(1));
      glVertex2f(X(x1), Y(1));
    };
    // With free ends the curve may start inside the area, so it is continued flat to the edge,
    // here and at the right.
    if (first.x > 0) quad(0, first.y, first.x, first.y);
    for (int i = 0; i + 1 < count; i++) {
      double ox = points[size_t(i)].x, oy = points[size_t(i)].y;
      // Uses the same 20 steps as the outline below, so the edge of the fill coincides with the
      // line.
      for (int k = 1; k <= 20; k++) {
        double bx, by;
        bez(points[size_t(i)], points[size_t(i + 1)], k * 0.05, bx, by);
        quad(ox, oy, bx, by);
        ox = bx, oy = by;
      }
    }
    if (last.x < 1) quad(last.x, last.y, 1, last.y);
    glEnd();
  }
  if (framed && grid) {
    _rgbaf g = t[kThemeWHITE];
    g.a = 0.2f;
    glMyColor4f(g);
    glLineWidth(1);
    glBegin(GL_LINES);
    for (int k = 1; k <= 9; k++) {
      glVertex2f(X(k / 10.0), Y(0)), glVertex2f(X(k / 10.0), Y(1));
      glVertex2f(X(0), Y(k / 10.0)), glVertex2f(X(1), Y(k / 10.0));
    }
    glEnd();
    glLineWidth(2 * S);
    glBegin(GL_LINES);
    glVertex2f(X(0.5), Y(0)), glVertex2f(X(0.5), Y(1));
    glVertex2f(X(0), Y(0.5)), glVertex2f(X(1), Y(0.5));
    if (refLine == 1) glVertex2f(X(0), Y(1)), glVertex2f(X(1), Y(0));
    if (refLine == 2) {
      glVertex2f(X(0), Y(0)), glVertex2f(X(1), Y(0.5));
      glVertex2f(X(0), Y(0.5)), glVertex2f(X(1), Y(1));
    }
    glEnd();
  }
  glEnable(GL_LINE_SMOOTH);
  glLineWidth((editShown ? 2.0f : 0.5f) * S);
  glMyColor4f(curveColour);
  glBegin(GL_LINE_STRIP);
  if (first.x > 0) glVertex2f(X(0), Y(first.y));
  for (int i = 0; i + 1 < count; i++)
    for (int k = 0; k <= 20; k++) {
      double bx, by;
      bez(points[size_t(i)], points[size_t(i + 1)], k * 0.05, bx, by);
      glVertex2f(X(bx), Y(by));
    }
  if (last.x < 1) glVertex2f(X(1), Y(last.y));
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  if (editShown) {
    // Marker size grows with the area: 200 by 200 gives about 6.7, and 100 by 100 is raised to 5.
    const float m = std::clamp(std::sqrt(rectW * rectH) / 30, 5.0f, 8.0f);
    auto inside = [](double x, double y) { return x > 0 && x < 1 && y > 0 && y < 1; };
    auto handleLine = [&](const _graphpoint& p, double hx, double hy) {
      // Shortens the line by one percent a step until its end lies in the area; 100 steps leave
      // about 37 percent of the length.
      for (int k = 0; k < 100 && !(hx >= 0 && hx <= 1 && hy >= 0 && hy <= 1); k++) {
        hx += (p.x - hx) * 0.01;
        hy += (p.y - hy) * 0.01;
      }
      glMyColor4f(t[kThemeWHITE]);
      glLineWidth(0.5f * S);
      glBegin(GL_LINES);
      glVertex2f(X(p.x), Y(p.y)), glVertex2f(X(hx), Y(hy));
      glEnd();
    };
    for (int i = 0; i < count; i++) {
      const _graphpoint& p = points[size_t(i)];
      if (p.type != 2 && p.type != 3) continue;
      // The outer handles of the end points belong to no segment, so they are not shown.
      if (i < count - 1) handleLine(p, p.outx, p.outy);
      if (i > 0) handleLine(p, p.inx, p.iny);
      const _rgbaf hc = darken(t[kThemeWHITE], 0.7f);
      if (i < count - 1 && inside(p.outx, p.outy))
        drawRectSimple(rectX + float(p.outx) * rectW - m / 2, rectY + float(p.outy) * rectH - m / 2,
                       m, m, hc);
      if (i > 0 && inside(p.inx, p.iny))
        drawRectSimple(rectX + float(p.inx) * rectW - m / 2, rectY + float(p.iny) * rectH - m / 2,
                       m, m, hc);
    }
    for (int i = 0; i < count; i++) {
      const _graphpoint& p = points[size_t(i)];
      const _rgbaf c = i == selected ? _rgbaf{221 / 255.f, 60 / 255.f, 39 / 255.f, 1} : t[kThemeWHITE];
      drawRectTextured(rectX + float(p.x) * rectW - m / 2, rectY + float(p.y) * rectH - m / 2, m, m,
                       c, 35);
    }
    for (int k = 0; k <= kGraphBtnDelete; k++) {
      // Shows the kind of the selected point; with no selection none of the four is pressed.
      if (k < 4)
        buttons[size_t(k)].pressed =
            selected >= 0 && selected < count && points[size_t(selected)].type == k;
      buttons[size_t(k)].draw();
    }
  }
  // Drawn even when editShown is off.
  for (int k = kGraphBtnFlip; k < kGraphButtons; k++) buttons[size_t(k)].draw();
}

// ---- Curve icons ----------------------------------------------------------------

void curveIconPixels(const _graphminibase& curve, int S, int columns, uint8_t* rgba) {
  std::fill(rgba, rgba + size_t(S) * size_t(S) * 4, uint8_t(0));
  for (int i = 0; i < columns && i < S; i++) {
    const double y = std::clamp(curve.returnXY(double(i) / S).y, 0.0, 1.0);
    // Row n is the one the curve crosses. With S 16 and y 0.53, y * S is 8.48, so row 8 gets alpha
    // 132 and rows 9 to 15 get 255. At y 1 nothing is filled.
    const int n = int(y * S);
    for (int row = std::max(n, 0); row < S; row++) {
      uint8_t* px = rgba + (size_t(row) * size_t(S) + size_t(i)) * 4;
      px[0] = px[1] = px[2] = 255;
      px[3] = row > n ? 255 : uint8_t((1 - (y * S - n)) * 255);
    }
  }
}

namespace {

void makeIconTexture(uint32_t& name, int S, bool mipmapMin) {
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Reserves storage only; the picture comes later from uploadIcon.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapMin ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void uploadIcon(uint32_t name, const _graphminibase& curve, int S, int columns) {
  // Name 0 is GL's default texture, which must not be overwritten.
  if (!name) return;
  std::vector<uint8_t> px(size_t(S) * size_t(S) * 4);
  curveIconPixels(curve, S, columns, px.data());
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // The smaller levels are rebuilt after each upload, or a shrunken icon would still show the old
  // curve.
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

void _graphmini::initTexture() { makeIconTexture(iconTexture, 64, true); }

// Fills 63 of the 64 columns, so the rightmost stays transparent. Does nothing until initTexture
// has run.
void _graphmini::makeGraphTexture() { uploadIcon(iconTexture, *this, 64, 63); }

void initTexturesForBrushGraphs() {
  for (uint32_t& t : brushgraph_tex) makeIconTexture(t, 16, false);
}

// The pointer must lead to seven curves; null is ignored.
void makeTexturesForBrushGraphs(const _graphminibase* curves7) {
  if (!curves7) return;
  for (int i = 0; i < 7; i++) uploadIcon(brushgraph_tex[i], curves7[i], 16, 16);
}
