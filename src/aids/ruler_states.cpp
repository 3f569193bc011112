// Saved drawing-aid states: taking and applying snapshots of the ruler, the
// symmetry and the guides, stepping through the list, and the
// ".cvnrstates" file.
//
// Contents: snapshots | the list | first use | the file | dialogs
#include "aids/ruler_states.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "aids/aids_settings.h"
#include "aids/guides.h"
#include "aids/mirror.h"
#include "aids/ruler.h"
#include "aids/state_selector.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "platform/platform_globals.h"
#include "foundation/tool_ids.h"

namespace {

// Ruler, mirror and guide settings are copied by capture into the vectors of one snapshot, and
// apply puts them back by position, so the two must agree on the element order. Adding, stepping,
// deleting and loading all work on the list and its current index, and end either in a capture or
// in an apply. The file holds the same vectors in the same order, and a loaded list replaces the
// old one only after every state has been read. This version number must match exactly, so an
// older ruler record is recognised by its float count and not by the version.
constexpr int32_t kStatesVersion = 204;
// The element counts of a snapshot, in file order; the ruler's floats may
// also be the ten of older files.
constexpr int32_t kCounts[9] = {2, 14, 12, 6, 4, 3, 8, 5, 0};
constexpr int32_t kOldRulerFloats = 10;
// The smallest snapshot a file may hold: the older ruler record.
constexpr int64_t kMinStateBytes = 4 + 9 * 4 + 2 * 4 + kOldRulerFloats * 4 + 12 * 16 + 6 * 4 +
                                   4 * 4 + 3 * 16 + 8 * 4 + 5 * 4;

// The overloads without a document index doc[cd] directly, so they ask this first and do nothing
// when no valid document is selected.
bool haveCurrent() { return doc && cd >= 0 && cd < kDocumentCount; }

// Passing a field's present value as the fallback is what lets apply leave it unchanged when the
// vector is too short. T is deduced from both arguments, so bool fields are cast to int32_t at the
// call.
template <class T>
T at(const std::vector<T>& v, size_t i, T fallback) {
  return i < v.size() ? v[i] : fallback;
}

}  // namespace

// ---- Snapshots ----------------------------------------------------------------------------

_rulerstatebuf _rulerstates::capture(const _DOCUMENT& d, int type) {
  _rulerstatebuf s;
  s.type = type;
  const _ruler& r = d.ruler;
  // The order inside each of these braces is the index that apply and the file use; a value added
  // or moved here must be changed there and in kCounts as well.
  s.rints = {r.type, r.line};
  s.rfloats = {r.x1, r.y1, r.x2, r.y2, r.grabx, r.graby, r.startx, r.starty,
               r.bx, r.by, r.cx, r.cy, r.ax, r.ay};
  s.rpoints.assign(r.pp, r.pp + 12);
  // A document may have no mirror; the three mirror vectors then stay empty.
  if (const _mirror* m = d.mirror) {
    s.mints = {m->mode, m->copies, m->distSource ? 1 : 0, m->rings, m->scaleRings ? 1 : 0,
               m->flipCurrent ? 1 : 0};
    s.mfloats = {m->angle, m->size, m->count.val, m->ringCount.val};
    s.mpoints = {{m->cx, m->cy}, {m->ax, m->ay}, {m->grabx, m->graby}};
  }
  const _guides& g = d.guides;
  s.gints = {g.x, g.y, g.x1, g.y1, g.x2, g.y2, g.x3, g.y3};
  s.gfloats = {g.angle, g.spacing, g.startx, g.starty, g.startAngle};
  return s;
}

void _rulerstates::apply(_DOCUMENT& d, const _rulerstatebuf& s) {
  // Snapshots from files may be short; what is missing stays as it is.
  _ruler& r = d.ruler;
  r.type = at(s.rints, 0, r.type);
  // The value may come from a file, so a type outside 0..3 falls back to 0 and a line outside
  // -1..2 falls back to -1.
  if (r.type < 0 || r.type > 3) r.type = 0;
  r.line = at(s.rints, 1, r.line);
  if (r.line < -1 || r.line > 2) r.line = -1;
  // Same order as the rfloats list in capture.
  float* rf[14] = {&r.x1, &r.y1, &r.x2, &r.y2, &r.grabx, &r.graby, &r.startx, &r.starty,
                   &r.bx, &r.by, &r.cx, &r.cy, &r.ax, &r.ay};
  for (size_t i = 0; i < 14; ++i) *rf[i] = at(s.rfloats, i, *rf[i]);
  for (size_t i = 0; i < 12; ++i) r.pp[i] = at(s.rpoints, i, r.pp[i]);
  if (_mirror* m = d.mirror) {
    // The old counts are kept to tell, once the new ones are in place, whether
    // changeMaxMirrorsNumber has to run.
    const int32_t copies = m->copies;
    const float count = m->count.val, rings = m->ringCount.val;
    m->mode = at(s.mints, 0, m->mode) == 1 ? 1 : 0;
    m->copies = at(s.mints, 1, m->copies);
    m->distSource = at(s.mints, 2, int32_t(m->distSource)) != 0;
    m->rings = at(s.mints, 3, m->rings);
    m->scaleRings = at(s.mints, 4, int32_t(m->scaleRings)) != 0;
    m->flipCurrent = at(s.mints, 5, int32_t(m->flipCurrent)) != 0;
    m->angle = at(s.mfloats, 0, m->angle);
    m->size = at(s.mfloats, 1, m->size);
    m->count.val = at(s.mfloats, 2, m->count.val);
    m->ringCount.val = at(s.mfloats, 3, m->ringCount.val);
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0
    // along with negative values.
    if (!(m->count.val >= 0)) m->count.val = 0;
    if (!(m->ringCount.val >= 0)) m->ringCount.val = 0;
    const _vec2d c = at(s.mpoints, 0, _vec2d{m->cx, m->cy});
    const _vec2d a = at(s.mpoints, 1, _vec2d{m->ax, m->ay});
    const _vec2d g = at(s.mpoints, 2, _vec2d{m->grabx, m->graby});
    m->cx = c.x, m->cy = c.y, m->ax = a.x, m->ay = a.y, m->grabx = g.x, m->graby = g.y;
    if (m->copies != copies || m->count.val != count || m->ringCount.val != rings)
      m->changeMaxMirrorsNumber();
  }
  _guides& g = d.guides;
  int32_t* gi[8] = {&g.x, &g.y, &g.x1, &g.y1, &g.x2, &g.y2, &g.x3, &g.y3};
  for (size_t i = 0; i < 8; ++i) *gi[i] = at(s.gints, i, *gi[i]);
  float* gf[5] = {&g.angle, &g.spacing, &g.startx, &g.starty, &g.startAngle};
  for (size_t i = 0; i < 5; ++i) *gf[i] = at(s.gfloats, i, *gf[i]);
}

// ---- The list ------------------------------------------------------------------------------

void _rulerstates::addState(int type) {
  if (haveCurrent()) addState(doc[cd], type);
}

void _rulerstates::addState(_DOCUMENT& d, int type) {
  const int n = int(states.size());
  // A new snapshot follows the one it was taken from.
  if (n > 1 && current >= 0 && current < n - 1) {
    // With four states and current 1, the new one lands at index 2 and current becomes 2. From the
    // last state, or with current out of range, the snapshot is appended instead.
    states.insert(states.begin() + current + 1, capture(d, type));
    ++current;
  } else {
    states.push_back(capture(d, type));
    current = n;
  }
}

void _rulerstates::changeState(bool previous) {
  if (haveCurrent()) changeState(doc[cd], previous);
}

void _rulerstates::changeState(_DOCUMENT& d, bool previous) {
  const int n = int(states.size());
  if (n == 0) return;
  int i;
  // Stepping wraps at both ends: with three states, back from 0 gives 2 and forward from 2 gives
  // 0. Going back also accepts current equal to n, which gives n - 1; loadStates and
  // closeStateSelector rely on this when they set current one past the state they want applied.
  if (previous) i = current < 1 || current > n ? n - 1 : current - 1;
  else i = current + 1 >= n || current < 0 ? 0 : current + 1;
  current = i;
  apply(d, states[size_t(i)]);
}

void _rulerstates::deleteState() {
  if (haveCurrent()) deleteState(doc[cd]);
}

void _rulerstates::deleteState(_DOCUMENT& d) {
  const int n = int(states.size());
  if (n < 2 || current < 0 || current >= n) return;  // one is always kept
  states.erase(states.begin() + current);
  // After the erase, current holds the index of the following state, so stepping back applies the
  // one before the deleted state. Deleting index 0 of three wraps to index 1, the last that
  // remains.
  changeState(d, true);
}

void _rulerstates::clearAllStates() {
  // The list has to be empty first, so that the fresh snapshot of the current document becomes
  // index 0. Without a valid document the list stays empty.
  freeMemory();
  addState(0);
}

// ---- First use ------------------------------------------------------------------------------

void _rulerstates::onThirstEnable() {
  if (haveCurrent()) onThirstEnable(doc[cd], int(aidsopt.mirrorCount), int(aidsopt.ringCount));
}

void _rulerstates::onThirstEnable(_DOCUMENT& d, int mirrorCount, int ringCount) {
  // Default positions are set only while there are no snapshots; later calls leave the aids where
  // the user put them.
  if (!states.empty()) return;
  const int W = d.canvas.width, H = d.canvas.height;
  d.guides.resetPosition(W, H);
  if (_mirror* m = d.mirror) {
    m->count.val = float(mirrorCount);
    m->ringCount.val = float(ringCount);
    // Called after both counts are set, as in apply.
    m->changeMaxMirrorsNumber();
    m->size = 200;
    // Integer halves: a width of 1025 puts the centre at 512. The axis handle and the grab point
    // both start 300 above the centre.
    m->cx = W / 2, m->cy = H / 2;
    m->ax = m->grabx = W / 2;
    m->ay = m->graby = H / 2 - 300;
  }
  d.ruler.resetPosition(W, H);
  // Taken last, so that the first snapshot holds the default placement of the guides, the mirror
  // and the ruler.
  addState(d, 0);
}

// ---- The file --------------------------------------------------------------------------------

std::wstring withStatesExtension(const std::wstring& path) {
  // Only a dot eleven characters from the end is looked for, not the letters after it. "a.txt" is
  // too short and becomes "a.txt.cvnrstates".
  static const std::wstring ext = L".cvnrstates";
  // A name shorter than the extension cannot end in it.
  if (path.size() >= ext.size() && path[path.size() - ext.size()] == L'.') return path;
  return path + ext;
}

void extendOldRulerFloats(std::vector<float>& v, int width, int height) {
  if (v.size() != size_t(kOldRulerFloats)) return;
  // width / 16 is an integer division. For a 1600 x 1000 canvas w is 800, h is 500 and d is 100,
  // so the handles are (800, 300) and (1000, 500) around the centre (800, 500), both axes 200
  // long.
  const float w = float(width) / 2, h = float(height) / 2, d = float(width / 16);
  // The first eight values keep their meaning; the last two of the old ten are overwritten below.
  v.resize(14);
  v[8] = w, v[9] = h - 2 * d;    // second-axis handle
  v[10] = w, v[11] = h;          // centre
  v[12] = w + 2 * d, v[13] = h;  // first-axis handle
}

namespace {

// Values are appended in the machine's own byte order without padding, so the type passed to put
// fixes the size in the file. Each vector is preceded by its element count as an int32_t.
struct _writer {
  std::vector<uint8_t> bytes;
  template <class T>
  void put(T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes.insert(bytes.end(), b, b + sizeof(T));
  }
  void ints(const std::vector<int32_t>& v) {
    put(int32_t(v.size()));
    for (int32_t x : v) put(x);
  }
  void floats(const std::vector<float>& v) {
    put(int32_t(v.size()));
    for (float x : v) put(x);
  }
  void points(const std::vector<_vec2d>& v) {
    put(int32_t(v.size()));
    for (const _vec2d& p : v) put(p.x), put(p.y);
  }
};

struct _reader {
  // Only a reference: the byte vector must outlive the reader and keep its size.
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  template <class T>
  bool get(T& v) {
    // at never passes the size, so the subtraction cannot wrap. A failed read moves nothing and
    // leaves v as it was.
    if (bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  // A vector count that must be one of the two allowed (b -1: only a).
  bool count(int32_t& n, int32_t a, int32_t b) {
    // The count is compared with the allowed ones before the caller resizes, so a damaged count
    // cannot ask for a huge vector.
    return get(n) && (n == a || (b >= 0 && n == b));
  }
  template <class T>
  bool vec(std::vector<T>& v, int32_t a, int32_t b = -1) {
    int32_t n = 0;
    if (!count(n, a, b)) return false;
    v.resize(size_t(n));
    for (T& x : v)
      if (!get(x)) return false;
    return true;
  }
  bool points(std::vector<_vec2d>& v, int32_t a) {
    int32_t n = 0;
    if (!count(n, a, -1)) return false;
    v.resize(size_t(n));
    for (_vec2d& p : v)
      if (!get(p.x) || !get(p.y)) return false;
    return true;
  }
};

}  // namespace

std::string _rulerstates::writeFile(const std::wstring& path) const {
  _writer w;
  w.put(kStatesVersion);
  // The header is three int32_t, 12 bytes: version, current index and number of states.
  w.put(current);
  w.put(int32_t(states.size()));
  for (const _rulerstatebuf& s : states) {
    w.put(s.type);
    w.ints(s.rints), w.floats(s.rfloats), w.points(s.rpoints);
    w.ints(s.mints), w.floats(s.mfloats), w.points(s.mpoints);
    w.ints(s.gints), w.floats(s.gfloats), w.points(s.gpoints);
  }
  if (!writeFileThroughTemporary(path, w.bytes)) return "The drawing-aid states could not be written.";
  return "";
}

std::string _rulerstates::readFile(const std::wstring& path, int width, int height,
                                   std::vector<_rulerstatebuf>& out, int32_t& outCurrent) const {
  // out and outCurrent are assigned only at the very end, so after any error the caller's values
  // are untouched.
  std::vector<uint8_t> bytes;
  {
    FILE* f = _wfopen(path, L"rb");
    if (!f) return "The drawing-aid states file could not be opened.";
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
      bytes.insert(bytes.end(), buf, buf + got);
      if (bytes.size() > (size_t(1) << 30)) break;  // far beyond any list of states
    }
    std::fclose(f);
  }
  _reader r{bytes};
  int32_t version = 0, cur = 0, n = 0;
  if (!r.get(version) || !r.get(cur) || !r.get(n)) return "The drawing-aid states file is too short.";
  if (version != kStatesVersion) return "The drawing-aid states file has an unknown version.";
  // Bounds n by what the bytes could hold before the list is allocated. The smallest state takes
  // 420 bytes, so a file of 852 bytes can claim at most (852 - 12) / 420 = 2 states.
  if (n < 1 || int64_t(n) > (int64_t(bytes.size()) - 12) / kMinStateBytes)
    return "The drawing-aid states file holds a wrong number of states.";
  if (cur < -1 || cur >= n) return "The drawing-aid states file names a state it does not hold.";
  std::vector<_rulerstatebuf> list(static_cast<size_t>(n));
  for (_rulerstatebuf& s : list) {
    // && evaluates left to right and stops at the first failure, so this order is the file order
    // and must match writeFile.
    const bool ok = r.get(s.type) && r.vec(s.rints, kCounts[0]) &&
                    r.vec(s.rfloats, kCounts[1], kOldRulerFloats) && r.points(s.rpoints, kCounts[2]) &&
                    r.vec(s.mints, kCounts[3]) && r.vec(s.mfloats, kCounts[4]) &&
                    r.points(s.mpoints, kCounts[5]) && r.vec(s.gints, kCounts[6]) &&
                    r.vec(s.gfloats, kCounts[7]) && r.points(s.gpoints, kCounts[8]);
    if (!ok) return "The drawing-aid states file is damaged.";
    // Does nothing to full records; afterwards each state in the list has fourteen ruler floats.
    extendOldRulerFloats(s.rfloats, width, height);
  }
  out = std::move(list);
  outCurrent = cur;
  return "";
}

// ---- Dialogs ---------------------------------------------------------------------------------

void _rulerstates::saveStates() {
  _trail trail("saveStates");
  std::wstring path = mySaveDialog(L"Cvnrstates", 0);
  if (path.empty()) return;
  const std::string err = writeFile(withStatesExtension(path));
  // The messages are plain ASCII, so widening them character by character is enough.
  if (!err.empty()) MessageBoxW(0, std::wstring(err.begin(), err.end()).c_str(), L"Error", 0);
}

void _rulerstates::loadStates() {
  _trail trail("loadStates");
  if (!haveCurrent()) return;
  const std::wstring path = myOpenDialog(L"Cvnrstates", 0);
  if (path.empty()) return;
  loadStates(doc[cd], path);
}

void _rulerstates::loadStates(_DOCUMENT& d, const std::wstring& path) {
  std::vector<_rulerstatebuf> list;
  int32_t cur = -1;
  const std::string err = readFile(path, d.canvas.width, d.canvas.height, list, cur);
  if (!err.empty()) {
    MessageBoxW(0, std::wstring(err.begin(), err.end()).c_str(), L"Error", 0);
    return;
  }
  // Reached only after a complete read; a failed load keeps the present list.
  states = std::move(list);
  // The stored index is applied; -1 applies the last.
  current = cur + 1;
  // Steps back from cur + 1: a stored 2 among five states becomes 3 and then 2, while a stored -1
  // becomes 0 and wraps to 4.
  changeState(d, true);
}

void _rulerstates::enableFastRulerStatesSelect() {
  if (!haveCurrent() || !doc[cd].ruler.active) return;
  tool = kToolAidStateSelect;
  // Stays set while the selector is in use; closeStateSelector clears it.
  aidsopt.handleDrag = 1;
  aidsSetCursor(aidsopt.selectorCursor);
}

int _rulerstates::fastSelectChoice(_DOCUMENT& d, _vec2d p, float zoom) {
  // The smallest measure wins, and if no state qualifies the current one is kept. The result is
  // stored in current and the ruler's type follows it, but the snapshot itself is applied only by
  // closeStateSelector.
  double best = 10000000;
  int chosen = current;
  // Lines compete inside a band of 500 screen pixels either side; their
  // measure is about twice p's distance from the line.
  const float band = 500 / (zoom > 0 ? zoom : 1);
  // The canvas area serves as a very long distance: F1 and F2 lie this far from the line's first
  // point, in opposite directions along it.
  const double K = double(d.canvas.width) * double(d.canvas.height);
  for (int i = 0; i < int(states.size()); ++i) {
    const _rulerstatebuf& s = states[size_t(i)];
    const int kind = at(s.rints, 0, int32_t(-1));
    if (kind != 0 && kind != 1) continue;  // perspectives are not offered
    double dist = 0;
    if (kind == 0) {
      if (s.rfloats.size() < 4) continue;
      const float x1 = s.rfloats[0], y1 = s.rfloats[1], x2 = s.rfloats[2], y2 = s.rfloats[3];
      const float len = getgipf(x1, y1, x2, y2);
      if (!(len > 0)) continue;
      const float ux = (x2 - x1) / len, uy = (y2 - y1) / len;
      const float nx = -uy * band, ny = ux * band;
      // A rectangle around the segment, so p must also lie between its two ends. For a line from
      // (0, 0) to (100, 0) at zoom 1 it spans x 0..100 and y -500..500; at zoom 2 the band is 250
      // canvas pixels.
      const float xs[4] = {x1 + nx, x2 + nx, x2 - nx, x1 - nx};
      const float ys[4] = {y1 + ny, y2 + ny, y2 - ny, y1 - ny};
      if (!pnpolyf(xs, ys, float(p.x), float(p.y))) continue;
      // The distance of F2 from the line through F1 and p.
      const double f1x = x1 + K * ux, f1y = y1 + K * uy, f2x = x1 - K * ux, f2y = y1 - K * uy;
      const double l = std::hypot(p.x - f1x, p.y - f1y);
      if (!(l > 0)) continue;
      // The cross product is about 2K times p's distance from the line and l is about K. On a 1000
      // x 1000 canvas, a point 10 pixels off the line measures about 20.
      dist = std::fabs((p.x - f1x) * (f2y - f1y) - (p.y - f1y) * (f2x - f1x)) / l;
    } else {
      if (s.rfloats.size() < 14) continue;
      const float bx = s.rfloats[8], by = s.rfloats[9], cx = s.rfloats[10], cy = s.rfloats[11];
      const float ax = s.rfloats[12], ay = s.rfloats[13];
      // The half-axes a and b are the distances from the centre to the two handles, and phi is the
      // tilt of the first axis.
      const float a = getgipf(cx, cy, ax, ay), b = getgipf(cx, cy, bx, by);
      const float phi = std::atan2(ay - cy, ax - cx);
      const float alpha = std::atan2(float(p.y) - cy, float(p.x) - cx);
      // The ellipse point at parameter alpha, first in the ellipse's own axes, then turned by phi
      // and moved to the centre. With a = b = 100, no tilt, the centre at (0, 0) and p at (200,
      // 0), it is (100, 0).
      const float fx = a * std::cos(alpha), fy = b * std::sin(alpha);
      const double mx = cx + fx * std::cos(phi) - fy * std::sin(phi);
      const double my = cy + fx * std::sin(phi) + fy * std::cos(phi);
      if (!aidsopt.off) {
        // calculateCircleForce is a method of the ruler, so the candidate ellipse is lent to the
        // document's ruler for the call and the whole ruler is put back afterwards. The measure is
        // how far the call moves the ellipse point.
        const _ruler kept = d.ruler;
        _ruler& r = d.ruler;
        r.type = 1;
        r.bx = bx, r.by = by, r.cx = cx, r.cy = cy, r.ax = ax, r.ay = ay;
        double qx = mx, qy = my;
        r.calculateCircleForce(qx, qy, float(p.x), float(p.y));
        d.ruler = kept;
        dist = std::hypot(qx - mx, qy - my);
      }
    }
    // On equal measures the earlier state stays chosen; a NaN measure is skipped too.
    if (!(dist < best)) continue;
    best = dist;
    chosen = i;
    d.ruler.type = kind;
  }
  current = chosen;
  return chosen;
}

void closeStateSelector(_DOCUMENT& d) {
  aidsopt.handleDrag = 0;
  aidsDisableTool();
  // The chosen snapshot is applied by stepping back onto it.
  ++d.rulerStates.current;
  // A choice of 2 was raised to 3 and steps back to 2; for the last state, current equals the list
  // size for a moment, which changeState accepts.
  d.rulerStates.changeState(d, true);
}
