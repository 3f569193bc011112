/*
 * Resizes and tones pictures for the brush, on the CPU or by drawing a textured quad into a
 * framebuffer. prepareBrushTexture compares the request with what the current engine already has
 * and calls scaleTexture when it differs. That works out size and tone, lets scaleTextureGL render
 * and read back the grey and colour pictures, and finally calls shad.createBrushTexture. The
 * pixels uploaded on the way come from tonedTexturePixels, which inverts, tones and converts a
 * copy of the library picture. Buffers, sizes and indices are kept per engine and selected by the
 * global `cm`; the GL functions need a current context.
 */
#include "brush/image_scaling.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/curves.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

// ---- CPU resampling ---------------------------------------------------------------

void scaleBufNoGl(int outWidth, int outHeight, int inWidth, int inHeight, const uint8_t* source,
                  uint8_t* destination, int channels) {
  if (outWidth <= 0 || outHeight <= 0 || inWidth <= 0 || inHeight <= 0 || channels <= 0 ||
      !source || !destination)
    return;
  const size_t cells = size_t(outWidth) * size_t(outHeight);
  const int ch = channels;

  // The width alone picks the method. A narrower result spreads each source pixel over the output
  // cells; an equal or wider one samples the source, even if the height shrinks.
  if (outWidth < inWidth) {
    // One weight per cell serves all its channels, as they receive the same shares.
    std::vector<float> value(cells * size_t(ch), 0.0f), weight(cells, 0.0f);
    const float kx = float(outWidth) / float(inWidth), ky = float(outHeight) / float(inHeight);
    for (int i = 0; i < inHeight; ++i) {
      const float y = float(i) * ky;
      const int y0 = int(y);
      // i * ky can reach outHeight only through float rounding; the test keeps such a row out of
      // the buffer.
      if (y0 >= outHeight) continue;
      const float fy = y - float(y0);
      const bool down = y + 1 < float(outHeight);
      const uint8_t* row = source + size_t(i) * size_t(inWidth) * size_t(ch);
      for (int j = 0; j < inWidth; ++j) {
        const float x = float(j) * kx;
        const int x0 = int(x);
        if (x0 >= outWidth) continue;
        // Going from 4 to 2 columns, kx is 0.5 and source column 1 lands at 0.5: half goes to cell
        // 0 and half to cell 1. Column 3 lands at 1.5 and gives only its half for cell 1, since
        // there is no cell 2.
        const float fx = x - float(x0);
        const bool right = x + 1 < float(outWidth);
        const uint8_t* p = row + size_t(j) * size_t(ch);
        const size_t c00 = size_t(y0) * size_t(outWidth) + size_t(x0);
        const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy,
                    w11 = fx * fy;
        weight[c00] += w00;
        for (int k = 0; k < ch; ++k) value[c00 * size_t(ch) + size_t(k)] += p[k] * w00;
        if (right) {
          weight[c00 + 1] += w10;
          for (int k = 0; k < ch; ++k) value[(c00 + 1) * size_t(ch) + size_t(k)] += p[k] * w10;
        }
        if (down) {
          const size_t c01 = c00 + size_t(outWidth);
          weight[c01] += w01;
          for (int k = 0; k < ch; ++k) value[c01 * size_t(ch) + size_t(k)] += p[k] * w01;
          if (right) {
            weight[c01 + 1] += w11;
            for (int k = 0; k < ch; ++k) value[(c01 + 1) * size_t(ch) + size_t(k)] += p[k] * w11;
          }
        }
      }
    }
    for (size_t c = 0; c < cells; ++c) {
      const float w = weight[c];
      for (int k = 0; k < ch; ++k) {
        // Cells collect different totals, 1.5 and 2 along the row in the 4 to 2 case, so each sum
        // is divided by its own weight. A cell that nothing reached becomes 0 instead of a
        // division by zero.
        const float v = w != 0 ? value[c * size_t(ch) + size_t(k)] / w : 0.0f;
        // The average is truncated, not rounded: 127.9 is stored as 127.
        destination[c * size_t(ch) + size_t(k)] = uint8_t(int(v));
      }
    }
    return;
  }

  // Enlarging: every output pixel samples the source; a neighbour past the
  // clamped last column or row counts with weight 0, so the edge repeats.
  const float sx = float(outWidth) / float(inWidth), sy = float(outHeight) / float(inHeight);
  for (int i = 0; i < outHeight; ++i) {
    float y = float(i) / sy;
    if (y < 0) y = 0;
    if (y > float(inHeight - 1)) y = float(inHeight - 1);
    const int y0 = int(y);
    const float fy = y - float(y0);
    const int y1 = y0 + 1 < inHeight ? y0 + 1 : y0;
    const float wy1 = y0 + 1 < inHeight ? fy : 0.0f;
    const uint8_t* r0 = source + size_t(y0) * size_t(inWidth) * size_t(ch);
    const uint8_t* r1 = source + size_t(y1) * size_t(inWidth) * size_t(ch);
    uint8_t* out = destination + size_t(i) * size_t(outWidth) * size_t(ch);
    for (int j = 0; j < outWidth; ++j) {
      // Going from 2 to 4 columns, sx is 2 and the outputs sample 0, 0.5, 1 and 1.5, the last of
      // which is clamped to 1.
      float x = float(j) / sx;
      if (x < 0) x = 0;
      if (x > float(inWidth - 1)) x = float(inWidth - 1);
      const int x0 = int(x);
      const float fx = x - float(x0);
      const int x1 = x0 + 1 < inWidth ? x0 + 1 : x0;
      const float wx1 = x0 + 1 < inWidth ? fx : 0.0f;
      // On the last column or row the clamp has made the fraction 0, so dropping the far neighbour
      // loses nothing and the four weights still add up to 1.
      const float w00 = (1 - fx) * (1 - fy), w10 = wx1 * (1 - fy), w01 = (1 - fx) * wy1,
                  w11 = wx1 * wy1;
      const uint8_t* a = r0 + size_t(x0) * size_t(ch);
      const uint8_t* b = r0 + size_t(x1) * size_t(ch);
      const uint8_t* c = r1 + size_t(x0) * size_t(ch);
      const uint8_t* d = r1 + size_t(x1) * size_t(ch);
      for (int k = 0; k < ch; ++k) {
        const float v = a[k] * w00 + b[k] * w10 + c[k] * w01 + d[k] * w11;
        out[size_t(j) * size_t(ch) + size_t(k)] = uint8_t(int(v));
      }
    }
  }
}

// ---- Tone table -----------------------------------------------------------------------

void brightnessContrastOffsets(float brightness, float contrast, float shift, float out[256]) {
  // Curves store 1 - the output value, as every response curve does.
  _graphminibase bright;
  double e;
  if (brightness > 0) {
    setCurve(bright, {curvePoint(0, 1, 0, 1, 0.2, 0.4), curvePoint(1, 0, 0.2, 0, 1, 0)});
    e = brightness;
  } else {
    // The points stand for outputs 0 and 0.3, so at brightness -1 white moves by 0.3 - 1 = -0.7.
    setCurve(bright, {curvePoint(0.2, 1), curvePoint(1, 0.7)});
    // Brightness 0 also takes this branch; e is then 0 and so is every brightness offset.
    e = -brightness;
  }
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    // For now out holds the brightness offset on a 0..1 scale; the contrast loop reads each entry
    // before replacing it.
    out[i] = float(e * ((1 - bright.returnXY(x).y) - x));
  }

  // c is the tone that contrast leaves alone. Brightness 0.2 with shift 0.5 puts it at 0.6; the
  // limits keep it away from both ends, so the curve has room on each side.
  double c = 0.5 * brightness + shift;
  if (c < 0.1) c = 0.1;
  if (c > 0.9) c = 0.9;
  // The three points below lie on one straight line of slope l through (c, 0.5). As curves hold 1
  // - output, the negative l of a positive contrast gives a rising output: darker below c and
  // lighter above it. A negative contrast reverses this.
  const double l = std::tan(double(pi / 7.0f)) * (contrast < 0 ? 1 : -1);
  _graphminibase curve;
  setCurve(curve, {curvePoint(0, 0.5 - c * l), curvePoint(c, 0.5), curvePoint(1, 0.5 + l * (1 - c))});
  const double amount = std::fabs(double(contrast));
  for (int i = 0; i < 256; ++i) {
    const double t = out[i];
    // The curve is read at the tone already shifted by brightness. With no brightness, c = 0.5 and
    // contrast 1, black gets about -0.48, or -123 levels, white gets +123 and the middle gets
    // nothing.
    const double v = t + amount * (2 * (1 - curve.returnXY(i / 255.0 + t).y) - 1);
    out[i] = float(v * 255);
  }
}

void makeBrightnessAndContrastForBuffer(const uint8_t* source, uint8_t* destination, int count,
                                        int step, float brightness, float contrast, float shift) {
  if (!source || !destination || count <= 0 || step <= 0) return;
  // The curves are evaluated once for the 256 possible bytes, so the cost per pixel is only a
  // lookup.
  float offset[256];
  brightnessContrastOffsets(brightness, contrast, shift, offset);
  uint8_t lut[256];
  for (int v = 0; v < 256; ++v) {
    const float r = float(v) + offset[v];
    lut[v] = r < 0 ? 0 : (r > 255 ? 255 : uint8_t(int(r)));
  }
  // Steps 1 and 2 tone the first byte of a pixel, larger steps the first three. The other bytes
  // are not copied either, so with separate buffers the destination keeps its own there.
  const int bytes = step <= 2 ? 1 : 3;
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(i) * size_t(step);
    // Each byte is read before the same position is written, so source and destination may be one
    // buffer.
    for (int k = 0; k < bytes; ++k) destination[at + size_t(k)] = lut[source[at + size_t(k)]];
  }
}

// ---- GPU resampling ---------------------------------------------------------------------

unsigned texturePixelFormat(int channels) {
  switch (channels) {
    case 1: return GL_RED;
    case 2: return GL_RG;
    case 3: return GL_RGB;
    // Any other count is treated as four bytes a pixel; buffers passed with this format must be
    // sized to match.
    default: return GL_RGBA;
  }
}

int textureInternalFormat(int channels) {
  switch (channels) {
    case 1: return GL_R8;
    case 2: return GL_RG8;
    case 3: return GL_RGB8;
    default: return GL_RGBA8;
  }
}

namespace {

bool powerOfTwoSide(int v) {
  // Only 64, 128 and so on up to 4096 qualify; 32 is a power of two but gives false.
  for (int s = 64; s <= 4096; s *= 2)
    if (v == s) return true;
  return false;
}

bool currentDocumentIsLab() {
  // The document index is checked before doc is indexed, and without a current document the answer
  // is false.
  return doc && cd >= 0 && cd < kDocumentCount && doc[cd].isColorModeLAB();
}

// The library texture's picture copied for upload, inverted when asked:
// grey bytes all, colour pictures their colour bytes (the first of two).
std::vector<uint8_t> sourcePixels(const _texture& t, int channels, bool invert) {
  const size_t n = size_t(t.width) * size_t(t.height);
  const uint8_t* from = channels == 1 ? t.grey : t.colour;
  // The chosen picture must exist, as it is read without a test; tonedTexturePixels checks that
  // before calling.
  std::vector<uint8_t> buf(from, from + n * size_t(channels));
  if (!invert) return buf;
  if (channels == 1) {
    for (uint8_t& v : buf) v = uint8_t(255 - v);
    return buf;
  }
  // The second byte of a pair and the fourth of a colour pixel keep their values.
  const int inverted = channels == 2 ? 1 : 3;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < inverted; ++k) {
      uint8_t& v = buf[i * size_t(channels) + size_t(k)];
      v = uint8_t(255 - v);
    }
  return buf;
}

}  // namespace

std::vector<uint8_t> tonedTexturePixels(const _texture& t, int channels, bool invert,
                                        float brightness, float contrast, bool lab) {
  if (channels < 1 || channels > 4 || t.width < 1 || t.height < 1) return {};
  // One channel selects the grey picture whatever the texture holds; any other number must equal
  // the texture's own channels, or the copy would step through the pixels wrongly.
  if (!(channels == 1 ? t.grey : t.colour) || (channels != 1 && channels != t.channels)) return {};
  std::vector<uint8_t> pixels = sourcePixels(t, channels, invert);
  const int count = t.width * t.height;
  if (brightness != 0 || contrast != 0)
    makeBrightnessAndContrastForBuffer(pixels.data(), pixels.data(), count, channels, brightness,
                                       contrast, 1 - t.meanBrightness);
  // This comes last because inversion and toning work on RGB values; each pixel is converted in
  // place.
  if (channels >= 3 && lab)
    for (int i = 0; i < count; ++i) _mlab::RGB2LAB_table(&pixels[size_t(i) * size_t(channels)]);
  return pixels;
}

int textureUnpackAlignment(int width, int height) {
  // With these sides a row is a multiple of 4 bytes even at one or three channels, as 64 * 3 =
  // 192, so alignment 4 fits. A 65 pixel RGB row has 195 bytes, and alignment 4 would make GL step
  // 196 and slant the picture; 1 fits rows of any length.
  return powerOfTwoSide(width) && powerOfTwoSide(height) ? 4 : 1;
}

bool scaleTextureGL(int index, int width, int height, uint8_t* out, float brightness,
                    float contrast, bool invert, uint32_t sourceTexture, bool mirror,
                    int channels, uint32_t* targetTexture) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return false;
  const _texture* tex = nullptr;
  // Given a ready source texture, the index is not used, and brightness, contrast, invert and
  // mirror have no effect, since they act only while library pixels are uploaded.
  if (!sourceTexture) {
    if (index < 0 || index >= int(texturef.size())) return false;
    tex = &texturef[size_t(index)];
    if (channels < 1 || channels > 4 || (channels != 1 && channels != tex->channels)) return false;
    if (tex->width < 1 || tex->height < 1 || !(channels == 1 ? tex->grey : tex->colour))
      return false;
  } else if (channels < 1 || channels > 4) {
    return false;
  }

  shad.useStandartRender();
  glEnable(GL_TEXTURE_2D);
  // One framebuffer is created on first use and shared by later calls; only its attachment
  // changes.
  if (!g_frameBuffer) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);

  // The result goes into the caller's texture, or into one made for this
  // call, so the size is bounded only by the 4096 every brush texture keeps.
  GLuint target = 0;
  if (targetTexture) {
    // A caller's zero is replaced by a new texture name, which the caller then owns.
    if (!*targetTexture) glGenTextures(1, targetTexture);
    target = *targetTexture;
  } else {
    glGenTextures(1, &target);
  }
  glBindTexture(GL_TEXTURE_2D, target);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);

  GLuint source = sourceTexture;
  if (!sourceTexture) {
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    const GLint wrap = mirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // When the quad is smaller than the picture, GL reads from the reduced levels, so fine grain
    // is averaged instead of skipped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    const std::vector<uint8_t> pixels =
        tonedTexturePixels(*tex, channels, invert, brightness, contrast, currentDocumentIsLab());
    glPixelStorei(GL_UNPACK_ALIGNMENT, textureUnpackAlignment(tex->width, tex->height));
    glTexImage2D(GL_TEXTURE_2D, 0, textureInternalFormat(channels), tex->width, tex->height, 0,
                 texturePixelFormat(channels), GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  } else {
    glBindTexture(GL_TEXTURE_2D, source);
  }

  // Texture row 0 lands on the bottom row of the target, which is the first
  // row read back: the result keeps the texture's row order.
  glDisable(GL_BLEND);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glTexCoord2f(1, 1);
  glVertex2f(float(width), 0);
  glTexCoord2f(1, 0);
  glVertex2f(float(width), float(height));
  glTexCoord2f(0, 0);
  glVertex2f(0, float(height));
  glEnd();

  if (out) {
    // out is tightly packed and must hold width * height * channels bytes. With the default
    // alignment of 4, a grey row 5 pixels wide would advance by 8 bytes and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, texturePixelFormat(channels), GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
  }
  // The target is detached before it is deleted or given mipmaps, so the shared framebuffer keeps
  // no hold on it.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  if (targetTexture) {
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    glDeleteTextures(1, &target);
  }
  // Only the source made in this call is deleted; one passed in stays with the caller.
  if (!sourceTexture) glDeleteTextures(1, &source);
  glBindTexture(GL_TEXTURE_2D, 0);
  shad.useStandartRender();
  return true;
}

bool scaleTextureGL(int index, int width, int height, uint8_t* out, float brightness,
                    float contrast, bool invert, bool mirror, int channels) {
  // With no source texture and no target, the picture reaches the caller through out alone.
  return scaleTextureGL(index, width, height, out, brightness, contrast, invert, 0, mirror,
                        channels, nullptr);
}

// ---- The prepared brush texture ------------------------------------------------------

namespace {
// The library texture each engine's prepared texture was made from, -1 none.
int preparedIndex[2] = {-1, -1};
}  // namespace

void scaleTexture(int size, int index) {
  if (!brush || index < 0 || index >= numberOfTextures ||
      index >= int(texturef.size()) || cm < 0 || cm > 1)
    return;
  _trail trail("scaleTexture");
  _texture& t = texturef[size_t(index)];
  // A texture the loader has not reached yet is completed here.
  if (!t.grey) {
    t.loadData(t.fullPath);
    t.makeTexture(index);
  }
  if (size < 1) size = 1;
  if (size > 4096) size = 4096;
  if (size == int(brush->textureScale.val)) brush->textureScale.val2 = brush->textureScale.val;

  int tw, th;
  if (t.width > t.height) {
    tw = size;
    // The longer side gets size and the other follows the proportions: 1000 x 300 at size 64
    // becomes 64 x 19. The 64-bit product cannot overflow, and a very thin picture still keeps one
    // pixel.
    th = int(int64_t(size) * t.height / t.width);
    if (th < 1) th = 1;
  } else {
    tw = int(int64_t(size) * t.width / t.height);
    if (tw < 1) tw = 1;
    th = size;
  }
  const bool invert = brush->textureScalerOpt != 0;
  const bool mirror = brush->textureMirror != 0;
  // The stored value 100 is neutral: 150 gives 0.5 and 50 gives -0.5.
  const float brightness = float(myround(brush->textureBrightness.val) - 100) / 100;
  const float contrast = float(myround(brush->textureContrast.val) - 100) / 100;

  // The requested longer side is recorded, not tw or th, because prepareBrushTexture compares
  // against it.
  brushTexSize[cm] = size;
  preparedIndex[cm] = index;
  delete[] brushTexGrey[cm];
  // The buffer starts zeroed, so if scaleTextureGL refuses, it holds zeros and not random bytes.
  brushTexGrey[cm] = new uint8_t[size_t(tw) * size_t(th)]();
  scaleTextureGL(index, tw, th, brushTexGrey[cm], brightness, contrast, invert, mirror, 1);

  delete[] brushTexColour[cm];
  // Cleared even when no colour picture follows, so a grey texture does not inherit the colours of
  // the one before.
  brushTexColour[cm] = nullptr;
  if (t.channels > 2 && t.colour) {
    brushTexColour[cm] = new uint8_t[size_t(tw) * size_t(th) * size_t(t.channels)]();
    scaleTextureGL(index, tw, th, brushTexColour[cm], brightness, contrast, invert, mirror,
                   t.channels);
  }
  // Called only after both buffers of this engine have been replaced.
  shad.createBrushTexture(cm);
}

void prepareBrushTexture(int size, int index) {
  if (cm < 0 || cm > 1) return;
  // The same limits as in scaleTexture: a request for 5000 is recorded as 4096, and without the
  // clamp here it would never match and would be rebuilt on each call.
  size = std::clamp(size, 1, 4096);
  // Only index and size are compared. A change of brightness, contrast, inversion or mirroring
  // goes unnoticed here, so it needs forgetBrushTexture or a direct scaleTexture call.
  if (brushTexGrey[cm] && preparedIndex[cm] == index && brushTexSize[cm] == size) return;
  scaleTexture(size, index);
}

void forgetBrushTexture(int engine) {
  // The buffers stay usable; the index -1 matches no library texture, so the next
  // prepareBrushTexture with a valid index rebuilds them.
  if (engine >= 0 && engine < 2) preparedIndex[engine] = -1;
}

void freeBrushTextures() {
  for (int k = 0; k < 2; ++k) {
    delete[] brushTexGrey[k];
    delete[] brushTexColour[k];
    // Null pointers make a repeated call harmless, and prepareBrushTexture takes a null grey
    // buffer as a reason to rebuild.
    brushTexGrey[k] = brushTexColour[k] = nullptr;
    brushTexSize[k] = 0;
    preparedIndex[k] = -1;
  }
}
