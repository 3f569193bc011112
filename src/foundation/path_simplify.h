// Reduces a polyline to fewer points that stay within a tolerance of it
// (Ramer-Douglas-Peucker). Used for lasso outlines and smoothed edges.
#pragma once
#include <utility>
#include <vector>
#include "foundation/types.h"

struct _sPoint {
  double x = 0, y = 0;
};

class simplifyPath {
 public:
  // The kept points in their input order; points is not changed. A negative
  // epsilon counts as 0.
  std::vector<_sPoint> simplifyWithRDP(const std::vector<_sPoint>& points,
                                       double epsilon) const;
  // (index, distance) of the inner point farthest from the chord between the
  // first and the last point, or from the first point when the two coincide;
  // (0, -1) when there is no inner point. The first of equal maxima wins.
  std::pair<int, double> findMaximumDistance(const std::vector<_sPoint>& points) const;
};

// Simplifies count points in place: the kept points move to the front of the
// array and count becomes their number; entries behind it are left alone.
void simplifyVEC2D(_vec2d* points, int& count, double epsilon);
// The same for a vector, which is resized to the kept points.
void simplifyVEC2Dvector(std::vector<_vec2d>& points, double epsilon);
