// Whole strokes with GPU painting on and off: the same pointer path through
// the stroke engines, once with the CPU dabs and once with the GPU dabs and
// their read-back, merged into layers that must agree.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include <unistd.h>

#include "brush/double_brush.h"
#include "brush/gradients.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "foundation/options.h"
#include "foundation/painting_colours.h"
#include "platform/user_folders.h"
#include "library/library_folders.h"
#include "document/paper_texture.h"
#include "ui/interface.h"
#include "stroke/colour_mixing.h"
#include "stroke/mshaders.h"
#include "stroke_harness.h"

namespace {

using namespace tilegrid;

struct _strokecase {
  const char* what;
  float size, hardness, opacity255, transparency;
  bool curve, eraser;
  float x1, y1, x2, y2;  // the pointer runs from (x1, y1) to (x2, y2)
  bool big;              // on a document of 2 x 2 GPU tiles
  int form = 0;          // 1 a grey tip form, 2 a colour one
  float angle = 0, squeeze = 1;
  int gradient = -1;     // the gradient mode
  bool noise = false;    // hardness noise: only the means compare
  int texMode = 0;       // the brush texture's mode (3, 21, 50), 0 none
  int texAffects = 1;    // what it acts on: 1 opacity, 2 transparency, 4 colour
  int texChannels = 1;   // 1 a grey texture, 3 or 4 a colour one
  float texScale = 150;  // its longer side on the canvas
  int paper = 0;         // the paper's mode (3, 21, 50), 0 none
  bool masking = false;  // a double brush whose narrower partner is its mask
  // A colour form's colour: its mode (0 own, 1 second colour, 2 gradient),
  // blend mode, amount, and the hue, saturation and brightness shifts.
  int formMode = 0, formBlend = 0;
  float formAmount = 1, hue = 0.5f, sat = 0.5f, bri = 0.5f;
  bool painting = false;  // a double brush whose narrower partner paints beside it
  int blendMode = 0;      // the brush's blend mode, by which the stroke merges into the layer
  int colourMode = 0;     // the document's: 1 Lab
};

// The library texture of the textured cases: 96 x 64 (its rows need an
// unpack alignment of 1), different in every row, its waves under a fine
// checker that steps by 80 between neighbouring texels, so that an engine
// reading a texel other than the other engine's shows.
void makeTexture(_texture& t, int channels, int id) {
  t.width = 96, t.height = 64, t.channels = channels;
  t.id = id;
  t.loaded = 1;
  const size_t n = size_t(t.width) * size_t(t.height);
  t.grey = new uint8_t[n];
  t.colour = channels > 1 ? new uint8_t[n * size_t(channels)] : nullptr;
  double sum = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      const size_t i = size_t(y) * size_t(t.width) + size_t(x);
      const float v = 128 + 80 * std::sin(x / 9.f) * std::cos(y / 7.f + x / 31.f) +
                      ((x + y) % 2 ? 40.f : -40.f);
      t.grey[i] = uint8_t(v);
      sum += t.grey[i];
      if (!t.colour) continue;
      uint8_t* p = t.colour + i * size_t(channels);
      p[0] = uint8_t(40 + 2 * x);
      p[1] = uint8_t(v);
      p[2] = uint8_t(230 - 3 * y);
      if (channels == 4) p[3] = uint8_t(255 - 2 * y);
    }
  t.meanBrightness = float(sum / double(n) / 255);
}

// The paper of the paper cases, as a document holds it toned for the brush.
void lendPaper(_doctex& p, int mode, _brush& b) {
  p.width = 70, p.height = 45;
  p.brushData = new uint8_t[size_t(p.width) * size_t(p.height)];
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.brushData[y * p.width + x] = uint8_t(127 + 120 * std::sin(x / 5.f + y / 11.f));
  p.offsetXPx = 13, p.offsetYPx = 4;
  p.mirrored = 1;
  p.enabled = 1;
  b.usePaperTexture = 1;
  b.paperBlend = mode;
  b.paperTexture = {0.8f, 0.8f, 0.8f, 1};
}

// The tip form of the form cases: an oblong bump off its centre falling
// to 0 inside the form's circle, so that a turn and a squeeze show; the
// colour form runs across two hues.
void makeForm(_brform& f, bool colour, int side) {
  f.side = side;
  f.channels = colour ? 4 : 1;
  f.loaded = 1;
  f.square = new uint8_t[size_t(side) * size_t(side) * size_t(f.channels)];
  const float N = float(side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float u = (x - 0.54f * N) / (0.3f * N), v = (y - 0.47f * N) / (0.17f * N);
      const uint8_t cover = uint8_t(255 * std::max(0.f, 1 - u * u - v * v));
      uint8_t* p = f.square + (size_t(y) * size_t(side) + size_t(x)) * size_t(f.channels);
      if (!colour) {
        p[0] = cover;
        continue;
      }
      p[0] = uint8_t(60 + 150 * x / side);
      p[1] = uint8_t(200 - 120 * y / side);
      p[2] = 90;
      p[3] = cover;
    }
}

struct GpuStrokeTest : GpuStrokeTestBase {
  // Documents are small, but for the stroke across the corner of four
  // GPU tiles.
  int W = 800, H = 500;

  void TearDown() override {
    for (_brform& f : brformf) f.destructor();
    brformf.clear();
    numberOfBrforms = 0;
    dropTexture();
    GpuStrokeTestBase::TearDown();
  }

  // The CPU dabs read the prepared brush texture.
  _INTERFACE iface;
  _INTERFACE* savedIrf = nullptr;
  // Each case's texture is another picture under another id.
  void lendTexture(int channels, int id) {
    dropTexture();
    texturef.assign(1, _texture());
    numberOfTextures = 1;
    makeTexture(texturef[0], channels, id);
    savedIrf = irf;
    brushAntialiasing = 1;
    irf = &iface;
  }
  void dropTexture() {
    for (_texture& t : texturef) t.destructor();
    texturef.clear();
    numberOfTextures = 0;
    for (int k = 0; k < 2; ++k) {
      delete[] brushTexGrey[k];
      delete[] brushTexColour[k];
      brushTexGrey[k] = brushTexColour[k] = nullptr;
      forgetBrushTexture(k);
    }
    if (irf == &iface) irf = savedIrf;
    if (doc)
      for (int k : {1, 2}) {
        doc[k].paperTexture.destroy();
        doc[k].paperTexture.enabled = 0;
      }
  }

  // Opens document k (W x H) with a half-opaque blue square and an
  // opaque white band under the strokes, for the GPU to paint when asked.
  void open(int k, bool gpu, bool big = false) {
    W = big ? 1100 : 800;
    H = big ? 1100 : 500;
    _layer& l = freshDocument(k, W, H);
    for (int y = 150; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool square = x >= 250 && x < 500 && y < 400;
        const bool band = y >= H - 100;
        if (!square && !band) continue;
        uint8_t* p = pixelForWrite(l, x, y);
        if (band) {
          p[0] = p[1] = p[2] = p[3] = 255;
        } else {
          p[0] = 20, p[1] = 60, p[2] = 230, p[3] = 128;
        }
      }
    for (int s = 0; s < gridSlots; ++s)
      if (l.tiles[s].pixels) l.optSetFull(s);
    shad.gpuOn = gpu ? 1 : 0;
    if (gpu) {
      // The grid is built once per document size: the stroke textures are
      // clear after every merge; the layer textures are filled anew.
      int cols = 0, rows = 0;
      _mshaders::gridFor(W, H, cols, rows);
      if (cols != shad.tileCols || rows != shad.tileRows) shad.docInit();
      shad.copyLayerToTextures(&l, -1, 0, 0, 0);
      EXPECT_TRUE(shad.strokeTexturesClear);
      shad.cheackSupportFunc();
    }
  }

  // One stroke along the case's line, in steps of 7 pixels per turn.
  void stroke(const _strokecase& c) {
    std::srand(7);
    for (_mazok& e : mazok) idle(e);
    // As a pen-down starts it: the GPU brush's wet state and blur clean, and
    // a stroke mixing with the layer starting its stroke textures as the layer.
    shad.clearTexture(&shad.blendTexture);
    shad.clearTexture(&shad.partnerBlendTexture);
    shad.putDirty();
    shad.prepareBlur();
    dilurfl = directMixing();
    if (dilurfl && shad.Enable(1)) shad.copyLaytexturesToMtextures();
    d().canvas.strokeActive.store(1);
    penDown(c.x1, c.y1);
    const int steps = 30;
    for (int i = 1; i <= steps; ++i) {
      const float t = float(i) / steps;
      turn(c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t);
    }
    penUp(c.x2, c.y2);
    ASSERT_GT(finish(c.x2, c.y2), 0) << c.what;
    d().canvas.strokeActive.store(0);
  }

  // The merged layers of documents 1 (CPU) and 2 (GPU) over a rectangle:
  // every channel within 3, the mean difference below 0.5, and the stroke
  // visible in it. A form shrunk to the dab is averaged by the CPU and
  // sampled by the GPU: a faint rim pixel may then take one more or one
  // fewer dab at the coverage below which a dab writes nothing (3 of 255),
  // so its colour is compared as it shows, weighted by its alpha, and its
  // alpha within 5.
  void agree(const char* what, int x1, int y1, int x2, int y2, bool weighted = false,
             int worstLimit = 3, double meanLimit = 0.5) {
    const int slot1 = doc[1].currentLayer, slot2 = doc[2].currentLayer;
    int worst = 0, worstX = 0, worstY = 0;
    double sum = 0;
    long n = 0, changed = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const _rgba a = _rgba::fromPacked(doc[1].getPixelFromLayer(x, y, slot1));
        const _rgba b = _rgba::fromPacked(doc[2].getPixelFromLayer(x, y, slot2));
        const auto shown = [weighted](int c, int alpha) { return weighted ? c * alpha / 255 : c; };
        const int da[4] = {shown(a.r, a.a) - shown(b.r, b.a), shown(a.g, a.a) - shown(b.g, b.a),
                           shown(a.b, a.a) - shown(b.b, b.a), a.a - b.a};
        for (int d : da) {
          if (std::abs(d) > worst) worst = std::abs(d), worstX = x, worstY = y;
          sum += std::abs(d);
        }
        n += 4;
        const bool band = y >= H - 100, square = x >= 250 && x < 500 && y >= 150 && y < 400;
        if (band ? a.a != 255 : square ? a.b != 230 : a.a != 0) ++changed;
      }
    EXPECT_GT(changed, 100) << what;
    const _rgba wa = _rgba::fromPacked(doc[1].getPixelFromLayer(worstX, worstY, slot1));
    const _rgba wb = _rgba::fromPacked(doc[2].getPixelFromLayer(worstX, worstY, slot2));
    EXPECT_LE(worst, std::max(worstLimit, weighted ? 5 : 3))
        << what << " at " << worstX << " " << worstY << ": CPU " << int(wa.r) << " " << int(wa.g)
        << " " << int(wa.b) << " " << int(wa.a) << ", GPU " << int(wb.r) << " " << int(wb.g) << " "
        << int(wb.b) << " " << int(wb.a);
    EXPECT_LT(sum / double(std::max(n, 1L)), meanLimit) << what;
  }

  // The same for strokes whose pixels are random: each channel's mean over
  // the rectangle within 1.
  void meansAgree(const char* what, int x1, int y1, int x2, int y2) {
    double sums[2][4] = {};
    for (int k : {1, 2})
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
          const _rgba p = _rgba::fromPacked(doc[k].getPixelFromLayer(x, y, doc[k].currentLayer));
          const int v[4] = {p.r, p.g, p.b, p.a};
          for (int i = 0; i < 4; ++i) sums[k - 1][i] += v[i];
        }
    const double n = double(std::max(1, (x2 - x1) * (y2 - y1)));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sums[0][i] / n, sums[1][i] / n, 1.0) << what << " " << i;
  }

  // The stroke's reach.
  int x1(const _strokecase& c) const { return std::max(0, int(std::min(c.x1, c.x2) - c.size) - 4); }
  int y1(const _strokecase& c) const { return std::max(0, int(std::min(c.y1, c.y2) - c.size) - 4); }
  int x2(const _strokecase& c) const { return std::min(W, int(std::max(c.x1, c.x2) + c.size) + 4); }
  int y2(const _strokecase& c) const { return std::min(H, int(std::max(c.y1, c.y2) + c.size) + 4); }

  // After a GPU stroke the layer textures hold what the CPU merge left in
  // the layer, byte for byte, in every blend mode.
  void texturesFollow(const char* what, int x1, int y1, int x2, int y2) {
    int worst = 0, wx = 0, wy = 0;
    for (const _gputilepart& p : _mshaders::tileParts(x1, y1, x2, y2, shad.tileCols, shad.tileRows)) {
      std::vector<uint8_t> t(size_t(p.w) * size_t(p.h) * 4);
      shad.readTile(shad.layerTextures[size_t(p.row * shad.tileCols + p.col)], p.x, p.y, p.w, p.h,
                    t.data());
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const int cx = p.col * 1024 + p.x + x, cy = p.row * 1024 + p.y + y;
          const _rgba l = _rgba::fromPacked(d().getPixelFromLayer(cx, cy, d().currentLayer));
          const uint8_t* g = &t[(size_t(y) * size_t(p.w) + size_t(x)) * 4];
          // The colour of a transparent pixel carries nothing.
          const int cpu[4] = {l.a ? l.r : 0, l.a ? l.g : 0, l.a ? l.b : 0, l.a};
          const int gpu[4] = {g[3] ? g[0] : 0, g[3] ? g[1] : 0, g[3] ? g[2] : 0, g[3]};
          for (int k = 0; k < 4; ++k)
            if (std::abs(cpu[k] - gpu[k]) > worst) worst = std::abs(cpu[k] - gpu[k]), wx = cx, wy = cy;
        }
    }
    EXPECT_LE(worst, 0) << what << ": layer texture against the layer at " << wx << " " << wy;
  }

  void setBrush(const _strokecase& c) {
    _brush& b = brushf[0];
    plainBrush(b);
    b.size = {c.size, c.size, 0, 1000};
    b.hardness = {c.hardness, c.hardness, 0, 1};
    b.opacity = {1, c.opacity255, 0, 1};
    b.blending = {c.transparency, c.transparency, 0, 1};
    b.hardnessCurveOn = c.curve ? 1 : 0;
    b.eraser = c.eraser ? 1 : 0;
    b.spacing = {std::max(2.f, c.size / 8), std::max(2.f, c.size / 8), 0, 5000};
    b.colorAmount = {1, 1, 1, 1};
    b.brushColor = {200, 40, 90, 1};
    maincolor = {200, 40, 90, 255};
    if (c.curve) b.makeCircleFade();
    b.tipKind = c.form ? 2 : 1;
    b.angle = {c.angle, c.angle, c.angle, 360};
    b.squeeze = {c.squeeze, c.squeeze, c.squeeze, 1};
    b.squeeze2 = {1, 1, 1, 1};
    b.formColor = {c.formAmount, c.formAmount, 0, 1};
    b.blendMode = c.blendMode;
    b.formColorMode = c.formMode;
    b.formColorBlend = c.formBlend;
    b.hueShift = {c.hue, c.hue, 0, 1};
    b.saturationShift = {c.sat, c.sat, 0, 1};
    b.brightnessShift = {c.bri, c.bri, 0, 1};
    secondcolor = {30, 170, 240, 255};
    b.formIndex = 0;
    b.gradientMode = c.gradient;
    b.gradientPos = {0.8f, 0.8f, 0.8f, 1};
    b.grad = _gradientmini();
    b.grad.count = 3;
    b.grad.stops[2] = b.grad.stops[0];
    b.grad.stops[2].pos = 0.4f;
    b.grad.stops[2].r = 0.1f, b.grad.stops[2].g = 0.8f, b.grad.stops[2].b = 0.3f;
    b.grad.stops[2].a = 0.6f;
    b.hardnessNoise = c.noise ? 1 : 0;
    b.textureOn = c.texMode ? 1 : 0;
    b.usePaperTexture = 0;
    if (c.texMode) {
      b.textureIndex = 0;
      b.textureBlend = c.texMode;
      b.textureAffectsOpacity = c.texAffects & 1;
      b.textureAffectsTransparency = (c.texAffects & 2) ? 1 : 0;
      b.textureAffectsColor = (c.texAffects & 4) ? 1 : 0;
      b.texture = {0.7f, 0.7f, 0.7f, 1};
      b.textureScale = {c.texScale, c.texScale, c.texScale, 4096};
      b.textureOffset[0] = 17, b.textureOffset[1] = 5;
      b.textureMirror = c.texChannels == 3 ? 1 : 0;
      b.textureBrightness = {100, 100, 0, 200};
      b.textureContrast = {120, 120, 0, 200};
    }
    if (c.paper) lendPaper(d().paperTexture, c.paper, b);
    // The partner of the masking case: a third of the main brush's size on
    // its dabs, its stroke revealing the main stroke (at 0.8 of the effect).
    b.doubleOn = c.masking ? kDoubleMasking : c.painting ? kDoublePainting : kDoubleOff;
    if (c.masking || c.painting) {
      b.partner = b.partnerCopy = 1;
      b.follow[0] = 1;
      b.doubleEffect = {0.8f, 0.8f, 0, 1};
      b.invertMask = 0;
      _brush& p = brushf[1];
      plainBrush(p);
      p.size = {c.size / 3, c.size / 3, 0, 1000};
      p.hardness = {0.6f, 0.6f, 0, 1};
      p.opacity = {1, 230, 0, 1};
      p.spacing = b.spacing;
      p.colorAmount = {1, 1, 1, 1};
      p.mainBrush = 0;
      p.brushColor = {0, 0, 255, 1};
    }
    shad.createBrgradTexture(0);
    for (_brform& f : brformf) f.destructor();
    brformf.assign(1, _brform());
    numberOfBrforms = 1;
    if (c.form) makeForm(brformf[0], c.form == 2, 128);
    brform = &brformf[0];
    for (_mazok& e : mazok) e.formCacheSize = -1;  // the bitmap of a form gone
    shad.createBrformsTextures(shad.Enable(0));
  }
};

}  // namespace

TEST_F(GpuStrokeTest, StrokesMergeAsTheCpuPaintsThem) {
  std::vector<_strokecase> cases = {
      {"hard round", 60, 1, 255, 1, false, false, 120, 200, 700, 420, false},
      {"soft round", 70, 0.5f, 255, 1, false, false, 150, 300, 650, 250, false},
      {"hardness curve", 80, 1, 255, 1, true, false, 200, 180, 600, 380, false},
      {"opacity 0.3, transparency 0.5", 60, 0.8f, 0.3f * 255, 0.5f, false, false, 180, 220, 620,
       360, false},
      {"eraser on an opaque layer", 50, 0.7f, 200, 1, false, true, 100, 430, 700, 460, false},
      {"across the tile corner", 90, 0.6f, 230, 1, false, false, 960, 960, 1080, 1090, true},
      {"grey form turned 30 degrees, squeezed 0.5", 60, 1, 255, 1, false, false, 120, 200, 700,
       420, false, 1, 30, 0.5f},
      {"grey form enlarged, turned 30 degrees, squeezed 0.5", 180, 1, 200, 0.7f, false, false,
       150, 250, 650, 300, false, 1, 30, 0.5f},
      {"colour form", 70, 1, 255, 1, false, false, 150, 300, 650, 250, false, 2, -20, 1},
      {"gradient across the dab", 60, 0.7f, 255, 1, false, false, 120, 200, 700, 420, false, 0,
       25, 1, 1},
      // Measured from the first column inside the canvas.
      {"gradient across the dab, off the left edge", 60, 0.7f, 255, 1, false, false, 10, 180, 400,
       320, false, 0, 25, 1, 1},
      {"radial gradient, transparency 0.6", 70, 0.5f, 230, 0.6f, false, false, 150, 300, 650,
       250, false, 0, 0, 1, 0},
      {"hardness noise", 60, 0.6f, 255, 0.8f, false, false, 120, 200, 700, 420, false, 0, 0, 1,
       -1, true},
      {"grey texture multiplying the opacity", 60, 0.8f, 255, 1, false, false, 120, 200, 700,
       420, false, 0, 0, 1, -1, false, 3},
      {"grey texture subtracting from opacity and transparency", 70, 0.6f, 230, 0.8f, false,
       false, 150, 300, 650, 250, false, 0, 0, 1, -1, false, 21, 3, 1, 120},
      {"colour texture with alpha, mode 50 on everything", 60, 0.8f, 200, 0.9f, false, false,
       180, 220, 620, 360, false, 0, 0, 1, -1, false, 50, 7, 4},
      {"mirrored colour texture on the colour of a form", 60, 1, 255, 1, false, false, 120, 200,
       700, 420, false, 1, 30, 0.5f, -1, false, 3, 5, 3},
      {"paper, mode 50", 60, 0.8f, 255, 1, false, false, 120, 200, 700, 420, false, 0, 0, 1, -1,
       false, 0, 1, 1, 150, 50},
      {"paper, mode 21, under a grey texture", 70, 0.5f, 230, 0.7f, false, false, 150, 300, 650,
       250, false, 0, 0, 1, -1, false, 3, 1, 1, 150, 21},
      {"masking double brush", 60, 0.8f, 255, 0.9f, false, false, 120, 200, 700, 420, false, 0, 0,
       1, -1, false, 0, 1, 1, 150, 0, true},
  };
  // The ways of a colour form's colour, each over the same stroke of the
  // colour form above: its own colour shifted in hue, saturation and
  // brightness (through byte HSB conversions on both sides), the second
  // colour by the form's darkness, the gradient by it, each laid over the
  // dab colour with a blend mode; and form gradients.
  const auto formRow = [](const char* what, int mode, int blend, float amount, float hue, float sat,
                          float bri) {
    _strokecase c{what, 70, 1, 255, 1, false, false, 150, 300, 650, 250, false, 2, -20, 1};
    c.formMode = mode, c.formBlend = blend, c.formAmount = amount;
    c.hue = hue, c.sat = sat, c.bri = bri;
    return c;
  };
  cases.push_back(formRow("colour form, hue turned 0.7", 0, 0, 1, 0.7f, 0.5f, 0.5f));
  cases.push_back(formRow("colour form, saturation 0.2", 0, 0, 0.8f, 0.5f, 0.2f, 0.5f));
  cases.push_back(formRow("colour form, brightness 0.8, hue 0.3", 0, 0, 1, 0.3f, 0.5f, 0.8f));
  cases.push_back(formRow("colour form multiplied", 0, 3, 0.9f, 0.5f, 0.5f, 0.5f));
  cases.push_back(formRow("colour form, second colour, screen", 1, 8, 1, 0.5f, 0.5f, 0.5f));
  cases.push_back(formRow("colour form, second colour, overlay", 1, 12, 0.7f, 0.5f, 0.5f, 0.5f));
  cases.push_back(formRow("colour form, gradient by darkness", 2, 0, 1, 0.5f, 0.5f, 0.5f));
  cases.push_back(formRow("colour form, gradient by darkness, colour", 2, 25, 0.8f, 0.5f, 0.5f, 0.5f));
  {
    _strokecase c = formRow("colour form, radial gradient", 0, 0, 1, 0.5f, 0.5f, 0.5f);
    c.gradient = 0;
    cases.push_back(c);
    c.what = "grey form turned 30 degrees, squeezed 0.5, radial gradient";
    c.form = 1, c.angle = 30, c.squeeze = 0.5f;
    cases.push_back(c);
    // Across the dab the gradient is measured from the box of the dab's
    // whole pixel, not from where the form's fraction puts it, and from the
    // first column inside the canvas: the last stroke starts off its left
    // edge.
    c.what = "grey form turned 30 degrees, squeezed 0.5, gradient across the dab";
    c.gradient = 1;
    cases.push_back(c);
    c = formRow("colour form, gradient across the dab", 0, 0, 1, 0.5f, 0.5f, 0.5f);
    c.gradient = 1;
    cases.push_back(c);
    c.what = "colour form, gradient across the dab, off the left edge";
    c.x1 = 12, c.y1 = 180, c.x2 = 400, c.y2 = 320;
    cases.push_back(c);
  }
  {
    // The partner paints its own narrower blue stroke beside the main one.
    _strokecase c{"double brush, the partner painting", 60, 0.8f, 255, 0.9f, false, false, 120,
                  200, 700, 420, false};
    c.painting = true;
    cases.push_back(c);
  }
  // In a Lab document the gradient's colours and a colour form's go
  // through the RGB-to-Lab table before they are mixed, and the form's
  // colour is laid over the dab colour by the Lab variants of the modes.
  {
    _strokecase c{"radial gradient, transparency 0.6, Lab document", 70, 0.5f, 230, 0.6f, false,
                  false, 150, 300, 650, 250, false, 0, 0, 1, 0};
    c.colourMode = 1;
    cases.push_back(c);
    c = {"gradient across the dab, Lab document", 60, 0.7f, 255, 1, false, false, 120, 200, 700,
         420, false, 0, 25, 1, 1};
    c.colourMode = 1;
    cases.push_back(c);
    for (const auto& [what, mode, blend, hue] :
         {std::tuple{"colour form, Lab document", 0, 0, 0.5f},
          std::tuple{"colour form, hue turned 0.7, Lab document", 0, 0, 0.7f},
          std::tuple{"colour form, gradient by darkness, multiplied, Lab document", 2, 3, 0.5f},
          std::tuple{"colour form, second colour, screen, Lab document", 1, 8, 0.5f},
          std::tuple{"colour form, lighter colour, Lab document", 0, 11, 0.5f}}) {
      c = formRow(what, mode, blend, 0.8f, hue, 0.5f, 0.5f);
      c.colourMode = 1;
      cases.push_back(c);
    }
    c = formRow("grey form turned 30 degrees, gradient across the dab, Lab document", 0, 0, 1,
                0.5f, 0.5f, 0.5f);
    c.form = 1, c.angle = 30, c.squeeze = 0.5f, c.gradient = 1, c.colourMode = 1;
    cases.push_back(c);
  }
  // The stroke merged into the painted layer by three other blend modes
  // than normal, over the half-opaque blue square and the white band.
  for (int mode : {3, 8, 12, 25}) {
    _strokecase c{"", 60, 0.7f, 230, 0.9f, false, false, 120, 200, 700, 420, false};
    c.what = mode == 3 ? "soft round, multiply" : mode == 8 ? "soft round, screen"
             : mode == 12 ? "soft round, overlay" : "soft round, colour";
    c.blendMode = mode;
    cases.push_back(c);
  }
  for (const _strokecase& c : cases) {
    if (c.texMode) lendTexture(c.texChannels, int(&c - cases.data()) + 1);
    for (int k : {1, 2}) {
      open(k, k == 2, c.big);
      doc[k].colorMode = c.colourMode;
      setBrush(c);
      if (k == 2) {
        shad.cheackSupportFunc();
        ASSERT_TRUE(shad.Enable(1)) << c.what;
      }
      const int passes = shad.dabPassCount;
      stroke(c);

      if (k == 2) {
        EXPECT_GT(shad.dabPassCount, passes) << c.what;
        EXPECT_TRUE(shad.strokeTexturesClear) << c.what;
        // Every tile the stroke reached is clear again.
        for (float t : {0.f, 0.5f, 1.f}) {
          const int x = int(c.x1 + (c.x2 - c.x1) * t), y = int(c.y1 + (c.y2 - c.y1) * t);
          uint16_t px[4];
          shad.readStroke16((y / 1024) * shad.tileCols + x / 1024, x % 1024, y % 1024, 1, 1, px);
          EXPECT_EQ(px[3], 0) << c.what;
        }
        for (uint8_t f : shad.tileFlags) EXPECT_EQ(f, 0) << c.what;
        texturesFollow(c.what, x1(c), y1(c), x2(c), y2(c));
      }
    }
    // Compare the merged layers over the stroke's reach.
    const int x1 = this->x1(c), y1 = this->y1(c), x2 = this->x2(c), y2 = this->y2(c);
    if (c.masking) {
      // The mask did its work: the main stroke shows on the partner's
      // narrow line and only faintly 22 pixels off it.
      const _rgba on = layerPixel(207, 233), off = layerPixel(199, 254);
      EXPECT_GT(on.a, 200) << c.what;
      EXPECT_LT(off.a, 120) << c.what;
      EXPECT_GT(off.a, 0) << c.what;
    }
    if (c.noise)
      meansAgree(c.what, x1, y1, x2, y2);
    else if (c.texMode || c.paper)  // a texture may leave colour under an alpha that rounds to 0
      agree(c.what, x1, y1, x2, y2, true, 8, 1.5);
    else
      agree(c.what, x1, y1, x2, y2, c.form != 0 && c.size < 128);
    dropTexture();
    for (int k : {1, 2}) doc[k].colorMode = 0;
    // Both stroke buffers are empty again.
    for (int k : {1, 2}) {
      const uint16_t* s = doc[k].ldataf + (size_t(y1 + 40) * size_t(W) + size_t(x1 + 40)) * 4;
      EXPECT_TRUE(isUntouched(s)) << c.what << " " << k;
    }
  }
}

// While the pen is down on a layer the hybrid composite cannot lay (a
// clipped one), the display composite takes the GPU stroke from its read-back
// as it takes a CPU stroke from the stroke buffer.
TEST_F(GpuStrokeTest, ALiveGpuStrokeShowsInTheCompositeWhileThePenIsDown) {
  const _strokecase c{"soft round", 60, 0.6f, 230, 0.9f, false, false, 150, 300, 650, 250, false};
  std::vector<uint8_t> shown[2];
  for (int k : {1, 2}) {
    open(k, k == 2);
    setBrush(c);
    _DOCUMENT& D = d();
    D.layers[D.currentLayer].clipping = 1;
    if (k == 2) {
      shad.cheackSupportFunc();
      ASSERT_TRUE(shad.Enable(1));
      ASSERT_TRUE(shad.hybridEnable());
      ASSERT_FALSE(shad.hybridCanbe());
    }
    std::srand(7);
    for (_mazok& e : mazok) idle(e);
    D.canvas.strokeActive.store(1);
    penDown(c.x1, c.y1);
    for (int i = 1; i <= 20; ++i) turn(c.x1 + (c.x2 - c.x1) * i / 30.f, c.y1 + (c.y2 - c.y1) * i / 30.f);
    // The composite of the whole canvas with the stroke half drawn.
    D.refreshRect(0, 0, W, H);
    D.makeRenderData();
    shown[k - 1].assign(D.renderdata, D.renderdata + size_t(W) * size_t(H) * 4);
    penUp(c.x2, c.y2);
    finish(c.x2, c.y2);
    D.canvas.strokeActive.store(0);
    D.layers[D.currentLayer].clipping = 0;
  }
  int worst = 0;
  long painted = 0;
  for (int y = 200; y < 360; ++y)
    for (int x = 100; x < 500; ++x) {
      const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
      for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(shown[0][i + ch] - shown[1][i + ch]));
      // The brush's red over the white paper or the blue square.
      painted += shown[1][i] > 150 && shown[1][i + 1] < 120;
    }
  EXPECT_GT(painted, 5000) << "the GPU stroke is missing from the composite";
  // As the finished strokes of the table: within 3.
  EXPECT_LE(worst, 3);
}

TEST_F(GpuStrokeTest, BrushesTheDabProgramsDoNotPaintStayOnTheCpu) {
  open(2, true);
  struct _kind {
    const char* what;
    bool gpu;
    void (*set)(_brush&);
  };
  const _kind kinds[] = {
      {"plain round", true, [](_brush&) {}},
      {"hardness curve", true, [](_brush& b) { b.hardnessCurveOn = 1; }},
      {"tip form", true, [](_brush& b) { b.tipKind = 2; }},
      {"colour form shifting its hue", true,
       [](_brush& b) {
         b.tipKind = 2;
         b.formIndex = 0;
         b.hueShift = {0.7f, 0.7f, 0, 1};
       }},
      {"bristles", true, [](_brush& b) { b.isBristle = 1; }},
      {"brush texture", true, [](_brush& b) { b.textureOn = 1; }},
      {"paper texture", true, [](_brush& b) { b.usePaperTexture = 1; }},
      {"gradient", true, [](_brush& b) { b.gradientMode = 0; }},
      {"radial gradient of a form", true,
       [](_brush& b) {
         b.gradientMode = 0;
         b.tipKind = 2;
       }},
      {"gradient in a Lab document", true,
       [](_brush& b) {
         b.gradientMode = 1;
         doc[2].colorMode = 1;
       }},
      {"colour form in a Lab document", true,
       [](_brush& b) {
         b.tipKind = 2;
         b.formIndex = 0;
         doc[2].colorMode = 1;
       }},
      {"gradient of a form across the dab", true,
       [](_brush& b) {
         b.gradientMode = 1;
         b.tipKind = 2;
       }},
      {"hardness noise", true, [](_brush& b) { b.hardnessNoise = 1; }},
      {"hardness noise over a curve", false,
       [](_brush& b) {
         b.hardnessNoise = 1;
         b.hardnessCurveOn = 1;
       }},
      {"double brush without its partner", false,
       [](_brush& b) {
         b.doubleOn = kDoublePainting;
         b.partnerCopy = -1;
       }},
      {"double brush, its partner painting", true,
       [](_brush& b) {
         b.doubleOn = kDoublePainting;
         b.partnerCopy = 1;
       }},
      {"double brush whose partner has a double brush of its own", false,
       [](_brush& b) {
         b.doubleOn = kDoublePainting;
         b.partnerCopy = 1;
         brushf[1].doubleOn = kDoublePainting;
       }},
      {"masking double brush", true,
       [](_brush& b) {
         b.doubleOn = kDoubleMasking;
         b.partnerCopy = 1;
       }},
      {"masking double brush, its partner's gradient", false,
       [](_brush& b) {
         b.doubleOn = kDoubleMasking;
         b.partnerCopy = 1;
         brushf[1].gradientMode = 0;
       }},
      {"colour pick-up", true, [](_brush& b) { b.colorAmount = {0.5f, 0.5f, 0, 1}; }},
      {"colour pick-up of a form", true,
       [](_brush& b) {
         b.tipKind = 2;
         b.colorAmount = {0.5f, 0.5f, 0, 1};
       }},
      {"colour pick-up by pressure", true,
       [](_brush& b) {
         b.colorAmount = {1, 1, 0, 1};
         b.ctrl[2].off = 0;
         b.ctrl[2].usePressure = 1;
       }},
      {"blur", true, [](_brush& b) { b.blur = {0.5f, 0.5f, 0, 1}; }},
  };
  brformf.assign(1, _brform());
  numberOfBrforms = 1;
  makeForm(brformf[0], true, 32);
  const auto reset = [](_brush& b) {
    plainBrush(b);
    b.hueShift = b.saturationShift = b.brightnessShift = {0.5f, 0.5f, 0.5f, 1};
    b.size = {60, 60, 0, 1000};
    b.colorAmount = {1, 1, 1, 1};
    b.ctrl[2].usePressure = 0;
    b.hardnessCurveOn = b.isBristle = b.textureOn = b.usePaperTexture = 0;
    b.hardnessNoise = b.doubleOn = 0;
    b.gradientMode = -1;
    brushf[1].gradientMode = -1;
    brushf[1].doubleOn = kDoubleOff;
    doc[2].colorMode = 0;
  };
  for (const _kind& k : kinds) {
    _brush& b = brushf[0];
    reset(b);
    k.set(b);
    shad.cheackSupportFunc();
    EXPECT_EQ(shad.Enable(1), k.gpu) << k.what;
  }
  // A stroke keeps the side it started on.
  reset(brushf[0]);
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  penDown(100, 100);
  brushf[0].gpuFl = 0;
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1));
  penUp(100, 100);
  finish(100, 100);
  shad.cheackSupportFunc();
  EXPECT_FALSE(shad.Enable(1));
}

TEST_F(GpuStrokeTest, TheDefaultHardRoundAgrees) {
  const std::string settings =
      cvtest::buildDir() + "/tools/default_library/home/Corvendale/Brush/Settings/Painting/100201";
  if (!std::filesystem::exists(settings + ".dat")) GTEST_SKIP() << "no default library built";
  const _strokecase c{"default hard round", 40, 1, 255, 1, false, false, 150, 300, 700, 300, false};
  for (int k : {1, 2}) {
    open(k, k == 2);
    _brush& b = brushf[0];
    ASSERT_EQ(b.loadBrush(std::wstring(settings.begin(), settings.end()).append(L".dat").c_str()), 1);
    ASSERT_EQ(b.loadBrushCtrl(std::wstring(settings.begin(), settings.end()).append(L".cdat").c_str()), 1);
    b.brushColor = {255, 90, 0, 1};
    maincolor = {255, 90, 0, 255};
    if (k == 2) {
      shad.cheackSupportFunc();
      ASSERT_TRUE(shad.Enable(1));
      shad.createCircleFadeTexture(0);
    }
    // The stabiliser follows the clock; the comparison wants the same points.
    b.stab.strength.val = 0;
    b.stab.finishToRelease = 0;
    stroke(c);
  }
  agree(c.what, 100, 250, 760, 350);
}

// Every default brush of the library, with the library's tip forms and
// textures, painted along one line over the picture of the table above by
// both engines.
TEST_F(GpuStrokeTest, TheDefaultBrushesAgree) {
  const std::string library = cvtest::buildDir() + "/tools/default_library/home/Corvendale/Brush/";
  const std::string root = library + "Settings/";
  if (!std::filesystem::exists(root + "Painting/100201.dat")) GTEST_SKIP() << "no default library built";
  // The library's tip forms, scanned from a home of their own as at start-up.
  namespace fs = std::filesystem;
  const char* kept = std::getenv("HOME");
  const std::string keptHome = kept ? kept : "";
  const fs::path home = fs::temp_directory_path() / ("cv-default-brushes-" + std::to_string(::getpid()));
  fs::create_directories(home / "Corvendale" / "Brush");
  fs::copy(library + "Brforms", home / "Corvendale" / "Brush" / "Brforms", fs::copy_options::recursive);
  fs::copy(library + "Textures", home / "Corvendale" / "Brush" / "Textures", fs::copy_options::recursive);
  setenv("HOME", home.c_str(), 1);
  ASSERT_TRUE(GETProfilePath());
  prepareBrforms();
  ASSERT_GT(numberOfBrforms, 0);
  // And the library's textures, which the CPU dabs read scaled to the brush.
  prepareTextures();
  ASSERT_GT(numberOfTextures, 0);
  savedIrf = irf;
  brushAntialiasing = 1;
  irf = &iface;
  // The bounds, colours weighted by their alpha: the worst channel and the
  // mean over the stroke's reach; a row takes the largest of its reasons'.
  // - round tips: the round dab is the CPU's to a level;
  // - forms: a form shrunk to the dab is averaged by the CPU into a byte a
  //   pixel and sampled by the GPU in floats, so a faint rim pixel takes one
  //   dab more or fewer at the coverage below which a dab writes nothing (3
  //   of 255): 8 levels; and a dab's coverage differs by up to a level
  //   where the CPU truncates its average to a byte and by up to another
  //   where the GPU's sample between the form's texels falls off that
  //   average, its alpha by up to twice its opacity of a level, and a pixel
  //   lies under 1 / spacing dabs (the spacing a share of the size): up to
  //   2 x opacity / spacing levels, and one more where one engine's last
  //   step to bytes rounds and the other's truncates (the soft round's 2 x
  //   0.6 / 0.06 + 1, 21; the airbrush's 9; the soft eraser's 18; the
  //   smudge's 41; the brush pen's 49; the pencils' 23 and 16);
  // - the chalk form's grain steps from 0 to 255 within a pixel: a pixel on
  //   a step takes the other side's value, single pixels up to 64 off; the
  //   chalk mask's partner lays that grain as the mask of its round stroke;
  // - blur: the GPU's blur grid gathers the very pixels of the CPU's
  //   quads, and the colour it paints from them is the CPU's but for the
  //   CPU's rounding to a whole level (half a level, in float on the GPU);
  //   the brush paints with a soft round tip form, whose reason above
  //   gives the row 2 x 0.7 / 0.05 + 1, 29;
  // - a brush texture adds nothing: both engines read the same copy of the
  //   library picture scaled to the brush's texture scale, texel for texel,
  //   at the same texel of a pixel, so the pencils keep their forms' 23 and
  //   16, the textured chalk its grain's 64 and the colour mixing brush its
  //   round tip's 3.
  // The bristle brush compares as a cloud: the GPU places and layers
  // bristles of its own, by its own rules, so that no pixel need agree; the
  // two footprints overlap by at least 0.8 (the pixels the stroke changed
  // in both of them against those in either), and their mean colours and
  // alpha lie within 32 levels: the bristles' records darken and brighten
  // by turns, up to half (the brush's bristle colour variation), the later
  // ones the more, and which of them end on top follows each engine's own
  // cloud and layers: a quarter of that range.
  struct _row {
    const char* file;
    const char* name;
    int worst;
    double mean;
    const char* partner = nullptr;  // a double brush's partner
    bool cloud = false;
  };
  const _row rows[] = {
      {"Sketching/100001", "Pencil", 23, 0.5},       {"Sketching/100002", "Soft pencil", 16, 0.5},
      {"Sketching/100003", "Textured chalk", 64, 0.6}, {"Sketching/100004", "Eraser sharp", 3, 0.5},
      {"Inking/100101", "Inking pen", 3, 0.5},       {"Inking/100102", "Fine liner", 3, 0.5},
      {"Inking/100103", "Brush pen", 49, 0.5},       {"Painting/100201", "Hard round", 3, 0.5},
      {"Painting/100202", "Soft round", 21, 0.5},    {"Painting/100203", "Airbrush", 9, 0.5},
      {"Painting/100204", "Bristle brush", 0, 0, nullptr, true},
      {"Painting/100205", "Colour mixing", 3, 0.5},  {"Blending/100301", "Blur", 29, 0.5},
      {"Blending/100302", "Smudge", 41, 0.5},        {"Blending/100303", "Soft eraser", 18, 0.5},
      {"Painting/100206", "Chalk mask", 64, 0.6, "Painting/Dbl/100206"},
  };
  const double kCloudOverlap = 0.8, kCloudColour = 32;
  const auto wide = [&](const char* file) {
    const std::string p = root + file;
    return std::wstring(p.begin(), p.end());
  };
  for (const _row& r : rows) {
    SCOPED_TRACE(r.name);
    for (int k : {1, 2}) {
      open(k, k == 2);
      _brush& b = brushf[0];
      ASSERT_EQ(b.loadBrush((wide(r.file) + L".dat").c_str()), 1);
      ASSERT_EQ(b.loadBrushCtrl((wide(r.file) + L".cdat").c_str()), 1);
      b.usePaperTexture = 0;
      b.brushColor = {255, 90, 0, 1};
      b.reservoirValid = 0;
      maincolor = {255, 90, 0, 255};
      // The stabiliser follows the clock; the comparison wants the same points.
      b.stab.strength.val = 0;
      b.stab.finishToRelease = 0;
      if (r.partner) {
        _brush& p = brushf[1];
        ASSERT_EQ(p.loadBrush((wide(r.partner) + L".dat").c_str()), 1);
        ASSERT_EQ(p.loadBrushCtrl((wide(r.partner) + L".cdat").c_str()), 1);
        ASSERT_TRUE(b.doubleOn);
        b.partner = b.partnerCopy = 1;
        p.mainBrush = 0;
        p.stab.strength.val = 0;
        p.stab.finishToRelease = 0;
      }
      // The brush's form, as taking the brush from the list makes it current.
      // The strokes here share one current form: a round brush's partner
      // with a tip form has it.
      const _brush& formed = r.partner && b.tipKind != 2 ? brushf[1] : b;
      if (formed.formIndex >= 0 && formed.formIndex < numberOfBrforms) brform = &brformf[size_t(formed.formIndex)];
      for (_mazok& e : mazok) e.formCacheSize = -1;
      // The stroke's random values from its points' seeds, as a replay
      // takes them: outside a replay each stroke draws its seed modulo the
      // clock's seconds, and strokes a second apart scatter their dabs
      // apart. A replay places the bristles from the seed it recorded.
      _script replay;
      replay.mode = 0;
      _script* keptScript = script;
      script = &replay;
      if (k == 2) {
        shad.cheackSupportFunc();
        ASSERT_TRUE(shad.Enable(r.cloud ? 2 : 1));
        shad.createCircleFadeTexture(0);
      }
      // Its texture, as taking the brush from the list scales it.
      brush = &b;
      if (b.textureOn) scaleTexture(int(b.textureScale.val), b.textureIndex);
      if (r.cloud) {
        b.bristleSeed = 4711;
        b.genVors();
      }
      stroke({r.name, 40, 1, 255, 1, false, false, 150, 300, 700, 300, false});
      script = keptScript;
    }
    int worst = 0, wx = 0, wy = 0;
    double sum = 0;
    long n = 0, changed = 0, both = 0, either = 0, moved[2] = {};
    double colour[2][4] = {};
    for (int y = 220; y < 380; ++y)
      for (int x = 80; x < 800; ++x) {
        const _rgba a = _rgba::fromPacked(doc[1].getPixelFromLayer(x, y, doc[1].currentLayer));
        const _rgba g = _rgba::fromPacked(doc[2].getPixelFromLayer(x, y, doc[2].currentLayer));
        const bool square = x >= 250 && x < 500;
        if (square ? a.b != 230 || a.a != 128 : a.a != 0) ++changed;
        const int dv[4] = {a.r * a.a / 255 - g.r * g.a / 255, a.g * a.a / 255 - g.g * g.a / 255,
                           a.b * a.a / 255 - g.b * g.a / 255, a.a - g.a};
        for (int v : dv) {
          if (std::abs(v) > worst) worst = std::abs(v), wx = x, wy = y;
          sum += std::abs(v);
          ++n;
        }
        // The footprints: pixels whose colours weighted by their alpha, and
        // alpha, lie off the picture under them by more than a few levels.
        const _rgba under = square ? _rgba{20, 60, 230, 128} : _rgba{0, 0, 0, 0};
        bool in[2];
        for (int e = 0; e < 2; ++e) {
          const _rgba& p = e ? g : a;
          const auto off = [&](int c, int u) { return std::abs(c * p.a / 255 - u * under.a / 255); };
          in[e] = off(p.r, under.r) + off(p.g, under.g) + off(p.b, under.b) + std::abs(p.a - under.a) > 24;
          if (!in[e]) continue;
          ++moved[e];
          colour[e][0] += p.r, colour[e][1] += p.g, colour[e][2] += p.b, colour[e][3] += p.a;
        }
        both += in[0] && in[1];
        either += in[0] || in[1];
      }
    EXPECT_GT(changed, 1000) << "the stroke is missing";
    if (!r.cloud) {
      const _rgba wa = _rgba::fromPacked(doc[1].getPixelFromLayer(wx, wy, doc[1].currentLayer));
      const _rgba wg = _rgba::fromPacked(doc[2].getPixelFromLayer(wx, wy, doc[2].currentLayer));
      EXPECT_LE(worst, r.worst) << "at " << wx << " " << wy << ": CPU " << int(wa.r) << " "
                                << int(wa.g) << " " << int(wa.b) << " " << int(wa.a) << ", GPU "
                                << int(wg.r) << " " << int(wg.g) << " " << int(wg.b) << " " << int(wg.a);
      EXPECT_LT(sum / double(n), r.mean);
      continue;
    }
    ASSERT_GT(moved[0], 1000);
    ASSERT_GT(moved[1], 1000);
    EXPECT_GE(double(both) / double(either), kCloudOverlap) << both << " of " << either;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(colour[0][i] / double(moved[0]), colour[1][i] / double(moved[1]), kCloudColour) << i;
  }
  setenv("HOME", keptHome.c_str(), 1);
  GETProfilePath();
  fs::remove_all(home);
}

// Not a check of its own: the GPU painting end-to-end script writes the
// preferences of its home folder through it, with GPU painting on or off
// (CV_GPU_PAINT_HOME the home folder, CV_GPU_PAINT 1 or 0).
TEST(GpuPaintingPreference, WrittenForTheEndToEndScript) {
  const char* home = std::getenv("CV_GPU_PAINT_HOME");
  const char* on = std::getenv("CV_GPU_PAINT");
  // CV_GPU_SMALL_ON_CPU 0: brushes smaller than 40 paint on the GPU too.
  const char* small = std::getenv("CV_GPU_SMALL_ON_CPU");
  if (!home || !on) GTEST_SKIP() << "only for the end-to-end script";
  setenv("HOME", home, 1);
  ASSERT_TRUE(GETProfilePath());
  std::filesystem::create_directories(std::filesystem::path(home) / "Corvendale" / "Data");
  _options o;
  o.gpuPaint = on[0] == '1' ? 1 : 0;
  if (small) o.gpuSmall = small[0] == '1' ? 1 : 0;
  o.saveOptions();
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(home) / "Corvendale" / "Data" / "opt.dat"));
}
