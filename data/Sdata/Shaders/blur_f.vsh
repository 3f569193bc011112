#version 150
// The blur dab's passes. "flag" 4 gathers the canvas grabbed under the dab
// into the blur grid's cells, a row at a time: for each row of the grab,
// the sums of the grab's columns that each column of quads gathers (and,
// past them, the counts of the pixels summed, then the whole row's sum and
// count). "flag" 3 forms, in one texel, what the brush holds over the
// whole dab, carried on from the previous dab by the hale. "flag" 2 sums
// those rows into the blur grid's quads, each mixed with what the quad the
// previous dab left at the same place of its grid carried, by the hale.
// "flag" 1 draws the dab's picture over the dab box into the stroke
// engine's current blur texture: the quads with the dab's own colour mixed
// in, interpolated as the CPU blur grid paints between its quads. The dab program paints
// from it. Its colours are straight (not premultiplied), 0..1.
in vec2 texCoords;
out vec4 fragColor;

// The canvas grabbed under the dab at the texture's origin, each texel the
// colour under the dab times its weight, with the weight in alpha.
uniform sampler2D blendTexture;
// The previous dab's picture, oldputw x oldputw texels.
uniform sampler2D blurTexture;
uniform int flag;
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
uniform float brush_blending_cur;
uniform int brush_dirty;
uniform float brush_dirtystrength_cur;  // above 1: the dirt is not renewed on this dab
uniform int fillWhileFl;                // the brush is refilled with the main colour
// A brush that picks up the whole picture starts its stroke loaded with
// the main colour: its quads hold that, whatever lies under them, until
// the stroke is past its first points.
uniform int loaded;
uniform int thst;                       // the stroke's first blur dab

// The blur grid: `quads` x `quads` squares over the dab's `span`, as the
// CPU blur grid lies over the dab. Quads of this size carry the paint on
// from dab to dab: a quad that picked up any paint at all carries what the
// brush holds across its whole width.
uniform int quads;
uniform float span;
// The grab's columns [x, y) and rows [z, w) that quad column (row) i
// gathers, in texel i: the CPU's own cells, less the pixels outside the
// canvas.
uniform sampler2D cellTexture;
// Each grab row's sums per column of quads (texels 0 .. quads - 1), its
// counts (quads .. 2 quads - 1, in red) and the row's whole sum and count.
uniform sampler2D rowTexture;
// A round dab gathers only its pick-up disc: grab texel t is box offset
// t + discbase from the dab's whole pixel, and lies in the disc when
// (offset + 1 - discfrac) squared is below discreach, as the CPU has it.
uniform int disc;
uniform ivec2 discbase;
uniform vec2 discfrac;
uniform float discreach;
// Where "countmask" is 1, the grab texels that count are those "countTexture"
// holds at 1: a selection keeps the others out.
uniform int countmask;
uniform sampler2D countTexture;
// Where texel t of the dab's picture lies on the grid: t + putat. The
// picture covers the dab program's box, which for a form starts before
// the pick-up box.
uniform vec2 putat;
uniform int past;      // the stroke is past its first points: the brush carries paint
// The previous dab's quads, oldquads per side (0 none): the colour and
// alpha each carries on, before its dab's colour was mixed in, the alpha
// -1 where a quad lay outside the dab and held nothing.
uniform sampler2D quadTexture;
uniform int oldquads;

// The paint the brush holds over the whole dab (straight colour and
// alpha; alpha -1 when it holds none yet) in texel 0 and the dab's brush
// colour in texel 1: the previous dab's or, in the grid pass, this dab's,
// and the previous dab's in "lastReservoir".
uniform sampler2D reservoirTexture;
uniform sampler2D lastReservoir;

bool picked(ivec2 t) {
  if (disc == 0) return true;
  vec2 d = vec2(t + discbase) + 1.0 - discfrac;
  return d.x * d.x + d.y * d.y < discreach;
}

// Flag 4: texel (c, y) of the row texture.
void gatherRow() {
  ivec2 o = ivec2(floor(gl_FragCoord.xy));
  int j = o.x < quads ? o.x : o.x - quads;
  int x0, x1;
  if (j < quads) {
    vec4 cx = texelFetch(cellTexture, ivec2(j, 0), 0);
    x0 = int(cx.x);
    x1 = int(cx.y);
  } else {
    x0 = int(texelFetch(cellTexture, ivec2(0), 0).x);
    x1 = int(texelFetch(cellTexture, ivec2(quads - 1, 0), 0).y);
  }
  bool sums = o.x < quads || o.x == 2 * quads;
  vec4 sum = vec4(0.0);
  float count = 0.0;
  for (int x = x0; x < x1; ++x) {
    if (!picked(ivec2(x, o.y))) continue;
    if (countmask == 1 && texelFetch(countTexture, ivec2(x, o.y), 0).r < 0.5) continue;
    if (sums) sum += texelFetch(blendTexture, ivec2(x, o.y), 0);
    count += 1.0;
  }
  fragColor = sums ? sum : vec4(count, 0.0, 0.0, 0.0);
}

// The mean of the picture under the pick-up disc mixed into what the
// brush held by the hale, as the colour pick-up's reservoir does.
vec4 reservoir() {
  vec4 sum = vec4(0.0);
  float count = 0.0;
  int y0 = int(texelFetch(cellTexture, ivec2(0), 0).z);
  int y1 = int(texelFetch(cellTexture, ivec2(quads - 1, 0), 0).w);
  for (int y = y0; y < y1; ++y) {
    sum += texelFetch(rowTexture, ivec2(2 * quads, y), 0);
    count += texelFetch(rowTexture, ivec2(2 * quads + 1, y), 0).r;
  }
  vec4 held = texelFetch(reservoirTexture, ivec2(0), 0);
  bool valid = held.a >= 0.0 && (thst == 0 || brush_dirty == 1);
  if (count == 0.0) return vec4(held.rgb, -1.0);
  vec3 avg = sum.a > 0.0 ? sum.rgb / sum.a : vec3(0.0);
  float m = sum.a / count;
  if (!valid) held = vec4(avg, m);
  float u = held.a;
  float H = brush_hale_cur;
  if (m >= 0.001) held.rgb = avg * H + (u >= 0.001 ? held.rgb : avg) * (1.0 - H);
  held.a = m * H + u * (1.0 - H);
  return held;
}

// The brush colour of this dab, formed in the reservoir pass: a brush that
// picks up the whole picture takes on, past its stroke's first dab, what
// it held after the previous one, keeping its own alpha.
vec4 brushNow() {
  vec4 held = texelFetch(reservoirTexture, ivec2(0), 0);
  if (brush_pickunder == 1 && thst == 0 && held.a >= 0.0) return vec4(held.rgb, brush_curcolor.a);
  return brush_curcolor;
}
// The brush colour of this dab and of the previous one, in the grid pass.
vec4 brushColour() {
  return brush_pickunder == 1 ? texelFetch(reservoirTexture, ivec2(1, 0), 0) : brush_curcolor;
}
vec4 lastBrushColour() {
  return brush_pickunder == 1 ? texelFetch(lastReservoir, ivec2(1, 0), 0) : brush_curcolor;
}

// The dab's own colour from what the brush holds: the brush colour mixed
// in by the colour amount.
vec4 dabColour() {
  vec4 held = texelFetch(reservoirTexture, ivec2(0), 0);
  vec4 bc = brushColour();
  float ra = max(held.a, 0.0);
  float k = brush_coloramount_cur, ba = bc.a;
  if (ra < 0.001) return vec4(bc.rgb, ba * k);
  if (ba > 0.001) return vec4(held.rgb * (1.0 - k) + bc.rgb * k, ba * k + (1.0 - k) * ra);
  return vec4(held.rgb, ba * k + (1.0 - k) * ra);
}

struct Quad {
  vec4 c;       // straight colour and alpha after the mixing
  bool valid;   // the quad lies under the dab or holds paint
};

float quadSide() { return span / float(quads); }

// Where texel p of the dab's picture lies on the grid, in quads, measured
// as the CPU measures it.
vec2 quadPos(vec2 p) { return ((p + putat) / span) * float(quads); }

Quad quadAt(ivec2 j) {
  Quad q;
  q.valid = false;
  q.c = vec4(0.0);
  if (j.x < 0 || j.y < 0 || j.x >= quads || j.y >= quads) return q;
  // The grab rows of the quad's row, each row's sum over its columns.
  vec2 rows = texelFetch(cellTexture, ivec2(j.y, 0), 0).zw;
  vec4 sum = vec4(0.0);
  float count = 0.0;
  for (int y = int(rows.x); y < int(rows.y); ++y) {
    sum += texelFetch(rowTexture, ivec2(j.x, y), 0);
    count += texelFetch(rowTexture, ivec2(quads + j.x, y), 0).r;
  }
  // The mean colour, weighted by alpha, and the mean alpha of the pixels
  // picked up from.
  float m = count > 0.0 ? min(sum.a / count, 1.0) : 0.0;
  vec3 colour = sum.a > 0.0 ? clamp(sum.rgb / sum.a, 0.0, 1.0) : vec3(0.0);
  q.valid = count > 0.0;
  if (loaded == 1) {
    colour = maincolor.rgb;
    m = 1.0;
    q.valid = true;
  }
  // Mixing with the layer, what the quad picked up weighs by the brush's
  // blending.
  if (dilurfl == 1) m *= 0.5 + 0.5 * brush_blending_cur;

  // What the brush carries here from the previous dab (or, for a brush
  // that keeps its dirt, from the previous stroke): the previous picture at
  // the same place of its box.
  float h = brush_hale_cur;
  bool carriedValid = false;
  vec4 carried = vec4(colour, m);
  if (((thst == 0 && past == 1) || brush_dirty == 1) && h < 0.99) {
    if (oldquads > 0) {
      // The previous dab's quad at the same place of its grid.
      vec2 at = clamp(floor(vec2(j) * float(oldquads) / float(quads) + 0.5), vec2(0.0),
                      vec2(float(oldquads - 1)));
      // It holds what that quad carried on, before its dab's colour was
      // mixed in.
      carried = texelFetch(quadTexture, ivec2(at), 0);
      carried.a = max(carried.a, 0.0);
    } else {
      // Or, with no grid before it (a dirty brush's new stroke), the
      // previous picture there.
      vec2 mid = (vec2(j) + 0.5) * quadSide() - putat;
      vec2 at = clamp(floor((mid + 0.5) / putw * oldputw), vec2(0.0), vec2(max(oldputw - 1.0, 0.0)));
      carried = texelFetch(blurTexture, ivec2(at), 0);
      // The picture holds the paint with the brush colour mixed in by the
      // colour amount; the brush carries the paint as it was before.
      float L = brush_coloramount_cur;
      vec4 lc = lastBrushColour();
      if (L < 0.999) {
        carried.a = clamp((carried.a - L * lc.a) / (1.0 - L), 0.0, 1.0);
        if (lc.a > 0.001)
          carried.rgb = clamp((carried.rgb - lc.rgb * L) / (1.0 - L), 0.0, 1.0);
      }
    }
    carriedValid = true;
    if (brush_dirtystrength_cur <= 1.0)
      carried = carried * (1.0 - brush_dirtystrength_cur) + brush_curcolor * brush_dirtystrength_cur;
    // Nothing under the quad to smear into: it stays empty.
    if (sum.a == 0.0 && dilurfl == 0 && brush_pickunder == 0) {
      carriedValid = false;
      carried = vec4(colour, 0.0);
      m = 0.0;
    }
  }
  float F = carriedValid ? carried.a : m;
  if (m < 0.001)
    colour = carried.rgb;
  else
    colour = colour * h + (F < 0.001 ? colour : carried.rgb) * (1.0 - h);
  float a = (1.0 - h) * F + m * h;
  if (a != 0.0) q.valid = true;
  // What the quad carries on to the next dab; its dab's colour is mixed in
  // where the picture is drawn.
  q.c = vec4(colour, a);
  return q;
}

// The quad's paint with the dab's own colour mixed in, and the brush colour
// by the colour amount.
vec4 withDabColour(vec4 c) {
  float L = brush_coloramount_cur;
  vec4 k = dabColour();
  vec3 colour = c.rgb;
  float a = c.a;
  if (a != 0.0) {
    colour = ((k.rgb * k.a + colour * a) / (a + k.a)) * (1.0 - a) + colour * a;
    vec4 bc = brushColour();
    if (bc.a > 0.001) colour = colour * (1.0 - L) + bc.rgb * L;
    a = a * (1.0 - L) + L * bc.a;
  } else {
    colour = k.rgb;
    a = L * k.a;
  }
  return vec4(clamp(colour, 0.0, 1.0), clamp(a, 0.0, 1.0));
}

// The row through quad c of the 3 x 3 block g around the pixel's quad:
// its left and right neighbours by the position fx inside it, each
// replaced by c where it is missing or empty.
// Colours are interpolated straight, as the CPU grid does: an empty quad
// holds the dab's own colour.
vec4 weighed(vec4 c) { return c; }
// A quad the grid pass stored.
Quad stored(ivec2 j) {
  Quad q;
  q.valid = false;
  q.c = vec4(0.0);
  if (j.x < 0 || j.y < 0 || j.x >= quads || j.y >= quads) return q;
  vec4 t = texelFetch(quadTexture, j, 0);
  q.valid = t.a >= 0.0;
  q.c = withDabColour(vec4(t.rgb, max(t.a, 0.0)));
  return q;
}
vec4 rowMix(Quad l, Quad c, Quad r, float fx) {
  vec4 cc = weighed(c.c);
  vec4 lc = l.valid ? weighed(l.c) : cc;
  vec4 rc = r.valid ? weighed(r.c) : cc;
  return (lc * (1.0 - fx) + rc * fx + cc) * 0.5;
}

void main() {
  if (flag == 4) {
    gatherRow();
    return;
  }
  if (fillWhileFl == 1) {
    fragColor = vec4(maincolor.rgb, 1.0);
    return;
  }
  if (flag == 3) {
    fragColor = gl_FragCoord.x < 1.0 ? reservoir() : brushNow();
    return;
  }
  if (flag == 2) {
    Quad q = quadAt(ivec2(floor(gl_FragCoord.xy)));
    fragColor = vec4(q.c.rgb, q.valid ? q.c.a : -1.0);
    return;
  }
  vec2 pix = floor(gl_FragCoord.xy);
  if (quads < 1) {
    fragColor = vec4(0.0);
    return;
  }

  // The colour at this pixel: the quads around it interpolated, as the
  // CPU blur grid paints between its quads.
  vec2 f = quadPos(pix);
  ivec2 c = clamp(ivec2(floor(f)), ivec2(0), ivec2(quads - 1));
  vec2 fr = clamp(f - vec2(c), 0.0, 1.0);
  Quad g[9];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) g[y * 3 + x] = stored(c + ivec2(x - 1, y - 1));
  vec4 M = rowMix(g[3], g[4], g[5], fr.x);
  vec4 T = c.y > 0 && g[1].valid ? rowMix(g[0], g[1], g[2], fr.x) : M;
  vec4 B = c.y + 1 < quads && g[7].valid ? rowMix(g[6], g[7], g[8], fr.x) : T;
  vec4 v = (T * (1.0 - fr.y) + B * fr.y + M) * 0.5;
  vec3 colour = v.rgb;
  fragColor = vec4(clamp(colour, 0.0, 1.0), clamp(v.a, 0.0, 1.0));
}
