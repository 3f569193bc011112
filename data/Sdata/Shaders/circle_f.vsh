#version 150
// One round or form dab into the tile's stroke texture, which the pass also
// reads ("mTexture"): the dab's coverage at each texel, from the built-in
// soft edge at the brush's hardness or from the turned and squeezed form,
// mixed over what the stroke holds there. Values are worked in 16-bit steps
// so the result matches the CPU dab.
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
// A colour-mixing dab (colour amount below 1, or mixing with the layer)
// paints the colour the mixing passes left in texel 2 of the blend
// texture's top row instead, once they ran ("blend_mixed").
uniform sampler2D blendTexture;
uniform int blend_mixed;
uniform float maxbrushsize;
uniform float brush_coloramount_cur;
uniform int dilurfl;
// The selection: a stroke mixing with the layer holds the layer's alpha
// outside it.
uniform sampler2D selectTexture;
uniform int dcd_select;
vec4 CURCOLOR;
uniform sampler2D blurTexture;        // a blurring brush's picture over the dab box
uniform int blur_enable;
uniform int brush_brmode;             // 1 round, 2 form
uniform sampler2D formTexture_color;  // a colour form's RGBA
uniform int form_bpp;                 // 1 grey form, 4 colour form
uniform int form_subpixel;            // the form is shifted by the dab's sub-pixel position
uniform int brform_normmodeFl;        // a colour form mixes its own colour in plainly
uniform float brush_brformcolor_cur;  // how much of the form's colour
// The other ways of a colour form's colour: mode 0 its own colour shifted in
// hue, saturation and brightness, 1 the second colour where the form is
// dark, 2 the brush gradient at the form's darkness; laid over the dab
// colour with the form colour blend mode.
uniform int brush_brformcolor_mode;
uniform int brush_brformcolor_blmode;
uniform vec4 secondcolor;
uniform float brush_hue_cur, brush_sat_cur, brush_bri_cur;  // 0.5 no shift
uniform int brform_dohue, brform_dosat, brform_dobri, brform_somehsbFl;
uniform int brush_formsdvig_affectgrads;  // the form's centre offset moves its gradient too
uniform float brush_formsdvig_rad;         // the offset's distance
uniform vec2 form_gradshift;          // whole pixels the form's centre offset moves its gradient
// A form's gradient is measured from the box of the dab's whole pixel:
// its corner pixel, and one less the corner's fraction.
uniform vec2 form_gradorigin;
uniform vec2 form_gradcorner;
uniform float cosm, sinm;             // the form's turn
uniform float brush_squeezex, brush_squeezey;  // 1 / squeeze
uniform float cosm2, sinm2;           // the dab's own turn, plus half a turn
uniform sampler1D brgradTexture;      // the stop count, the stops by position, their colours
uniform int brush_grad_usesingle;     // -1 none, 0 radial, 1 across the dab's angle
uniform float brush_grad_cur;         // how much of the gradient's colour
uniform int brush_hardness_noise;
uniform float random_seed;
uniform int colormode;                // 1 and 2: a Lab document
// The brush texture scaled to brush_texture_size: the CPU's copy, texel for
// texel, read unfiltered at the texel the CPU reads.
uniform int brush_enabletexture;
uniform sampler2D brtexTexture;
uniform sampler2D brtexTextureRGBA;
uniform int brtex_bpp;
uniform int brush_texture_sizex, brush_texture_sizey;
uniform float brush_texoffsetx, brush_texoffsety;
uniform int brush_texmirror;
uniform int brush_texturemode;        // 3 multiply, 21 subtract, 50 burn
uniform float brush_texeffect_cur;
uniform int brush_texAffect_opa, brush_texAffect_tra, brush_texAffect_col;
// The document's paper, toned for the brush, one texel per repeated pixel.
uniform int dcdtex_enabletexture;
uniform sampler2D dcdtexTexture;
uniform int dcdtex_texture_sizex, dcdtex_texture_sizey;
uniform float dcdtex_texoffsetx, dcdtex_texoffsety;
uniform int dcdtex_mirror;
uniform int dcdtex_texturemode;
uniform float dcdtex_texeffect_cur;

// The dab's transparency at this texel, which the brush texture may change.
float TR;

// The double brush's mask: a masking partner's dabs raise it ("domask"),
// the main brush's dabs are held under it ("havemask").
uniform sampler2D maskTexture;
uniform int domask, havemask;
uniform int brush_invertmask;
uniform float brush_dbleffect_cur;
bool READER;
float MW = 1.0;  // the weight the mask leaves this texel of the main brush

float maskWeight(ivec2 t) {
  float L = texelFetch(maskTexture, t, 0).r;
  if (brush_invertmask == 0) L = 1.0 - L;
  return 1.0 - L * brush_dbleffect_cur;
}

// The partner's write into the mask: it rises towards the opacity, held
// under the transparency. A form's faint texels count; a round's do not.
vec4 maskWrite(vec4 old, float op, bool takesFaint) {
  float m = floor(old.r * 65535.0 + 0.5) / 65535.0;
  if (!takesFaint && op <= 0.0001) return old;
  float v = min(op + (1.0 - op) * m, TR);
  return vec4(floor(clamp(max(m, v), 0.0, 1.0) * 65535.0 + 0.5) / 65535.0, 0.0, 0.0, 1.0);
}

// ---- Brush and paper textures ------------------------------------------------------

// The texel that canvas point p shows of a texture repeated every `size`
// pixels from offset `off`, every second repeat flipped when mirrored.
ivec2 repeatTexel(ivec2 p, ivec2 off, ivec2 size, bool mirrored) {
  ivec2 q = p + off;
  ivec2 k = q / size;
  ivec2 t = q - k * size;
  if (mirrored) {
    if ((k.x & 1) != 0) t.x = size.x - t.x - 1;
    if ((k.y & 1) != 0) t.y = size.y - t.y - 1;
  }
  return t;
}

// The scaled copy's byte values at texel ti.
vec4 scaledTexel(sampler2D s, ivec2 ti) { return floor(texelFetch(s, ti, 0) * 255.0 + 0.5); }

bool textureColours() { return brush_enabletexture != 0 && brush_texAffect_col != 0; }

// The brush texture at canvas point P on the colour C (0..255), the
// opacity op and the transparency TR, then the paper on the opacity.
void applyTextures(ivec2 P, inout vec3 C, inout float op) {
  if (brush_enabletexture != 0) {
    ivec2 size = ivec2(max(brush_texture_sizex, 1), max(brush_texture_sizey, 1));
    ivec2 ti = repeatTexel(P, ivec2(brush_texoffsetx, brush_texoffsety), size, brush_texmirror != 0);
    float tv = scaledTexel(brtexTexture, ti).r / 255.0;
    float k = brush_texeffect_cur;
    bool lab = colormode == 1 || colormode == 2;
    float ta = 1.0;
    bool alphaTex = brush_texAffect_col != 0 && brtex_bpp == 4;
    if (brush_texAffect_col != 0) {
      if (brtex_bpp < 3) {
        if (!lab) C = C * (1.0 - k) + tv * C * k;
        else C.r = C.r * (1.0 - k) + tv * C.r * k;
      } else {
        vec4 T = scaledTexel(brtexTextureRGBA, ti);
        vec3 texel = T.rgb;
        if (brtex_bpp == 4) {
          ta = T.a / 255.0;
          texel = floor(texel * ta + C * (1.0 - ta));
        }
        if (!lab) {
          C = C * (1.0 - k) + C * texel / 255.0 * k;
        } else {
          C.r = C.r * (1.0 - k) + texel.r / 255.0 * C.r * k;
          C.g = C.g * (1.0 - k) + min(texel.g * C.g / 128.0, 255.0) * k;
          float v = (255.0 - texel.b) * (255.0 - C.b) / 128.0;
          C.b = C.b * (1.0 - k) + k * (v <= 255.0 ? 255.0 - v : 0.0);
        }
      }
    }
    bool onOp = brush_texAffect_opa != 0, onTr = brush_texAffect_tra != 0;
    if (brush_texturemode == 3) {
      if (onOp) op *= 1.0 - tv * k;
      if (onTr) TR *= 1.0 - tv * k;
    } else if (brush_texturemode == 50) {
      if (onOp) op = max(0.0, op * (1.0 - k) + (op - (1.0 - op) * tv) * k);
      if (onTr) TR = max(0.0, (TR - tv * (1.0 - op)) * k + (1.0 - k) * TR);
    } else if (brush_texturemode == 21) {
      if (onOp) op = max(0.0, op - tv * k);
      if (onTr) TR = max(0.0, TR - tv * k);
    }
    if (alphaTex) TR = (1.0 - k) * TR + ta * TR * k;
  }
  if (dcdtex_enabletexture != 0) {
    ivec2 size = ivec2(max(dcdtex_texture_sizex, 1), max(dcdtex_texture_sizey, 1));
    ivec2 ti = repeatTexel(P, ivec2(dcdtex_texoffsetx, dcdtex_texoffsety), size, dcdtex_mirror != 0);
    float m = texelFetch(dcdtexTexture, ti, 0).r;
    float s = dcdtex_texeffect_cur;
    if (dcdtex_texturemode == 3) op = op * (1.0 - m * s);
    else if (dcdtex_texturemode == 21) op = max(0.0, op - m * s);
    else if (dcdtex_texturemode == 50) op = max(0.0, (op - m * (1.0 - op)) * s + op * (1.0 - s));
  }
}

bool textured() { return brush_enabletexture != 0 || dcdtex_enabletexture != 0; }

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


// ---- Form dabs ---------------------------------------------------------------------
// The form is first resampled onto a grid of whole pixels around its centre
// (the dab's bitmap: side n, centre r), then shifted by the dab's sub-pixel
// position; both steps truncate to bytes as the CPU's bitmaps do.

float formN() { return float(textureSize(formTexture, 0).x); }

// The source point (texels) of bitmap cell (i, j).
vec2 formSource(vec2 ij, float r, float k, vec2 squeezeInv) {
  vec2 d = vec2(r) - ij;
  vec2 q = vec2(d.x * cosm - d.y * sinm, d.x * sinm + d.y * cosm) * squeezeInv / k;
  return q + vec2(formN() * 0.5);
}

// Bilinear read of source texels at s (texels, clamped to the form) from
// the grey or the colour form.
vec4 bilinear(sampler2D t, vec2 s) {
  float N = formN();
  s = clamp(s, vec2(0.0), vec2(N - 1.0));
  ivec2 p0 = ivec2(s);
  ivec2 p1 = min(p0 + 1, ivec2(int(N) - 1));
  vec2 f = s - vec2(p0);
  vec4 a = texelFetch(t, p0, 0), b = texelFetch(t, ivec2(p1.x, p0.y), 0);
  vec4 c = texelFetch(t, ivec2(p0.x, p1.y), 0), e = texelFetch(t, p1, 0);
  return ((a * 255.0) * (1.0 - f.x) + (b * 255.0) * f.x) * (1.0 - f.y) +
         ((c * 255.0) * (1.0 - f.x) + (e * 255.0) * f.x) * f.y;
}

// Bitmap cell (i, j): .r coverage (0..255), colour in rgb of `colour`.
float formCell(vec2 ij, float n, float r, float k, vec2 squeezeInv, float inside,
               out vec3 colour) {
  colour = vec3(0.0);
  if (ij.x < 0.0 || ij.y < 0.0 || ij.x >= n || ij.y >= n) return 0.0;
  vec2 o = ij - vec2(r);
  if (dot(o, o) > inside) return 0.0;
  vec2 s = formSource(ij, r, k, squeezeInv);
  float N = formN();
  if (N > max(sz, 10.0)) {
    // Shrinking: the source under a tent one cell wide each side of the
    // cell, as the CPU spreads every source pixel over its four nearest
    // cells; 8 x 8 taps a quarter cell apart, each averaging its own share.
    vec2 ex = vec2(cosm * squeezeInv.x, sinm * squeezeInv.y) / k;
    vec2 ey = vec2(-sinm * squeezeInv.x, cosm * squeezeInv.y) / k;
    vec2 ddx = ex * 0.25 / N, ddy = ey * 0.25 / N;
    // Taps closer than the source's texels read it without averaging.
    float lodScale = 1.0;
    float v = 0.0;
    vec3 c = vec3(0.0);
    for (int ty = 0; ty < 8; ++ty) {
      for (int tx = 0; tx < 8; ++tx) {
        vec2 o = vec2(float(tx), float(ty)) * 0.25 - 0.875;
        float w = (1.0 - abs(o.x)) * (1.0 - abs(o.y)) * 0.0625;
        // Cell offsets run opposite to the source offsets (d = r - ij).
        vec2 uv = (s - o.x * ex - o.y * ey + 0.5) / N;
        v += w * textureGrad(formTexture, uv, ddx * lodScale, ddy * lodScale).r;
        if (form_bpp == 4) c += w * textureGrad(formTexture_color, uv, ddx * lodScale, ddy * lodScale).rgb;
      }
    }
    if (form_bpp == 4) colour = floor(c * 255.0 + 0.001);
    return floor(v * 255.0 + 0.001);
  }
  if (form_bpp == 4) colour = floor(bilinear(formTexture_color, s).rgb);
  return floor(bilinear(formTexture, s).r);
}

// The shift of the sub-pixel copy along one axis.
float shiftOf(float v, float h0) {
  float a = abs(v);
  float fr = a - floor(a);
  return (v < 0.0 ? 1.0 - fr : fr) + h0;
}

// The form's coverage (0..255) at canvas pixel P for a dab centred at c;
// colour receives the form's colour there for a colour form.
float formValue(vec2 P, vec2 c, out vec3 colour) {
  colour = vec3(0.0);
  float s = sz;
  bool small = s < 10.0;
  float A = max(s, 10.0);
  float r = small ? 5.0 : s * 0.5;
  float q = small ? s / 10.0 : 1.0;
  float k = A / formN();
  vec2 squeezeInv = vec2(brush_squeezex, brush_squeezey) / q;
  float n = floor(A);
  float F = float(max(int(s), 10));
  vec2 ct = trunc(c);
  vec2 origin = vec2(ivec2(ct - floor(F * 0.5)));
  vec2 col = P - origin;
  if (form_subpixel == 0) {
    if (any(lessThan(col, vec2(0.0))) || any(greaterThanEqual(col, vec2(F)))) return 0.0;
    return formCell(col, n, r, k, squeezeInv, r * r + 1.0, colour);
  }
  if (any(lessThan(col, vec2(0.0))) || any(greaterThanEqual(col, vec2(F + 2.0)))) return 0.0;
  float h0 = small ? 1.0 : 1.0 - (s * 0.5 - floor(s * 0.5));
  vec2 t = vec2(shiftOf(c.x, h0), shiftOf(c.y, h0));
  vec2 cc = vec2(0.0);
  if (t.x >= 1.0) { t.x -= 1.0; cc.x = 1.0; }
  if (t.y >= 1.0) { t.y -= 1.0; cc.y = 1.0; }
  if (t.x >= 1.0) t.x -= 1.0;
  if (t.y >= 1.0) t.y -= 1.0;
  float w = min(small ? 10.0 : floor(s), n);
  vec2 I = col + 1.0 - cc;
  float sum = 0.0;
  vec3 csum = vec3(0.0);
  float wsum = 0.0;
  for (int qi = 0; qi < 4; ++qi) {
    vec2 off = vec2(float(qi & 1), float(qi >> 1));
    vec2 wv = mix(vec2(1.0) - t, t, off);
    float wq = wv.x * wv.y;
    vec2 ij = I - off;
    if (ij.x < 0.0 || ij.y < 0.0 || ij.x >= w || ij.y >= w) continue;
    vec3 cl;
    float v = formCell(ij, n, r, k, squeezeInv, r * r - 1.0, cl);
    if (v == 0.0) continue;
    if (form_bpp == 4) {
      sum += v * wq;
      csum += cl * wq;
      wsum += wq;
    } else {
      sum += floor(wq * v);
    }
  }
  if (form_bpp == 4) {
    colour = wsum > 0.0 ? floor(csum / wsum) : vec3(0.0);
    return floor(min(sum, 255.0));
  }
  return min(sum, 255.0);
}

// The form dab's write: opaque from 0.99, a ceiling below 0.99, the colour
// mix truncated.
vec4 formWrite(vec4 old, float op, vec3 C) {
  float tr = TR;
  if (!READER && op <= 0.0001) return old;
  C = clamp(C, 0.0, 255.0);
  if (!READER && op >= 0.99 && tr > 0.999 && !textureColours() && brush_grad_usesingle < 0)
    return vec4(floor(C * 257.0 + 0.5), 65535.0) / 65535.0;
  vec4 o = floor(old * 65535.0 + 0.5);
  float A = o.a / 65535.0;
  bool rise = true;
  if (tr < 0.99) {
    if (A > tr) rise = false;
    else if (tr == 0.0) return old;
    else A /= tr;
  }
  float S = A + op - A * op;
  if (S == 0.0) return old;
  float wNew = op / S, wOld = (1.0 - op) * A / S;
  vec3 c = floor(min(C * wNew * 257.0 + o.rgb * wOld, vec3(65535.0)));
  float a = o.a;
  if (rise) a = floor(min(min(MW, max(A, S)) * tr, 1.0) * 65535.0 + 0.5);
  return vec4(c, a) / 65535.0;
}

// The colour (0..255) and alpha a blurring brush paints at document pixel
// p: its blur passes left the picture of the dab box at the texture's origin.
vec4 blurredAt(vec2 p) {
  vec4 b = texelFetch(blurTexture, ivec2(max(p - floor(vec2(X1, Y1)), 0.0)), 0);
  return vec4(clamp(b.rgb * 255.0, 0.0, 255.0), b.a);
}

float mixStep(float o, float c257, float w) { return floor(min(o + (c257 - o) * w + 0.5, 65535.0)); }
// Mixing with the layer: the stroke texture holds the layer's own pixels.
// The dab's coverage op comes from the opacity alone; the colour is mixed
// into the pixel by it and the colour's alpha a0 is laid over the pixel's,
// so thin paint the brush carries thins the layer too. No ceiling; opaque
// from fullAt; the round tip's mix rounded, the form's truncated.
bool burnTexture() { return brush_texturemode == 50; }
vec4 directWrite(vec4 old, float op, vec3 C, float a0, float fullAt, bool round) {
  if (!READER && op <= 0.0001) return old;
  C = clamp(C, 0.0, 255.0);
  vec4 o = floor(old * 65535.0 + 0.5);
  float s = dcd_select != 0 ? floor(texelFetch(selectTexture, ivec2(gl_FragCoord.xy), 0).r * 255.0 + 0.5) / 255.0 : 1.0;
  if (op >= fullAt && TR > 0.999) {
    float full = burnTexture() ? 65535.0 : floor(clamp(a0, 0.0, 1.0) * 65535.0 + 0.5);
    if (dcd_select != 0) full = floor(s * full + o.a * (1.0 - s) + 0.5);
    return vec4(floor(C * 257.0 + 0.5), full) / 65535.0;
  }
  float A = o.a / 65535.0;
  float S = A + op - A * op;
  if (S == 0.0) return old;
  vec3 c;
  if (round) {
    float w = op / S;
    vec3 c257 = C * 257.0;
    c = vec3(mixStep(o.r, c257.r, w), mixStep(o.g, c257.g, w), mixStep(o.b, c257.b, w));
  } else {
    float wNew = op / S, wOld = (1.0 - op) * A / S;
    c = floor(min(C * wNew * 257.0 + o.rgb * wOld, vec3(65535.0)));
  }
  float Q = op * a0 + (1.0 - op) * A;
  if (brush_invertmask != 0 && MW < Q) Q = MW;
  Q = Q * s + A * (1.0 - s);
  return vec4(c, floor(clamp(Q, 0.0, 1.0) * 65535.0 + 0.5)) / 65535.0;
}


// ---- The form colour's blend, in bytes as the CPU blends ---------------------

const float K = 0.0039215686;

float T(float x) { return float(int(x) & 255); }
float T255(float x) { return float(min(255, int(x)) & 255); }
float T0(float x) { return float(max(0, int(x)) & 255); }
float mixT(float x, float d, float a, float b) { return T(x * a + d * b); }
float idiv(float p, float q) { return float(int(p) / int(q)); }

float channel(int M, int C, float s, float d, float a, float b) {
  if (M == 2) return s < d ? mixT(s, d, a, b) : d;
  // A Lab document's own multiply, screen, linear burn and dodge, for a
  // byte source.
  bool lab = colormode == 1 || colormode == 2;
  if ((M == 3 || M == 8) && lab && C == 1) return mixT(min(255.0, floor(s * d / 128.0)), d, a, b);
  if ((M == 3 || M == 8) && lab && C == 2) {
    float t = (255.0 - s) * (255.0 - d) / 128.0;
    if (M == 8) t = floor(t);
    return T((t > 255.0 ? 0.0 : 255.0 - t) * a + d * b);
  }
  if (M == 5 && lab && C == 0) return mixT(min(s, d), d, a, b);
  if (M == 10 && lab && C == 0) return T255(d * b + s * a);
  if ((M == 5 || M == 10) && lab) return mixT(clamp(s + d - 128.0, 0.0, 255.0), d, a, b);
  if (M == 3) return T(d * b + a * (s * d * K));
  if (M == 4) {
    float k = T(s * a + 255.0 * b);
    if (k == 0.0) return d == 255.0 ? 255.0 : 0.0;
    return max(0.0, 255.0 - idiv((255.0 - d) * 255.0, k));
  }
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

// Source s laid over the opaque backdrop d by mode M with the weights a
// and b; every value a byte. Dissolve takes the source by chance.
vec3 blendBytes(int M, vec3 s, vec3 d, float a, float b, vec2 t) {
  if (M == 0) return vec3(T(d.r * b + s.r * a + 0.5), T(d.g * b + s.g * a + 0.5), T(d.b * b + s.b * a + 0.5));
  if (M == 1) return a > fract(sin(dot(t, vec2(12.9898, 78.233))) * 43758.5453) ? s : d;
  if (M < 0 || M > 26) return d;
  if (M == 6 || M == 11) {
    bool take = colormode == 1 || colormode == 2 ? (M == 6 ? s.r < d.r : d.r < s.r)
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
  return vec3(channel(M, 0, s.r, d.r, a, b), channel(M, 1, s.g, d.g, a, b), channel(M, 2, s.b, d.b, a, b));
}

// A shift 0..1 (0.5 none) of a saturation or brightness.
float shiftUnit(float v, float shift) {
  float d = (shift - 0.5) * 2.0;
  v = d >= 0.0 ? v + d * (1.0 - v) : v + d * v;
  return clamp(v, 0.0, 1.0);
}

// The form colour c (bytes) turned in hue and shifted in saturation and
// brightness, through the program's own HSB conversions.
vec3 shiftedHsb(vec3 c) {
  float mx = maxOf(c), mn = minOf(c);
  float h = 0.0, s = 0.0, v = 0.0;
  if (mx != 0.0) {
    float delta = mx - mn;
    float s255 = 255.0 * delta / mx;
    if (s255 != 0.0) {
      vec3 rc = (vec3(mx) - c) / delta;
      float q = c.r == mx ? rc.b - rc.g : (c.g == mx ? 2.0 + rc.r - rc.b : 4.0 + rc.g - rc.r);
      h = 60.0 * q;
      if (h < 0.0) h += 360.0;
      if (h == 360.0) h = 0.0;
    }
    s = s255 / 255.0;
    v = mx / 255.0;
  }
  if (brform_dohue != 0) {
    h += (brush_hue_cur - 0.5) * 2.0 * 360.0;
    if (h >= 360.0) h -= 360.0;
    else if (h < 0.0) h += 360.0;
  }
  if (brform_dosat != 0) s = shiftUnit(s, brush_sat_cur);
  if (brform_dobri != 0) v = shiftUnit(v, brush_bri_cur);
  float S = s * 255.0, V = v * 255.0;
  if (S == 0.0) return vec3(floor(clamp(V, 0.0, 255.0)));
  if (!(h >= 0.0)) return c;
  while (h >= 360.0) h -= 360.0;
  float hq = h / 60.0;
  int i = int(hq);
  float f = hq - float(i);
  float p = (255.0 - S) * V / 255.0, q = (255.0 - S * f) * V / 255.0, t = (255.0 - S * (1.0 - f)) * V / 255.0;
  vec3 r;
  if (i == 0) r = vec3(V, t, p);
  else if (i == 1) r = vec3(q, V, p);
  else if (i == 2) r = vec3(p, V, t);
  else if (i == 3) r = vec3(p, q, V);
  else if (i == 4) r = vec3(t, p, V);
  else if (i == 5) r = vec3(V, p, q);
  else return c;
  return floor(clamp(r, 0.0, 255.0));
}

// ---- Lab documents ----

bool labDocument() { return colormode == 1 || colormode == 2; }

// The program's RGB-to-Lab table, computed: sRGB bytes decoded, taken
// through XYZ to Lab, each component rounded to a byte.
float srgbDecode(float c) { return c > 0.04045 ? pow((c + 0.055) / 1.055, 2.4) : c / 12.92; }
float labF(float v) {
  if (!(v > 0.0)) return 16.0 / 116.0;
  // The threshold on the input: 0.008856 ^ 1.5.
  if (v > 0.0008334056) return pow(v, 0.333333 / 1.5);
  return 7.787 * pow(v, 1.0 / 1.5) + 16.0 / 116.0;
}
float labByte(float v) { return v > 0.0 ? (v >= 255.0 ? 255.0 : floor(v + 0.5)) : 0.0; }
vec3 rgbToLab(vec3 bytes) {
  vec3 c = bytes / 255.0;
  float R = srgbDecode(c.r), G = srgbDecode(c.g), B = srgbDecode(c.b);
  float x = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
  float y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
  float z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
  float fx = labF(x), fy = labF(y), fz = labF(z);
  return vec3(labByte(2.55 * (116.0 * fy - 16.0)), labByte(500.0 * (fx - fy) + 128.0),
              labByte(200.0 * (fy - fz) + 128.0));
}
// A gradient colour (0..1) as a Lab document paints it: its bytes, cut,
// through the table.
vec4 labGradient(vec4 G) {
  if (!labDocument()) return G;
  return vec4(rgbToLab(floor(clamp(G.rgb * 255.0, 0.0, 255.0))) / 255.0, G.a);
}

vec4 gradientAt(float t);

// The dab colour C with a colour form's colour fc (bytes) in it.
vec3 formColoured(vec3 C, vec3 fc, vec2 P) {
  float k = brush_brformcolor_cur;
  if (brform_normmodeFl != 0) return k * fc + (1.0 - k) * C;
  vec3 dst = floor(clamp(C, 0.0, 255.0));
  vec3 src = fc;
  float kk = k;
  float L = (0.299 * fc.r + 0.587 * fc.g + 0.114 * fc.b) / 255.0;
  if (brush_brformcolor_mode == 0) {
    if (brform_somehsbFl != 0) src = shiftedHsb(fc);
    if (labDocument()) src = rgbToLab(src);
  } else if (brush_brformcolor_mode == 1) {
    // The darker the form pixel, the more of the second colour.
    kk = (1.0 - L) * k;
    src = floor(clamp(secondcolor.rgb * 255.0 + 0.001, 0.0, 255.0));
  } else if (brush_brformcolor_mode == 2) {
    vec4 G = gradientAt(1.0 - L);
    src = floor(clamp(G.rgb * 255.0, 0.0, 255.0));
    if (labDocument()) src = rgbToLab(src);
    kk = G.a * k;
  } else {
    return dst;
  }
  return blendBytes(brush_brformcolor_blmode, src, dst, kk, 1.0 - kk, P);
}

// The gradient position of a form dab's pixel P: radial from the
// bitmap's centre, or across the dab at its angle from the bitmap's
// corner, both in the box of the dab's whole pixel.
float formGradientAt(vec2 P) {
  vec2 cell = P - form_gradorigin;
  float Rg = sz * 0.5;
  if (brush_grad_usesingle == 0) {
    float Z = 0.35 * sz;
    if (brush_formsdvig_affectgrads != 0) Z *= (brush_formsdvig_rad + 40.0) / 40.0;
    vec2 g = vec2(Rg) - form_gradshift - cell;
    return dot(g, g) / (Z * Z);
  }
  // Counted from the first column and row inside the canvas.
  vec2 q = cell - max(vec2(0.0), -form_gradorigin) + form_gradcorner;
  // cosm2 and sinm2 carry half a turn more than the dab's angle.
  float cs = -cosm2, sn = -sinm2;
  return abs(Rg - (cs * (Rg - q.x) - sn * (Rg - q.y)) - Rg * 0.25) / (Rg * 1.4);
}

void formDab(ivec2 t, vec4 old) {
  vec2 P = vec2(X1 - XX, Y1 - YY) + vec2(t);
  float box = max(sz, 10.0) + 2.0;
  vec2 c = vec2(X1, Y1) + vec2(box * 0.5 + 2.0);
  vec3 fc;
  float v = formValue(P, c, fc);
  if (brush_antialiasing != 0) {
    if (v < 3.0) return;
  } else {
    if (v < 100.0) return;
    v = 255.0;
  }
  bool direct = dilurfl != 0 && domask == 0;
  float a0 = clamp(CURCOLOR.a, 0.0, 255.0);
  vec3 C = clamp(CURCOLOR.rgb * 255.0, 0.0, 255.0);
  if (blur_enable != 0) {
    vec4 bl = blurredAt(P);
    C = bl.rgb;
    a0 = bl.a;
  }
  float op = brush_opacity_cur * (direct && !burnTexture() ? 1.0 : a0) * v / 255.0;
  if (form_bpp == 4) C = formColoured(C, fc, P);
  bool gradient = brush_grad_usesingle >= 0;
  if (gradient) {
    vec4 G = labGradient(gradientAt(formGradientAt(P)));
    float gm = brush_grad_cur;
    C = 255.0 * G.rgb * gm + C * (1.0 - gm);
    op *= G.a;
  }
  if (READER) op *= MW;
  if (textured()) applyTextures(ivec2(P), C, op);
  if (direct) {
    fragColor = directWrite(old, op, C, a0, READER || textureColours() || gradient ? 2.0 : 0.99, false);
    return;
  }
  fragColor = domask != 0 ? maskWrite(old, op, true) : formWrite(old, op, C);
}


// ---- Gradient colour and hardness noise of round dabs -----------------------

// The brush gradient at t: the stops are packed by position.
vec4 gradientAt(float t) {
  t = clamp(t, 0.0, 1.0);
  int n = int(texelFetch(brgradTexture, 0, 0).r + 0.5);
  if (n <= 0) return vec4(0.0);
  int left = -1, right = -1;
  for (int k = 0; k < n; ++k) {
    float p = texelFetch(brgradTexture, 1 + k, 0).g;
    if (p < t) left = k;
    if (p >= t && right < 0) right = k;
  }
  if (left < 0) return texelFetch(brgradTexture, n + 1, 0);
  if (right < 0) right = n - 1;
  float pl = texelFetch(brgradTexture, 1 + left, 0).g, pr = texelFetch(brgradTexture, 1 + right, 0).g;
  vec4 l = texelFetch(brgradTexture, n + 1 + left, 0), r = texelFetch(brgradTexture, n + 1 + right, 0);
  float f = pr > pl ? (t - pl) / (pr - pl) : 0.0;
  return l + (r - l) * f;
}

// A value in [0, 1) for this texel and pass.
float noiseAt(vec2 p) {
  return fract(sin(dot(p + random_seed * 17.0, vec2(12.9898, 78.233))) * 43758.5453);
}

// The round dab's write where the colour changes across the dab or the
// noise roughens it: opaque only without a gradient, a ceiling below
// 0.999, the colour mix rounded.
vec4 roundWrite(vec4 old, float op, vec3 C, bool gradient, bool noise, vec2 at) {
  float tr = TR;
  if (!READER && op <= 0.0001) return old;
  C = clamp(C, 0.0, 255.0);
  if (!READER && !gradient && op >= 0.999 && tr > 0.999) return vec4(floor(C * 257.0 + 0.5), 65535.0) / 65535.0;
  vec4 o = floor(old * 65535.0 + 0.5);
  float A = o.a / 65535.0;
  bool rise = true;
  if (tr < 0.999) {
    if (A > tr) rise = false;
    else if (tr == 0.0) return old;
    else A /= tr;
  }
  float S = A + op - A * op;
  if (S == 0.0) return old;
  float w = op * (1.0 / S);
  vec3 c257 = C * 257.0;
  vec3 c = vec3(mixStep(o.r, c257.r, w), mixStep(o.g, c257.g, w), mixStep(o.b, c257.b, w));
  if (noise && A / 1.8 > noiseAt(at)) S *= 0.99;
  float a = o.a;
  if (rise) a = floor(min(min(max(A, S), MW) * tr, 1.0) * 65535.0 + 0.5);
  return vec4(c, a) / 65535.0;
}

void main() {
  CURCOLOR = brush_curcolor;
  if (blend_mixed != 0 && (brush_coloramount_cur != 1.0 || dilurfl != 0))
    CURCOLOR = texelFetch(blendTexture, ivec2(2, int(maxbrushsize) - 1), 0);
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 old = texelFetch(mTexture, t, 0);
  fragColor = old;
  TR = brush_transparency_cur;
  READER = havemask != 0;
  if (READER) MW = maskWeight(t);
  if (brush_brmode == 2) {
    formDab(t, old);
    return;
  }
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
  vec4 blurred = blur_enable != 0 ? blurredAt(pixel) : vec4(0.0);
  bool direct = dilurfl != 0 && domask == 0;
  float a0 = blur_enable != 0 ? blurred.a : clamp(CURCOLOR.a, 0.0, 255.0);
  float op = brush_opacity_cur * (direct && !burnTexture() ? 1.0 : a0);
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
  bool gradient = brush_grad_usesingle >= 0;
  bool noise = brush_hardness_noise != 0;
  if (gradient || noise || textured() || READER || domask != 0 || blur_enable != 0) {
    vec3 C = blur_enable != 0 ? blurred.rgb : clamp(CURCOLOR.rgb * 255.0, 0.0, 255.0);
    if (gradient) {
      float gt;
      if (brush_grad_usesingle == 0) {
        gt = d2 / rr;
      } else {
        // Across the dab at its angle, from the dab box's own corner, or
        // from the first column and row inside the canvas.
        vec2 k0 = max(vec2(float(int(-R - 3.0))), -trunc(centre));
        vec2 q = vec2(R) - (pixel + 1.0 - centre - k0);
        gt = abs(R - (-cosm2 * q.x + sinm2 * q.y)) / sz;
      }
      vec4 G = labGradient(gradientAt(gt));
      float gm = brush_grad_cur;
      C = 255.0 * G.rgb * gm + C * (1.0 - gm);
      op *= G.a;
    }
    if (READER) op *= MW;
    if (textured()) applyTextures(ivec2(pixel), C, op);
    if (domask != 0) {
      fragColor = maskWrite(old, op, false);
      return;
    }
    if (direct) {
      fragColor = directWrite(old, op, C, a0, gradient || textureColours() || READER ? 2.0 : 0.999, true);
      return;
    }
    fragColor = roundWrite(old, op, C, gradient || textureColours(), noise, vec2(t));
    return;
  }
  if (direct) {
    fragColor = directWrite(old, op, clamp(CURCOLOR.rgb * 255.0, 0.0, 255.0), a0, 0.999, true);
    return;
  }
  float tr = brush_transparency_cur;
  vec3 c257 = clamp(CURCOLOR.rgb * 255.0, 0.0, 255.0) * 257.0;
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
