// The rope stabiliser's overlay geometry: a rope hanging from the pointer
// towards the stroke point, sagging while slack.
#include "brush/rope_overlay.h"

#include <algorithm>
#include <cmath>

#include "foundation/maths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double dist(_vec2d a, _vec2d b) { return std::hypot(a.x - b.x, a.y - b.y); }
_vec2d along(_vec2d a, double len, double angle) {
  return {a.x + len * std::cos(angle), a.y + len * std::sin(angle)};
}

}  // namespace

_ropeshape ropeShape(_vec2d P, _vec2d S, double L, double Z) {
  _ropeshape r;
  r.P = P;
  const double theta = getAlfad(P, S);
  const double e = dist(S, P);
  r.E = e > 0 ? along(P, std::min(e, L), theta) : P;
  const double theta2 = dist(P, r.E) > 0 ? getAlfad(P, r.E) : theta;
  r.M = along(P, L / 2, theta2);
  // Let the middle fall in small steps while the rope stays within its
  // length; when it would stretch, pull it sideways towards both ends.
  const double step = 0.4 / Z;
  const double passes = std::min(10 * L * Z, 1e6);
  for (int i = 0; double(i) < passes; ++i) {
    r.M.y += step;
    if (dist(P, r.M) + dist(r.M, r.E) > L) {
      r.M.y -= step;
      r.M.x -= (r.M.x - r.E.x) / 10;
      r.M.x -= (r.M.x - P.x) / 10;
    }
  }
  r.K = std::max({5 / Z, std::fabs(r.M.x - P.x) * 0.5, std::fabs(r.M.x - r.E.x) * 0.5});
  const _vec2d Q = P.y > r.E.y ? P : r.E;
  const double qm = dist(Q, r.M);
  // A middle at the low end gives no direction of its own.
  const double F = qm > 0 ? std::fabs(Q.x - r.M.x) / qm : 0;
  const double V = qm > 0 ? std::fabs(Q.y - r.M.y) / (qm * 0.25) : 0;
  const double G = (P.x < r.E.x ? 2 * kPi : kPi) * (1 - F) + F * theta2;
  const double v = std::min(V, 1.0);
  r.phi = Q.y > r.M.y ? G * (1 - v) + v * theta2 : G;
  return r;
}
