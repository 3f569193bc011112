#version 150
// One tile of the canvas drawn straight from the GPU tiles: the current
// layer with the stroke being painted (merged as the stroke's end will
// merge it) laid over the under-layer with the layer's blend mode and
// opacity. The layer and the stroke are taken texel by texel; the
// under-layer is filtered linearly, across the tile's edges from the
// neighbour tiles and at its corners from the corner texels, so that no
// seam shows between tiles.
in vec2 texCoords;
out vec4 fragColor;

uniform float texsize;
uniform sampler2D cornersTex;
uniform sampler2D selecttexture;
uniform sampler2D undertexture0, undertexture1, undertexture2, undertexture3, undertexture4;
uniform sampler2D laytexture0, laytexture1, laytexture2, laytexture3, laytexture4;
uniform sampler2D mtexture0, mtexture1, mtexture2, mtexture3, mtexture4;
uniform float corner0, corner1, corner2, corner3;
uniform int neighbours;  // bit k: neighbour k (1 right, 2 below, 3 left, 4 above) exists
uniform int pixelize;    // the view is zoomed in far enough to show whole pixels
uniform int dcd_select;
uniform int brush_eraser;
uniform float dcl_opacity;
uniform int layer_blendmode;
uniform int brush_blendmode;
uniform int layer_preserveopacity;
uniform int dilurfl;
uniform int colormode;

const float K = 0.0039215686;
// Lab multiply and screen work in integers for an 8-bit source (the layer
// over the composite), in floats for the 16-bit stroke.
bool byteSource = false;
const float k16 = 0.00389105;

float T(float x) { return float(int(x) & 255); }
float T255(float x) { return float(min(255, int(x)) & 255); }
float T0(float x) { return float(max(0, int(x)) & 255); }
float mixT(float x, float d, float a, float b) { return T(x * a + d * b); }
float idiv(float p, float q) { return float(int(p) / int(q)); }

float channel(int M, bool lab, int C, float s, float d, float a, float b) {
  if (M == 2) return s < d ? mixT(s, d, a, b) : d;
  if ((M == 3 || M == 8) && lab && C == 1) {
    float v = s * d / 128.0;
    return mixT(min(255.0, byteSource ? floor(v) : v), d, a, b);
  }
  if ((M == 3 || M == 8) && lab && C == 2) {
    float t = (255.0 - s) * (255.0 - d) / 128.0;
    if (byteSource && M == 8) t = floor(t);
    return T((t > 255.0 ? 0.0 : 255.0 - t) * a + d * b);
  }
  if (M == 3) return T(d * b + a * (s * d * K));
  if (M == 4) {
    float k = T(s * a + 255.0 * b);
    if (k == 0.0) return d == 255.0 ? 255.0 : 0.0;
    return max(0.0, 255.0 - idiv((255.0 - d) * 255.0, k));
  }
  if (M == 5 && lab && C == 0) return mixT(min(s, d), d, a, b);
  if (M == 10 && lab && C == 0) return T255(d * b + s * a);
  if ((M == 5 || M == 10) && lab) return mixT(clamp(s + d - 128.0, 0.0, 255.0), d, a, b);
  if (M == 5) return max(0.0, d + T(s * a + 255.0 * b) - 255.0);
  if (M == 7) return d < s ? mixT(s, d, a, b) : d;
  if (M == 8) return T(d * b + a * (255.0 - (255.0 - s) * (255.0 - d) * K));
  if (M == 9) {
    float h = s * a;
    if (h == 255.0) return 255.0;
    float m = T(255.0 - h);
    if (m < 1.0) return 255.0;
    return min(255.0, idiv(255.0 * d, m));
  }
  if (M == 10) return T255(d + s * a);
  if (M == 12) {
    float hi = 255.0 - (510.0 - 2.0 * d) * (255.0 - s) * K, lo = 2.0 * s * d * K;
    return T(d * b + (d >= 128.0 ? hi : lo) * a);
  }
  if (M == 13) {
    float S = s * K, D = d * K, m;
    if (S < 0.5) {
      m = D - (1.0 - 2.0 * S) * D * (1.0 - D);
    } else {
      float g = D <= 0.25 ? ((16.0 * D - 12.0) * D + 4.0) * D : sqrt(D);
      m = D + (2.0 * S - 1.0) * (g - D);
    }
    return T(d * b + m * 255.0 * a);
  }
  if (M == 14) {
    float hi = 255.0 - 2.0 * (255.0 - s) * (255.0 - d) * K, lo = 2.0 * s * d * K;
    return T(d * b + (s >= 128.0 ? hi : lo) * a);
  }
  if (M == 15) {
    if (s >= 128.0) {
      float l = (2.0 * s - 256.0) * a;
      if (l == 255.0) return 255.0;
      float q = 255.0 * d / (255.0 - l);
      return q > 255.0 ? 255.0 : T(q);
    }
    float l = 2.0 * s * a + 255.0 * b;
    if (l == 0.0) return d == 255.0 ? 255.0 : 0.0;
    return T(clamp(255.0 - (65025.0 - 255.0 * d) / l, 0.0, 255.0));
  }
  if (M == 16) {
    float light = T255(d + (2.0 * s - 256.0) * a);
    float dark = max(0.0, d + T(2.0 * s * a + 255.0 * b) - 255.0);
    return s >= 128.0 ? light : dark;
  }
  if (M == 17) {
    float p = s >= 128.0 ? 2.0 * s - 256.0 : 2.0 * s;
    bool take = s >= 128.0 ? d < p : p < d;
    return take ? mixT(p, d, a, b) : d;
  }
  if (M == 18) return T(255.0 - s < d ? d * b + 255.0 * a : d * b);
  if (M == 19) return T(abs(s * a - d));
  if (M == 20) return T(d + s * a - 2.0 * d * (s * a) * K);
  if (M == 21) return T0(d - s * a);
  if (M == 22) return T(clamp(s != 0.0 ? 255.0 * d / s : d, 0.0, 255.0) * a + d * b);
  return d;
}

float lumOf(vec3 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
float maxOf(vec3 c) { return max(max(c.r, c.g), c.b); }
float minOf(vec3 c) { return min(min(c.r, c.g), c.b); }

vec3 clipColor(vec3 c) {
  float L = lumOf(c), n = minOf(c), x = maxOf(c);
  if (n < 0.0 && L - n != 0.0) c = L + (c - L) * L / (L - n);
  if (x > 1.0 && x - L != 0.0) c = L + (c - L) * (1.0 - L) / (x - L);
  return c;
}
vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lumOf(c))); }
vec3 setSat(vec3 c, float s) {
  float mx = maxOf(c), mn = minOf(c);
  int imax = c[0] == mx ? 0 : (c[1] == mx ? 1 : 2);
  int imin = 0;
  for (int i = 0; i < 3; ++i)
    if (i != imax && c[i] == mn) { imin = i; break; }
  int imid = 3 - imax - imin;
  vec3 r = vec3(0.0);
  if (mx > mn) {
    r[imid] = (c[imid] - mn) * s / (mx - mn);
    r[imax] = s;
  }
  return r;
}

// The mode's three bytes for source s (0..255, from 16 bits) over backdrop d.
vec3 modeResult(int M, bool lab, vec3 s, vec3 d, float a, float b) {
  if (M < 0 || M > 26 || M == 1) return d;
  if (M == 6 || M == 11) {
    bool take = lab ? (M == 6 ? s.r < d.r : d.r < s.r)
                    : (M == 6 ? lumOf(d) > lumOf(s) : lumOf(d) < lumOf(s));
    return take ? vec3(mixT(s.r, d.r, a, b), mixT(s.g, d.g, a, b), mixT(s.b, d.b, a, b)) : d;
  }
  if (M >= 23) {
    vec3 S = s * K, D = d * K, R;
    if (M == 23) R = setLum(setSat(S, maxOf(D) - minOf(D)), lumOf(D));
    else if (M == 24) R = setLum(setSat(D, maxOf(S) - minOf(S)), lumOf(D));
    else if (M == 25) R = setLum(S, lumOf(D));
    else R = setLum(D, lumOf(S));
    return vec3(T(d.r * b + R.r * a * 255.0), T(d.g * b + R.g * a * 255.0), T(d.b * b + R.b * a * 255.0));
  }
  bool l = lab && (M == 3 || M == 5 || M == 8 || M == 10);
  return vec3(channel(M, l, 0, s.r, d.r, a, b), channel(M, l, 1, s.g, d.g, a, b),
              channel(M, l, 2, s.b, d.b, a, b));
}

// Dissolve takes a pixel by chance, as the CPU does with its own random
// numbers: the chance is the same, the pixels differ.
float chance(ivec2 t) {
  uint h = uint(t.x) * 1973u + uint(t.y) * 9277u + 26699u;
  h = (h ^ (h >> 13u)) * 1274126177u;
  return float((h ^ (h >> 16u)) % 255u);
}

// Mode M of source s over backdrop d with the weights a and b, in bytes.
vec3 blendBytes(int M, bool lab, vec3 s, vec3 d, float a, float b, ivec2 t) {
  if (M == 0) return vec3(T(d.r * b + s.r * a + 0.5), T(d.g * b + s.g * a + 0.5), T(d.b * b + s.b * a + 0.5));
  if (M == 1) return a * 255.0 > chance(t) ? vec3(T(s.r), T(s.g), T(s.b)) : d;
  return modeResult(M, lab, s, d, a, b);
}

vec3 labToRgb(vec3 c) {
  vec3 v = c * 255.0;
  float L = v.x * 100.0 / 255.0;
  float a = v.y - 128.0;
  float b = v.z - 128.0;
  float fy = (L + 16.0) / 116.0;
  vec3 f = vec3(fy + a / 500.0, fy, fy - b / 200.0);
  vec3 f3 = f * f * f;
  vec3 xyz;
  xyz.x = f3.x > 0.008856 ? f3.x : (f.x - 16.0 / 116.0) / 7.787;
  xyz.y = f3.y > 0.008856 ? f3.y : (f.y - 16.0 / 116.0) / 7.787;
  xyz.z = f3.z > 0.008856 ? f3.z : (f.z - 16.0 / 116.0) / 7.787;
  xyz = pow(max(xyz, vec3(0.0)), vec3(1.5));
  xyz *= vec3(0.95047, 1.0, 1.08883);
  xyz.z = min(xyz.z, 1.08883);
  vec3 rgb = vec3(3.2406 * xyz.x - 1.5372 * xyz.y - 0.4986 * xyz.z,
                  -0.9689 * xyz.x + 1.8758 * xyz.y + 0.0415 * xyz.z,
                  0.0557 * xyz.x - 0.2040 * xyz.y + 1.0570 * xyz.z);
  vec3 hi = 1.055 * pow(max(rgb, vec3(0.0031308)), vec3(1.0 / 2.4)) - 0.055;
  vec3 lo = 12.92 * rgb;
  rgb = mix(lo, hi, greaterThan(rgb, vec3(0.0031308)));
  return clamp(rgb, 0.0, 1.0);
}

bool has(int k) { return (neighbours & (1 << k)) != 0; }

// The under-layer texel t of the tile, where t may lie one texel beyond
// any edge: from the neighbour there, or the corner texel of the diagonal
// one; where the grid has no neighbour, the tile's own edge texel.
vec3 under(ivec2 t) {
  int n = int(texsize);
  int last = n - 1;
  bool left = t.x < 0, right = t.x > last, up = t.y < 0, down = t.y > last;
  if ((left && !has(3)) || (right && !has(1))) { t.x = clamp(t.x, 0, last); left = right = false; }
  if ((up && !has(4)) || (down && !has(2))) { t.y = clamp(t.y, 0, last); up = down = false; }
  if ((left || right) && (up || down)) {
    float c = up ? (left ? corner0 : corner1) : (right ? corner2 : corner3);
    int x = int(floor(c * 1024.0 + 0.5));
    if (x >= 0 && x < 1024) return texelFetch(cornersTex, ivec2(x, 0), 0).rgb;
    return texelFetch(undertexture0, clamp(t, ivec2(0), ivec2(last)), 0).rgb;
  }
  if (right) return texelFetch(undertexture1, ivec2(0, t.y), 0).rgb;
  if (down) return texelFetch(undertexture2, ivec2(t.x, 0), 0).rgb;
  if (left) return texelFetch(undertexture3, ivec2(last, t.y), 0).rgb;
  if (up) return texelFetch(undertexture4, ivec2(t.x, last), 0).rgb;
  return texelFetch(undertexture0, t, 0).rgb;
}

void main() {
  float n = texsize;
  vec2 p = clamp(texCoords * n, vec2(0.0), vec2(n - 0.001));
  ivec2 t = ivec2(floor(p));
  bool lab = colormode == 1 || colormode == 2;

  // The under-layer, filtered linearly across the tile's edges.
  vec2 q = p - 0.5;
  ivec2 b0 = ivec2(floor(q));
  vec2 f = q - vec2(b0);
  vec3 u;
  if (pixelize != 0) {
    u = under(t);
  } else if (all(greaterThan(abs(f - 0.5), vec2(0.499)))) {
    // On a texel centre (an upright view at zoom 1): that texel alone.
    u = under(b0 + ivec2(greaterThan(f, vec2(0.5))));
  } else {
    u = mix(mix(under(b0), under(b0 + ivec2(1, 0)), f.x),
            mix(under(b0 + ivec2(0, 1)), under(b0 + ivec2(1, 1)), f.x), f.y);
  }
  vec3 dst = floor(u * 255.0 + 0.5);

  vec4 res = floor(texelFetch(laytexture0, t, 0) * 255.0 + 0.5);
  vec4 S16 = floor(texelFetch(mtexture0, t, 0) * 65535.0 + 0.5);
  float op = dcl_opacity < 0.00001 ? 0.0 : min(dcl_opacity, 1.0);
  float sel = dcd_select != 0 ? floor(texelFetch(selecttexture, t, 0).r * 255.0 + 0.5) : 255.0;
  float cv = S16.a / 65535.0;
  if (dcd_select != 0 && dilurfl == 0) cv *= sel * K;
  float h = res.a * K;
  float alpha;
  if (brush_eraser != 0) {
    float a = h * (1.0 - cv);
    if (a < 0.001) a = 0.0;
    alpha = a * op;
  } else if (dilurfl != 0) {
    bool untouched = S16 == vec4(0.0, 1.0, 0.0, 0.0);
    if (untouched || (dcd_select != 0 && sel == 0.0)) {
      alpha = h * op;
    } else {
      alpha = layer_preserveopacity != 0 ? h * op : S16.a / 65535.0 * op;
      vec3 sc = vec3(ivec3(S16.rgb / 257.0 + 0.5));
      if (dcd_select == 0) {
        res.rgb = sc;
      } else {
        float sv = sel * K;
        if (S16.a == 0.0) sc = res.rgb;
        vec3 base = res.a == 0.0 ? sc : res.rgb;
        res.rgb = vec3(T(base.r * (1.0 - sv) + sc.r * sv), T(base.g * (1.0 - sv) + sc.g * sv),
                       T(base.b * (1.0 - sv) + sc.b * sv));
      }
    }
  } else {
    float wa = 0.0, wb = 1.0;
    if (cv > 0.0) {
      float a2 = cv + h - cv * h;
      wa = cv / a2;
      wb = (1.0 - cv) * h / a2;
      alpha = (layer_preserveopacity != 0 && h < a2 ? h : a2) * op;
    } else {
      alpha = h * op;
    }
    vec3 s = S16.rgb * k16;
    vec3 m0 = vec3(T(res.r * wb + s.r * wa + 0.5), T(res.g * wb + s.g * wa + 0.5), T(res.b * wb + s.b * wa + 0.5));
    if (brush_blendmode == 0) {
      res.rgb = m0;
    } else {
      vec3 m = blendBytes(brush_blendmode, lab, s, res.rgb, wa, wb, t);
      res.rgb = vec3(T(m.r * h + m0.r * (1.0 - h) + 0.5), T(m.g * h + m0.g * (1.0 - h) + 0.5),
                     T(m.b * h + m0.b * (1.0 - h) + 0.5));
    }
  }
  byteSource = true;
  dst = blendBytes(layer_blendmode, lab, res.rgb, dst, alpha, 1.0 - alpha, t);
  vec3 rgb = dst / 255.0;
  if (colormode != 0) rgb = labToRgb(rgb);
  fragColor = vec4(rgb, 1.0);
}
