#version 150
// The blur dab's passes. "flag" 0 shrinks the canvas grabbed under the dab:
// each texel the mean of the step x step texels of the level before it
// that lie inside its first "inside" texels per side (the level is read
// from "blendTexture", never the texture written). "flag" 1 draws the dab's
// picture over the dab box into the stroke engine's current blur texture:
// the shrunk canvas scaled back up to the box, mixed with the previous
// dab's picture by the hale and with the brush colour by the colour
// amount. The dab program paints from it, and the next blur dab carries it
// on. Its colours are straight (not premultiplied), 0..1.
in vec2 texCoords;
out vec4 fragColor;

// The shrunk canvas at the texture's origin, size x size texels, each the
// colour under the dab times its weight, with the weight in alpha.
uniform sampler2D blendTexture;
// The previous dab's picture, oldputw x oldputw texels.
uniform sampler2D blurTexture;
uniform int flag;
uniform int step, inside;
uniform float size;     // side of the shrunk picture
uniform float putw;     // side of this dab's box
uniform float oldputw;  // side of the previous dab's box
uniform float texsize;
uniform int blur0fl;
uniform float brush_hale_cur;
uniform int brush_pickunder;
uniform float brush_coloramount_cur;
uniform vec4 brush_curcolor;
uniform vec4 maincolor;
uniform int dilurfl;
uniform int brush_dirty;
uniform float brush_dirtystrength_cur;  // above 1: the dirt is not renewed on this dab
uniform int fillWhileFl;                // the brush is refilled with the main colour
uniform int thst;                       // the stroke's first blur dab

int n;  // texels of the shrunk picture per side; the last may be partial

bool valid(ivec2 q) {
  return q.x >= 0 && q.y >= 0 && q.x < n && q.y < n &&
         texelFetch(blendTexture, q, 0).a > 0.5 / 65535.0;
}

// The share of a cell's pixels inside the pick-up disc, the circle the dab
// box is drawn around: the grab leaves the pixels outside it empty, and a
// cell's alpha is the mean over the pixels picked up from, not all of them.
float coverage(ivec2 q) {
  float a = putw / size;
  vec2 lo = vec2(q) * a, hi = min(lo + a, vec2(putw));
  float R = putw * 0.5, inside = 0.0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      vec2 d = lo + (vec2(i, j) + 0.5) * (hi - lo) * 0.25 - vec2(R);
      if (dot(d, d) < R * R) inside += 1.0;
    }
  return inside / 16.0;
}

// A cell's colour times its alpha, and its alpha: the interpolation below
// weighs colours by their alpha, so that an empty neighbour lowers the
// alpha without darkening the colour the brush then carries on.
vec4 cell(ivec2 q) {
  vec4 t = texelFetch(blendTexture, q, 0);
  if (!(t.a > 0.5 / 65535.0)) return vec4(0.0);
  float c = coverage(q);
  float a = c > 0.0 ? min(t.a / c, 1.0) : t.a;
  return vec4(t.rgb / t.a * a, a);
}

// The row through centre cell c: its left and right neighbours by the
// position fx inside c, each replaced by c where it is missing or empty.
vec4 rowMix(ivec2 c, float fx) {
  vec4 cc = cell(c);
  ivec2 l = c - ivec2(1, 0), r = c + ivec2(1, 0);
  vec4 lc = valid(l) ? cell(l) : cc;
  vec4 rc = valid(r) ? cell(r) : cc;
  return (lc * (1.0 - fx) + rc * fx + cc) * 0.5;
}

void shrink() {
  ivec2 base = ivec2(floor(gl_FragCoord.xy)) * step;
  vec4 sum = vec4(0.0);
  float count = 0.0;
  for (int j = 0; j < step; ++j)
    for (int i = 0; i < step; ++i) {
      ivec2 p = base + ivec2(i, j);
      if (p.x >= inside || p.y >= inside) continue;
      sum += texelFetch(blendTexture, p, 0);
      count += 1.0;
    }
  fragColor = count > 0.0 ? sum / count : vec4(0.0);
}

void main() {
  if (flag == 0) {
    shrink();
    return;
  }
  if (fillWhileFl == 1) {
    fragColor = vec4(maincolor.rgb, 1.0);
    return;
  }
  vec2 pix = floor(gl_FragCoord.xy);

  // The canvas colour at this pixel: the cells interpolated, as the CPU
  // blur grid paints between its quads.
  n = max(int(ceil(size - 0.001)), 1);
  // Cell positions follow what each cell gathered: the passes reduced the
  // box by putw / size pixels per cell.
  vec2 f = (pix + 0.5) / putw * size;
  ivec2 c = clamp(ivec2(floor(f)), ivec2(0), ivec2(n - 1));
  vec2 fr = clamp(f - vec2(c), 0.0, 1.0);
  vec4 M = rowMix(c, fr.x);
  ivec2 up = c - ivec2(0, 1), down = c + ivec2(0, 1);
  vec4 T = valid(up) ? rowMix(up, fr.x) : M;
  vec4 B = valid(down) ? rowMix(down, fr.x) : T;
  vec4 v = (T * (1.0 - fr.y) + B * fr.y + M) * 0.5;
  float m = v.a;
  vec3 colour = m > 0.0 ? clamp(v.rgb / m, 0.0, 1.0) : vec3(0.0);

  // What the brush carries from the previous dab (or, for a brush that
  // keeps its dirt, from the previous stroke).
  float h = brush_hale_cur;
  bool carriedValid = false;
  vec4 carried = vec4(colour, m);
  if ((thst == 0 || brush_dirty == 1) && h < 0.99) {
    vec2 q = clamp(floor((pix + 0.5) / putw * oldputw), vec2(0.0), vec2(max(oldputw - 1.0, 0.0)));
    carried = texelFetch(blurTexture, ivec2(q), 0);
    carriedValid = true;
    if (brush_dirtystrength_cur <= 1.0)
      carried = carried * (1.0 - brush_dirtystrength_cur) + brush_curcolor * brush_dirtystrength_cur;
    if (m == 0.0 && dilurfl == 0 && brush_dirty == 0) {
      // Nothing under the dab to smear into: it stays empty.
      fragColor = vec4(colour, 0.0);
      return;
    }
  }
  float F = carriedValid ? carried.a : m;
  if (!carriedValid) carried = vec4(colour, m);
  if (m < 0.001)
    colour = carried.rgb;
  else
    colour = colour * h + (F < 0.001 ? colour : carried.rgb) * (1.0 - h);
  float a = (1.0 - h) * F + m * h;

  float L = brush_coloramount_cur;
  if (a != 0.0) {
    if (brush_curcolor.a > 0.001) colour = colour * (1.0 - L) + brush_curcolor.rgb * L;
    a = a * (1.0 - L) + L * brush_curcolor.a;
  } else {
    colour = brush_curcolor.rgb;
    a = L * brush_curcolor.a;
  }
  fragColor = vec4(clamp(colour, 0.0, 1.0), clamp(a, 0.0, 1.0));
}
