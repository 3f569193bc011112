#include "foundation/path_simplify.h"

#include <cmath>

namespace {

// (index relative to first, distance) of the inner point of first[0..n-1]
// farthest from the chord first[0]→first[n-1]. A closed stretch has no
// chord; its points are measured from the shared end point instead, so a
// closed outline keeps its shape.
std::pair<int, double> farthestInner(const _sPoint* first, int n) {
  int index = 0;
  double best = -1;
  if (n < 3) return {index, best};
  const _sPoint& a = first[0];
  const _sPoint& b = first[n - 1];
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  for (int i = 1; i < n - 1; i++) {
    double px = first[i].x - a.x, py = first[i].y - a.y;
    double d = len != 0 ? std::fabs(px * dy - py * dx) / len : std::sqrt(px * px + py * py);
    if (d > best) {
      best = d;
      index = i;
    }
  }
  return {index, best};
}

}  // namespace

std::pair<int, double> simplifyPath::findMaximumDistance(const std::vector<_sPoint>& points) const {
  return farthestInner(points.data(), int(points.size()));
}

std::vector<_sPoint> simplifyPath::simplifyWithRDP(const std::vector<_sPoint>& points,
                                                   double epsilon) const {
  const int n = int(points.size());
  if (n < 3) return points;
  // A negative tolerance would split even where nothing is left to split.
  if (!(epsilon >= 0)) epsilon = 0;

  // The recursive halving, done with an explicit list of open ranges so a
  // long outline cannot exhaust the stack. A point is kept when it ends a
  // range or some range was split at it.
  std::vector<char> keep(size_t(n), 0);
  keep[0] = keep[size_t(n) - 1] = 1;
  std::vector<std::pair<int, int>> open{{0, n - 1}};
  while (!open.empty()) {
    auto [from, to] = open.back();
    open.pop_back();
    auto [rel, d] = farthestInner(&points[size_t(from)], to - from + 1);
    // rel 0 means no inner point or only NaN distances: nothing to split at.
    if (rel == 0 || !(d >= epsilon)) continue;
    int k = from + rel;
    keep[size_t(k)] = 1;
    open.push_back({k, to});
    open.push_back({from, k});
  }
  std::vector<_sPoint> out;
  for (int i = 0; i < n; i++)
    if (keep[size_t(i)]) out.push_back(points[size_t(i)]);
  return out;
}

void simplifyVEC2D(_vec2d* points, int& count, double epsilon) {
  if (count < 3) return;
  std::vector<_sPoint> in(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) in[size_t(i)] = {points[i].x, points[i].y};
  std::vector<_sPoint> kept = simplifyPath{}.simplifyWithRDP(in, epsilon);
  for (size_t i = 0; i < kept.size(); i++) points[i] = {kept[i].x, kept[i].y};
  count = int(kept.size());
}

void simplifyVEC2Dvector(std::vector<_vec2d>& points, double epsilon) {
  int count = int(points.size());
  simplifyVEC2D(points.data(), count, epsilon);
  points.resize(size_t(count));
}
