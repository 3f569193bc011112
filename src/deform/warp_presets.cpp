// The six preset shapes of the warp. Each is rebuilt from the mesh reset to
// the frame and the bend amount alone, so shapes never accumulate.
#include <algorithm>
#include <cmath>

#include "deform/warp_mesh.h"
#include "foundation/maths.h"
#include "stroke/beziers.h"

namespace {

_vec2d sub(_vec2d a, _vec2d b) { return {a.x - b.x, a.y - b.y}; }
_vec2d polar(_vec2d o, double theta, double len) { return {o.x + len * std::cos(theta), o.y + len * std::sin(theta)}; }
double wrap(double x) {
  const auto r = raznicaUglov(0.f, float(x));
  return double(r.first) * double(r.second);
}
constexpr double kHalfPi = double(pi) / 2;

}  // namespace

void _warptool::setForms(double dy, _vec2d centre, const _vec2d frame[4]) {
  // The reset must come first: it refreshes the corners and the start copies that the shapes
  // measure from. Only the bend handle carries state from one step of a drag to the next.
  resetPosition(frame);
  bendHandle.x = centre.x;
  bendHandle.y += dy;
  const double h = double(rows / 2);
  // Clamping the handle itself, not just the bend, means a drag past the end responds at once when
  // it turns back. With 200 rows, a handle 50 above the centre gives a bend of 0.5, and 50 below
  // gives -0.5.
  bendHandle.y = std::clamp(bendHandle.y, centre.y - h, centre.y + h);
  // A buffer one pixel high has no bend range: the preset stays flat.
  bend = h > 0 ? std::clamp((centre.y - bendHandle.y) / h, -1.0, 1.0) : 0.0;
  switch (mode) {
    case 1: setForm_Sphere(); break;
    case 2: setForm_Fisheye(); break;
    case 3: setForm_Arch(false); break;
    case 4: setForm_Bulge(); break;
    case 5: setForm_Arch(true); break;
    case 6: setForm_Arc(); break;
    default: break;
  }
}

void _warptool::setForm_Sphere() {
  const double b = bend;
  const _vec2d* SC = startCorners;
  const double top = getgipd(SC[0], SC[1]), right = getgipd(SC[1], SC[2]);
  const double bottom = getgipd(SC[2], SC[3]), left = getgipd(SC[0], SC[3]);
  struct _arm {
    int corner, handle;
    double e1, e2;
  };
  // Each edge handle with the corner it springs from and the lengths of the two sides that meet
  // there. The inner handle of the same index is the one nearest that corner, so one index serves
  // both arrays.
  const _arm arms[8] = {{0, 0, top, left},     {0, 7, top, left},     {1, 1, top, right},   {1, 2, top, right},
                        {2, 3, right, bottom}, {2, 4, right, bottom}, {3, 5, left, bottom}, {3, 6, left, bottom}};
  for (const _arm& a : arms) {
    // A quarter of the diagonal of the two sides: 300 and 400 give 125.
    const double T = 0.25 * std::sqrt(a.e1 * a.e1 + a.e2 * a.e2);
    const _vec2d c = SC[a.corner], sh = startHandles[a.handle];
    const double phi = getAlfad(c, sh), o = getgipd(c, sh), psi = getAlfad(c, startInnerHandles[a.handle]);
    // The signed turn from the inner handle's direction to the edge. Wrapping keeps it the short
    // way round when the two angles lie on either side of the jump at pi.
    const double delta = wrap(phi - psi);
    // At bend 1 the arm swings as far outside the edge as the inner handle lies inside it; at 0 it
    // is unchanged, and at -1 it points along the inner handle. The length is blended from the
    // start length by the same bend.
    handles[a.handle] = polar(c, phi + delta * b, 1.125 * T * b + o * (1 - b));
    addDop_bezp(a.handle, sub(handles[a.handle], sh));
  }
}

void _warptool::setForm_Fisheye() {
  // freeMove reads its grab from this field, so the user's own grab is saved here and put back at
  // the end.
  const _vec2d keep = freeMoveStart;
  const _vec2d crossings[4] = {{1 / 3.0, 1 / 3.0}, {2 / 3.0, 1 / 3.0}, {2 / 3.0, 2 / 3.0}, {1 / 3.0, 2 / 3.0}};
  const double g = std::sqrt(2.0) / 3;
  for (int k = 0; k < 4; ++k) {
    freeMoveStart = crossings[k];
    // The vector from the crossing to its own corner: entries 0, 2, 4 and 6 of the inner handles
    // are one handle of each crossing in turn. A positive bend pulls the crossings outwards and a
    // negative one pulls them to the middle. The corners stay put, since grabs on the crossings
    // reach only inner handles.
    const _vec2d v = sub(corners[k], startInnerHandles[2 * k]);
    const double f = g * 0.75 * bend;
    freeMove({v.x * f, v.y * f});
  }
  freeMoveStart = keep;
}

// Arch (flag clear) and Flag (flag set): top, bottom and the two rows bend;
// the columns run straight between top and bottom.
void _warptool::setForm_Arch(bool flag) {
  // Squaring makes the arms lengthen equally for either sign of the bend, while the sign itself
  // only steers the turn.
  const double b = bend, b2 = b * b;
  const _vec2d* SC = startCorners;
  const double Etop = getgipd(SC[0], SC[1]), Ebottom = getgipd(SC[2], SC[3]);
  const double reach = flag ? 0.48 : 2 / 3.0;
  // Arch turns the left and right arms in opposite senses, so both lean to the same side of the
  // edge. Flag ignores the sign and turns them in the same sense, so one leans up and the other
  // down, which makes a wave.
  auto turn = [&](int sign) { return flag ? -(double(pi) / 4) * b : sign * kHalfPi * b; };
  auto bendArm = [&](_vec2d from, _vec2d start, int sign, double E) {
    // With an edge of 300, the arch arm grows from 100 at bend 0 to 200 at bend 1; at 0.5 it is
    // 0.25 * 200 + 0.75 * 100 = 125.
    return polar(from, getAlfad(from, start) + turn(sign), reach * E * b2 + getgipd(from, start) * (1 - b2));
  };
  handles[0] = bendArm(SC[0], startHandles[0], -1, Etop);
  handles[1] = bendArm(SC[1], startHandles[1], +1, Etop);
  handles[4] = bendArm(SC[2], startHandles[4], +1, Ebottom);
  handles[5] = bendArm(SC[3], startHandles[5], -1, Ebottom);
  const _vec2d *C = corners, *H = handles;
  // These points must be sampled after the four edge handles are bent, since the columns hang
  // between the new top and bottom curves.
  const _vec2d A1 = Beziers(C[0], H[0], H[1], C[1], 1 / 3.0), A2 = Beziers(C[0], H[0], H[1], C[1], 2 / 3.0);
  const _vec2d B1 = Beziers(C[3], H[5], H[4], C[2], 1 / 3.0), B2 = Beziers(C[3], H[5], H[4], C[2], 2 / 3.0);
  // Inner handles at the thirds of the line from A to B make the column a straight, evenly spaced
  // line.
  innerHandles[0] = lerp(A1, B1, 1 / 3.0);
  innerHandles[5] = lerp(A1, B1, 2 / 3.0);
  innerHandles[1] = lerp(A2, B2, 1 / 3.0);
  innerHandles[4] = lerp(A2, B2, 2 / 3.0);
  const _vec2d* SH = startHandles;
  // The ends of the inner rows on the side columns. The start copies serve here because this shape
  // leaves the sides unbent.
  const _vec2d Ls1 = Beziers(SC[0], SH[7], SH[6], SC[3], 1 / 3.0), Ls2 = Beziers(SC[0], SH[7], SH[6], SC[3], 2 / 3.0);
  const _vec2d Rs1 = Beziers(SC[1], SH[2], SH[3], SC[2], 1 / 3.0), Rs2 = Beziers(SC[1], SH[2], SH[3], SC[2], 2 / 3.0);
  // The rows bend with the same turn and reach as the nearer edge. All eight inner handles are now
  // set directly, so no addDop_bezp follow-up is wanted; it would shift them a second time.
  innerHandles[7] = bendArm(Ls1, startInnerHandles[7], -1, Etop);
  innerHandles[2] = bendArm(Rs1, startInnerHandles[2], +1, Etop);
  innerHandles[3] = bendArm(Rs2, startInnerHandles[3], +1, Ebottom);
  innerHandles[6] = bendArm(Ls2, startInnerHandles[6], -1, Ebottom);
}

namespace {

// Ten rounds of free moves that pull the two inner columns straight between
// the top and bottom curves; leaves the grab at (1/3, 2/3).
void straightenColumns(_warptool& w) {
  const _vec2d *C = w.corners, *H = w.handles;
  // Sampled once for all rounds: grabs on the crossings move inner handles only, so the top and
  // bottom curves stay as they are.
  const _vec2d A1 = Beziers(C[0], H[0], H[1], C[1], 1 / 3.0), A2 = Beziers(C[0], H[0], H[1], C[1], 2 / 3.0);
  const _vec2d B1 = Beziers(C[3], H[5], H[4], C[2], 1 / 3.0), B2 = Beziers(C[3], H[5], H[4], C[2], 2 / 3.0);
  const _vec2d crossings[4] = {{1 / 3.0, 1 / 3.0}, {2 / 3.0, 1 / 3.0}, {2 / 3.0, 2 / 3.0}, {1 / 3.0, 2 / 3.0}};
  // The correction scales with the squared bend, so a flat preset is left untouched.
  const double b2 = w.bend * w.bend;
  for (int round = 0; round < 10; ++round)
    for (const _vec2d& x : crossings) {
      w.freeMoveStart = x;
      const bool first = x.x < 0.5;
      const _vec2d A = first ? A1 : A2, B = first ? B1 : B2;
      // Read again for each crossing, because every free move also shifts the handles of the
      // neighbouring crossings. That coupling is why one pass is not enough and the rounds are
      // repeated.
      const _vec2d up = first ? w.innerHandles[0] : w.innerHandles[1];
      const _vec2d down = first ? w.innerHandles[5] : w.innerHandles[4];
      // The gap between the straight line and the column curve at the same height is what the free
      // move is asked to close.
      const _vec2d target = lerp(A, B, x.y), current = Beziers(A, up, down, B, x.y);
      w.freeMove({(target.x - current.x) * b2, (target.y - current.y) * b2});
    }
}

}  // namespace

void _warptool::setForm_Bulge() {
  const double b = bend, b2 = b * b;
  const _vec2d* SC = startCorners;
  const double Etop = getgipd(SC[0], SC[1]), Ebottom = getgipd(SC[2], SC[3]);
  struct _arm {
    int handle, corner, sign;
    double E;
  };
  // The bottom signs are the reverse of those in Arch, so for a positive bend the top bows up and
  // the bottom bows down; a negative bend pinches both inwards.
  const _arm arms[4] = {{0, 0, -1, Etop}, {1, 1, +1, Etop}, {4, 2, -1, Ebottom}, {5, 3, +1, Ebottom}};
  for (const _arm& a : arms) {
    const _vec2d c = SC[a.corner], sh = startHandles[a.handle];
    handles[a.handle] = polar(c, getAlfad(c, sh) + a.sign * kHalfPi * b, (2 / 3.0) * a.E * b2 + getgipd(c, sh) * (1 - b2));
    // The inner handles follow by the handle's displacement from its start, which is right only
    // because setForms has just reset them.
    addDop_bezp(a.handle, sub(handles[a.handle], sh));
  }
  // Has to follow the loop, since it takes its column ends from the finished top and bottom
  // curves.
  straightenColumns(*this);
}

void _warptool::setForm_Arc() {
  const double b = bend, b2 = b * b;
  const _vec2d *SC = startCorners, *SH = startHandles;
  _vec2d *C = corners, *H = handles;
  // Moves an edge handle and lets the inner handles follow by its distance from the start
  // position. Each handle is set once per rebuild; a second call would add its whole displacement
  // again.
  auto setHandle = [&](int k, _vec2d v) {
    H[k] = v;
    addDop_bezp(k, sub(H[k], SH[k]));
  };
  // An arm turned by a quarter turn times b with a length blended from its
  // start length (or a third of D) to two thirds of D.
  auto arm = [&](int corner, int k, double sign, double D, bool third) {
    const double start = third ? D / 3 : getgipd(SC[corner], SH[k]);
    // The arm starts at the moved corner but takes its direction from the start mesh. Corners must
    // therefore be placed before their arms are built.
    return polar(C[corner], getAlfad(SC[corner], SH[k]) + sign * kHalfPi * b, (2 / 3.0) * D * b2 + start * (1 - b2));
  };
  // A positive bend keeps the bottom corners and swings the top ones outwards about them; a
  // negative bend keeps the top corners and swings the bottom ones.
  if (b >= 0) {
    const double f = getgipd(SC[3], SC[0]);
    C[0] = polar(C[3], getAlfad(SC[3], SC[0]) - kHalfPi * b, f);
    double a = getAlfad(C[0], C[3]);
    // Handles at the thirds between the two corners keep the side straight after the swing.
    setHandle(7, polar(C[0], a, f / 3));
    setHandle(6, polar(C[3], a + double(pi), f / 3));
    // The place corner 1 will take further down. The arm at corner 0 needs the new top width
    // already, while C[1] still holds the old position. For a 300 square at bend 1 that width is
    // 900, giving an arm of 600.
    const _vec2d C1p = polar(C[2], getAlfad(SC[2], SC[1]) + kHalfPi * b, getgipd(SC[2], SC[1]));
    setHandle(0, arm(0, 0, -1, getgipd(C[0], C1p), true));
    const double f2 = getgipd(SC[2], SC[1]);
    C[1] = polar(C[2], getAlfad(SC[2], SC[1]) + kHalfPi * b, f2);
    a = getAlfad(C[1], C[2]);
    setHandle(2, polar(C[1], a, f2 / 3));
    setHandle(3, polar(C[2], a + double(pi), f2 / 3));
    setHandle(1, arm(1, 1, +1, getgipd(C[0], C[1]), true));
    const double E = getgipd(SC[2], SC[3]);
    // The bottom corners did not move, so these arms grow from their start length towards two
    // thirds of the unchanged edge.
    setHandle(4, arm(2, 4, +1, E, false));
    setHandle(5, arm(3, 5, -1, E, false));
  } else {
    const double E = getgipd(SC[0], SC[1]);
    setHandle(0, arm(0, 0, -1, E, false));
    setHandle(1, arm(1, 1, +1, E, false));
    const double f = getgipd(SC[1], SC[2]);
    C[2] = polar(C[1], getAlfad(SC[1], SC[2]) + kHalfPi * b, f);
    double a = getAlfad(C[2], C[1]);
    setHandle(3, polar(C[2], a, f / 3));
    setHandle(2, polar(C[1], a + double(pi), f / 3));
    // Corner 3 worked out ahead of its move, for the same reason as the look-ahead in the other
    // branch: the arm at corner 2 needs the new bottom width.
    const _vec2d C3p = polar(C[0], getAlfad(SC[0], SC[3]) - kHalfPi * b, getgipd(SC[0], SC[3]));
    setHandle(4, arm(2, 4, +1, getgipd(C[2], C3p), true));
    const double f2 = getgipd(SC[0], SC[3]);
    C[3] = polar(C[0], getAlfad(SC[0], SC[3]) - kHalfPi * b, f2);
    a = getAlfad(C[0], C[3]);
    setHandle(7, polar(C[0], a, f2 / 3));
    setHandle(6, polar(C[3], a + double(pi), f2 / 3));
    setHandle(5, arm(3, 5, -1, getgipd(C[2], C[3]), true));
  }
  // Runs after both branches, when corners and edge handles are final.
  straightenColumns(*this);
}
