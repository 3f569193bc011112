// Liquify's own undo: each stroke is a step holding, for every bucket it
// touched, copies of the points listed there before and after the stroke.
#include <algorithm>

#include "deform/liquify.h"
#include "document/tile_grid.h"

using namespace tilegrid;

// Keeps the history of mesh strokes as steps of bucket copies, with undo and redo putting back
// either side. addlBufBefore opens a step on its first call and must run before a bucket changes;
// addlBufAfter copies the same buckets again and closes the step; lundo works between strokes.
// Steps from first to top can be undone, and those from top up to count redone. The byte count
// here feeds the limit on how many steps are kept.
size_t _lbuf::bytes() const {
  size_t n = 0;
  for (const _ltile& t : before) n += t.points.size() * (sizeof(_liqpix) + sizeof(int32_t));
  for (const _ltile& t : after) n += t.points.size() * (sizeof(_liqpix) + sizeof(int32_t));
  return n;
}

void _lbuf::clear() {
  std::vector<int32_t>().swap(tiles);
  std::vector<_ltile>().swap(before);
  std::vector<_ltile>().swap(after);
  std::unordered_map<int32_t, int32_t>().swap(at);
  pointsBefore = pointsAfter = 0;
  // The box starts inverted so that the first bucket recorded sets all four sides.
  xmin = ymin = 10000;
  xmax = ymax = -10000;
}

// Empties a step but leaves its place in the list, so the indices of later steps stay the same.
void _lctrlz::clearlBuf(int i) {
  if (i >= 0 && size_t(i) < steps.size()) steps[size_t(i)].clear();
}

// Resets the history but not stepLimit or memoryLimitMB, which make assigns.
void _lctrlz::clearCtrlz() {
  std::vector<_lbuf>().swap(steps);
  top = count = first = 0;
  keep = 3;
  closed = true;
}

size_t _lctrlz::bytesHeld() const {
  size_t n = 0;
  for (const _lbuf& b : steps) n += b.bytes();
  return n;
}

void _lctrlz::addlBufBefore(_liquify& l, int tile) {
  if (tile < 0 || tile >= gridSlots || l.buckets.empty()) return;
  if (closed) {
    // A new stroke makes the undone steps unreachable, so the redo part is dropped before the new
    // step is placed at top.
    for (size_t i = size_t(top); i < steps.size(); ++i) steps[i].clear();
    steps.resize(size_t(top) + 1);
    steps[size_t(top)].clear();
    count = top + 1;
    // Uses the keep worked out when the previous step was opened. With count = 6, first = 0 and
    // keep = 3, first becomes 3 and steps 0 to 2 are emptied.
    if (count - first > keep) {
      first = count - keep;
      for (int i = 0; i < first; ++i) clearlBuf(i);
    }
    // What is kept: at most a third of the step limit, and the bytes the
    // records really hold within a twentieth of the memory limit.
    const double budget = double(memoryLimitMB) * 1024 * 1024 / 20;
    const int S = stepLimit / 3;
    keep = 1;
    double total = 0;
    // Goes from the newest step back. If no limit is met, keep ends one above the number of steps
    // held, which leaves room for the next; if one is met at j = 3 with count = 6, keep becomes 3.
    for (int j = count - 1; j >= first; --j) {
      total += double(steps[size_t(j)].bytes());
      if (total > budget || keep > S) {
        keep = count - j;
        break;
      }
      ++keep;
    }
    if (keep < 1) keep = 1;
    closed = false;
  }
  _lbuf& R = steps[size_t(top)];
  // Taken with the step's first bucket, so that call has to come before the stroke inserts any
  // point.
  if (R.tiles.empty()) R.pointsBefore = l.pointCount;
  // Later calls for a bucket do nothing, so the copy stays as it was before the stroke, however
  // often the bucket is touched.
  if (R.at.count(tile)) return;
  const int x = tileSize * (tile % gridTiles) - gridMargin;
  const int y = tileSize * (tile / gridTiles) - gridMargin;
  R.xmin = std::min(R.xmin, x);
  R.ymin = std::min(R.ymin, y);
  R.xmax = std::max(R.xmax, x);
  R.ymax = std::max(R.ymax, y);
  R.at[tile] = int32_t(R.tiles.size());
  R.tiles.push_back(tile);
  R.before.emplace_back();
  // An empty entry for now, so that tiles, before and after share one index; addlBufAfter fills
  // it.
  R.after.emplace_back();
  _ltile& t = R.before.back();
  const std::vector<int32_t>& bucket = l.buckets[size_t(tile)];
  t.points.reserve(bucket.size());
  t.indices.reserve(bucket.size());
  for (const int32_t idx : bucket) {
    if (idx < 0 || idx >= l.pointCount) continue;
    t.points.push_back(l.points[size_t(idx)]);
    t.indices.push_back(idx);
  }
}

void _lctrlz::addlBufAfter(_liquify& l) {
  if (closed || size_t(top) >= steps.size()) return;
  _lbuf& R = steps[size_t(top)];
  // Taken at the end of the stroke, so that it includes the inserted points and redo can make room
  // for them.
  R.pointsAfter = l.pointCount;
  for (size_t k = 0; k < R.tiles.size(); ++k) {
    _ltile& t = R.after[k];
    t.points.clear();
    t.indices.clear();
    for (const int32_t idx : l.buckets[size_t(R.tiles[k])]) {
      if (idx < 0 || idx >= l.pointCount) continue;
      t.points.push_back(l.points[size_t(idx)]);
      t.indices.push_back(idx);
    }
  }
  ++top;
  closed = true;
}

bool _lctrlz::lundo(_liquify& l, bool undoStep, _rectd* changed) {
  if (!closed || l.buckets.empty()) return false;
  int at;
  if (undoStep) {
    // Undo takes the step below top, redo the one at top. With three steps and top = 3, undo
    // restores step 2 and sets top to 2; redo then applies step 2 again.
    if (top - 1 < first || size_t(top - 1) >= steps.size()) return false;
    at = top - 1;
  } else {
    if (top < first || size_t(top) >= steps.size() || size_t(top) >= size_t(count)) return false;
    at = top;
  }
  const _lbuf& R = steps[size_t(at)];
  if (R.tiles.empty()) return false;
  const int n = std::max(0, undoStep ? R.pointsBefore : R.pointsAfter);
  // Undo cuts off the points the stroke appended. Redo grows the list with blank points, which the
  // saved copies below then fill.
  l.points.resize(size_t(n));
  l.pointCount = n;
  const std::vector<_ltile>& saved = undoStep ? R.before : R.after;
  for (size_t k = 0; k < R.tiles.size(); ++k) {
    std::vector<int32_t>& bucket = l.buckets[size_t(R.tiles[k])];
    bucket.clear();
    const _ltile& t = saved[k];
    for (size_t i = 0; i < t.points.size(); ++i) {
      const int32_t idx = t.indices[i];
      if (idx < 0 || idx >= n) continue;
      l.points[size_t(idx)] = t.points[i];
      bucket.push_back(idx);
    }
  }
  // Points outside the step's buckets may still link to points the step
  // removed, and buckets it did not hold may list them.
  for (_liqpix& p : l.points) {
    if (p.right >= n) p.right = -1;
    if (p.down >= n) p.down = -1;
    if (p.left >= n) p.left = -1;
    if (p.up >= n) p.up = -1;
  }
  if (undoStep) {
    // Buckets outside the step may still list cut-off points. If left there, those entries would
    // come to mean new points once the indices are used again.
    for (std::vector<int32_t>& b : l.buckets)
      if (!b.empty())
        b.erase(std::remove_if(b.begin(), b.end(), [n](int32_t i) { return i >= n; }), b.end());
    top -= 1;
  } else {
    top += 1;
  }
  // xmax and ymax hold the top left corner of the last tile, so one tileSize is added to cover
  // that tile.
  if (changed) *changed = _rectd{R.xmin, R.ymin, R.xmax + tileSize, R.ymax + tileSize};
  return true;
}
