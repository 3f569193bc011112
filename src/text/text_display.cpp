// What a text shows on the canvas beside its pixels: hit tests against its
// frame, the caret's blink and place, and the selection's highlight, as
// geometry in canvas pixels that the renderer draws.
#include <algorithm>
#include <cmath>

#include "document/document_globals.h"
#include "foundation/maths.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

namespace {

// Places in the text are worked out along two axes from corners[0]: e runs along a line and d down
// across the lines. The caret and the highlight have the tool bind the fonts first, since the line
// metrics rest on them, and refresh the corners through getAllTextRect() before using them. The
// hit tests take the corners as they stand, so a caller must refresh them after a change. The
// timer blinks the caret during an edit and otherwise keeps the tool's size equal to the first
// line's.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool _mtext::isMouseInPrect(float x, float y) const { return pnpolyd2(corners, 4, x, y); }

bool _mtext::isMouseInPrect_pad(float x, float y, float pad) const {
  // The axes come from the frame's right side. For an upright frame e is (1, 0) and d is (0, 1),
  // so a pad of 3 shifts the top-left corner by (-3, -3) and the bottom-right one by (3, 3).
  const double a = getAlfad(corners[1], corners[2]);
  const _vec2d e{std::cos(a - kPi / 2), std::sin(a - kPi / 2)}, d{std::cos(a), std::sin(a)};
  const double p = pad;
  const _vec2d q[4] = {{corners[0].x - p * e.x - p * d.x, corners[0].y - p * e.y - p * d.y},
                       {corners[1].x + p * e.x - p * d.x, corners[1].y + p * e.y - p * d.y},
                       {corners[2].x + p * e.x + p * d.x, corners[2].y + p * e.y + p * d.y},
                       {corners[3].x - p * e.x + p * d.x, corners[3].y - p * e.y + p * d.y}};
  return pnpolyd2(q, 4, x, y);
}

void _mtext::calculateTimer(double seconds) {
  if (!isTextLayer()) return;
  if (editing) {
    blinkTime += float(seconds);
    if (blinkTime > 0.5f) {
      caretShown = !caretShown;
      // Counting from 0 again drops the excess, so a long gap between calls turns the caret only
      // once.
      blinkTime = 0;
    }
    return;
  }
  if (lines.empty()) return;
  const float size = std::min(clampTextSize(lines[0].size), kTextToolMaxSize);
  if (mttool.fontSize != size) {
    mttool.fontSize = size;
    markWndDirty(18);
  }
}

bool _mtext::caretSegment(_vec2d& from, _vec2d& to) {
  if (!editing || !caretShown || !isTextLayer() || lines.empty()) return false;
  mttool.recalcFontsFor(*this, cd, layerIndex);
  const int L = std::clamp(caretLine, 0, int(lines.size()) - 1);
  const _mstrings& line = lines[size_t(L)];
  const double y = getSSypos(L);
  const double A = line.getMaxAscender(), D = line.getMaxDescender();
  getAllTextRect();
  const double width = line.getLength();
  const double extent = line.align == 1 ? width / 2 : line.align == 2 ? width : 0;
  const double x = getSSxpos(L, std::clamp(caretPos, 0, int(line.runs.size()))) - extent + getMaxLeft();
  const _vec2d e{std::cos(angle), std::sin(angle)}, d{std::cos(angle + kPi / 2), std::sin(angle + kPi / 2)};
  const _vec2d B{corners[0].x + x * e.x + y * d.x, corners[0].y + x * e.y + y * d.y};
  from = {B.x - A * d.x, B.y - A * d.y};
  to = {B.x + D * d.x, B.y + D * d.y};
  // The Up and Down keys in getMessage() aim from this point to find the neighbouring line.
  caretX = float(B.x);
  caretY = float(B.y);
  return true;
}

std::vector<_mtext::_quad> _mtext::selectionQuads() {
  std::vector<_quad> out;
  if (!isTextLayer()) return out;
  if (!editing) {
    selAnchorLine = selEndLine = selAnchorPos = selEndPos = 0;
    return out;
  }
  if (selectionEmpty() || lines.empty()) return out;
  mttool.recalcFontsFor(*this, cd, layerIndex);
  getAllTextRect();
  int ls, ps, le, pe;
  orderedSelection(ls, ps, le, pe);
  const _vec2d e{std::cos(angle), std::sin(angle)}, d{std::cos(angle + kPi / 2), std::sin(angle + kPi / 2)};
  for (int i = std::max(ls, 0); i <= le && i < int(lines.size()); ++i) {
    const _mstrings& line = lines[size_t(i)];
    double o = calcAddx(i) + (i == ls ? getSSxpos(i, ps) : 0);
    double v = calcAddx(i) + getSSxpos(i, i == le ? pe : int(line.runs.size()));
    // A line without selected width, such as an empty one, still gets a strip 2 pixels wide.
    if (o == v) v = o + 2;
    const double A = line.getMaxAscender(), D = line.getMaxDescender(), y = getSSypos(i);
    // With the baseline at 40, an ascender of 30 and a descender of 10, the highlight starts at 10
    // and is 40 high.
    const _vec2d p{corners[0].x + o * e.x + (y - A) * d.x, corners[0].y + o * e.y + (y - A) * d.y};
    const double w = v - o, h = A + D;
    _quad q;
    q.p[0] = p;
    q.p[1] = {p.x + w * e.x, p.y + w * e.y};
    q.p[2] = {p.x + w * e.x + h * d.x, p.y + w * e.y + h * d.y};
    q.p[3] = {p.x + h * d.x, p.y + h * d.y};
    out.push_back(q);
  }
  return out;
}
