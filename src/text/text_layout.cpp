// Layout of a text block: line widths and heights, letter and line
// positions, the rotated frame, rasterising pads and the rotated box, all
// from the glyph cache the runs are bound to.
#include <algorithm>
#include <cmath>

#include "document/layer.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_tool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Can be null, so callers skip such a run or count it as zero width.
_mfont* runFont(const _msubstr& run) { return mttool.font(run.fontId); }

float runAdvance(const _msubstr& run) {
  _mfont* f = runFont(run);
  return f ? f->getAdvance(run.text) : 0.0f;
}

// The cache entry of a line's own font, added when missing.
_mfont* emptyFont(const _mstrings& line) {
  return mttool.font(mttool.findFontIdByFontsizeAndName(line.size, line.family, line.style));
}

// How far the line reaches left of the anchor posX; rightExtent is the other part. For a length of
// 100, align 1 gives 50 and 50, align 2 gives 100 and 0, and other values give 0 and 100.
float leftExtent(const _mstrings& line) {
  const float L = line.getLength();
  return line.align == 1 ? L / 2 : line.align == 2 ? L : 0.0f;
}

float rightExtent(const _mstrings& line) {
  const float L = line.getLength();
  return line.align == 1 ? L / 2 : line.align == 2 ? 0.0f : L;
}

// The descender the block's height counts: not truncated, 0 without runs.
float frameDescender(const _mstrings& line) {
  // Descends are negative below the baseline, hence the minus: -4.6 counts as 4.6 here, while
  // getMaxDescender() truncates it to 4.
  float d = 0;
  for (const _msubstr& run : line.runs)
    if (_mfont* f = runFont(run)) d = std::max(d, -f->getDescend());
  return d;
}

}  // namespace

// ---- Lines -------------------------------------------------------------------------

float _mstrings::getLength() const {
  float w = 0;
  for (const _msubstr& run : runs) w += runAdvance(run);
  return w;
}

// A line without runs still takes up space, so it is measured with the line's own font and size
// instead of its letters.
float _mstrings::getMaxAscender() const {
  if (runs.empty()) return getEmptyAscender();
  float a = 0;
  for (const _msubstr& run : runs)
    if (_mfont* f = runFont(run)) a = std::max(a, f->getAscend());
  return a;
}

float _mstrings::getMaxDescender() const {
  if (runs.empty()) return getEmptyDescender();
  float d = 0;
  for (const _msubstr& run : runs)
    if (_mfont* f = runFont(run)) d = std::max(d, std::fabs(std::trunc(f->getDescend())));
  return d;
}

float _mstrings::getHeight() const {
  if (runs.empty()) return getEmptyHeight();
  float h = 0;
  for (const _msubstr& run : runs)
    if (_mfont* f = runFont(run)) h = std::max(h, f->getLineHeight());
  return h;
}

float _mstrings::getEmptyAscender() const {
  const _mfont* f = emptyFont(*this);
  return f ? f->getAscend() : 0.0f;
}

float _mstrings::getEmptyDescender() const {
  const _mfont* f = emptyFont(*this);
  return f ? std::fabs(std::trunc(f->getDescend())) : 0.0f;
}

float _mstrings::getEmptyHeight() const {
  const _mfont* f = emptyFont(*this);
  return f ? f->getLineHeight() : 0.0f;
}

float _mstrings::getMaxFontsize() const {
  if (runs.empty()) return size;
  float s = 0;
  for (const _msubstr& run : runs) s = std::max(s, run.size);
  return s;
}

// ---- The block -----------------------------------------------------------------------

float _mtext::getMaxLeft() const {
  float m = 0;
  for (const _mstrings& line : lines) m = std::max(m, leftExtent(line));
  // Truncated to whole pixels, unlike getMaxRight(). The frame's left edge, the line shifts and
  // the raster origin all use this same value, so they stay in step.
  return std::trunc(m);
}

float _mtext::getMaxRight() const {
  float m = 0;
  for (const _mstrings& line : lines) m = std::max(m, rightExtent(line));
  return m;
}

float _mtext::getAllTextWidth() const { return getMaxLeft() + getMaxRight(); }

// Shift of a line from the block's left edge. With centred lines of 100 and 40, getMaxLeft() is
// 50, and the short line starts at 50 - 20 = 30.
float _mtext::calcAddx(int line) const {
  if (line < 0 || size_t(line) >= lines.size()) return 0;
  return getMaxLeft() - leftExtent(lines[size_t(line)]);
}

// Pen position after the first n runs, measured from the start of the line. An n past the end
// gives the whole line's length.
float _mtext::getSSxpos(int line, int n) const {
  if (line < 0 || size_t(line) >= lines.size() || n < 1) return 0;
  const _mstrings& l = lines[size_t(line)];
  const size_t count = std::min(size_t(n), l.runs.size());
  float x = 0;
  for (size_t i = 0; i < count; ++i) x += runAdvance(l.runs[i]);
  return x;
}

float _mtext::getSSypos(int line) const {
  if (line < 0 || lines.empty()) return 0;
  const int last = std::min(line, int(lines.size()) - 1);
  float y = lines[0].getMaxAscender();
  for (int i = 1; i <= last; ++i) y += lines[size_t(i)].getHeight();
  return y;
}

float _mtext::getBlockHeight() const {
  float h = 0;
  // The maximum over all lines is taken, not just the last line, because a deep descender higher
  // up can reach below a small last line.
  for (int i = 0; i < int(lines.size()); ++i) h = std::max(h, getSSypos(i) + frameDescender(lines[size_t(i)]));
  return h;
}

// Returns the unrotated box, one pixel larger on each side, and also stores the rotated corners
// without that margin. The rotation is about (posX, top of the block), not about the baseline.
_textrect _mtext::getAllTextRect() {
  const float maxLeft = getMaxLeft();
  const float W = maxLeft + getMaxRight();
  const float H = getBlockHeight();
  const float A0 = lines.empty() ? 0.0f : lines[0].getMaxAscender();
  const float left = float(posX) - maxLeft;
  const float top = float(posY) - A0;
  const double a = angle;
  const double x1 = posX - std::cos(a) * maxLeft, y1 = top - std::sin(a) * maxLeft;
  const double x2 = x1 + std::cos(a) * W, y2 = y1 + std::sin(a) * W;
  const double x3 = x2 + std::cos(a + kPi / 2) * H, y3 = y2 + std::sin(a + kPi / 2) * H;
  const double x4 = x1 + std::cos(a + kPi / 2) * H, y4 = y1 + std::sin(a + kPi / 2) * H;
  // At angle 0 the order is top left, top right, bottom right, bottom left.
  corners[0] = {x1, y1};
  corners[1] = {x2, y2};
  corners[2] = {x3, y3};
  corners[3] = {x4, y4};
  return _textrect{left - 1, top - 1, left + W + 1, top + H + 1};
}

std::pair<int32_t, int32_t> _mtext::checkAllTextPads() const {
  if (lines.empty()) return {0, 0};
  double m = 0, R = 0, e = 0;
  for (const _mstrings& line : lines) {
    double x = 0;
    for (const _msubstr& run : line.runs) {
      _mfont* f = runFont(run);
      const _MFTGlyph* g = f ? f->glyphOf(run.text) : nullptr;
      if (g) {
        // Ink may begin left of the pen. A lowest xMin of -3 on a line's first letter gives a left
        // pad of 3 + 1 = 4.
        m = std::min(m, x + double(g->xMin));
        R = std::max(R, x + double(g->xMax));
        x += g->advance;
      }
    }
    e = std::max(0.0, R - x);
  }
  const int32_t left = m < 0 ? int32_t(-m) + 1 : 0;
  // The extra width includes the left pad, because drawing shifts the letters right by that pad.
  const int32_t extra = e != 0 ? int32_t(2 * e + left) : left;
  return {left, extra};
}

// Turns the frame size into the size of the box around the rotated frame, and gives the place of
// the frame's top-left corner in that box. At angle 0 nothing is written, so the caller must set
// dx and dy to 0 first.
void _mtext::calcAngle(float* dx, float* dy, float* w, float* h) {
  if (angle == 0) return;
  constexpr float pif = 3.14159265f;
  while (angle < 0) angle += 2 * double(pif);
  while (angle > 2 * double(pif)) angle -= 2 * double(pif);
  const double a = angle, W = *w, H = *h;
  double nw, nh, ox, oy;
  // One branch per quarter turn, with t as the angle within it. A 100 by 20 frame at a quarter
  // turn becomes 20 wide and 100 high, with its top-left corner at (20, 0).
  if (a <= kPi / 2) {
    const double t = a;
    nw = W * std::cos(t) + H * std::sin(t), nh = W * std::sin(t) + H * std::cos(t);
    ox = H * std::sin(t), oy = 0;
  } else if (a <= kPi) {
    const double t = a - kPi / 2;
    nw = H * std::cos(t) + W * std::sin(t), nh = H * std::sin(t) + W * std::cos(t);
    ox = nw, oy = H * std::sin(t);
  } else if (a < 3 * kPi / 2) {
    const double t = a - kPi;
    nw = H * std::sin(t) + W * std::cos(t), nh = H * std::cos(t) + W * std::sin(t);
    ox = W * std::cos(t), oy = nh;
  } else {
    const double t = a - 3 * kPi / 2;
    nw = W * std::sin(t) + H * std::cos(t), nh = H * std::sin(t) + W * std::cos(t);
    ox = 0, oy = W * std::cos(t);
  }
  *w = float(nw), *h = float(nh), *dx = float(ox), *dy = float(oy);
}

// ---- Upkeep ----------------------------------------------------------------------------

void _mtext::correctPpx(int64_t offX, int64_t offY) {
  if (offX == layoutOffX && offY == layoutOffY) return;
  // A canvas point plus the layer offset is a grid point, and that sum must stay fixed. If the
  // offset goes from 0 to 256, a posX of 300 becomes 44.
  const int64_t dx = int64_t(layoutOffX) - offX, dy = int64_t(layoutOffY) - offY;
  posX = int32_t(posX + dx);
  posY = int32_t(posY + dy);
  for (_vec2d& c : corners) c.x += double(dx), c.y += double(dy);
  // Remembering the offsets makes a second call with the same values do nothing; otherwise the
  // text would move again.
  layoutOffX = int32_t(offX);
  layoutOffY = int32_t(offY);
}

void _mtext::correctPpx() {
  _layer* l = textint::layerOf(*this);
  if (l && l->isText) correctPpx(l->offsetX, l->offsetY);
}

bool _mtext::isTextLayer() const {
  const _layer* l = textint::layerOf(*this);
  return l && l->isText;
}

// Only ever sets fontMissing; finding every font does not clear it.
void _mtext::checkFontNeNayden() {
  for (const _mstrings& line : lines) {
    for (const _msubstr& run : line.runs)
      if (!mttool.hasFont(run.family, run.style)) fontMissing = true;
    if (!mttool.hasFont(line.family, line.style)) fontMissing = true;
  }
}

std::wstring _mtext::getTextWstringForLayerName() const {
  std::wstring out;
  if (!isTextLayer()) return out;
  int count = 0;
  for (const _mstrings& line : lines) {
    for (const _msubstr& run : line.runs) {
      out += run.text;
      // Stops after the 21st run, which keeps the name short for long texts.
      if (++count > 20) return out;
    }
    // Line breaks become spaces, but empty lines before the first letter add none.
    if (!line.runs.empty() || count > 0) out += L' ';
  }
  return out;
}

// Cuts before the nth lead unit, so at most n - 1 of them remain: "abcd" with n = 3 gives "ab". A
// string with fewer than n leads comes back whole.
std::wstring utf8Wsubstr(const std::wstring& s, int n) {
  if (n <= 1) return L"";
  int leads = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((uint32_t(s[i]) & 0xC0) != 0x80) ++leads;
    if (leads == n) return s.substr(0, i);
  }
  return s;
}

void _mtext::init() {
  // Swapping with an empty vector releases the storage too, which clear() need not do.
  std::vector<_mstrings>().swap(lines);
  blinkTime = 0;
  caretShown = true;
  editing = false;
  caretX = caretY = 0;
  selAnchorLine = selEndLine = selAnchorPos = selEndPos = 0;
  posX = posY = caretLine = caretPos = 0;
  nameKept = false;
  transforming = false;
}
