// The fragment programs built into the program: the canvas view (4, and its
// variants of fewer steps), the fill tool's texture preview (6), the
// kaleidoscope preview (8) and the paper-texture preview (11). They share
// the Lab conversions, the layer blend, the paper texture and the pixel grid
// below.
#include <initializer_list>
#include <string>
#include <utility>

#include "gldraw/shader_loading.h"

namespace {

// Every program starts with this piece, because GLSL accepts nothing but blanks and comments
// before the version line. That is also why its raw string opens directly on the text, while the
// other pieces open with a line break. It declares the one input, the quad position texCoords, and
// the one output, fragColor, which each main below writes; a piece that declared either again
// would not compile.
const char* const kHead = R"(#version 150
in vec2 texCoords;
out vec4 fragColor;
)";

// Lab documents keep L, a and b (scaled to 0..1) in the colour channels.
const char* const kLab = R"(
vec4 labToRgb(vec4 c) {
  vec3 v = c.rgb * 255.0;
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
  return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}

vec4 rgbToLab(vec4 c) {
  vec3 v = c.rgb;
  vec3 hi = pow((v + 0.055) / 1.055, vec3(2.4));
  vec3 lo = v / 12.92;
  v = mix(lo, hi, greaterThan(v, vec3(0.04045)));
  vec3 xyz = vec3(0.4124 * v.r + 0.3576 * v.g + 0.1805 * v.b,
                  0.2126 * v.r + 0.7152 * v.g + 0.0722 * v.b,
                  0.0193 * v.r + 0.1192 * v.g + 0.9505 * v.b);
  xyz.x /= 0.95047;
  xyz.z /= 1.08883;
  xyz = pow(max(xyz, vec3(0.0)), vec3(1.0 / 1.5));
  vec3 f;
  f.x = xyz.x > 0.008856 ? pow(xyz.x, 0.333333) : 7.787 * xyz.x + 16.0 / 116.0;
  f.y = xyz.y > 0.008856 ? pow(xyz.y, 0.333333) : 7.787 * xyz.y + 16.0 / 116.0;
  f.z = xyz.z > 0.008856 ? pow(xyz.z, 0.333333) : 7.787 * xyz.z + 16.0 / 116.0;
  float L = 116.0 * f.y - 16.0;
  float a = 500.0 * (f.x - f.y);
  float b = 200.0 * (f.y - f.z);
  vec3 lab = clamp(vec3(2.55 * L, a + 128.0, b + 128.0), 0.0, 255.0);
  return vec4(lab / 255.0, 1.0);
}
)";

// T over B with the weights wa (top) and wb (bottom), by blend mode.
const char* const kBlend = R"(
vec4 layerBlend(vec4 T, vec4 B, float wa, float wb, int mode, int colormode) {
  if (mode == 0) return T * wa + B * wb;
  if (mode == 3) {
    if (colormode == 0) return T * B * wa + B * wb;
    vec4 r = B;
    r.r = T.r * B.r * wa + B.r * wb;
    float s = min(1.0, T.g * B.g / 0.5);
    r.g = s * wa + B.g * wb;
    s = min(1.0, (1.0 - T.b) * (1.0 - B.b) / 0.5);
    r.b = (1.0 - s) * wa + B.b * wb;
    return r;
  }
  if (mode == 5) {
    vec4 r = B;
    if (colormode == 0) {
      vec3 v = T.rgb * wa + wb;
      vec3 sum = v + B.rgb;
      r.rgb = mix(sum - 1.0, vec3(0.0), lessThan(sum, vec3(1.0)));
    } else {
      r.r = min(B.r, T.r) * wa + B.r * wb;
      vec2 s = clamp(T.gb + B.gb - 0.5, 0.0, 1.0);
      r.gb = s * wa + B.gb * wb;
    }
    return r;
  }
  if (mode == 12) {
    vec4 r = B;
    vec3 low = 2.0 * T.rgb * B.rgb * wa + B.rgb * wb;
    vec3 high = (1.0 - (1.0 - (2.0 * B.rgb - 1.0)) * (1.0 - T.rgb)) * wa + B.rgb * wb;
    r.rgb = mix(high, low, lessThan(B.rgb, vec3(0.5)));
    return r;
  }
  return B;
}
)";

// The paper texture laid over the fragment (cor: the tile-texture coordinate).
const char* const kPaper = R"(
uniform int dcdtex_enable;
uniform sampler2D dcdtex_texture;
uniform float dcdtex_texoffsetx;
uniform float dcdtex_texoffsety;
uniform float dcdtex_texture_sizex;
uniform float dcdtex_texture_sizey;
uniform int dcdtex_bpp;
uniform int dcdtex_topblendmode;
uniform float dcdtex_topopacity;
uniform float texsize;
uniform float tx;
uniform float ty;

vec4 paperTexture(vec4 col, vec2 cor, int colormode) {
  if (dcdtex_enable == 0) return col;
  vec2 pc = vec2((cor.x * texsize + tx + dcdtex_texoffsetx) / dcdtex_texture_sizex,
                 (cor.y * texsize + ty + dcdtex_texoffsety) / dcdtex_texture_sizey);
  vec4 s = texture(dcdtex_texture, pc);
  vec4 p = s;
  if (dcdtex_bpp == 1 || dcdtex_bpp == 2) {
    float alpha = dcdtex_bpp == 2 ? s.g : 1.0;
    p = colormode != 0 ? vec4(s.r, 0.5, 0.5, alpha) : vec4(s.r, s.r, s.r, alpha);
  }
  float wa = dcdtex_topopacity * p.a;
  return layerBlend(p, col, wa, 1.0 - wa, dcdtex_topblendmode, colormode);
}
)";

// Lines between the canvas pixels at high zoom.
const char* const kGrid = R"(
uniform int grid;
uniform float scale;

float gridAxis(float c) {
  float t = c * 256.0;
  float r = t - floor(t);
  if (r < 1.0 / scale) return 1.0 - r * scale;
  r = floor(t + 0.5) - t;
  if (r > 0.0 && r < 1.0 / scale) return 1.0 - r * scale;
  return 0.0;
}

vec4 pixelGrid(vec4 col, vec2 cor) {
  if (grid == 0) return col;
  float k = min(gridAxis(cor.x) + gridAxis(cor.y), 1.0) * 0.25;
  col.rgb = mix(col.rgb, vec3(1.0), k);
  return col;
}
)";

// The tile inputs of the canvas and the kaleidoscope.
const char* const kTile = R"(
uniform sampler2D tex;
uniform float multx;
uniform float plusx;
uniform float multy;
uniform float plusy;
uniform int x_edge;
uniform int y_edge;
uniform float txf;
uniform float tyf;
uniform float widthsc;
uniform float heightsc;
uniform int colormode;
)";

// The canvas view. Each of its optional steps is compiled in only where the
// frame needs it (CANVAS_PAPER, CANVAS_LAB, CANVAS_GREY, CANVAS_GRID): a
// software renderer runs every branch of a fragment program, taken or not,
// and the plain canvas is most frames' largest area.
const char* const kCanvasMain = R"(
uniform float twfx;
uniform float twfy;
uniform int blackwhiteFl;

void main() {
  vec2 cor = vec2(texCoords.x * multx + plusx, texCoords.y * multy + plusy);
  vec4 col = texture(tex, cor);
  // The last tile row and column are trimmed at the canvas edge.
  if (y_edge != 0 && texCoords.y * twfy + tyf > heightsc) discard;
  if (x_edge != 0 && texCoords.x * twfx + txf > widthsc) discard;
#if CANVAS_PAPER
  col = paperTexture(col, cor, colormode);
#endif
#if CANVAS_LAB
  if (colormode != 0) col = labToRgb(col);
#endif
#if CANVAS_GREY
  if (blackwhiteFl != 0) {
    float g = 0.299 * col.r + 0.587 * col.g + 0.114 * col.b;
    col = vec4(g, g, g, 1.0);
  }
#endif
#if CANVAS_GRID
  col = pixelGrid(col, cor);
#endif
  fragColor = vec4(col.rgb, 1.0);
}
)";

// Maps the quad to texture pixels: with width 200, texCoords.x 0.25 gives u = 50, or 150 when
// reversew flips it, and offsetx 10 with sizex 64 then samples at 60/64 = 0.9375. One channel is
// spread as opaque grey, two as grey plus alpha, three as opaque colour. Only three- and
// four-channel textures go through labToRgb in a Lab document; the others are already display grey
// by then. labToRgb returns alpha 1, so col.a is put back by hand. The final halving leaves an
// opaque texel at alpha 0.5, so the picture shows through.
const char* const kFillTexture = R"(
uniform sampler2D tex;
uniform float width;
uniform float height;
uniform float sizex;
uniform float sizey;
uniform float offsetx;
uniform float offsety;
uniform int bpp;
uniform int reversew;
uniform int colormode;

void main() {
  float u = texCoords.x * width;
  if (reversew != 0) u = width - u;
  vec4 s = texture(tex, vec2((u + offsetx) / sizex, (texCoords.y * height + offsety) / sizey));
  vec4 col;
  if (bpp == 1) col = vec4(s.r, s.r, s.r, 1.0);
  else if (bpp == 2) col = vec4(s.r, s.r, s.r, s.g);
  else if (bpp == 3) col = vec4(s.rgb, 1.0);
  else col = s;
  // In Lab documents the preview is shown as the canvas shows the picture.
  if (colormode != 0 && (bpp == 3 || bpp == 4)) col = vec4(labToRgb(col).rgb, col.a);
  fragColor = vec4(col.rgb, col.a * 0.5);
}
)";

// Keeps one sector, 2*pi/n wide and centred on dopangle, and writes transparent black elsewhere.
// The angle is built from atan(kb / ka), with ka = 0 split off to avoid dividing by zero, and ends
// in 0..2*pi. The three outside tests cover a sector inside that range, past its top and below
// zero: n = 6 and dopangle 10 degrees give -20..40, so angles between 40 and 340 are dropped. Mode
// 1 also clips to the first n points, six at most, and mode 0 with duplFl to four. insidePolygon
// counts edge crossings; its height test comes first, so the division never meets a level edge.
const char* const kKaleidoscopeMain = R"(
uniform float twf;
uniform int n;
uniform float ccx;
uniform float ccy;
uniform float dopangle;
uniform int mode;
uniform int duplFl;
uniform vec2 p0;
uniform vec2 p1;
uniform vec2 p2;
uniform vec2 p3;
uniform vec2 p4;
uniform vec2 p5;

const float pi = 3.1415926536;

bool insidePolygon(vec2 P, int count) {
  vec2 pts[6] = vec2[6](p0, p1, p2, p3, p4, p5);
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    if (((pts[i].y > P.y) != (pts[j].y > P.y)) &&
        (P.x < (pts[j].x - pts[i].x) * (P.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
      inside = !inside;
  }
  return inside;
}

void main() {
  vec2 P = texCoords * twf + vec2(txf, tyf);
  float ka = P.x - ccx;
  float kb = P.y - ccy;
  float ang;
  if (ka == 0.0) {
    ang = pi / 2.0;
    if (kb > 0.0) ang += pi;
  } else {
    ang = atan(kb / ka);
  }
  if (ka > 0.0) ang += pi;
  ang += pi;
  ang = mod(ang, 2.0 * pi);
  float wedge = pi / float(n);
  float dmin = dopangle - wedge;
  float dmax = dopangle + wedge;
  bool outside = false;
  if (dmin > 0.0 && dmax < 2.0 * pi && (ang > dmax || ang < dmin)) outside = true;
  if (dmin > 0.0 && dmax > 2.0 * pi && ang > dmax - 2.0 * pi && ang < dmin) outside = true;
  if (dmin < 0.0 && ang > dmax && ang < dmin + 2.0 * pi) outside = true;
  if (outside) { fragColor = vec4(0.0); return; }
  if (mode == 1) {
    if (!insidePolygon(P, clamp(n, 0, 6))) { fragColor = vec4(0.0); return; }
  } else if (mode == 0 && duplFl != 0) {
    if (!insidePolygon(P, 4)) { fragColor = vec4(0.0); return; }
  }
  vec2 cor = vec2(texCoords.x * multx + plusx, texCoords.y * multy + plusy);
  vec4 col = texture(tex, cor);
  if (y_edge != 0 && texCoords.y * twf + tyf > heightsc) { fragColor = vec4(0.0); return; }
  if (x_edge != 0 && texCoords.x * twf + txf > widthsc) { fragColor = vec4(0.0); return; }
  col = paperTexture(col, cor, colormode);
  if (colormode != 0) col = labToRgb(col);
  col = pixelGrid(col, cor);
  fragColor = vec4(col.rgb, 1.0);
}
)";

// Stacks background, paper underlay, picture and paper overlay, in that order. Paper alpha moves
// into k and is then set to 1, so coverage acts once, through the weights. In a Lab document the
// paper and the picture are converted before blending and the result is converted back at the end;
// bgcolor is not converted, so it has to arrive in Lab already. The picture box takes 0.6 of the
// width, and its height follows from picotn, the width-to-height ratio: a 400 by 300 view with
// picotn 1.5 gives 0.6 by 0.533, which is 240 by 160 pixels.
const char* const kPaperPreview = R"(
uniform sampler2D tex;
uniform sampler2D pictex;
uniform float vwid;
uniform float vhei;
uniform float texwid;
uniform float texhei;
uniform float texoffsetx;
uniform float texoffsety;
uniform int bpp;
uniform vec4 bgcolor;
uniform float picotn;
uniform int enableUnderlay;
uniform int enableOverlay;
uniform int botblendmode;
uniform int topblendmode;
uniform float botopacity;
uniform float topopacity;
uniform int colormode;

void main() {
  vec4 s = texture(tex, vec2((texCoords.x * vwid + texoffsetx) / texwid,
                             (texCoords.y * vhei + texoffsety) / texhei));
  vec4 paper;
  if (bpp == 1) paper = vec4(s.r, s.r, s.r, 1.0);
  else if (bpp == 2) paper = vec4(s.r, s.r, s.r, s.g);
  else if (bpp == 3) paper = vec4(s.rgb, 1.0);
  else paper = s;
  float k = paper.a;
  paper.a = 1.0;
  if (colormode != 0) paper = rgbToLab(paper);
  vec4 col = bgcolor;
  if (enableUnderlay != 0) {
    float wa = botopacity * k;
    col = layerBlend(paper, col, wa, 1.0 - wa, botblendmode, colormode);
  }
  vec2 boxSize = vec2(0.6, (vwid / vhei) * 0.6 / picotn);
  vec2 boxMin = (vec2(1.0) - boxSize) * 0.5;
  vec2 inBox = (texCoords - boxMin) / boxSize;
  if (all(greaterThanEqual(inBox, vec2(0.0))) && all(lessThan(inBox, vec2(1.0)))) {
    vec4 pic = texture(pictex, inBox);
    float pa = pic.a;
    if (colormode != 0) pic = rgbToLab(pic);
    col = layerBlend(pic, col, pa, 1.0 - pa, 0, colormode);
  }
  if (enableOverlay != 0) {
    float wa = topopacity * k;
    col = layerBlend(paper, col, wa, 1.0 - wa, topblendmode, colormode);
  }
  if (colormode != 0) col = labToRgb(col);
  fragColor = col;
}
)";

// Concatenates the pieces in the order given, and that order matters: GLSL needs a function or
// uniform declared before its first use, so kLab and kBlend go ahead of the pieces that call them.
// The pointers are read only during the call, so a temporary buffer may be passed.
std::string join(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

}  // namespace

// Builds a canvas program with only the wanted steps compiled in. For kCanvasPaper | kCanvasGrid
// the text gets CANVAS_PAPER 1, CANVAS_LAB 0, CANVAS_GREY 0 and CANVAS_GRID 1. A compiled step
// still obeys its uniform at run time (dcdtex_enable, colormode, blackwhiteFl, grid), so a variant
// with more steps than needed draws the same picture, while one with too few silently leaves a
// step out.
std::string canvasFragmentSource(unsigned features) {
  std::string defines;
  // The names must match the #if lines of kCanvasMain exactly; a new optional step needs its bit,
  // its entry here and its #if block.
  const std::pair<unsigned, const char*> steps[] = {{kCanvasPaper, "CANVAS_PAPER"},
                                                   {kCanvasLab, "CANVAS_LAB"},
                                                   {kCanvasGrey, "CANVAS_GREY"},
                                                   {kCanvasGrid, "CANVAS_GRID"}};
  // A step that is off is still defined, as 0, because GLSL does not promise to read an undefined
  // name in #if as 0 the way C does. Bits outside the table are ignored.
  for (const auto& [bit, name] : steps)
    defines += std::string("#define ") + name + ((features & bit) ? " 1\n" : " 0\n");
  // The defines come second: after the version line, which must stay first, and before
  // kCanvasMain, which tests them. join has copied the text by the time the local string defines
  // goes away.
  return join({kHead, defines.c_str(), kLab, kBlend, kPaper, kGrid, kTile, kCanvasMain});
}

// Returns the text of a built-in program, or null for a number that has none, so the caller has to
// test the result. The pointer belongs to a static string: it stays valid until the program exits
// and must not be freed.
const char* builtinFragmentSource(int number) {
  // The first call builds all four texts, whichever number it asks for, and later calls only pick
  // one. The canvas text here carries every optional step; leaner variants come from calling
  // canvasFragmentSource directly.
  static const std::string canvas = canvasFragmentSource(kCanvasAll);
  // The fill preview blends nothing itself, so it needs only the Lab conversions in front of it.
  static const std::string fill = join({kHead, kLab, kFillTexture});
  // kTile must precede the kaleidoscope's main, which reads txf, tyf, the edge flags and colormode
  // from it.
  static const std::string kalei =
      join({kHead, kLab, kBlend, kPaper, kGrid, kTile, kKaleidoscopeMain});
  static const std::string paper = join({kHead, kLab, kBlend, kPaperPreview});
  switch (number) {
    case 4: return canvas.c_str();
    case 6: return fill.c_str();
    case 8: return kalei.c_str();
    case 11: return paper.c_str();
    default: return nullptr;
  }
}
