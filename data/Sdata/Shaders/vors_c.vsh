#version 430
// One sub-step of a bristle dab for one layer of bristles: every bristle of
// the layer walks from where the previous dab left it towards its place in
// the turned, squeezed tip of this dab, one pixel along its longer axis per
// point, and the points of the walk are shared out over the dab's sub-steps
// in order. At every point it takes up colour from the picture, mixes it into
// the paint it carries and leaves a small mark in the stroke (or, for a
// masking partner, the mask) of the 2 x 2 block of tiles the dab lies in.
// The bristles of one layer lie about two pixels apart and each makes at
// most one point per sub-step, so within one parity pass (vors_class) their
// marks never meet; the stroke is read through the samplers and written
// through the images, and a barrier between dispatches orders the passes.
layout(local_size_x = 32) in;

// The block's stroke (or mask) textures, written; read through mtexture (or
// masktexture). No format: they are RGBA16 or R16.
writeonly uniform image2D _mTexture0;
writeonly uniform image2D _mTexture1;
writeonly uniform image2D _mTexture2;
writeonly uniform image2D _mTexture3;
// The bristle records, "vors_stretch" floats each, "vors_wid" to a row.
layout(r32f) coherent uniform image2D vorsImage;

uniform sampler2D undertexture0, undertexture1, undertexture2, undertexture3;
uniform sampler2D laytexture0, laytexture1, laytexture2, laytexture3;
uniform sampler2D mtexture0, mtexture1, mtexture2, mtexture3;
uniform sampler2D selecttexture0, selecttexture1, selecttexture2, selecttexture3;
uniform sampler2D masktexture0, masktexture1, masktexture2, masktexture3;

uniform float XX, YY;      // the dab box corner, document pixels
uniform float sz;          // the dab size
uniform float texsize;     // the tile side
uniform float tex_offset_x, tex_offset_y;  // the block's corner, document pixels
uniform float cosm, sinm, cxrat;           // turn times size / 1024; half the size
uniform float squeezex, squeezey;
uniform int jj;            // this sub-step
// With point marks, each sub-step runs in four passes, one for the points
// on each parity of pixel column and row: the 2 x 2 marks of the bristles of
// one pass, which lie at least two pixels apart, then never meet, and the
// dab paints the same every time. -1: one pass for every point.
uniform int vors_class;
uniform int vors_steps;    // the dab's sub-steps
uniform int resetold;      // the bristles start at their places, drawing nothing
uniform int brokang;       // 0: the dab's angle jumped; the bristles only move
uniform int dilurfl;       // the stroke mixes with the layer (it holds the layer's copy)
uniform int vors_stretch, vors_tsize, vors_wid;
uniform int vors_group_count, vors_layer_offset;
uniform int docc_width, docc_height;
uniform int dcd_select, dcd_colormode;
uniform int pickarea;
uniform vec4 brush_curcolor;  // 0..1, alpha times the opacity
uniform vec4 maincolor;       // (-1, 0, 0, 0): the bristles keep their paint
uniform float brush_coloramount_cur, brush_hale_cur, brush_transparency_cur;
uniform int brush_pickunder;
uniform float brush_vorssize_cur;
uniform float brush_dirtystrength_cur;
uniform int brush_dirty;
uniform int brush_preservedirty;
uniform float brush_bristb_cur;
uniform float brush_vorscount;
uniform int brush_antialiasing;
uniform int szctrl;        // bristles at or below this index paint
uniform int domask, havemask;
uniform int brush_invertmask;
uniform float brush_dbleffect_cur;

uniform int brush_enabletexture;
uniform sampler2D brtexTexture;
uniform sampler2D brtexTextureRGBA;
uniform int brtex_bpp;
uniform int brush_texture_sizex, brush_texture_sizey;
uniform float brush_texoffsetx, brush_texoffsety;
uniform int brush_texmirror;
uniform int brush_texturemode;
uniform float brush_texeffect_cur;
uniform int brush_texAffect_opa, brush_texAffect_tra, brush_texAffect_col;
uniform int dcdtex_enabletexture;
uniform sampler2D dcdtexTexture;
uniform int dcdtex_texture_sizex, dcdtex_texture_sizey;
uniform float dcdtex_texoffsetx, dcdtex_texoffsety;
uniform int dcdtex_mirror;
uniform int dcdtex_texturemode;
uniform float dcdtex_texeffect_cur;

// ---- The bristle record ------------------------------------------------------------
// Floats: 0 one less the alpha of the load a dirty brush gave at the first
// mark (so a fresh record reads 1), 1 drew in this dab, 5 weight, 6-7 place in the tip square,
// 8-9 previous place (document pixels, -333 none), 10 has painted, 11-14 the
// paint carried (0..1), 15-18 the bristle's own colour.
int J = 0;

ivec2 field(int f) { return ivec2((J % vors_wid) * vors_stretch + f, J / vors_wid); }
float getf(int f) { return imageLoad(vorsImage, field(f)).r; }
void setf(int f, float v) { imageStore(vorsImage, field(f), vec4(v)); }

// ---- The block of tiles ------------------------------------------------------------

// The block tile (0 to 3, -1 outside) of document pixel p, and its texel.
int blockOf(ivec2 p, out ivec2 t) {
  int T = int(texsize);
  ivec2 l = p - ivec2(int(tex_offset_x), int(tex_offset_y));
  if (l.x < 0 || l.y < 0 || l.x >= 2 * T || l.y >= 2 * T) return -1;
  ivec2 b = l / T;
  t = l - b * T;
  if (b.y == 0) return b.x;
  return b.x == 1 ? 2 : 3;
}

vec4 fetch4(sampler2D s0, sampler2D s1, sampler2D s2, sampler2D s3, int b, ivec2 t) {
  if (b == 0) return texelFetch(s0, t, 0);
  if (b == 1) return texelFetch(s1, t, 0);
  if (b == 2) return texelFetch(s2, t, 0);
  return texelFetch(s3, t, 0);
}
vec4 strokeAt(int b, ivec2 t) { return fetch4(mtexture0, mtexture1, mtexture2, mtexture3, b, t); }
vec4 layerAt(int b, ivec2 t) { return fetch4(laytexture0, laytexture1, laytexture2, laytexture3, b, t); }
vec4 underAt(int b, ivec2 t) { return fetch4(undertexture0, undertexture1, undertexture2, undertexture3, b, t); }
float maskAt(int b, ivec2 t) { return fetch4(masktexture0, masktexture1, masktexture2, masktexture3, b, t).r; }
float selectAt(int b, ivec2 t) {
  return fetch4(selecttexture0, selecttexture1, selecttexture2, selecttexture3, b, t).r;
}
void store(int b, ivec2 t, vec4 v) {
  if (b == 0) imageStore(_mTexture0, t, v);
  else if (b == 1) imageStore(_mTexture1, t, v);
  else if (b == 2) imageStore(_mTexture2, t, v);
  else imageStore(_mTexture3, t, v);
}

// ---- Brush and paper textures (as the round dab reads them) ------------------------

float TR = 1.0;

ivec2 repeatTexel(ivec2 p, ivec2 off, ivec2 size, bool mirrored) {
  ivec2 q = p + off;
  ivec2 k = q / size;
  ivec2 t = q - k * size;
  if (t.x < 0) { t.x += size.x; k.x -= 1; }
  if (t.y < 0) { t.y += size.y; k.y -= 1; }
  if (mirrored) {
    if ((k.x & 1) != 0) t.x = size.x - t.x - 1;
    if ((k.y & 1) != 0) t.y = size.y - t.y - 1;
  }
  return t;
}

vec4 scaledTexel(sampler2D s, ivec2 ti) { return floor(texelFetch(s, ti, 0) * 255.0 + 0.5); }

ivec2 texSize() { return ivec2(max(brush_texture_sizex, 1), max(brush_texture_sizey, 1)); }

float greyTexel(ivec2 P) {
  ivec2 size = texSize();
  ivec2 ti = repeatTexel(P, ivec2(brush_texoffsetx, brush_texoffsety), size, brush_texmirror != 0);
  return scaledTexel(brtexTexture, ti).r / 255.0;
}

bool lab() { return dcd_colormode == 1 || dcd_colormode == 2; }

void applyTextures(ivec2 P, inout vec3 C, inout float op) {
  if (brush_enabletexture != 0) {
    ivec2 size = texSize();
    ivec2 ti = repeatTexel(P, ivec2(brush_texoffsetx, brush_texoffsety), size, brush_texmirror != 0);
    float tv = scaledTexel(brtexTexture, ti).r / 255.0;
    float k = brush_texeffect_cur;
    float ta = 1.0;
    bool alphaTex = brush_texAffect_col != 0 && brtex_bpp == 4;
    if (brush_texAffect_col != 0) {
      if (brtex_bpp < 3) {
        if (!lab()) C = C * (1.0 - k) + tv * C * k;
        else C.r = C.r * (1.0 - k) + tv * C.r * k;
      } else {
        vec4 T = scaledTexel(brtexTextureRGBA, ti);
        vec3 texel = T.rgb;
        if (brtex_bpp == 4) {
          ta = T.a / 255.0;
          texel = floor(texel * ta + C * (1.0 - ta));
        }
        if (!lab()) {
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

// ---- One mark ---------------------------------------------------------------------

bool PAINT = true;   // the bristles paint the stroke; off: they raise the mask
bool DIRECT = false;  // the stroke holds the layer and is the result

void mark(ivec2 p, float weight, float opF, float op2, float oa, float M, float tr, vec3 colour) {
  if (p.x < 0 || p.y < 0 || p.x >= docc_width || p.y >= docc_height) return;
  ivec2 t;
  int b = blockOf(p, t);
  if (b < 0) return;
  float op = opF * weight;
  vec4 old = floor(strokeAt(b, t) * 65535.0 + 0.5);
  float alpha = PAINT ? old.a : floor(maskAt(b, t) * 65535.0 + 0.5);
  float A = alpha / 65535.0;
  bool rise = false;
  if (!DIRECT && tr < 0.99 && A <= tr) {
    if (tr <= 0.0) return;
    A /= tr;
    rise = true;
  }
  float S = A + op - A * op;
  if (S == 0.0) return;
  vec3 c = old.rgb;
  if (PAINT) c = floor(min(old.rgb * (1.0 - op) * A / S + colour * op / S * 257.0 + 0.5, vec3(65535.0)));
  float Anew;
  if (!DIRECT) {
    Anew = min(max(A, S), M);
  } else {
    Anew = (1.0 - weight * op2) * A + weight * op2 * oa;
    if (M < Anew && brush_invertmask != 0) Anew = M;
    if (dcd_select != 0) {
      float s = selectAt(b, t);
      Anew = Anew * s + A * (1.0 - s);
    }
    tr = 1.0;
  }
  if (rise || tr >= 0.99) alpha = floor(clamp(Anew * tr, 0.0, 1.0) * 65535.0 + 0.5);
  if (PAINT) store(b, t, vec4(c, alpha) / 65535.0);
  else store(b, t, vec4(alpha / 65535.0, 0.0, 0.0, 1.0));
}

// ---- One point of the walk ---------------------------------------------------------

vec4 paint = vec4(0.0);  // the paint carried, 0..255 and alpha
vec4 own = vec4(0.0);    // the bristle's own colour, 0..255 and alpha
float weightB = 0.0;
bool painted = false;  // as the dab found it: the flag is raised after the walk
bool drew = false;
float secondA = 1.0;

bool inClass(float X, float Y) {
  if (vors_class < 0) return true;
  int px = int(X), py = int(Y);
  return (px & 1) + 2 * (py & 1) == vors_class;
}

void processPoint(float X, float Y, float ddx, float ddy) {
  int px = int(X), py = int(Y);
  float fx = X - float(px), fy = Y - float(py);
  ivec2 q = ivec2(int(X + (ddx > 0.0 ? 1.0 : 0.0)), int(Y + (ddy > 0.0 ? 1.0 : 0.0)));
  if (q.x < 0 || q.y < 0 || q.x >= docc_width || q.y >= docc_height) return;
  ivec2 qt;
  int qb = blockOf(q, qt);
  if (qb < 0) return;

  // 1. Pick-up.
  vec4 L = layerAt(qb, qt);
  vec3 Lc = L.rgb * 255.0;
  float La = L.a;
  vec3 pc = vec3(0.0);
  float m = 0.0;
  if (!PAINT) {
    float mk = maskAt(qb, qt);
    pc = Lc;
    m = La + mk - La * mk;
  } else if (DIRECT) {
    vec4 s = floor(strokeAt(qb, qt) * 65535.0 + 0.5);
    if (s.a != 0.0) {
      pc = s.rgb / 257.0;
      m = s.a / 65535.0 * (0.5 + 0.5 * brush_transparency_cur);
    }
  } else if (brush_pickunder == 0) {
    vec4 s = floor(strokeAt(qb, qt) * 65535.0 + 0.5);
    float As = s.a / 65535.0;
    float U = La + As - La * As;
    if (U != 0.0) pc = s.rgb * As / U / 257.0 + Lc * La * (1.0 - As) / U;
    pc = brush_curcolor.rgb * 255.0 * (1.0 - U) + pc * U;
    m = U;
  } else {
    vec4 s = floor(strokeAt(qb, qt) * 65535.0 + 0.5);
    float As = s.a / 65535.0;
    vec3 u = underAt(qb, qt).rgb * 255.0;
    pc = s.rgb * As / 257.0 + (u * (1.0 - La) + Lc * La) * (1.0 - As);
    m = 1.0;
  }

  // 2. The double brush's mask.
  float M = 1.0;
  if (havemask != 0) {
    float l = maskAt(qb, qt);
    if (brush_invertmask == 0) l = 1.0 - l;
    M = 1.0 - l * brush_dbleffect_cur;
  }

  // 3. The texture at the pick-up pixel.
  float tv = brush_enabletexture != 0 ? greyTexel(q) : 0.0;

  // 4. New paint.
  vec3 np;
  float na;
  if (brush_dirty != 0 && PAINT && !painted) {
    float s = brush_dirtystrength_cur;
    vec4 second = vec4(paint.rgb * (1.0 - s) + own.rgb * s, (1.0 - s) * paint.a + s * 1.0);
    secondA = second.a;
    np = second.rgb;
    na = second.a;
    paint = second;
  } else if (!painted) {
    np = pc;
    na = m;
    paint = vec4(pc, m);
  } else {
    float H = brush_hale_cur;
    if (dcd_select != 0) H = min(1.0, H + 1.0 - selectAt(qb, qt));
    vec3 bp = paint.rgb;
    if (DIRECT) {
      float wsum = m + paint.a;
      vec3 avg = wsum != 0.0 ? (pc * m + bp * paint.a) / wsum : vec3(0.0);
      pc = avg;
      bp = avg;
    }
    np = bp * (1.0 - H) + pc * H;
    na = paint.a * (1.0 - H) + m * H;
  }
  float w = M;
  if (brush_enabletexture != 0) {
    float k = brush_texeffect_cur;
    if (brush_texturemode == 3) w = M * (1.0 - tv * k);
    else if (brush_texturemode == 50) w = max(0.0, M - (1.0 - tv * (1.0 - weightB * k)));
    else if (brush_texturemode == 21) w = max(0.0, M - tv * k);
  }
  paint = w * vec4(np, na) + (1.0 - w) * paint;

  // 5. Output colour.
  float k2 = brush_coloramount_cur;
  vec3 col;
  float oa;
  if (na == 0.0) {
    col = own.rgb;
    oa = k2 * own.a;
  } else {
    col = own.a == 0.0 ? np : np * (1.0 - k2) + own.rgb * k2;
    oa = own.a * k2 + (1.0 - k2) * na;
  }

  // 6. Brightness variation: even and odd records darken and brighten.
  float n = brush_vorscount;
  if (brush_bristb_cur > 0.01 && PAINT && n > 0.0) {
    float jn = float(J) / n;
    if (!lab()) {
      float f = brush_bristb_cur * jn;
      if (J % 2 == 0) f = -f;
      col = clamp(col * (1.0 + f), 0.0, 255.0);
    } else {
      float ab = max(abs(col.g - 128.0), abs(col.b - 128.0)) / 128.0;
      float f = pow(max(0.0, (300.0 - col.r) / 255.0), 0.1) * (jn * brush_bristb_cur) *
                pow(ab + 0.3, 0.4);
      if (J % 2 == 0) f = -f;
      col.r = clamp(col.r + f * 255.0, 0.0, 255.0);
    }
  }

  // 7.-8. Opacity.
  float dabOp = brush_curcolor.a;
  float op = dabOp * weightB;
  if (havemask != 0) op *= M;
  TR = brush_transparency_cur;
  if (brush_enabletexture != 0 || dcdtex_enabletexture != 0) applyTextures(q, col, op);
  float op2 = op;
  float base = brush_dirty != 0 && PAINT ? secondA : dabOp;
  float opF = (base * k2 + na * (1.0 - k2)) * op2;
  col = clamp(col, 0.0, 255.0);

  // 9. Marks.
  float vs = brush_vorssize_cur;
  if (vs == 1.0) {
    float w00 = (1.0 - fx) * (1.0 - fy), w01 = (1.0 - fx) * fy, w11 = fx * fy, w10 = fx * (1.0 - fy);
    if (brush_antialiasing == 0) w00 = w01 = w11 = w10 = 1.0;
    mark(ivec2(px, py), w00, opF, op2, oa, M, TR, col);
    mark(ivec2(px, py + 1), w01, opF, op2, oa, M, TR, col);
    mark(ivec2(px + 1, py + 1), w11, opF, op2, oa, M, TR, col);
    mark(ivec2(px + 1, py), w10, opF, op2, oa, M, TR, col);
  } else {
    int lo = int(-vs), hi = int(vs + 2.0);
    for (int oy = lo; oy < hi; ++oy) {
      if (Y + float(oy) < 0.0 || Y + float(oy) >= float(docc_height)) continue;
      for (int ox = lo; ox < hi; ++ox) {
        if (X + float(ox) < 0.0 || X + float(ox) >= float(docc_width)) continue;
        float dd = sqrt((float(ox) - fx) * (float(ox) - fx) + (float(oy) - fy) * (float(oy) - fy));
        if (!(dd < vs)) continue;
        float wgt = brush_antialiasing != 0 ? (vs - dd) / vs : 1.0;
        mark(ivec2(px + ox, py + oy), wgt, opF, op2, oa, M, TR, col);
      }
    }
  }
  drew = true;
}

// ---- The walk ---------------------------------------------------------------------

void main() {
  int i = int(gl_GlobalInvocationID.x) + vors_layer_offset;
  if (i >= vors_group_count || float(i) > brush_vorscount) return;
  if (vors_wid <= 0 || vors_stretch <= 0 || i / vors_wid >= vors_tsize) return;
  J = i;
  PAINT = domask == 0;
  DIRECT = dilurfl != 0 && PAINT;

  // The paint carried goes back to the main colour (its alpha kept) or,
  // for -2, to the bristle's own colour.
  bool firstPass = jj == 0 && vors_class <= 0;
  bool lastPass = jj == max(vors_steps, 1) - 1 && (vors_class < 0 || vors_class == 3);
  if (firstPass && maincolor.r > -1.5 && maincolor.r != -1.0) {
    for (int k = 0; k < 3; ++k) setf(11 + k, maincolor[k]);
  } else if (firstPass && maincolor.r < -1.5) {
    for (int k = 0; k < 3; ++k) setf(11 + k, getf(15 + k));
    setf(14, 1.0);
  }

  // The bristle's place in this dab.
  float dx0 = (512.0 - getf(6)) * squeezex, dy0 = (512.0 - getf(7)) * squeezey;
  float tx = XX + cosm * dx0 - sinm * dy0 + cxrat;
  float ty = YY + sinm * dx0 + cosm * dy0 + cxrat;
  float PX = getf(8), PY = getf(9);
  if (resetold != 0 || PX == -333.0 || PY == -333.0) {
    if (lastPass) {
      setf(8, tx);
      setf(9, ty);
    }
    return;
  }
  float ddx = tx - PX, ddy = ty - PY;
  if (ddx == 0.0 && ddy == 0.0) return;

  float slope = ddx != 0.0 ? ddy / ddx : ddy / 0.01;
  bool alongX = abs(slope) < 1.0;
  float stepX, stepY;
  int target;
  if (alongX) {
    stepX = ddx > 0.0 ? 1.0 : -1.0;
    stepY = slope * stepX;
    target = int(tx);
  } else {
    stepY = ddy > 0.0 ? 1.0 : -1.0;
    stepX = stepY / slope;
    target = int(ty);
  }
  bool up = alongX ? stepX > 0.0 : stepY > 0.0;

  // The whole walk: its points k = 1 .. N lie at P + k step, stopping
  // before the stepping coordinate's whole part reaches the target's.
  float P0 = alongX ? PX : PY;
  int N;
  if (up) N = int(ceil(float(target) - P0)) - 1;
  else N = int(floor(P0 - float(target) - 1.0));
  N = clamp(N, 0, 16384);
  // The walk is straight: it left the canvas when either end did.
  float W1 = float(docc_width - 1), H1 = float(docc_height - 1);
  vec2 e1 = vec2(PX + stepX, PY + stepY), e2 = vec2(PX + float(N) * stepX, PY + float(N) * stepY);
  bool outside = N > 0 && (any(lessThan(min(e1, e2), vec2(0.0))) || max(e1, e2).x >= W1 ||
                           max(e1, e2).y >= H1);
  float X = PX + float(N + 1) * stepX, Y = PY + float(N + 1) * stepY;
  int steps = max(vors_steps, 1);
  int first = N * jj / steps, last = N * (jj + 1) / steps;

  if (last > first && brokang != 0 && i <= szctrl) {
    paint = vec4(getf(11), getf(12), getf(13), getf(14)) * vec4(255.0, 255.0, 255.0, 1.0);
    own = vec4(getf(15), getf(16), getf(17), getf(18)) * vec4(255.0, 255.0, 255.0, 1.0);
    weightB = getf(5);
    painted = getf(10) != 0.0;
    drew = false;
    secondA = 1.0 - getf(0);
    for (int k = first + 1; k <= last; ++k) {
      float x = PX + float(k) * stepX, y = PY + float(k) * stepY;
      if (!(x < 0.0 || y < 0.0 || x >= W1 || y >= H1) && inClass(x, y)) processPoint(x, y, ddx, ddy);
    }
    setf(11, paint.r / 255.0);
    setf(12, paint.g / 255.0);
    setf(13, paint.b / 255.0);
    setf(14, paint.a);
    setf(0, 1.0 - secondA);
    if (drew) setf(1, 1.0);
  }

  if (lastPass) {
    if (getf(1) != 0.0) {
      setf(10, 1.0);
      setf(1, 0.0);
    }
    if (outside) {
      setf(8, tx);
      setf(9, ty);
    } else if (alongX) {
      setf(8, X - stepX);
      setf(9, Y);
    } else {
      setf(8, X);
      setf(9, Y - stepY);
    }
  }
}
