// Draws the program's cursor pictures: 32 x 32 RGBA PNGs with transparent
// backgrounds, white shapes with a black outline. One unit of a picture is
// one pixel here and 1/32 of the drawn cursor, the unit of the hot spots the
// program subtracts, so every shape places its hot point at the pixel the
// program expects.
//
// Usage: cursor_gen <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "stb_image_write.h"

namespace {

constexpr int kSide = 32;
constexpr float kOutline = 1.3f;  // black rim around every white shape
// 4 x 4 samples give 16 for each pixel, so an edge can take 17 levels of opacity. The cost grows
// with the square of this number.
constexpr int kSamples = 4;       // per axis, for smooth edges

// A point or a vector in picture units, with x to the right and y downward, as the rows of the PNG
// run. Angles therefore grow clockwise on the screen.
struct P {
  float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, float k) { return {a.x * k, a.y * k}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float len(P a) { return std::sqrt(dot(a, a)); }

// A shape is a signed distance: negative inside.
using Shape = std::function<float(P)>;

// A line of half-width r with round ends. The point is projected on the line and t is held to
// 0..1, so beyond an end the distance is measured to that end: with a (0, 0), b (10, 0) and r 1,
// the point (12, 0) has t 1.2, held to 1, and distance 2 - 1 = 1.
Shape segment(P a, P b, float r) {
  return [=](P p) {
    const P ab = b - a;
    const float l2 = dot(ab, ab);
    // When both ends coincide l2 is 0 and the division would fail; t 0 then makes the segment a
    // disc.
    const float t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return len(p - (a + ab * t)) - r;
  };
}

Shape disc(P c, float r) {
  return [=](P p) { return len(p - c) - r; };
}

// r is the radius of the middle of the band and w is half its width, so a ring of 8 and 0.8 covers
// radii 7.2 to 8.8.
Shape ring(P c, float r, float w) {
  return [=](P p) { return std::fabs(len(p - c) - r) - w; };
}

// The size of the distance comes from the nearest edge and its sign from an even-odd count, so the
// points may run in either direction. The points are captured by value, which lets the shape
// outlive the caller's list.
Shape polygon(std::vector<P> pts) {
  return [=](P p) {
    float d = 1e9f;
    bool inside = false;
    // j starts at the last point, so the edge that closes the outline is included. An empty list
    // makes no pass and leaves 1e9, which is outside everywhere.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const P a = pts[j], b = pts[i];
      d = std::min(d, segment(a, b, 0)(p));
      // Flips the state for each edge crossed by a ray going right from p. The first test holds
      // only when the ends lie on different sides of p.y, so a.y - b.y can't be 0 in the division
      // after it.
      if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
        inside = !inside;
    }
    return inside ? -d : d;
  };
}

Shape box(float x1, float y1, float x2, float y2) {
  return polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// The nearest part wins, so the black rim runs around the union and not around each part: where
// one part's rim falls inside another, the negative distance keeps it white.
Shape unite(std::vector<Shape> parts) {
  return [=](P p) {
    float d = 1e9f;
    for (const Shape& s : parts) d = std::min(d, s(p));
    return d;
  };
}

// An arrow head of length l and half-width hw at tip, pointing along dir.
Shape head(P tip, P dir, float l, float hw) {
  // The direction is brought to unit length, so its own length doesn't matter, but it must not be
  // zero. Tip (10, 0), direction (1, 0), l 5 and hw 3 give the base corners (5, 3) and (5, -3).
  const float n = len(dir);
  const P u{dir.x / n, dir.y / n}, v{-u.y, u.x};
  const P base = tip - u * l;
  return polygon({tip, base + v * hw, base - v * hw});
}

// A shaft from a to b with heads at both ends.
Shape doubleArrow(P a, P b) {
  // The shaft is cut back by a fifth at each end so that its round ends stay behind the tips. From
  // x 2 to 24 it runs from 6.4 to 19.6, and the 5 long heads cover 2 to 7 and 19 to 24, so they
  // join; on a much longer arrow a gap would open.
  return unite({segment(a + (b - a) * 0.2f, b - (b - a) * 0.2f, 1.0f), head(a, a - b, 5, 3.8f),
                head(b, b - a, 5, 3.8f)});
}

// The interface arrow with its tip at (x, y).
Shape pointer(float x, float y, float k = 1) {
  // The scale k works from the tip, so the hot point stays at (x, y) at every size. With (1.2,
  // 1.2) and 0.8 the lowest corner lands at (7.6, 19.2).
  auto at = [=](float px, float py) { return P{x + px * k, y + py * k}; };
  return polygon({at(0, 0), at(0, 19), at(4.5f, 14.8f), at(8, 22.5f), at(11, 21.2f),
                  at(7.6f, 13.6f), at(13.6f, 13.6f)});
}

// The sign reaches 4 + 1 = 5 from its centre, and 6.3 with the rim, so a centre at 25 still fits
// within the 32 pixels.
Shape plusSign(P c) { return unite({segment(c - P{4, 0}, c + P{4, 0}, 1), segment(c - P{0, 4}, c + P{0, 4}, 1)}); }
Shape minusSign(P c) { return segment(c - P{4, 0}, c + P{4, 0}, 1); }
Shape multSign(P c) {
  // The second segment's offset has a negative y, which makes it the rising diagonal across the
  // first.
  return unite({segment(c - P{3, 3}, c + P{3, 3}, 1), segment(c - P{3, -3}, c + P{3, -3}, 1)});
}

Shape dashedRect(float x1, float y1, float x2, float y2) {
  std::vector<Shape> dashes;
  // Dashes are 2 long and start every 4. The last is cut at the far side: from 16 to 29 they start
  // at 16, 20, 24 and 28, and the last ends at 29 and not 30.
  for (float x = x1; x < x2; x += 4) {
    const float e = std::min(x + 2, x2);
    dashes.push_back(segment({x, y1}, {e, y1}, 0.6f));
    dashes.push_back(segment({x, y2}, {e, y2}, 0.6f));
  }
  for (float y = y1; y < y2; y += 4) {
    const float e = std::min(y + 2, y2);
    dashes.push_back(segment({x1, y}, {x1, e}, 0.6f));
    dashes.push_back(segment({x2, y}, {x2, e}, 0.6f));
  }
  return unite(dashes);
}

Shape crosshair(P c) {
  // The arms begin 2 away from the centre, so no white covers the hot point; the round end of 0.7
  // and the rim of 1.3 bring the black just up to it.
  return unite({segment(c - P{7, 0}, c - P{2, 0}, 0.7f), segment(c + P{2, 0}, c + P{7, 0}, 0.7f),
                segment(c - P{0, 7}, c - P{0, 2}, 0.7f), segment(c + P{0, 2}, c + P{0, 7}, 0.7f)});
}

// The lasso: a loop above and right of the hot point and the rope down to it.
Shape lasso() {
  // The rope ends at (7.5, 21.5), as in polyLasso, and the ring of select_lassop_end.png is
  // centred there too. Move these together.
  return unite({ring({17, 10}, 8, 0.8f), segment({11, 15}, {9, 19}, 0.8f),
                segment({9, 19}, {7.5f, 21.5f}, 0.8f)});
}

Shape polyLasso() {
  return unite({segment({10, 15}, {14, 3}, 0.8f), segment({14, 3}, {27, 6}, 0.8f),
                segment({27, 6}, {24, 16}, 0.8f), segment({24, 16}, {10, 15}, 0.8f),
                segment({10, 15}, {7.5f, 21.5f}, 0.8f)});
}

Shape wand() {
  std::vector<P> star;
  // Ten corners, 36 degrees apart, alternate between radius 6 and 2.4 to make a five-pointed star.
  // The quarter turn taken off puts corner 0 straight up, at (11, 5).
  for (int i = 0; i < 10; ++i) {
    const float a = float(i) * 3.14159265f / 5 - 3.14159265f / 2;
    const float r = i % 2 ? 2.4f : 6.0f;
    star.push_back({11 + r * std::cos(a), 11 + r * std::sin(a)});
  }
  return unite({polygon(star), segment({15, 15}, {27, 27}, 1.6f)});
}

Shape eyedropper() {
  return unite({segment({1.5f, 30.5f}, {17, 15}, 1.3f), segment({14, 12}, {20, 18}, 1.6f),
                disc({22.5f, 9.5f}, 4.5f)});
}

Shape scissors() {
  // The blades share the point (1, 1), and the two halves mirror each other across the diagonal,
  // with x and y swapped.
  return unite({segment({1, 1}, {16, 12}, 1.1f), segment({1, 1}, {12, 16}, 1.1f),
                ring({20, 15}, 3.6f, 1.0f), ring({15, 20}, 3.6f, 1.0f)});
}

Shape moveCross(P c) {
  return unite({doubleArrow(c - P{8, 0}, c + P{8, 0}), doubleArrow(c - P{0, 8}, c + P{0, 8})});
}

Shape bucket(P c) {
  return unite({polygon({c + P{-6, -2}, c + P{2, -8}, c + P{8, 0}, c + P{0, 6}}),
                ring(c + P{-1, -5}, 3, 0.6f)});
}

Shape hand() {
  // Neighbouring fingers overlap slightly: the first ends at 9 + 2.1 = 11.1 and the second begins
  // at 12.8 - 1.9 = 10.9. That leaves no black line between them, and the polygon joins them below
  // as the palm.
  return unite({segment({9, 2.5f}, {9, 14}, 2.1f), segment({12.8f, 10}, {12.8f, 15}, 1.9f),
                segment({16.4f, 11}, {16.4f, 16}, 1.9f), segment({19.8f, 12.5f}, {19.8f, 17}, 1.8f),
                segment({4, 16}, {7, 20}, 1.8f),
                polygon({{7, 13}, {21.6f, 14}, {21, 23}, {17, 28}, {10, 28}, {6, 21}})});
}

Shape beam(float x, float y, float half) {
  return unite({segment({x, y - half}, {x, y + half}, 0.8f),
                segment({x - 3, y - half}, {x + 3, y - half}, 0.8f),
                segment({x - 3, y + half}, {x + 3, y + half}, 0.8f)});
}

Shape rotation() {
  std::vector<Shape> arc;
  // 28 chords of 0.19 radians cover 5.32, about 305 degrees, which leaves the opening for the
  // head. Each chord starts where the one before ended, so the arc has no breaks.
  for (int i = 0; i < 28; ++i) {
    const float a0 = 0.35f + i * 0.19f, a1 = a0 + 0.19f;
    arc.push_back(segment({15 + 9 * std::cos(a0), 15 + 9 * std::sin(a0)},
                          {15 + 9 * std::cos(a1), 15 + 9 * std::sin(a1)}, 1.0f));
  }
  // The head sits at the start of the arc. Its direction is the tangent toward smaller angles, so
  // it points away from the drawn arc into the opening.
  arc.push_back(head({15 + 9 * std::cos(0.35f), 15 + 9 * std::sin(0.35f)},
                     {std::sin(0.35f), -std::cos(0.35f)}, 5, 4));
  arc.push_back(disc({15, 15}, 1.6f));
  return unite(arc);
}

Shape zoom() {
  // The handle starts about 6.4 from the lens centre, within the ring's band of 4.9 to 7.1, so the
  // two touch without the handle entering the glass.
  return unite({ring({8, 8}, 6, 1.1f), segment({12.5f, 12.5f}, {24, 24}, 2.0f)});
}

// The drawing aids' cursors. A handle under the pointer: a small square
// with the four move arrows through it.
Shape aidHandle() {
  const P c{16, 16};
  return unite({doubleArrow(c - P{13, 0}, c + P{13, 0}), doubleArrow(c - P{0, 13}, c + P{0, 13}),
                box(13, 13, 19, 19)});
}

// Turning the perspective: an arc with a head at each end over the handle.
Shape aidTurn() {
  const P c{16, 19};
  // The angles lie 1.16 to each side of 4.71, which is straight up with y downward, so the arc
  // stands symmetrically above the handle.
  const float r = 10, a0 = 3.55f, a1 = 5.87f;
  std::vector<Shape> parts;
  const int steps = 16;
  for (int i = 0; i < steps; ++i) {
    // Both ends are computed from a0 and the step number and not by adding up steps, so the last
    // piece ends at a1, where the second head is placed.
    const float t0 = a0 + (a1 - a0) * float(i) / steps, t1 = a0 + (a1 - a0) * float(i + 1) / steps;
    parts.push_back(segment(c + P{r * std::cos(t0), r * std::sin(t0)}, c + P{r * std::cos(t1), r * std::sin(t1)}, 0.9f));
  }
  parts.push_back(head(c + P{r * std::cos(a0), r * std::sin(a0)}, {-std::sin(a0), std::cos(a0)}, 4.5f, 3.5f));
  parts.push_back(head(c + P{r * std::cos(a1), r * std::sin(a1)}, {std::sin(a1), -std::cos(a1)}, 4.5f, 3.5f));
  parts.push_back(ring(c, 2.2f, 0.6f));
  return unite(parts);
}

// The quick ruler: a cross-hair and a straight edge with ticks.
Shape quickRuler() {
  std::vector<Shape> parts = {crosshair({8, 8}), segment({13, 29}, {29, 13}, 0.8f)};
  for (int i = 0; i < 4; ++i) {
    // The tick feet, (15, 27) to (27, 15), lie on the edge's own line, where x + y is 42. A change
    // to the edge must move them too.
    const P at{15 + 4.0f * float(i), 27 - 4.0f * float(i)};
    parts.push_back(segment(at, at + P{-2.5f, -2.5f}, 0.6f));
  }
  return unite(parts);
}

// The quick selector of saved aid states: the arrow and a short list.
Shape stateSelector() {
  return unite({pointer(1.2f, 1.2f, 0.8f), segment({17, 18}, {29, 18}, 0.7f),
                segment({17, 23}, {29, 23}, 1.2f), segment({17, 28}, {29, 28}, 0.7f)});
}

// Adds a selection mode's sign to a cursor: 1 plus, 2 minus, 3 times. Another number returns the
// base unchanged.
Shape withSign(Shape base, int sign, P at) {
  switch (sign) {
    case 1: return unite({base, plusSign(at)});
    case 2: return unite({base, minusSign(at)});
    case 3: return unite({base, multSign(at)});
    default: return base;
  }
}

// Samples the shape over each pixel and turns the counts into a grey and an opacity. A failed
// write is reported here and returned as false, so the caller need not print it.
bool writePicture(const std::string& folder, const char* name, const Shape& shape) {
  // Starts fully transparent, so the pixels skipped below need no writing.
  std::vector<unsigned char> rgba(kSide * kSide * 4, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int inner = 0, outer = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const P p{x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples};
          const float d = shape(p);
          if (d <= 0) ++inner;
          // The rim takes in the white area as well, so inner never exceeds outer and the grey
          // stays within 255.
          if (d <= kOutline) ++outer;
        }
      unsigned char* px = &rgba[(y * kSide + x) * 4];
      // Besides saving work, this keeps the division by outer below from meeting 0.
      if (outer == 0) continue;
      // The grey is the white share of the covered samples only, and coverage goes into alpha
      // alone, so transparent parts don't darken an edge. With outer 8 and inner 2, the grey is 63
      // and the alpha 127.
      const unsigned char grey = (unsigned char)(255 * inner / outer);
      px[0] = px[1] = px[2] = grey;
      px[3] = (unsigned char)(255 * outer / (kSamples * kSamples));
    }
  const std::string path = folder + "/" + name;
  if (!stbi_write_png(path.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4)) {
    std::fprintf(stderr, "cursor_gen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The folder must already exist, as nothing here creates it. Exit code 2 means wrong arguments and
// 1 that at least one picture could not be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cursor_gen <output folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  struct Picture {
    const char* name;
    Shape shape;
  };
  const P corner{25, 7};  // where the +, - and x of the selection modes sit
  // The lasso pictures carry their sign at (25, 25) and not at corner, because the loop reaches x
  // 25.8 near the top right and would run into it.
  const std::vector<Picture> pictures = {
      {"main.png", pointer(1.5f, 1.2f)},
      {"hand.png", hand()},
      {"resize_ltrb.png", doubleArrow({2.5f, 2.5f}, {17.5f, 17.5f})},
      {"wnd_zoom.png", unite({doubleArrow({7, 7}, {25, 25}), box(13, 13, 19, 19)})},
      {"resize_lr.png", doubleArrow({2, 5}, {24, 5})},
      {"resize_tb.png", doubleArrow({5, 2}, {5, 24})},
      {"color_picker.png", eyedropper()},
      {"color_picker2.png", unite({eyedropper(), ring({25, 25}, 4, 0.8f)})},
      {"layer_move.png", unite({pointer(1.2f, 1.2f, 0.8f), moveCross({22, 22})})},
      {"fill.png", unite({bucket({16, 16}), segment({8, 12}, {7.3f, 24.3f}, 1.2f)})},
      {"wizard.png", wand()},
      {"wizardplus.png", withSign(wand(), 1, corner)},
      {"wizardminus.png", withSign(wand(), 2, corner)},
      {"wizardmult.png", withSign(wand(), 3, corner)},
      {"resize_lbrt.png", doubleArrow({2.5f, 17.5f}, {17.5f, 2.5f})},
      {"rotation.png", rotation()},
      {"select_rect.png", unite({crosshair({8, 8}), dashedRect(15, 15, 29, 26)})},
      {"select_rect_minus.png",
       withSign(unite({crosshair({8, 8}), dashedRect(15, 15, 29, 26)}), 2, corner)},
      {"select_rect_plus.png",
       withSign(unite({crosshair({8, 8}), dashedRect(15, 15, 29, 26)}), 1, corner)},
      {"select_rect_mult.png",
       withSign(unite({crosshair({8, 8}), dashedRect(15, 15, 29, 26)}), 3, corner)},
      {"select_lasso.png", lasso()},
      {"select_lasso_minus.png", withSign(lasso(), 2, {25, 25})},
      {"select_lasso_plus.png", withSign(lasso(), 1, {25, 25})},
      {"select_lasso_mult.png", withSign(lasso(), 3, {25, 25})},
      {"select_lassop.png", polyLasso()},
      {"select_lassop_minus.png", withSign(polyLasso(), 2, {25, 25})},
      {"select_lassop_plus.png", withSign(polyLasso(), 1, {25, 25})},
      {"select_lassop_mult.png", withSign(polyLasso(), 3, {25, 25})},
      {"select_lassop_end.png", unite({polyLasso(), ring({7.5f, 21.5f}, 3, 0.7f)})},
      {"zoom.png", zoom()},
      {"disable.png",
       unite({pointer(1.2f, 1.2f, 0.8f), ring({22, 22}, 6, 1.0f),
              segment({18, 26}, {26, 18}, 1.0f)})},
      {"scissors.png", scissors()},
      {"wndfill.png", unite({pointer(1.2f, 1.2f, 0.8f), bucket({23, 22})})},
      {"duplicate.png",
       unite({pointer(1.2f, 1.2f, 0.8f), segment({17, 17}, {29, 17}, 0.7f),
              segment({29, 17}, {29, 29}, 0.7f), segment({29, 29}, {17, 29}, 0.7f),
              segment({17, 29}, {17, 17}, 0.7f), plusSign({23, 23})})},
      {"beam.png", beam(10, 10, 8)},
      {"select_move.png",
       unite({pointer(1.2f, 1.2f, 0.8f), dashedRect(16, 16, 29, 28)})},
      {"text.png", unite({beam(10, 16, 12), box(17, 4, 29, 7), segment({23, 5}, {23, 16}, 1.4f)})},
      {"scroller.png", unite({pointer(1.2f, 1.2f, 0.8f), doubleArrow({22, 12}, {22, 30})})},
      {"aid_handle.png", aidHandle()},
      {"aid_turn.png", aidTurn()},
      {"quick_ruler.png", quickRuler()},
      {"state_selector.png", stateSelector()},
  };
  bool ok = true;
  // writePicture stands before ok in the condition, so after one failure the remaining pictures
  // are still written.
  for (const Picture& p : pictures) ok = writePicture(out, p.name, p.shape) && ok;
  return ok ? 0 : 1;
}
