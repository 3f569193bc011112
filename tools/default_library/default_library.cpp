// Builds the default library an artist meets on first start, with the
// program's own brush writer and package writer:
//   argv[1]  the installed "Defaults" folder to write into;
//   argv[2]  a scratch folder that serves as the home folder of the build.
// It writes "brushes.cvnbrushes" (every category: brushes with previews,
// tip forms, textures, brush icons, category icons), "graph.dat" (curve
// presets), "gradients.cvngrad" and the six layout packages "1.cvnui" to
// "6.cvnui" (default_layouts.cpp). The brushes' stroke previews are painted
// by the program's own preview stroke, which needs a GL context; the other
// pictures are drawn procedurally. Both are deterministic, so every build
// installs the same files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "default_layouts.h"
#include "gl_context.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/curve_records.h"
#include "brush/curves.h"
#include "brush/gradients.h"
#include "brush/image_scaling.h"
#include "brush/main_colour.h"
#include "brush/painting_engine.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "library/brush_categories.h"
#include "brush/double_brush.h"
#include "library/brush_icons.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "stb_image_write.h"
#include "tools/common/procedural_noise.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Procedural pictures ----------------------------------------------------------

struct Picture {
  int w = 0, h = 0, channels = 1;
  std::vector<uint8_t> px;
  Picture(int w_, int h_, int c) : w(w_), h(h_), channels(c), px(size_t(w_) * size_t(h_) * size_t(c), 0) {}
  uint8_t* at(int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)]; }
};

bool writePng(const std::wstring& path, const Picture& p) {
  const std::string name = wstringToStringMy(path);
  return !name.empty() && stbi_write_png(name.c_str(), p.w, p.h, p.channels, p.px.data(), p.w * p.channels);
}

// A grey tip form: coverage(x, y) in 0..1 over -1..1, black is full paint.
template <class F>
Picture greyForm(int side, F coverage) {
  Picture p(side, side, 1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double u = (x + 0.5) / side * 2 - 1, v = (y + 0.5) / side * 2 - 1;
      const double c = std::clamp(coverage(u, v), 0.0, 1.0);
      *p.at(x, y) = uint8_t(std::lround(255 * (1 - c)));
    }
  return p;
}

// A seamless grey texture from a height function over 0..1.
template <class F>
Picture greyTexture(int side, F height) {
  Picture p(side, side, 1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      *p.at(x, y) = uint8_t(std::lround(255 * std::clamp(height(double(x) / side, double(y) / side), 0.0, 1.0)));
  return p;
}

double disc(double u, double v, double edge) {
  const double r = std::sqrt(u * u + v * v);
  return std::clamp((0.92 - r) / edge, 0.0, 1.0);
}

// A 64 x 64 RGBA icon: a rounded tile of colour `tile` with a glyph drawn
// by coverage(u, v) over -1..1 in colour `ink`.
template <class F>
Picture icon(const float tile[3], const float ink[3], F coverage) {
  Picture p(64, 64, 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double u = (x + 0.5) / 32 - 1, v = (y + 0.5) / 32 - 1;
      const double corner = std::max(std::abs(u), std::abs(v));
      const double tileA = std::clamp((0.97 - corner) * 20, 0.0, 1.0);
      const double c = std::clamp(coverage(u, v), 0.0, 1.0);
      uint8_t* q = p.at(x, y);
      for (int k = 0; k < 3; ++k) q[k] = uint8_t(std::lround(255 * (tile[k] * (1 - c) + ink[k] * c)));
      q[3] = uint8_t(std::lround(255 * tileA));
    }
  return p;
}

// ---- Category icons ------------------------------------------------------------------
// Drawn as the interface icons are: white on transparency (the buttons tint
// them), on the 64-unit grid with the ink inside 6..58, lines 6 units wide
// with round ends, filled shapes where a line would be too thin to read at
// 16 pixels.

struct P2 {
  double x, y;
};

double segmentDistance(P2 p, P2 a, P2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Signed distance to a closed polygon: negative inside.
double polygonDistance(P2 p, const std::vector<P2>& poly) {
  double d = 1e9;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const P2 a = poly[i], b = poly[j];
    d = std::min(d, segmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? -d : d;
}

// Coverage of a pixel by a shape of signed distance d (units are pixels).
double cover(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }
double line(P2 p, P2 a, P2 b) { return cover(segmentDistance(p, a, b) - 3); }
double fill(P2 p, const std::vector<P2>& poly) { return cover(polygonDistance(p, poly)); }
double outline(P2 p, const std::vector<P2>& poly) { return cover(std::abs(polygonDistance(p, poly)) - 3); }

// Sketching: a pencil with its sharpened tip; Inking: a pen nib with its
// slit and breather hole; Painting: a round brush over a dab of paint;
// Blending: two colours running into each other.
double categoryGlyph(int category, P2 p) {
  switch (category) {
    case 0: {
      const std::vector<P2> body = {{20, 36}, {44, 12}, {52, 20}, {28, 44}};
      const std::vector<P2> tip = {{9, 55}, {14, 36}, {28, 50}};
      return std::max({outline(p, body), fill(p, tip), line(p, {38, 18}, {46, 26})});
    }
    case 1: {
      const std::vector<P2> nib = {{32, 58}, {16, 34}, {22, 8}, {42, 8}, {48, 34}};
      const double hole = std::hypot(p.x - 32, p.y - 30) - 4.5;
      const double slit = segmentDistance(p, {32, 60}, {32, 30}) - 1.5;
      return std::min(fill(p, nib), 1 - cover(std::min(hole, slit)));
    }
    case 2: {
      const std::vector<P2> ferrule = {{34, 24}, {42, 32}, {36, 38}, {28, 30}};
      const std::vector<P2> tuft = {{26, 32}, {34, 40}, {31, 49}, {16, 56}, {9, 55}, {10, 48}, {17, 36}};
      return std::max({line(p, {55, 9}, {38, 26}), fill(p, ferrule), fill(p, tuft)});
    }
    default: {
      const double a = std::hypot(p.x - 24, p.y - 32) - 16, b = std::hypot(p.x - 40, p.y - 32) - 16;
      const double left = cover(a), ring = cover(std::abs(b) - 3);
      // Where the two meet the colours mix: half the ink.
      return std::max({left * (b < 0 ? 0.5 : 1.0), ring, cover(std::max(a, b)) * 0.5});
    }
  }
}

Picture categoryIcon(int category) {
  Picture pic(64, 64, 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double c = std::clamp(categoryGlyph(category, {x + 0.5, y + 0.5}), 0.0, 1.0);
      uint8_t* q = pic.at(x, y);
      q[0] = q[1] = q[2] = 255;
      q[3] = uint8_t(std::lround(255 * c));
    }
  return pic;
}

// The falloff icon of a brush: the falloff as alpha.
void writeFalloffIcon(_brush& b, const std::wstring& stem) {
  std::vector<float> table(kFalloffAllocated);
  makeFalloffTable(b.hardnessCurve, table.data());
  Picture ic(kIconSide, kIconSide, 4);
  makeFalloffIcon(b, table.data(), ic.px.data());
  writePng(stem + L".idat", ic);
}

// ---- The default content --------------------------------------------------------------

enum Form { kHardRound, kSoftRound, kPencilGrain, kChalk, kBristles, kForms };
enum Texture { kPaperGrain, kCanvas, kChalkGrain, kTextures };

const wchar_t* const kFormNames[kForms] = {L"Hard round.png", L"Soft round.png", L"Pencil grain.png",
                                           L"Chalk.png", L"Bristles.png"};
const wchar_t* const kTextureNames[kTextures] = {L"Paper grain.png", L"Canvas.png", L"Chalk grain.png"};

struct Category {
  const wchar_t* folder;
  const wchar_t* name;
  const wchar_t* iconFile;
  float tile[3];
};

const Category kCategories[] = {
    {L"Sketching", L"Sketching", L"Sketching.png", {0.85f, 0.80f, 0.70f}},
    {L"Inking", L"Inking", L"Inking.png", {0.75f, 0.82f, 0.92f}},
    {L"Painting", L"Painting", L"Painting.png", {0.92f, 0.78f, 0.74f}},
    {L"Blending", L"Blending", L"Blending.png", {0.78f, 0.90f, 0.78f}},
};

struct BrushDef {
  const wchar_t* name;
  int category;
  int32_t stem;         // the file name: a number, so it is the brush's id
  float size, opacity, hardness, spacing;
  int tip;              // 1 round, 2 form
  int form;             // with tip 2
  int texture;          // -1 none
  bool pressureSize, pressureOpacity;
  bool eraser, bristles;
  float colorAmount;    // below 1: the brush mixes with the paint beneath
  float blur;           // below 0.99: the brush blurs
  float hale;
};

const BrushDef kBrushes[] = {
    {L"Pencil", 0, 100001, 4, 0.85f, 0.9f, 0.08f, 2, kPencilGrain, kPaperGrain, false, true, false, false, 1, 1, 0.78f},
    {L"Soft pencil", 0, 100002, 9, 0.6f, 0.5f, 0.08f, 2, kPencilGrain, kPaperGrain, true, true, false, false, 1, 1, 0.78f},
    {L"Textured chalk", 0, 100003, 30, 0.8f, 0.7f, 0.12f, 2, kChalk, kChalkGrain, true, true, false, false, 1, 1, 0.78f},
    {L"Eraser sharp", 0, 100004, 20, 1, 1, 0.05f, 1, 0, -1, false, false, true, false, 1, 1, 0.78f},
    {L"Inking pen", 1, 100101, 8, 1, 1, 0.05f, 1, 0, -1, true, false, false, false, 1, 1, 0.78f},
    {L"Fine liner", 1, 100102, 3, 1, 1, 0.05f, 1, 0, -1, false, false, false, false, 1, 1, 0.78f},
    {L"Brush pen", 1, 100103, 14, 0.95f, 0.9f, 0.04f, 2, kHardRound, -1, true, true, false, false, 1, 1, 0.78f},
    {L"Hard round", 2, 100201, 40, 1, 1, 0.06f, 1, 0, -1, false, true, false, false, 1, 1, 0.78f},
    {L"Soft round", 2, 100202, 60, 0.6f, 0.1f, 0.06f, 2, kSoftRound, -1, false, true, false, false, 1, 1, 0.78f},
    {L"Airbrush", 2, 100203, 120, 0.12f, 0.0f, 0.03f, 2, kSoftRound, -1, false, true, false, false, 1, 1, 0.78f},
    {L"Bristle brush", 2, 100204, 45, 0.9f, 0.8f, 0.05f, 2, kBristles, kCanvas, true, false, false, true, 0.7f, 1, 0.5f},
    {L"Colour mixing", 2, 100205, 50, 0.9f, 0.6f, 0.05f, 1, 0, kCanvas, true, false, false, false, 0.5f, 1, 0.4f},
    {L"Blur", 3, 100301, 60, 0.7f, 0.2f, 0.05f, 2, kSoftRound, -1, false, false, false, false, 0, 0.2f, 0.78f},
    {L"Smudge", 3, 100302, 40, 0.8f, 0.4f, 0.04f, 2, kSoftRound, -1, false, true, false, false, 0, 1, 0.05f},
    {L"Soft eraser", 3, 100303, 60, 0.5f, 0.1f, 0.06f, 2, kSoftRound, -1, false, true, true, false, 1, 1, 0.78f},
    // A double brush: its partner's chalk stroke masks the round main stroke.
    {L"Chalk mask", 2, 100206, 40, 1, 1, 0.06f, 1, 0, -1, true, false, false, false, 1, 1, 0.78f},
};
constexpr int kBrushCount = int(sizeof(kBrushes) / sizeof(kBrushes[0]));

void drawForms(const std::wstring& root) {
  const std::wstring folder = root + L"Basic/";
  myCreateFolder(folder);
  writePng(folder + kFormNames[kHardRound], greyForm(128, [](double u, double v) { return disc(u, v, 0.04); }));
  writePng(folder + kFormNames[kSoftRound], greyForm(128, [](double u, double v) {
             const double r = std::sqrt(u * u + v * v) / 0.95;
             return r >= 1 ? 0.0 : std::pow(1 - r * r, 2.0);
           }));
  writePng(folder + kFormNames[kPencilGrain], greyForm(64, [](double u, double v) {
             return disc(u, v, 0.3) * (0.55 + 0.45 * periodicNoise(u * 0.5 + 0.5, v * 0.5 + 0.5, 16, 3));
           }));
  writePng(folder + kFormNames[kChalk], greyForm(128, [](double u, double v) {
             const double grain = periodicNoise(u * 0.5 + 0.5, v * 0.5 + 0.5, 24, 7);
             const double edge = 0.75 + 0.2 * periodicNoise(std::atan2(v, u) / (2 * kPi) + 0.5, 0.5, 12, 9);
             const double r = std::sqrt(u * u + v * v);
             return r > edge ? 0.0 : (grain > 0.35 ? 1.0 : grain / 0.35);
           }));
  writePng(folder + kFormNames[kBristles], greyForm(128, [](double u, double v) {
             double c = 0;
             for (int k = 0; k < 19; ++k) {
               const double a = k * 2.399963, r = 0.78 * std::sqrt((k + 0.5) / 19);
               const double d = std::hypot(u - r * std::cos(a), v - r * std::sin(a));
               c = std::max(c, std::clamp((0.13 - d) / 0.05, 0.0, 1.0));
             }
             return c;
           }));
}

void drawTextures(const std::wstring& root) {
  const std::wstring folder = root + L"Basic/";
  myCreateFolder(folder);
  writePng(folder + kTextureNames[kPaperGrain], greyTexture(256, [](double u, double v) {
             return 0.55 + 0.3 * periodicNoise(u, v, 32, 11) + 0.15 * periodicNoise(u, v, 64, 12);
           }));
  writePng(folder + kTextureNames[kCanvas], greyTexture(256, [](double u, double v) {
             const double warp = 0.5 + 0.5 * std::sin(u * 2 * kPi * 32);
             const double weft = 0.5 + 0.5 * std::sin(v * 2 * kPi * 32);
             return 0.2 + 0.6 * std::max(warp, weft) + 0.2 * periodicNoise(u, v, 16, 13);
           }));
  writePng(folder + kTextureNames[kChalkGrain], greyTexture(256, [](double u, double v) {
             const double n = periodicNoise(u, v, 48, 21);
             return n > 0.45 ? 0.95 : n * 1.2;
           }));
}

// The glyph of a brush icon: a short stroke whose look hints at the brush.
double iconGlyph(const BrushDef& d, double u, double v) {
  const double curve = v - 0.35 * std::sin(u * 2.2);
  const double width = d.pressureSize ? 0.08 + 0.16 * (1 - u * u) : std::clamp(d.size / 200.0, 0.05, 0.25);
  double c = std::clamp((width - std::abs(curve)) / (d.hardness > 0.5 ? 0.02 : 0.12), 0.0, 1.0);
  if (std::abs(u) > 0.75) c = 0;
  if (d.texture >= 0) c *= 0.5 + 0.5 * periodicNoise(u * 0.5 + 0.5, v * 0.5 + 0.5, 12, 5);
  if (d.eraser) c = std::max(c * 0.3, std::clamp((0.3 - std::abs(u - 0.4) - std::abs(v + 0.4)) * 8, 0.0, 1.0));
  return c;
}

void setupBrush(_brush& b, const BrushDef& d, int index) {
  b.init();
  b.name = d.name;
  b.group = d.category;
  b.relPath = std::wstring(kCategories[d.category].folder) + L"/" + intToWstringMy(d.stem);
  b.getWri();
  b.uniqueId = b.resId;
  b.size.val = d.size;
  b.size.min = d.pressureSize ? d.size * 0.15f : d.size;
  b.opacity.val = d.opacity;
  b.opacity.min = d.pressureOpacity ? d.opacity * 0.2f : d.opacity;
  b.hardness.val = d.hardness;
  b.spacing.val = d.spacing;
  b.tipKind = d.tip;
  b.formIndex = d.tip == 2 ? d.form : 0;
  b.textureOn = d.texture >= 0;
  b.textureIndex = d.texture >= 0 ? d.texture : 0;
  // The texture takes paint away where it is light, and the grains are light
  // pictures with dark pits (they serve as paper too): inverted, the paint
  // stays on most of the grain and misses its pits.
  b.textureScalerOpt = d.texture >= 0;
  b.eraser = d.eraser;
  b.isBristle = d.bristles;
  // Every bristle lays its own shade of the colour, up to this share lighter
  // or darker: a brush's reset leaves all of them alike, and hundreds of
  // alike bristles close up into one flat band, where a bristle brush shows
  // the streaks of its bristles side by side along the stroke.
  if (d.bristles) b.bristleColor.val = b.bristleColor.val2 = 0.5f;
  b.colorAmount.val = d.colorAmount;
  b.colorAmount.min = d.colorAmount;
  b.blur.val = d.blur;
  b.blur.min = d.blur;
  b.hale.val = d.hale;
  // The blending brushes lay no paint of their own: they start a stroke
  // with what is under them, not loaded with the main colour.
  if (d.colorAmount == 0) b.pickUp = 0;
  b.ctrl[0].usePressure = d.pressureSize;
  b.ctrl[0].off = !d.pressureSize;
  b.ctrl[1].usePressure = d.pressureOpacity;
  b.ctrl[1].off = !d.pressureOpacity;
  b.ctrl[0].updateIcon();
  b.ctrl[1].updateIcon();
  b.iconIndex = index;
  b.brushColor = {20, 20, 24, b.brushColor.a};
  b.savePending = 0;
}

// ---- The other installed files --------------------------------------------------------------

_graphminibase curveThrough(std::initializer_list<std::pair<double, double>> pts) {
  _graphminibase c;
  c.points.clear();
  for (auto [x, y] : pts) {
    _graphpoint p;
    p.x = p.inx = p.outx = x;
    p.y = p.iny = p.outy = y;
    c.points.push_back(p);
  }
  c.count = int32_t(c.points.size());
  return c;
}

bool writeGraphs(const std::wstring& path) {
  // Callers read 1 - y: the line (0, 1) to (1, 0) passes the input through.
  const _graphminibase presets[] = {
      curveThrough({{0, 1}, {1, 0}}),                        // linear
      curveThrough({{0, 1}, {0.5, 0.8}, {1, 0}}),             // soft start
      curveThrough({{0, 1}, {0.5, 0.2}, {1, 0}}),             // quick start
      curveThrough({{0, 1}, {0.3, 0.85}, {0.7, 0.15}, {1, 0}}),  // S-curve
      curveThrough({{0, 0.5}, {1, 0.5}}),                     // constant half
      curveThrough({{0, 0}, {1, 1}}),                         // inverted
  };
  const _graphminibase pressure = curveThrough({{0, 1}, {1, 0}});
  return writeGraphFile(path.c_str(), presets, int(sizeof(presets) / sizeof(presets[0])), &pressure);
}

bool readBytes(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  out.resize(size_t(std::max(0L, std::ftell(f))));
  std::fseek(f, 0, SEEK_SET);
  const bool ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return ok;
}

bool writeGradients(const std::wstring& path, const std::wstring& scratch) {
  struct Def { const wchar_t* name; std::vector<std::array<float, 5>> stops; };
  const Def defs[] = {
      {L"1001.dat", {{0, 0, 0, 1, 0}, {1, 1, 1, 1, 1}}},
      {L"1002.dat", {{0.05f, 0.05f, 0.25f, 1, 0}, {0.95f, 0.45f, 0.1f, 1, 0.55f}, {1, 0.95f, 0.6f, 1, 1}}},
      {L"1003.dat", {{0.1f, 0.3f, 0.7f, 1, 0}, {0.55f, 0.85f, 0.95f, 1, 0.6f}, {0.98f, 0.97f, 0.9f, 1, 1}}},
      {L"1004.dat", {{0.2f, 0.45f, 0.15f, 1, 0}, {0.85f, 0.8f, 0.3f, 1, 1}}},
      {L"1005.dat", {{1, 0, 0, 1, 0}, {1, 1, 0, 1, 0.2f}, {0, 1, 0, 1, 0.4f}, {0, 1, 1, 1, 0.6f},
                     {0, 0, 1, 1, 0.8f}, {1, 0, 1, 1, 1}}},
  };
  FILE* out = _wfopen(path, L"wb");
  if (!out) return false;
  const int32_t version = kPackageVersion;
  bool ok = std::fwrite(&version, 4, 1, out) == 1;
  int32_t number = 1;
  for (const Def& d : defs) {
    _gradientmini g;
    g.count = int32_t(d.stops.size());
    for (size_t k = 0; k < d.stops.size(); ++k) {
      g.stops[k] = _gradstop{};
      g.stops[k].r = d.stops[k][0];
      g.stops[k].g = d.stops[k][1];
      g.stops[k].b = d.stops[k][2];
      g.stops[k].a = d.stops[k][3];
      g.stops[k].pos = d.stops[k][4];
    }
    g.flag = number++;
    std::vector<uint8_t> bytes;
    ok = ok && _gradientmini::writeFile(scratch.c_str(), g) && readBytes(scratch, bytes);
    const int32_t m = int32_t(bytes.size());
    ok = ok && fwriteWstringToFile(d.name, out) > 0 && std::fwrite(&m, 4, 1, out) == 1 &&
         std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  }
  return std::fclose(out) == 0 && ok;
}

// ---- The stroke previews --------------------------------------------------------------

_brform* tipFormOf(const _brush& b) {
  return b.formIndex >= 0 && b.formIndex < numberOfBrforms ? &brformf[size_t(b.formIndex)] : nullptr;
}

// What the program makes for a brush when it becomes the painting brush:
// its falloff, its bristles and its scaled texture.
void readyToPaint(_brush& b, int engine) {
  selectEngine(engine, &b, tipFormOf(b));
  b.makeCircleFade();
  // The bristle seed is a random number modulo the clock's seconds: from
  // this start it lies below them, so the placement is the same every build.
  std::srand(2);
  if (b.isBristle) b.genVors();
  if (b.textureOn) scaleTexture(int(b.textureScale.val), b.textureIndex);
}

// The stroke preview of brush i, painted by the program's own preview
// stroke and written from its preview texture. The partner of a double
// brush is readied first, so that the main brush's preview holds both.
bool writeStrokePreview(int i, const std::wstring& stem) {
  _brush& b = brushf[size_t(i)];
  currentBrush = i;
  if (b.doubleOn && b.partnerCopy >= 0 && b.partnerCopy < numberOfBrushes && b.partnerCopy != i)
    readyToPaint(brushf[size_t(b.partnerCopy)], 1);
  readyToPaint(b, 0);
  setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  // Painted as a finished stroke drawn again, the sample stroke takes its
  // points' fixed seeds instead of seeds from the clock: every build paints
  // the same previews.
  std::srand(1);
  aftcor = 1;
  b.makeBrushPreview();
  aftcor = 0;
  return b.previewTexture && b.saveBrushPreview((stem + L".pdat").c_str());
}

// The program's state the preview stroke paints with: document 0 lends
// its stroke buffer, and the scratch layer is the stroke's target.
void openPreviewPainting() {
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  previewlayer = new _layer;
  maincolor = {20, 20, 24, 255};
  for (int i = 0; i < kForms; ++i) {
    appPath(L"Brush/Brforms/" + brformf[size_t(i)].relPath);
    brformf[size_t(i)].fullPath = strPath;
    brformf[size_t(i)].loadData(brformf[size_t(i)].fullPath);
  }
  for (int i = 0; i < kTextures; ++i) {
    appPath(L"Brush/Textures/" + texturef[size_t(i)].relPath);
    texturef[size_t(i)].fullPath = strPath;
    texturef[size_t(i)].loadData(texturef[size_t(i)].fullPath);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cv_default_library <Defaults folder> <scratch home>\n");
    return 2;
  }
  const std::wstring defaults = stringToWstringMy(argv[1]);
  const std::string home = argv[2];
  std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str());
  // The stroke previews are painted by the program's stroke engine and
  // read back from GL textures.
  if (!cvtest::openHiddenGL()) {
    std::fprintf(stderr, "cv_default_library: no GL context (it needs an X display)\n");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  if (!GETProfilePath()) return 1;
  createCorvendaleFolders(0);
  std::srand(1);

  appPath(L"Brush/Brforms/");
  drawForms(strPath);
  appPath(L"Brush/Textures/");
  drawTextures(strPath);

  // The resource lists the brush writer resolves ids from, in scan order.
  brformf.assign(kForms, _brform{});
  for (int i = 0; i < kForms; ++i) {
    brformf[size_t(i)].relPath = std::wstring(L"Basic/") + kFormNames[i];
    brformf[size_t(i)].present = 1;
    brformf[size_t(i)].getWri();
  }
  numberOfBrforms = kForms;
  texturef.assign(kTextures, _texture{});
  for (int i = 0; i < kTextures; ++i) {
    texturef[size_t(i)].relPath = std::wstring(L"Basic/") + kTextureNames[i];
    // Brush files name their texture: without the name, a brush opens with
    // the first texture the program lists.
    texturef[size_t(i)].name = deleteExtensionFromPath(kTextureNames[i]);
    texturef[size_t(i)].present = 1;
    texturef[size_t(i)].getWri();
  }
  numberOfTextures = kTextures;
  openPreviewPainting();

  const float ink[3] = {0.1f, 0.1f, 0.12f};
  appPath(L"Brush/Groupicons/");
  const std::wstring groupRoot = strPath;
  brgroups.groups.clear();
  for (int c = 0; c < int(sizeof(kCategories) / sizeof(kCategories[0])); ++c) {
    const Category& cat = kCategories[c];
    writePng(groupRoot + cat.iconFile, categoryIcon(c));
    _groupicon g;
    g.fileName = cat.iconFile;
    g.getWri();
    groupiconf.push_back(g);
    _brushgroup grp;
    grp.arrange = c;
    grp.folder = cat.folder;
    grp.icon = c;
    grp.name = cat.name;
    brgroups.groups.push_back(grp);
    appPath(L"Brush/Settings/" + std::wstring(cat.folder));
    myCreateFolder(strPath);
  }
  brgroups.count = int32_t(brgroups.groups.size());
  numberOfGroupicons = int32_t(groupiconf.size());

  appPath(L"Brush/Brprevs/Basic/");
  const std::wstring iconRoot = strPath;
  myCreateFolder(iconRoot);
  // The last entry is the partner of the double brush.
  brushf.assign(size_t(kBrushCount) + 1, _brush{});
  numberOfBrushes = kBrushCount + 1;
  std::vector<int> perCategory(brgroups.groups.size(), 0);
  for (int i = 0; i < kBrushCount; ++i) {
    const BrushDef& d = kBrushes[i];
    writePng(iconRoot + d.name + L".png", icon(kCategories[d.category].tile, ink,
                                                 [&d](double u, double v) { return iconGlyph(d, u, v); }));
    _brprevbuf ic;
    ic.path = std::wstring(L"Basic/") + d.name + L".png";
    ic.present = 1;
    brprev.icons.push_back(ic);
    brprev.getWri(i);
  }
  brprev.count = kBrushCount;
  for (int i = 0; i < kBrushCount; ++i) {
    _brush& b = brushf[size_t(i)];
    setupBrush(b, kBrushes[i], i);
    b.arrange = perCategory[size_t(b.group)]++;
  }
  // The double brush's partner: chalk dabs on the main brush's dabs, which
  // only write the mask the main brush paints through.
  const int masked = kBrushCount - 1;
  _brush& main = brushf[size_t(masked)];
  _brush& partner = brushf[size_t(kBrushCount)];
  partner.init();
  partner.group = -2;
  partner.mainBrush = masked;
  partner.resId = main.resId + 1;
  partner.size.val = partner.size.min = 40;
  partner.opacity.val = partner.opacity.min = 1;
  // Its own dabs, apart enough for the chalk's grain to stay in the mask: a
  // partner on the main brush's dabs (the all link) lays one dab per main
  // dab, pixels apart, and their union is solid.
  partner.spacing.val = partner.spacing.min = 250;  // half the size
  partner.tipKind = 2;
  partner.formIndex = kChalk;
  main.doubleOn = kDoubleMasking;
  main.partner = main.partnerCopy = kBrushCount;
  brush = &brushf[0];
  appPath(L"Brush/Settings/");
  const std::wstring settings = strPath;
  bool ok = true;
  for (int i = 0; i < kBrushCount; ++i) {
    _brush& b = brushf[size_t(i)];
    const std::wstring stem = settings + b.relPath;
    ok = ok && b.saveBrush((stem + L".dat").c_str()) && b.saveBrushCtrl((stem + L".cdat").c_str());
    writeFalloffIcon(b, stem);
  }
  {
    const std::wstring folder = settings + kCategories[main.group].folder + L"/Dbl/";
    const std::wstring stem = folder + intToWstringMy(kBrushes[masked].stem);
    myCreateFolder(folder);
    ok = ok && partner.saveBrush((stem + L".dat").c_str()) && partner.saveBrushCtrl((stem + L".cdat").c_str());
    writeFalloffIcon(partner, stem);
    ok = ok && writeStrokePreview(kBrushCount, stem);
  }
  for (int i = 0; i < kBrushCount; ++i)
    ok = ok && writeStrokePreview(i, settings + brushf[size_t(i)].relPath);
  brush = &brushf[0];
  ok = ok && brgroups.saveIconsForBrushgroups();
  currentGroup = 0;
  ok = ok && writeBrushPackage(defaults + L"/brushes.cvnbrushes", kPackageAll);
  // The icon brushes of older versions get when their old icon is unknown:
  // no brush of the package uses it, so it is added after them.
  {
    const float grey[3] = {0.62f, 0.62f, 0.62f};
    writePng(iconRoot + L"1000003.png", icon(grey, ink, [](double u, double v) {
      return (0.3 - std::hypot(u, v)) * 12;
    }));
    _brprevbuf ic;
    ic.path = L"Basic/1000003.png";
    ic.present = 1;
    brprev.icons.push_back(ic);
    brprev.getWri(kBrushCount);
    brprev.count = kBrushCount + 1;
    FILE* f = ok ? _wfopen((defaults + L"/brushes.cvnbrushes").c_str(), L"ab") : nullptr;
    ok = f && addElementToMainFile(kElemBrushIcon, kBrushCount, f);
    if (f) ok = std::fclose(f) == 0 && ok;
  }
  // The package must read back whole with every brush in it.
  std::vector<uint8_t> package;
  ok = ok && readBytes(defaults + L"/brushes.cvnbrushes", package);
  if (ok) {
    _packagereader r(package);
    r.skip(8);
    _packageelement e;
    int brushes = 0, got;
    while ((got = readPackageElement(r, e)) == 1) brushes += e.kind == kElemDat;
    ok = got == 0 && brushes == kBrushCount;
  }
  ok = ok && writeGraphs(defaults + L"/graph.dat");
  ok = ok && writeGradients(defaults + L"/gradients.cvngrad", stringToWstringMy(home) + L"/gradient.tmp");
  ok = ok && writeDefaultLayouts(defaults);
  if (!ok) std::fprintf(stderr, "cv_default_library: could not write the default library\n");
  return ok ? 0 : 1;
}
