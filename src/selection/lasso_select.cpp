// Lasso selection: the closed path becomes a mask. Every pixel of the path's
// box is decided by the even-odd rule at its centre, so each region enclosed
// by the path (the centre of a self-crossing star included) gets the same
// answer on every run; the pixels the path itself runs through are inside.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/path_simplify.h"
#include "history/undo_records.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/clipboard.h"
#include "selection/fills.h"
#include "selection/lasso_mask.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "ui/redraw.h"

namespace {

// A DDA line of value 1 clipped to the mask, both ends included.
void pathLine(uint8_t* m, int W, int H, double x1, double y1, double x2, double y2) {
  auto put = [&](double x, double y) {
    // floor rather than a plain cast, which would pull -0.5 to 0 and draw a point left of the
    // canvas into column 0.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    if (ix >= 0 && iy >= 0 && ix < W && iy < H) m[size_t(iy) * W + ix] = 1;
  };
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::fabs(dy) < std::fabs(dx)) {
    const double s = dy / dx, dir = dx > 0 ? 1 : -1;
    // n drops the fraction of the length: over 3.7 pixels the loop ends at offset 3. The two calls
    // after the branches make sure that both end pixels are set, also for a segment of length
    // zero.
    const int n = int(std::fabs(dx));
    for (int i = 0; i <= n; ++i) put(x1 + i * dir, y1 + s * i * dir);
  } else if (dy != 0) {
    const double s = dx / dy, dir = dy > 0 ? 1 : -1;
    const int n = int(std::fabs(dy));
    for (int i = 0; i <= n; ++i) put(x1 + s * i * dir, y1 + i * dir);
  }
  put(x1, y1);
  put(x2, y2);
}

// The x positions where the closed polygon's edges cross the horizontal
// line at height y (half-open at the lower end, so vertices count once).
void crossings(const std::vector<_vec2d>& p, double y, std::vector<double>& xs) {
  xs.clear();
  const size_t n = p.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const _vec2d& a = p[i];
    const _vec2d& b = p[j];
    // A vertex exactly at y counts as not above it for both of its edges. A horizontal edge has
    // both ends on the same side and is never taken, so the division cannot be by zero.
    if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  std::sort(xs.begin(), xs.end());
}

double distToLine(const _vec2d& a, const _vec2d& b, double x, double y) {
  // The distance is to the endless line through a and b, not to the segment; inQuad adds the limit
  // at the ends.
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(x - a.x, y - a.y);
  return std::fabs((x - a.x) * dy - (y - a.y) * dx) / len;
}

// Whether (x, y) lies within the segment's band of half-width h.
bool inQuad(const _vec2d& a, const _vec2d& b, double h, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  if (l2 == 0) return false;
  const double t = ((x - a.x) * dx + (y - a.y) * dy) / l2;
  return t >= 0 && t <= 1 && distToLine(a, b, x, y) <= h;
}

bool segmentsCross(const _vec2d& a, const _vec2d& b, const _vec2d& c, const _vec2d& d) {
  auto cross = [](const _vec2d& o, const _vec2d& p, const _vec2d& q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  // All four products must be nonzero, so segments that merely touch or lie on one line do not
  // count as crossing.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool pathCrossesItself(const std::vector<_vec2d>& p) {
  const size_t n = p.size();
  // Compares every pair of non-adjacent edges, so the cost grows with the square of the point
  // count. j starts at i + 2 because neighbouring edges share a vertex.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // the closing segment meets the first
      if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

}  // namespace

_rectd lassoMask(uint8_t* m, int W, int H, const std::vector<_vec2d>& pts, bool antialias,
                 bool polygonal) {
  _rectd box{0, 0, 0, 0};
  if (pts.empty() || W <= 0 || H <= 0) return box;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const _vec2d& a = pts[i];
    const _vec2d& b = pts[(i + 1) % n];
    // The path is drawn as 1 first, so the row scan below can recognise its pixels and turn them
    // into 255.
    pathLine(m, W, H, a.x, a.y, b.x, b.y);
  }
  double minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
  for (const _vec2d& p : pts) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // The margin of 10 keeps every drawn path pixel inside the box, so the scan leaves no 1 behind
  // in the mask.
  box = {std::clamp(int(minX - 10), 0, W), std::clamp(int(minY - 10), 0, H),
         std::clamp(int(maxX + 10), 0, W), std::clamp(int(maxY + 10), 0, H)};
  // Even-odd over each row's centre line; path pixels stay inside.
  std::vector<double> xs;
  for (int y = box.y1; y < box.y2; ++y) {
    crossings(pts, y + 0.5, xs);
    uint8_t* row = m + size_t(y) * W;
    size_t k = 0;
    bool inside = false;
    for (int x = box.x1; x < box.x2; ++x) {
      // Crossings up to this pixel's centre each flip the state. With crossings at 2.2 and 5.7,
      // pixels 2 to 5 are inside, since 2.5 is past the first and 6.5 is the first centre past the
      // second. Crossings left of the box are used up at its first pixel.
      const double c = x + 0.5;
      while (k < xs.size() && xs[k] <= c) inside = !inside, ++k;
      row[x] = (row[x] == 1 || inside) ? 255 : 0;
    }
  }
  m[0] = 0;
  if (!antialias) return box;

  auto insidePoly = [&](double x, double y) { return pnpolyd2(pts.data(), int(n), x, y); };
  if (polygonal) {
    const double h = 1.44;
    for (int y = box.y1; y < box.y2; ++y)
      for (int x = box.x1; x < box.x2; ++x) {
        uint8_t& v = m[size_t(y) * W + x];
        if (v != 255) continue;
        const double cx = x + 0.5, cy = y + 0.5;
        // Path pixels were set whatever side their centre is on; those with the centre outside are
        // removed here, so the soft edge lies wholly within the path.
        if (!insidePoly(cx, cy)) {
          v = 0;
          continue;
        }
        bool reduced = false;
        for (size_t i = 0; i < n; ++i) {
          const _vec2d& a = pts[i];
          const _vec2d& b = pts[(i + 1) % n];
          if (!inQuad(a, b, h, cx, cy)) continue;
          const double d = distToLine(a, b, cx, cy);
          // Coverage falls in proportion to the distance from the edge: 0.72 of 1.44 leaves 127 of
          // 255. Near a corner a second edge at the same distance scales that again, to 63.
          if (d < h) v = uint8_t(v * d / h), reduced = true;
        }
        // At an inward corner a pixel can lie beyond the ends of both edges and so in neither
        // band; the distance to the vertices softens it instead.
        if (!reduced)
          for (const _vec2d& p : pts) {
            const double d2 = (cx - p.x) * (cx - p.x) + (cy - p.y) * (cy - p.y);
            if (d2 < h) v = uint8_t(v * d2 / h);
          }
      }
  } else {
    const double h = 1.51;
    // Worked out once before the loop because the test compares edges pair by pair.
    const bool crossing = pathCrossesItself(pts);
    for (size_t i = 0; i < n; ++i) {
      const _vec2d& a = pts[i];
      const _vec2d& b = pts[(i + 1) % n];
      // Only a window around each segment is visited, clipped to the mask; the 1 added to the far
      // sides makes them exclusive bounds.
      const int x1 = std::clamp(int(std::floor(std::min(a.x, b.x) - h)), 0, W);
      const int x2 = std::clamp(int(std::ceil(std::max(a.x, b.x) + h)) + 1, 0, W);
      const int y1 = std::clamp(int(std::floor(std::min(a.y, b.y) - h)), 0, H);
      const int y2 = std::clamp(int(std::ceil(std::max(a.y, b.y) + h)) + 1, 0, H);
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
          uint8_t& v = m[size_t(y) * W + x];
          // A pixel already softened or cleared by one segment is left alone by the later ones, so
          // the order of the segments matters here.
          if (v != 255) continue;
          const double cx = x + 0.5, cy = y + 0.5;
          // For a simple path, pixels far from both the segment's band and its ends are skipped. A
          // self-crossing path has every pixel of the window tested.
          if (!crossing && !inQuad(a, b, h, cx, cy) && std::hypot(cx - a.x, cy - a.y) > 3 &&
              std::hypot(cx - b.x, cy - b.y) > 3)
            continue;
          if (!insidePoly(cx, cy)) {
            v = 0;
            continue;
          }
          const double d = distToLine(a, b, cx, cy);
          // Within one pixel of the line the value is scaled by the distance: 0.5 away leaves 127.
          if (d < 1) v = uint8_t(v * d);
        }
    }
    // Masks of four million pixels or more, such as 2000 x 2000, skip this pass over the whole
    // canvas. The 64-bit product keeps the count from overflowing.
    if (int64_t(W) * H <= 3999999) antiAliasingFilter2(m, W, H);
  }
  return box;
}

void _DOCUMENT::selectLasso(int variant) {
  if (!isOpen()) return;
  const int W = canvas.width, H = canvas.height;
  cut.outlineHidden = 0;
  std::vector<_vec2d> pts;
  pts.reserve(cut.lassoPts.size() / 2);
  for (size_t i = 0; i + 1 < cut.lassoPts.size(); i += 2) pts.push_back({cut.lassoPts[i], cut.lassoPts[i + 1]});
  // The stored path is used up here, before any return below, so the next lasso starts empty.
  cut.lassoPts.clear();
  cut.lassoPts.shrink_to_fit();
  if (pts.empty()) return;
  // Simplified before recording, so the script gets the same points that build the mask.
  simplifyVEC2Dvector(pts, 0.2);
  if (script && script->mode == 3) {
    // The script records the path as it is closed.
    script->fargs.clear();
    for (const _vec2d& p : pts) script->fargs.insert(script->fargs.end(), {float(p.x), float(p.y)});
  }
  recordSelectStep(4);
  bool touches = false;
  const size_t n = pts.size();
  for (size_t i = 0; i < n && !touches; ++i) {
    auto in = [&](double x, double y) { return x >= 0 && y >= 0 && x < W && y < H; };
    // Vertices decide whether the path touches the canvas, and for a polygonal path the segment
    // midpoints too. If none lies on it, the selection is dropped and no mask is built.
    touches = in(pts[i].x, pts[i].y);
    if (!touches && selopt.polygonal) {
      const _vec2d& b = pts[(i + 1) % n];
      touches = in((pts[i].x + b.x) / 2, (pts[i].y + b.y) / 2);
    }
  }
  if (!touches) {
    selectDisable();
    return;
  }
  const size_t bytes = size_t(W) * H;
  // The trailing parentheses zero the buffer, which lassoMask requires of its mask.
  auto* fresh = new uint8_t[std::max<size_t>(bytes, 1)]();
  const _rectd box = lassoMask(fresh, W, H, pts, selopt.antialias != 0, selopt.polygonal != 0);
  uint8_t* old = selection;
  // The new mask stands in as the selection just long enough for getSelectRect to measure it. The
  // old one is put back because the combining and the undo step still need it.
  selection = fresh;
  _rectd change = getSelectRect(box);
  selection = old;
  // A mask with nothing selected gives an empty rectangle; the path's box is used instead.
  if (change.x1 >= change.x2) change = box;
  const int how = combineOfTool(variant);
  const bool hadOld = old != nullptr;
  if (old && how != kCombineReplace) {
    combineWithOld(fresh, old, bytes, how);
    // selection still points to the old mask, so this is the old extent, and the changed area
    // grows to cover both.
    const _rectd o = getSelectRect();
    if (o.x1 < o.x2) {
      change.x1 = std::min(change.x1, o.x1), change.y1 = std::min(change.y1, o.y1);
      change.x2 = std::max(change.x2, o.x2), change.y2 = std::max(change.y2, o.y2);
    }
  }
  selection = fresh;
  // The range is whole rows, given as pixel offsets in 64 bits. The old mask is handed over here,
  // so it can be freed only afterwards.
  if (ctrlzSelectionStandart_rect(old, int64_t(W) * change.y1, int64_t(W) * change.y2)) return;
  const int action = selopt.lassoAutoAction;
  // Ctrl turns an automatic action into erasing. So does subtracting when there was no selection
  // to subtract from.
  lassoErase = (action != 0 && selkeys.ctrl) || (how == kCombineSubtract && !hadOld);
  selectionActive = 1;
  // lassoAutoAction and putGradient read this rectangle, so it is set before the action runs and
  // withdrawn right after it.
  lassoPendingRect = change;
  delete[] old;
  // With both or neither of Shift and Alt held, the automatic action normally ends by removing the
  // selection, so preparing its outline is skipped here. The cut action prepares it itself where
  // it has to give up.
  const bool dropsSelection = action != 0 && (selkeys.shift == selkeys.alt);
  if (!lassoErase && !dropsSelection) prepareSelectRect(change.x1, change.y1, change.x2, change.y2);
  lassoAutoAction();
  lassoPendingRect.x1 = -1;
}

void _DOCUMENT::lassoAutoAction() {
  const int action = selopt.lassoAutoAction;
  if (action == 0 || selkeys.replaying) return;
  // Writes the marker into the newest undo record, or does nothing when there is none.
  auto markLast = [this](int marker) {
    if (ctrlz.bufs && ctrlz.pos > 0) ctrlz.bufs[ctrlz.pos - 1].v[4] = marker;
  };
  // Cut to a new layer: the selected pixels go through the clipboard into a
  // layer above, and the layer that was current stays current. A mask, a
  // folder or the quick mask has no pixels to cut: the selection stays.
  if (action == 4) {
    const _layer& l = layers[currentLayer];
    if (quickMask.on || l.isMask || l.isFolder || this != &doc[cd]) {
      prepareSelect();
      return;
    }
    if (!lassoErase && selkeys.shift != selkeys.alt) return;  // adding or subtracting: it stays
    const int before = currentLayer;
    if (!setClipBoard(true, false)) {
      prepareSelect();  // nothing cut: the selection stays
      return;
    }
    getClipBoard();
    // Pasting may have changed the current layer. In that case the undo history and the document
    // both go back to the earlier layer, and the bundle is narrowed to it unless locked.
    if (currentLayer != before) {
      ctrlz.changeLayer(before);
      changeLayer(before);
      if (!bundle.lock) bundle.slots.assign(1, currentLayer);
    }
    markWndDirty(9);
    refresh();
    return;
  }
  if (lassoErase) {
    // The marker has to be set before the pixels are deleted, while the selection step is still
    // the newest record.
    markLast(ctrlzlink::twoAfter);
    deleteAllFromSelection();
  } else {
    // Adding to or subtracting from a selection runs no action, and leaving here also keeps the
    // undo record unmarked.
    if (selkeys.shift != selkeys.alt) return;
    markLast(ctrlzlink::twoAfter);
    if (action == 1) {
      fillAll(false);
    } else if (action == 2) {
      const _rectd r = lassoPendingRect.x1 >= 0 ? lassoPendingRect : getSelectRect();
      gradglob.startX = r.x1, gradglob.startY = r.y1;
      gradglob.endX = r.x2, gradglob.endY = r.y2;
      // Kind 0 runs from the top-left to the bottom-right corner of the area. The other kinds
      // start at its centre: for x 100 to 300 and y 50 to 150 they go from (200, 100) to (300,
      // 150).
      if (gradglob.kind != 0) {
        gradglob.startX += (r.x2 - r.x1) / 2;
        gradglob.startY += (r.y2 - r.y1) / 2;
      }
      gradglob.putGradient();
    } else if (action == 3) {
      deleteAllFromSelection();
    }
  }
  // The selection is removed only after the action, which still needs it. The closing marker comes
  // last, so that it lands on the record that is newest by then.
  selectDisable();
  recordSelectStep(1);
  markLast(ctrlzlink::twoBefore);
}
