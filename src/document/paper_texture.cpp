// The paper texture: scaling the library picture, its passes under the
// layers and over the image (worker job 15), the dab modulation, the
// settings switches; and the document-tab preview.
//
// Contents: texels and settings | scaling | passes (job 15) | dabs |
//           switches | tab preview
#include "document/paper_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/resample.h"
#include "foundation/worker_pool.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

#include <GL/glew.h>

namespace {

// Remainder toward minus infinity: canvas points left of or above the
// canvas still find their texel.
inline int floorMod(int v, int n) {
  // C++ division truncates toward zero, so -1 % 512 is -1; adding n turns it into 511. n must be
  // positive.
  const int r = v % n;
  return r < 0 ? r + n : r;
}
// Subtracting the remainder first makes the division exact: -1 with n 512 gives -512 / 512 = -1,
// not 0.
inline int floorDiv(int v, int n) { return (v - floorMod(v, n)) / n; }

// Null before the documents exist or while docIndex lies outside the array, as the initial -100
// does; callers then skip the document work.
_DOCUMENT* owner(const _doctex& t) {
  if (!doc || t.docIndex < 0 || t.docIndex >= kDocumentCount) return nullptr;
  return &doc[t.docIndex];
}

// A tone slider's value (percent, 100 neutral) as the scaler's -1..1.
inline float tone(float percent) { return float(int(percent + 0.5f) - 100) / 100.0f; }

// The pass that job 15 blends.
struct _passjob {
  const _doctex* tex = nullptr;
  int32_t mode = 0;
  float opacity = 1;
  bool lab = false;
  int channels = 1;
};
// Shared by all threads of one pass: addOverlayLayer fills it while it holds the pool, and the job
// only reads it.
_passjob pass;

}  // namespace

// ---- Texels and settings -------------------------------------------------------

void _doctex::texel(int x, int y, int* u, int* v) const {
  // With width 512 and no offset, x = -1 lands on u = 511 of repetition -1.
  const int X = x + offsetXPx, Y = y + offsetYPx;
  *u = floorMod(X, width);
  *v = floorMod(Y, height);
  // Odd repetitions run backwards, so equal texels meet at each seam: x = -1 becomes 512 - 511 - 1
  // = 0, the same texel as x = 0.
  if (mirrored) {
    if (floorDiv(X, width) & 1) *u = width - *u - 1;
    if (floorDiv(Y, height) & 1) *v = height - *v - 1;
  }
}

// makeData sizes paperData by this count and addOverlayLayer asks for it again, so a changed
// textureIndex needs a makeData before the next pass.
int _doctex::channels() const {
  if (textureIndex < 0 || textureIndex >= int(texturef.size())) return 1;
  const int ch = texturef[size_t(textureIndex)].channels;
  return ch >= 1 && ch <= 4 ? ch : 1;
}

void _doctex::init(int index) {
  docIndex = index;
  glTexture = 0;
  enabled = 0;
  brushData = nullptr;
  textureIndex = 0;
  width = height = 0;
  size = 512;
  sizeValue = _property{512, 512, 0, 4096};
  contrast = _property{100, 100, 0, 200};
  brightness = _property{100, 100, 0, 200};
  offsetX = offsetY = _property{0, 0, 0, 1};
  overOpacity = underOpacity = _property{1, 1, 0, 1};
  invert = 0;
  offsetXPx = offsetYPx = 0;
  mirrored = 0;
  overOn = 0;
  // The under pass is on by default, yet nothing is blended until enabled is set as well.
  underOn = 1;
  overBlend = 12;
  underBlend = 3;
}

// Can be called repeatedly, since each handle is cleared once released. Width and height stay set,
// so readers must test the buffer pointers, as overlays and calculate do.
void _doctex::destroy() {
  if (glTexture != 0 && glIsTexture(glTexture)) glDeleteTextures(1, &glTexture);
  glTexture = 0;
  delete[] brushData;
  brushData = nullptr;
  delete[] paperData;
  paperData = nullptr;
}

// Compares the user's settings only, not the buffers or the pixel sizes derived from them. These
// are the settings cancelDocprop restores, so a new one belongs in both.
bool _doctex::compare(const _doctex* o) const {
  return underBlend == o->underBlend && underOpacity.val == o->underOpacity.val &&
         brightness.val == o->brightness.val && contrast.val == o->contrast.val &&
         enabled == o->enabled && overOn == o->overOn && underOn == o->underOn &&
         textureIndex == o->textureIndex && invert == o->invert && offsetX.val == o->offsetX.val &&
         offsetY.val == o->offsetY.val && mirrored == o->mirrored &&
         sizeValue.val == o->sizeValue.val && size == o->size && overBlend == o->overBlend &&
         overOpacity.val == o->overOpacity.val;
}

// ---- Scaling -----------------------------------------------------------------------

bool _doctex::chooseTexture(int newSize) {
  // An index outside the library, or an entry without grey data, falls back to the first texture.
  // The range tests come first because they guard the element access.
  if (textureIndex < 0 || textureIndex >= numberOfTextures ||
      textureIndex >= int(texturef.size()) || !texturef[size_t(textureIndex)].grey)
    textureIndex = 0;
  if (texturef.empty() || numberOfTextures <= 0) return false;
  int w = 0, h = 0;
  texturef[size_t(textureIndex)].getTextureWidthHeightByScale(newSize, w, h);
  // Failing here leaves size, width and height untouched, so buffers made earlier still match
  // them.
  if (w <= 0 || h <= 0) return false;
  size = newSize;
  width = w;
  height = h;
  // The offsets are stored as fractions so they survive a change of size: 0.25 is 128 pixels at
  // width 512 and 256 at width 1024.
  offsetXPx = int(float(width) * offsetX.val);
  offsetYPx = int(float(height) * offsetY.val);
  return true;
}

void _doctex::makeData(int newSize) {
  if (!chooseTexture(newSize)) return;
  // The texture object is created once and its name reused by later rescales; only destroy gives
  // it up.
  if (glTexture == 0) {
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  }
  const int ch = channels();
  delete[] paperData;
  paperData = new uint8_t[size_t(width) * size_t(height) * size_t(ch)];
  std::memset(paperData, 255, size_t(width) * size_t(height) * size_t(ch));
  scaleTextureGL(textureIndex, width, height, paperData, tone(brightness.val), tone(contrast.val),
                 invert != 0, 0, mirrored != 0, ch, &glTexture);
  // The underlayer is rebuilt only after paperData is complete, because the under pass reads its
  // pixels from there.
  if (underOn)
    if (_DOCUMENT* d = owner(*this)) {
      d->remakeUnderlayerInstant();
      d->refresh();
    }
  makeDataBrush(newSize);
}

void _doctex::makeDataBrush(int newSize) {
  // chooseTexture also rewrites width and height, by which paperData is indexed, so a separate
  // call must pass the size last given to makeData.
  if (!enabled || !chooseTexture(newSize)) return;
  delete[] brushData;
  brushData = new uint8_t[size_t(width) * size_t(height)];
  // Zero is the neutral value here: a paper byte of 0 leaves the dab unchanged in every mode of
  // calculate.
  std::memset(brushData, 0, size_t(width) * size_t(height));
  // The brush's paper tones; brushes keep no invert flag of their own for
  // the paper, so it is never inverted here.
  const float b = brush ? tone(brush->paperBrightness.val) : 0;
  const float c = brush ? tone(brush->paperContrast.val) : 0;
  // One channel and no GL texture, since the dabs read these bytes on the CPU.
  scaleTextureGL(textureIndex, width, height, brushData, b, c, false, 0, mirrored != 0, 1, nullptr);
}

// ---- Passes (job 15) ------------------------------------------------------------------

bool _doctex::overlays(bool under) const {
  return enabled && (under ? underOn : overOn) && paperData && width > 0 && height > 0;
}

// Clips the rectangle, publishes the pass for the worker job and blends it, either across the pool
// or in the calling thread. It returns once the shared state is cleared again.
void _doctex::addOverlayLayer(uint8_t* buffer, int x1, int y1, int x2, int y2, bool under) {
  if (!overlays(under) || !buffer) return;
  const _DOCUMENT* d = owner(*this);
  if (!d) return;
  // Callers may pass a rectangle that overhangs the canvas: x from -20 to 50 on a canvas 40 wide
  // becomes 0 to 40, and one wholly outside becomes empty.
  x1 = std::clamp(x1, 0, d->canvas.width);
  x2 = std::clamp(x2, 0, d->canvas.width);
  y1 = std::clamp(y1, 0, d->canvas.height);
  y2 = std::clamp(y2, 0, d->canvas.height);
  if (x1 >= x2 || y1 >= y2) return;
  // The static local registers the job once, on the first call that gets this far.
  static const bool registered = registerJob(15, &_doctex::addOverlayLayer_coreTHREAD);
  (void)registered;
  // Must come before the writes below: pass, blendmode and the pool's parameters are shared, and a
  // second pass would overwrite them.
  auto hold = mthr.reserve();
  pass.tex = this;
  pass.mode = under ? underBlend : overBlend;
  pass.opacity = under ? underOpacity.val : overOpacity.val;
  pass.lab = d->isColorModeLAB();
  pass.channels = channels();
  blendmode.store(pass.mode);
  mthr.intParams.assign({x1, y1, x2, y2, under ? 1 : 0});
  mthr.bufParam = buffer;
  // Fewer than 100 rows are blended directly in this thread; the share number -1 then stands for
  // the whole range.
  if (opt.multiThread && y2 - y1 >= 100)
    mthr.make(15);
  else
    addOverlayLayer_coreTHREAD(-1);
  // The buffer belongs to the caller, so the shared pointer must not outlive the call.
  mthr.bufParam = nullptr;
  blendmode.store(0);
}

// Blends one share of the rows. Shares split the rectangle by rows, so threads write to separate
// parts of the buffer and need no lock.
void _doctex::addOverlayLayer_coreTHREAD(int k) {
  const std::vector<int32_t>& p = mthr.intParams;
  const _doctex* t = pass.tex;
  uint8_t* buffer = mthr.bufParam;
  if (p.size() < 5 || !t || !buffer || !t->paperData) return;
  const _DOCUMENT* d = owner(*t);
  if (!d) return;
  const int x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3];
  const int W = d->canvas.width, ch = pass.channels;
  const _jobshare rows = jobShare(y2 - y1, k);
  // Pixels go to the blender in runs of up to 256, which keeps the scratch arrays on the stack. A
  // row 600 wide takes runs of 256, 256 and 88.
  constexpr int kRun = 256;
  uint8_t colour[kRun * 4];
  float wa[kRun], wb[kRun];
  for (int i = y1 + rows.from; i < y1 + rows.to; ++i) {
    for (int j0 = x1; j0 < x2; j0 += kRun) {
      const int n = std::min(kRun, x2 - j0);
      for (int q = 0; q < n; ++q) {
        int u = 0, v = 0;
        t->texel(j0 + q, i, &u, &v);
        const uint8_t* s = t->paperData + (size_t(u) + size_t(t->width) * size_t(v)) * size_t(ch);
        float op = pass.opacity;
        uint8_t* c = colour + 4 * q;
        // Grey paper becomes a colour: equal components in RGB, or lightness with both colour axes
        // at their neutral 128 in LAB.
        if (ch <= 2) {
          c[0] = s[0];
          c[1] = pass.lab ? 128 : s[0];
          c[2] = pass.lab ? 128 : s[0];
          // The second channel is coverage and scales the opacity: 0.5 with a byte of 51 gives 0.5
          // * 0.2 = 0.1.
          if (ch == 2) op *= s[1] / 255.0f;
        } else {
          c[0] = s[0];
          c[1] = s[1];
          c[2] = s[2];
          if (ch == 4) op *= s[3] / 255.0f;
        }
        // The colour itself is opaque; its transparency travels in the weights, which add up to 1
        // for each pixel.
        c[3] = 255;
        wa[q] = op;
        wb[q] = 1 - op;
      }
      // The buffer spans the full canvas, so rows are addressed with the canvas width and not that
      // of the rectangle.
      blendRowMode(pass.mode, pass.lab, colour, buffer + (size_t(i) * size_t(W) + size_t(j0)) * 4, n, wa, wb);
    }
  }
}

// ---- Dabs -----------------------------------------------------------------------------

void _doctex::calculate(int x, int y, float& value) const {
  // Without brush bytes the dab value passes through unchanged.
  if (!brushData || width <= 0 || height <= 0 || !brush) return;
  if (seaml.on) {  // negative points wrap into the texture first
    // Wrapping here drops the repetition's parity, so negative points are not mirrored on its
    // account: with width 512 and no offset, x = -1 reads u = 511, where texel alone would give 0
    // on mirrored paper.
    if (x < 0) x = floorMod(x, width);
    if (y < 0) y = floorMod(y, height);
  }
  int u = 0, v = 0;
  texel(x, y, &u, &v);
  const float m = brushData[size_t(u) + size_t(width) * size_t(v)] / 255.0f;
  const float s = brush->paperTexture.val2;  // the strength of the current dab
  // With value 0.8, m 0.5 and s 0.5, mode 3 gives 0.8 * 0.75 = 0.6, mode 21 gives 0.8 - 0.25 =
  // 0.55, and mode 50 gives 0.7 * 0.5 + 0.8 * 0.5 = 0.75. At strength 0 all three return the value
  // as it was.
  switch (brush->paperBlend) {
    case 3: value = value * (1 - m * s); break;
    case 21: value = std::max(0.f, value - m * s); break;
    case 50: value = std::max(0.f, (value - m * (1 - value)) * s + value * (1 - s)); break;
    default: break;
  }
}

// ---- Switches -------------------------------------------------------------------------

void _doctex::doEnable() {
  // Set before makeData, because makeDataBrush and overlays both do nothing while it is 0.
  enabled = 1;
  makeData(size);
  markWndDirty(67);
  markWndDirty(0);
}

void _doctex::doDisable() {
  // Cleared before the underlayer is rebuilt, so that overlays reports false and the paper
  // vanishes from it.
  enabled = 0;
  if (underOn)
    if (_DOCUMENT* d = owner(*this)) {
      d->remakeUnderlayerInstant();
      d->refresh();
    }
  destroy();
  markWndDirty(67);
  markWndDirty(0);
}

// Copies the values of the properties but not their limits. All settings are in place before the
// texture is rebuilt, since makeData reads them.
void _doctex::cancelDocprop(const _doctex* saved) {
  underBlend = saved->underBlend;
  overBlend = saved->overBlend;
  overOn = saved->overOn;
  underOn = saved->underOn;
  invert = saved->invert;
  mirrored = saved->mirrored;
  size = saved->size;
  underOpacity.val = saved->underOpacity.val;
  overOpacity.val = saved->overOpacity.val;
  brightness.val = saved->brightness.val;
  contrast.val = saved->contrast.val;
  offsetX.val = saved->offsetX.val;
  offsetY.val = saved->offsetY.val;
  sizeValue.val = saved->sizeValue.val;
  // The library may hold fewer textures than when the copy was saved.
  textureIndex = saved->textureIndex < numberOfTextures ? saved->textureIndex : 0;
  // Enabled both then and now, the texture is rebuilt with the old settings; if only one holds, it
  // is switched; if neither, nothing is built.
  if (saved->enabled && enabled)
    makeData(size);
  else if (saved->enabled)
    doEnable();
  else if (enabled)
    doDisable();
}

// ---- Tab preview ----------------------------------------------------------------------

void _docmenuprev::destroy() {
  if (glTexture != 0 && glIsTexture(glTexture)) glDeleteTextures(1, &glTexture);
  glTexture = 0;
}

void _docmenuprev::makeTexture(float previewSize) {
  if (!opt.docPreviews || !doc || !glGenFramebuffers) return;
  _DOCUMENT& d = doc[cd];
  _canvas& c = d.canvas;
  if (c.width <= 0 || c.height <= 0 || !c.textures) return;
  // The offscreen target is 256 pixels square, so larger requests are capped.
  const float s = std::min(previewSize, 256.f);
  // The canvas is drawn through its own view fields, so they are borrowed here and put back at the
  // end. Any return added in between must restore them too.
  const float zoom0 = c.scale, x0 = c.posx, y0 = c.posy, a0 = c.angle;
  const float f = float(c.width) / float(c.height);
  int n = 0, m = 0;
  // The longer side gets s pixels: a 1000 x 500 canvas at s = 200 is drawn at scale 0.2 and
  // measures 200 x 100.
  if (f > 1) {
    c.scale = s / float(c.width);
    n = int(s);
    m = int(float(n) / f);
  } else {
    c.scale = s / float(std::max(c.width, c.height));
    m = int(s);
    n = int(float(m) * f);
  }
  // A very long canvas would round to nothing: 10000 x 10 at 256 gives m = 0, raised to 1 here.
  n = std::clamp(n, 1, 256);
  m = std::clamp(m, 1, 256);
  c.posx = c.posy = 0;
  c.angle = 0;

  GLuint temp = 0;
  glGenTextures(1, &temp);
  glBindTexture(GL_TEXTURE_2D, temp);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, temp, 0);
  glViewport(0, 0, 256, 256);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 256, 256, 0, -1, 1);  // top-left origin, as the window
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Without a hook the preview stays the white it was cleared to.
  if (previewCanvasHook) previewCanvasHook();
  // The canvas covers the top-left n x m pixels: framebuffer rows 256 - m
  // to 255 counted from the bottom.
  std::vector<uint8_t> read(size_t(n) * size_t(m) * 4), pic(read.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 256 - m, n, m, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
  const size_t row = size_t(n) * 4;
  // GL returns the bottom row first, so the rows are reversed: with m = 100, picture row 0 comes
  // from row 99.
  for (int y = 0; y < m; ++y)
    std::memcpy(pic.data() + size_t(y) * row, read.data() + size_t(m - 1 - y) * row, row);
  // The sharpening reads one buffer and writes another, so the upright picture is copied back as
  // its source.
  read = pic;
  fblur.makeSharpen(read.data(), pic.data(), n, m, 15);
  // The tab picture is opaque whatever alpha the drawing left.
  for (size_t i = 3; i < pic.size(); i += 4) pic[i] = 255;
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  destroy();
  glGenTextures(1, &glTexture);
  glBindTexture(GL_TEXTURE_2D, glTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, m, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  width = n;
  height = m;

  glDeleteTextures(1, &temp);
  c.scale = zoom0;
  c.posx = x0;
  c.posy = y0;
  c.angle = a0;
  glEnable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
