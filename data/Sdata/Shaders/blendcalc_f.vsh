#version 150
// The colour mixing of a mixing dab, in passes chosen by "flag":
//   0  one reduction level: each texel sums step x step texels of the level
//      below ("blendTexture", the first "inside" texels of each side hold
//      data), every second one of them with "approx";
//   1  texel (0, M - 1): the pick-up sums of the last level ("levelTexture")
//      as the average colour and the mean weight;
//   2  texel (1, M - 1): the colour the brush carries, mixed with that
//      average by the hale;
//   3  texel (2, M - 1): the colour the dab paints, the carried colour mixed
//      with the brush colour by the colour amount;
//   4  texel (3, M - 1): the carried colour kept as the next dab's brush
//      colour, for a brush that picks up the whole picture;
//   5  the square at the origin: the area pick ("pickareaTexture") as
//      pick-up sums, colour times weight and the weight;
//   6  texel (1, M - 1): the carried colour loaded with the average that
//      pass 1 formed of those sums; nothing picked keeps it as it was.
// The state texels are unsigned normalised: texel 0 keeps "nothing picked
// up" as alpha 0 and the mean weight m as 0.5 + m / 2; texel 1 keeps "the
// carried colour is valid" the same way (0.49 m while it is not). Texel 5
// holds the dirt colour. The CPU colour mixing is the reference.
in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D blendTexture;
uniform sampler2D levelTexture;
uniform sampler2D pickareaTexture;
uniform int levelside;
uniform float maxbrushsize;
uniform int flag;
uniform int size, step, approx, inside;
uniform float pickcount;          // the pixels of the pick-up disc inside the canvas
uniform int brush_pickunder;
uniform int brush_dirty;
uniform int dilurfl;
uniform float brush_transparency_cur;
uniform float brush_hale_cur;
uniform float brush_coloramount_cur;
uniform vec4 brush_curcolor;
uniform vec4 maincolor;           // r < 0: the brush keeps its carried colour
uniform float alphasum;
uniform int irf_pickarea;

vec4 state(int x) { return texelFetch(blendTexture, ivec2(x, int(maxbrushsize) - 1), 0); }

void main() {
  ivec2 o = ivec2(gl_FragCoord.xy);
  if (flag == 0) {
    vec4 sum = vec4(0.0);
    int by = approx != 0 ? 2 : 1;
    for (int b = 0; b < step; b += by)
      for (int a = 0; a < step; a += by) {
        ivec2 p = o * step + ivec2(a, b);
        if (p.x < inside && p.y < inside) sum += texelFetch(blendTexture, p, 0);
      }
    fragColor = sum * float(by * by);
    return;
  }
  if (flag == 5) {
    vec4 c = texelFetch(pickareaTexture, o, 0);
    fragColor = vec4(c.rgb * c.a, c.a);
    return;
  }
  if (flag == 6) {
    // Both texels keep their alpha as 0.5 + a / 2.
    vec4 p = state(0);
    fragColor = p.a < 0.25 ? state(1) : p;
    return;
  }
  if (flag == 1) {
    vec4 sum = vec4(0.0);
    for (int y = 0; y < levelside; ++y)
      for (int x = 0; x < levelside; ++x) sum += texelFetch(levelTexture, ivec2(x, y), 0);
    float total = sum.a;
    // Picking up the whole picture every pixel weighs 1 and counts.
    float count = brush_pickunder != 0 ? total : pickcount;
    if (count < 0.5) {
      fragColor = vec4(0.0);
      return;
    }
    vec3 avg = total > 0.0 ? sum.rgb / total : vec3(0.0);
    float m = clamp(total / count, 0.0, 1.0);
    if (dilurfl != 0) m *= 0.5 + 0.5 * brush_transparency_cur;
    fragColor = vec4(clamp(avg, 0.0, 1.0), 0.5 + 0.5 * m);
    return;
  }
  if (flag == 2) {
    vec4 p = state(0), r = state(1);
    bool empty = p.a < 0.25;
    vec3 avg = p.rgb;
    float m = empty ? 0.0 : (p.a - 0.5) * 2.0;
    bool valid = r.a >= 0.495 && !empty;
    vec3 res = r.rgb;
    float ra = valid ? (r.a - 0.5) * 2.0 : r.a / 0.49;
    float u;
    if (maincolor.r >= 0.0) {
      // The brush is refilled with the main colour.
      res = maincolor.rgb;
      ra = 1.0;
      u = 1.0;
      valid = true;
    } else if (!valid && brush_dirty == 0) {
      res = avg;
      u = m;
    } else if (!valid) {
      // A dirty brush starts from the colour it kept from its last stroke.
      vec4 dirt = state(5);
      res = dirt.rgb;
      u = dirt.a;
    } else {
      u = ra;
    }
    float H = brush_hale_cur;
    if (m >= 0.001) res = avg * H + (u >= 0.001 ? res : avg) * (1.0 - H);
    float a = clamp(m * H + u * (1.0 - H), 0.0, 1.0);
    fragColor = vec4(clamp(res, 0.0, 1.0), empty ? 0.49 * a : 0.5 + 0.5 * a);
    return;
  }
  if (flag == 3) {
    vec4 r = state(1);
    vec3 res = r.rgb;
    float ra = r.a >= 0.495 ? (r.a - 0.5) * 2.0 : r.a / 0.49;
    vec3 bc = brush_curcolor.rgb;
    float ba = brush_curcolor.a;
    vec4 kept = state(3);
    if (brush_pickunder != 0 && kept.a > 0.5) bc = kept.rgb;
    if (maincolor.r >= 0.0) bc = maincolor.rgb;
    float k = brush_coloramount_cur;
    if (ra < 0.001)
      fragColor = vec4(bc, ba * k);
    else if (ba > 0.001)
      fragColor = vec4(res * (1.0 - k) + bc * k, ba * k + (1.0 - k) * ra);
    else
      fragColor = vec4(res, ba * k + (1.0 - k) * ra);
    fragColor = clamp(fragColor, 0.0, 1.0);
    return;
  }
  fragColor = vec4(state(1).rgb, 1.0);
}
