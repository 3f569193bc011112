#version 150
// One round dab into the tile's stroke texture, which the pass also reads
// ("mTexture"): the dab's coverage at each texel, from the built-in soft
// edge at the brush's hardness, mixed over what the stroke holds there.
// Values are worked in 16-bit steps so the result matches the CPU dab.
in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D mTexture;
uniform sampler2D formTexture;  // the falloff image: the curve radially, rim at 128 texels
uniform float brush_hardness_graph;
uniform float X1, Y1, XX, YY;
uniform float sz;
uniform float brush_opacity_cur;
uniform float brush_transparency_cur;
uniform float brush_hardness_cur;
uniform int brush_antialiasing;
uniform vec4 brush_curcolor;

// The soft edge at squared distance d2 for edge reach c0 and start h0;
// tiny brushes get the boost that keeps them visible.
float edge(float d2, float c0, float h0) {
  float u = sqrt(d2) / c0;
  if (u < h0) return 1.0;
  float v = (u - h0) / (1.0 - h0);
  float f = exp(-v * v / 0.181202);
  if (c0 < 2.89) {
    if (u < 0.3) f *= 1.0 - (0.4 - u) / 0.4 * 0.5;
    f = min(1.0, f * (2.89 / c0) * (2.89 / c0));
  }
  return f;
}

// The hardness curve at squared distance d2 of a dab of radius R, read as
// the CPU reads its table: by truncated squared distance at radius 200,
// the rim's value beyond the rim.
float curve(float d2, float size) {
  float q = 1.0 / ((size / 400.0) * (size / 400.0));
  float t = sqrt(floor(min(d2 * q, 39999.0))) / 200.0;
  return textureLod(formTexture, vec2((128.0 - 128.0 * t + 0.5) / 256.0, 128.5 / 256.0), 0.0).r;
}

float mixStep(float o, float c257, float w) { return floor(min(o + (c257 - o) * w + 0.5, 65535.0)); }

void main() {
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 old = texelFetch(mTexture, t, 0);
  fragColor = old;
  float R = sz * 0.5;
  vec2 centre = vec2(X1, Y1) + vec2(R + 2.0);
  vec2 pixel = vec2(X1 - XX, Y1 - YY) + vec2(t);
  vec2 d = pixel + 1.0 - centre;
  float d2 = dot(d, d);
  bool aa = brush_antialiasing != 0;
  float rr = aa ? (R + 2.0) * (R + 2.0) : R * R;
  if (!(d2 < rr)) return;
  float c0 = R + 0.6;
  float h0 = min((c0 - 2.89) / c0, brush_hardness_cur);
  float op = brush_opacity_cur * clamp(brush_curcolor.a, 0.0, 255.0);
  if (brush_hardness_graph > 0.5) {
    op *= curve(d2, sz);
    if (aa) {
      float e2 = (R - R / 20.0 - 2.0) * (R - R / 20.0 - 2.0);
      if (sz < 100.0 && (d2 > e2 || sz < 20.0)) {
        float ee = min(1.0 + 0.0075 * d2, 3.0);
        float rim = R - ee;
        if (d2 > rim * rim) op = max(0.0, op * (1.0 - (sqrt(d2) - rim) / ee));
      }
    }
  } else if (aa) {
    op *= edge(d2, c0, h0);
  }
  float tr = brush_transparency_cur;
  vec3 c257 = clamp(brush_curcolor.rgb * 255.0, 0.0, 255.0) * 257.0;
  vec4 o = floor(old * 65535.0 + 0.5);
  float A = o.a / 65535.0;
  if (tr > 0.999) {
    if (op <= 0.0001) return;
    float S = A + op - A * op;
    if (S == 0.0) return;
    if (op >= 0.999) {
      fragColor = vec4(floor(c257 + 0.5), 65535.0) / 65535.0;
      return;
    }
    float w = op / S;
    vec3 c = vec3(mixStep(o.r, c257.r, w), mixStep(o.g, c257.g, w), mixStep(o.b, c257.b, w));
    fragColor = vec4(c, floor(min(max(A, S), 1.0) * 65535.0 + 0.5)) / 65535.0;
    return;
  }
  if (op <= 0.0001) return;
  if (A == 0.0 && tr > 0.0) {
    fragColor = vec4(floor(c257 + 0.5), floor(min(min(op, 1.0) * tr, 1.0) * 65535.0 + 0.5)) / 65535.0;
    return;
  }
  bool rise = true;
  if (A > tr) {
    rise = false;
  } else if (tr == 0.0) {
    return;
  } else {
    A /= tr;
  }
  float S = A + op - A * op;
  if (S == 0.0) return;
  float w = op / S;
  vec3 c = vec3(mixStep(o.r, c257.r, w), mixStep(o.g, c257.g, w), mixStep(o.b, c257.b, w));
  float a = o.a;
  if (rise) a = floor(min(min(max(A, S), 1.0) * tr, 1.0) * 65535.0 + 0.5);
  fragColor = vec4(c, a) / 65535.0;
}
