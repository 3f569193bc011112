#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/path_simplify.h"

namespace {

using Path = std::vector<_sPoint>;

bool samePath(const Path& a, const Path& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

std::string show(const Path& p) {
  std::string s;
  for (const _sPoint& q : p) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
  return s;
}

TEST(PathSimplify, KeepsPointsFartherThanEpsilon) {
  const Path tent = {{0, 0}, {1, 2}, {2, 0}};
  const Path line = {{0, 0}, {1, 0}, {2, 0}};
  struct Case {
    Path in;
    double epsilon;
    Path want;
  };
  const Case cases[] = {
      {line, 0.5, {{0, 0}, {2, 0}}},
      {line, 0, line},  // d = 0 >= 0 keeps the middle point
      {tent, 1, tent},
      {tent, 2, tent},  // 2 >= 2
      {tent, 3, {{0, 0}, {2, 0}}},
      {{}, 1, {}},
      {{{3, 4}}, 1, {{3, 4}}},
      {{{3, 4}, {5, 6}}, 1, {{3, 4}, {5, 6}}},
      // Two bumps: the higher splits first, then the lower one survives too.
      {{{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 0}}, 0.5, {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 0}}},
      {{{0, 0}, {1, 0.2}, {2, 0}, {3, 3}, {4, 0}}, 0.5, {{0, 0}, {2, 0}, {3, 3}, {4, 0}}},
      // A negative tolerance acts as 0.
      {line, -1, line},
  };
  simplifyPath sp;
  for (const Case& c : cases) {
    Path in = c.in;
    Path got = sp.simplifyWithRDP(in, c.epsilon);
    EXPECT_TRUE(samePath(got, c.want)) << show(c.in) << " eps " << c.epsilon << " gave " << show(got);
    EXPECT_TRUE(samePath(in, c.in));  // input untouched
  }
}

TEST(PathSimplify, FarthestPointAndTies) {
  simplifyPath sp;
  auto [i, d] = sp.findMaximumDistance({{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 0}});
  EXPECT_EQ(i, 2);
  EXPECT_DOUBLE_EQ(d, 3);
  auto [ti, td] = sp.findMaximumDistance({{0, 0}, {1, 2}, {2, 2}, {3, 0}});
  EXPECT_EQ(ti, 1);  // the first of equal maxima
  EXPECT_DOUBLE_EQ(td, 2);
  auto [ni, nd] = sp.findMaximumDistance({{0, 0}, {1, 1}});
  EXPECT_EQ(ni, 0);
  EXPECT_EQ(nd, -1);
}

TEST(PathSimplify, ClosedOutlineKeepsItsShape) {
  // A square traced back to its start: the chord has no length, so the
  // corners are measured from the start point and all stay.
  const Path square = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  simplifyPath sp;
  Path got = sp.simplifyWithRDP(square, 1);
  const Path want = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(samePath(got, want)) << show(got);

  auto [i, d] = sp.findMaximumDistance(square);
  EXPECT_EQ(i, 3);
  EXPECT_DOUBLE_EQ(d, std::sqrt(200.0));

  // A closed path that never strays beyond epsilon does collapse.
  const Path dot = {{0, 0}, {0.1, 0}, {0, 0.1}, {0, 0}};
  EXPECT_EQ(sp.simplifyWithRDP(dot, 1).size(), 2u);
  // All points equal, epsilon 0: every point is kept and the work ends.
  const Path same(50, _sPoint{2, 2});
  EXPECT_EQ(sp.simplifyWithRDP(same, 0).size(), 50u);
}

TEST(PathSimplify, LongWigglyOutlineStaysWithinEpsilon) {
  Path p;
  for (int i = 0; i <= 200000; i++) {
    double t = i * 0.001;
    p.push_back({t * 10, std::sin(t) * 50 + std::sin(t * 37) * 0.2});
  }
  Path got = simplifyPath{}.simplifyWithRDP(p, 0.5);
  ASSERT_GE(got.size(), 3u);
  EXPECT_LT(got.size(), p.size() / 20);
  EXPECT_EQ(got.front().x, p.front().x);
  EXPECT_EQ(got.back().x, p.back().x);
  // Every input point lies within epsilon of the kept segment around it.
  size_t seg = 0;
  for (const _sPoint& q : p) {
    while (seg + 1 < got.size() - 1 && got[seg + 1].x < q.x) seg++;
    const _sPoint& a = got[seg];
    const _sPoint& b = got[seg + 1];
    double dx = b.x - a.x, dy = b.y - a.y;
    double d = std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / std::sqrt(dx * dx + dy * dy);
    ASSERT_LT(d, 0.5 + 1e-9);
  }
}

TEST(PathSimplify, InPlaceFormsOverVec2d) {
  _vec2d pts[6] = {{0, 0}, {1, 0}, {2, 0}, {3, 5}, {4, 0}, {99, 99}};
  int count = 5;
  simplifyVEC2D(pts, count, 0.5);
  ASSERT_EQ(count, 4);
  const _vec2d want[] = {{0, 0}, {2, 0}, {3, 5}, {4, 0}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(pts[i].x, want[i].x);
    EXPECT_EQ(pts[i].y, want[i].y);
  }
  EXPECT_EQ(pts[4].x, 4);  // behind the new count: as it was
  EXPECT_EQ(pts[5].x, 99);

  std::vector<_vec2d> v = {{0, 0}, {1, 0.1}, {2, 0}};
  simplifyVEC2Dvector(v, 1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].x, 2);
  std::vector<_vec2d> empty;
  simplifyVEC2Dvector(empty, 1);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
