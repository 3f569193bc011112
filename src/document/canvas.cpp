// The canvas view's texture grid: creating it, sending the changed part of
// the composite into the textures it touches, the upload throttle during a
// stroke, and the magnification filter.
#include "document/canvas.h"

#include "aids/mirror.h"
#include "document/canvas_view.h"
#include "document/composite_hold.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "ui/redraw.h"

#include <GL/glew.h>
#include <GL/glx.h>  // last: Xlib's macros

namespace {

// The document whose view this is; null for a view outside the documents.
_DOCUMENT* ownerOf(const _canvas* c) {
  if (!doc) return nullptr;
  for (int i = 0; i < kDocumentCount; ++i)
    if (&doc[i].canvas == c) return &doc[i];
  return nullptr;
}

// Textures are made only with a context: documents also exist without a
// window (tests, tools).
bool haveContext() { return glXGetCurrentContext() != nullptr; }

// An upload that fails clears the current document's upload flag, so that
// the main loop does not retry it every frame.
const bool repairSlotFilled = [] {
  mtryslots.repairLayerToData = [] {
    if (doc) doc[cd].needUpload.store(0);
  };
  return true;
}();

// Whether GL draws on the processor: there a glGenerateMipmap is a draw a
// level with the renderer's threads in step, dearer than the means.
bool softwareRenderer() {
  static const bool software = [] {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe"));
  }();
  return software;
}

// The levels below the first of the bound texture (tx, ty), after its first
// level took the composite.
void lowerLevels(const _DOCUMENT& d, int tx, int ty, int texSize, int texStep) {
  if (!softwareRenderer()) {
    if (glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
    return;
  }
  static std::vector<uint8_t> picture;
  picture.resize(size_t(texSize) * size_t(texSize) * 4);
  textureFromComposite(d.renderdata, d.canvas.width, d.canvas.height, tx, ty, texSize, texStep,
                       picture.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (int level = 1, side = texSize; side > 1; ++level) {
    halveRgba(picture.data(), side, picture.data());
    side /= 2;
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
  }
}

// Whether the part of the composite that texture (tx, ty) shows is one
// colour, and which; past the canvas edge a texture repeats the edge, so
// only its part on the canvas counts.
bool plainTexture(const uint8_t* rgba, int width, int height, int tx, int ty, int texSize, int texStep,
                  uint32_t& colour) {
  const int x0 = tx * texStep, y0 = ty * texStep;
  const int inX = std::clamp(width - x0, 0, texSize), inY = std::clamp(height - y0, 0, texSize);
  if (inX <= 0 || inY <= 0) return false;
  const uint8_t* first = rgba + (size_t(y0) * size_t(width) + size_t(x0)) * 4;
  std::memcpy(&colour, first, 4);
  for (int x = 1; x < inX; ++x)
    if (std::memcmp(first + size_t(x) * 4, first, 4) != 0) return false;
  for (int r = 1; r < inY; ++r)
    if (std::memcmp(first + size_t(r) * size_t(width) * 4, first, size_t(inX) * 4) != 0) return false;
  return true;
}

// The bound texture becomes 1 x 1 of the colour; levels it had go.
void makePlain(uint32_t colour, bool hadLevels, int texSize) {
  if (hadLevels)
    for (int level = 1, side = texSize / 2; side > 0; ++level, side /= 2)
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &colour);
}

}  // namespace

void halveRgba(const uint8_t* src, int side, uint8_t* dst) {
  // Each output row lies before the rows it reads: dst may be src.
  const int half = side / 2;
  const size_t row = size_t(side) * 4;
  for (int y = 0; y < half; ++y) {
    const uint8_t* p = src + size_t(2 * y) * row;
    const uint8_t* q = p + row;
    uint8_t* o = dst + size_t(y) * size_t(half) * 4;
    for (int x = 0; x < half * 4; x += 4, p += 8, q += 8)
      for (int c = 0; c < 4; ++c) o[x + c] = uint8_t((p[c] + p[c + 4] + q[c] + q[c + 4] + 2) >> 2);
  }
}

void textureFromComposite(const uint8_t* rgba, int width, int height, int tx, int ty, int texSize,
                          int texStep, uint8_t* out) {
  const int x0 = tx * texStep, y0 = ty * texStep;
  const int inX = std::clamp(width - x0, 0, texSize);  // columns on the canvas
  for (int r = 0; r < texSize; ++r) {
    const int y = std::min(y0 + r, height - 1);
    uint8_t* o = out + size_t(r) * size_t(texSize) * 4;
    const uint8_t* src = rgba + (size_t(y) * size_t(width) + size_t(x0)) * 4;
    std::memcpy(o, src, size_t(inX) * 4);
    for (int c = inX; c < texSize; ++c) std::memcpy(o + size_t(c) * 4, src + size_t(inX - 1) * 4, 4);
  }
}

_canvas::~_canvas() {
  delete[] staging;
  delete[] textures;
}

// ---- Texture grid ---------------------------------------------------------------

void _canvas::init(int w, int h) {
  texSize = 256;
  texShift = 8;
  texStep = 255;
  const int countX = int(float(w) / 255.0f) + (w % 255 != 0 ? 1 : 0);
  const int countY = int(float(h) / 255.0f) + (h % 255 != 0 ? 1 : 0);
  // The reference panel keeps showing the grid it has while that grid still
  // fits the canvas; any other grid goes by the size it was made with.
  const bool keepGrid =
      textures && viewset.referenceDoc == cd && countX == texCountX && countY == texCountY;
  if (!keepGrid) deleteTextures();
  texCountX = countX;
  texCountY = countY;
  zoomMotion = 0;
  zoomStep = 1.008f;
  strokeActive.store(0);
  width = w;
  height = h;
  delete[] staging;
  const size_t stagingBytes = size_t(texSize) * size_t(texSize) * 4;
  staging = new uint8_t[stagingBytes];
  std::memset(staging, 255, stagingBytes);

  if (keepGrid) return;
  const int n = texCountX * texCountY;
  textures = new uint32_t[size_t(std::max(n, 0))]();
  texKind.assign(size_t(std::max(n, 0)), kTexUnfilled);
  texColour.assign(size_t(std::max(n, 0)), 0);
  if (!haveContext()) return;
  const bool mipmaps = !opt.canvasFlag;
  for (int i = 0; i < n; ++i) {
    glGenTextures(1, &textures[i]);
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
    // 1 x 1 until the first upload: a fresh canvas is one colour, and its
    // textures take memory only where it gets more than that.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
}

void _canvas::deleteTextures() {
  if (!textures) return;
  const int n = texCountX * texCountY;
  for (int i = 0; i < n; ++i) {
    if (textures[i] != 0 && glIsTexture(textures[i])) glDeleteTextures(1, &textures[i]);
    textures[i] = 0;
  }
  delete[] textures;
  textures = nullptr;
  texKind.clear();
  texColour.clear();
}

void _canvas::freeStaging() {
  delete[] staging;
  staging = nullptr;
}

void _canvas::normalizePutxPuty() {
  putx1 = std::clamp(putx1, 0, width);
  putx2 = std::clamp(putx2, 0, width);
  puty1 = std::clamp(puty1, 0, height);
  puty2 = std::clamp(puty2, 0, height);
}

// ---- Upload -----------------------------------------------------------------------

bool (*compositeHeld)(const _DOCUMENT& d) = nullptr;

void _canvas::layerToData() {
  if (cm == 1) return;  // the double brush's engine uploads nothing
  _DOCUMENT* d = ownerOf(this);
  if (!d || !d->renderdata) return;
  normalizePutxPuty();
  if (putx1 >= putx2 || puty1 >= puty2) {  // nothing changed: no texture is touched
    putx1 = 20000;
    putx2 = -20000;
    puty1 = 20000;
    puty2 = -20000;
    return;
  }
  try {
    if (!compositeHeld || !compositeHeld(*d)) d->makeRenderData();
    if (textures && staging) {
      glEnable(GL_TEXTURE_2D);
      const bool mipmaps = !opt.canvasFlag;
      for (int ty = 0; ty < texCountY; ++ty)
        for (int tx = 0; tx < texCountX; ++tx) {
          // In texture space each texture starts 256 pixels after the last,
          // while canvas columns advance by 255.
          const int X1 = putx1 + tx, X2 = putx2 + tx, Y1 = puty1 + ty, Y2 = puty2 + ty;
          const int bx = tx * 256, by = ty * 256;
          if (!(X1 <= bx + 256 && Y1 <= by + 256 && Y2 >= by && X2 >= bx)) continue;
          const int left = std::max(0, X1 - bx), top = std::max(0, Y1 - by);
          const int right = X2 < bx + 256 ? X2 - bx : 256;
          const int bottom = Y2 < by + 256 ? Y2 - by : 256;
          const int w = right - left, h = bottom - top;
          const uint32_t name = textures[tx + ty * texCountX];
          if (w <= 0 || h <= 0 || name == 0) continue;
          const size_t at = size_t(tx + ty * texCountX);
          if (at >= texKind.size()) continue;
          const uint8_t kind = texKind[at];
          // A plain texture stays plain while its part is one colour; a full
          // one becomes plain again when its part is (not while a stroke
          // runs, which only adds to the textures it touches).
          uint32_t colour = 0;
          if ((kind != kTexFull || !strokeActive.load()) &&
              plainTexture(d->renderdata, width, height, tx, ty, texSize, texStep, colour)) {
            if (kind != kTexPlain || texColour[at] != colour) {
              glBindTexture(GL_TEXTURE_2D, name);
              makePlain(colour, kind == kTexFull, texSize);
            }
            texKind[at] = kTexPlain;
            texColour[at] = colour;
            if (at < mipmapsDue.size()) mipmapsDue[at] = 0;
            continue;
          }
          glBindTexture(GL_TEXTURE_2D, name);
          glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
          if (kind != kTexFull) {
            // Its first picture: all levels, the whole first one sent.
            for (int level = 0, side = texSize; side > 0 && (level == 0 || mipmaps); ++level, side /= 2)
              glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            textureFromComposite(d->renderdata, width, height, tx, ty, texSize, texStep, staging);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texSize, texSize, GL_RGBA, GL_UNSIGNED_BYTE, staging);
            texKind[at] = kTexFull;
          } else {
            for (int r = top; r < bottom; ++r) {
              const size_t from = (size_t(ty * 255 + r) * size_t(width) + size_t(tx * 255 + left)) * 4;
              std::memcpy(staging + size_t(r - top) * size_t(w) * 4, d->renderdata + from, size_t(w) * 4);
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, staging);
          }
          if (mipmapsHeld && at < mipmapsDue.size())
            mipmapsDue[at] = 1;
          else if (mipmaps)
            lowerLevels(*d, tx, ty, texSize, texStep);
        }
    }
    putx1 = 20000;
    putx2 = -20000;
    puty1 = 20000;
    puty2 = -20000;
    if (seaml.on) seaml.resetRect();
  } catch (...) {
    mtry.myCatch("layerToData");
  }
}

void _canvas::holdMipmaps() {
  mipmapsHeld = true;
  mipmapsDue.assign(size_t(std::max(texCountX * texCountY, 0)), 0);
}

void _canvas::buildHeldMipmaps() {
  if (!mipmapsHeld) return;
  mipmapsHeld = false;
  const bool mipmaps = !opt.canvasFlag;
  _DOCUMENT* d = ownerOf(this);
  if (d && d->renderdata && textures && mipmaps && haveContext()) {
    const size_t n = std::min(mipmapsDue.size(), size_t(std::max(texCountX * texCountY, 0)));
    for (size_t i = 0; i < n; ++i) {
      if (!mipmapsDue[i] || textures[i] == 0 || (i < texKind.size() && texKind[i] != kTexFull)) continue;
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      lowerLevels(*d, int(i) % texCountX, int(i) / texCountX, texSize, texStep);
    }
  }
  mipmapsDue.clear();
}

void _canvas::drawSubImage() {
  _DOCUMENT* d = ownerOf(this);
  if (!d) return;
  if (seaml.on && strokeActive.load() && d == &doc[cd]) {
    seaml.putToLayerTodata();
  } else {
    const int x1 = putx1, y1 = puty1, x2 = putx2, y2 = puty2;
    layerToData();
    // While a symmetric stroke runs its copies reach the screen too.
    if (strokeActive.load() && d == &doc[cd] && d->mirror && d->mirror->on && x1 < x2 && y1 < y2)
      d->mirror->putxputy(x1, y1, x2, y1, x2, y2, x1, y2);
  }
  d->needUpload.store(0);
  // The navigator's picture is made from the composite just laid: outside a
  // stroke (whose merge asks for it) a change of mode, opacity or pixels
  // shows there once it shows on the canvas.
  if (!strokeActive.load() && d == &doc[cd]) markWndDirty(kWndNavigator);
  d->timelapse.calculate();
}

void _canvas::pixelizeOnZoom() {
  static float oldscale = scale;
  if (scale == oldscale) return;
  oldscale = scale;
  if (!doc || !doc[cd].canvas.textures) return;
  const _canvas& c = doc[cd].canvas;
  const GLint filter = scale > (1 - opt.pixelizeZoom.val) * 31 ? GL_NEAREST : GL_LINEAR;
  for (int i = 0; i < c.texCountX * c.texCountY; ++i) {
    if (c.textures[i] == 0) continue;
    glBindTexture(GL_TEXTURE_2D, c.textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
}

// ---- Upload throttle ----------------------------------------------------------------

bool _strokeoptimize::needToDrawSubImage() {
  if (!doc || !doc[cd].canvas.strokeActive.load()) return true;
  // The part of the path not yet drawn is the backlog.
  const _strokepath path = canvasslots.strokePath ? canvasslots.strokePath() : _strokepath{};
  const int64_t n = std::clamp<int64_t>(path.n, 0, INT32_MAX), drawn = std::clamp<int64_t>(path.drawn, 0, n);
  return decide(path.points, int(n), int(drawn), doc[cd].canvas.scale);
}

bool _strokeoptimize::decide(const _point* points, int n, int i0, double scale) {
  if (!points || i0 >= n - 2) return true;
  double s = 0;
  for (int k = std::max(i0, 0); k + 1 < n; ++k)
    s += std::hypot(points[k + 1].x - points[k].x, points[k + 1].y - points[k].y);
  s *= scale > 0 ? scale : 1;
  if (s > 100) {
    const double t = std::min(1.0, s / 1000);
    const int N = int(20 + 480 * t * t * t);
    if (N < skipCount + 1) {
      skipCount = 0;
      return true;
    }
    ++skipCount;
    return false;
  }
  skipCount = 0;
  return true;
}
