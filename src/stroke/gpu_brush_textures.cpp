// The brush's derived images on the GPU: the falloff, the gradient, the tip
// forms and the bristle records, and single texels read back.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/paper_texture.h"
#include "foundation/maths.h"
#include "platform/gl_utils.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The parameters go to whatever texture is bound to target, so the caller binds its own texture
// first. Both axes get the same wrap.
void setFilters(GLenum target, GLint wrap, GLint minF, GLint magF) {
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minF);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magF);
}

// The brush entry k stands for: the current brush (0) or its partner (1).
_brush* brushFor(int k) {
  // Null comes back only for an empty list; otherwise a stale index is pulled to the nearest
  // entry. With 5 brushes, a currentBrush of 7 gives entry 4, and the partner index is clamped in
  // the same way.
  if (brushf.empty()) return nullptr;
  const int last = std::max(0, std::min(numberOfBrushes, int(brushf.size())) - 1);
  int i = std::clamp(currentBrush, 0, last);
  if (k == 1) i = std::clamp(brushf[size_t(i)].partnerCopy, 0, last);
  return &brushf[size_t(i)];
}

}  // namespace

void _mshaders::createCircleFadeTexture(int k) {
  if (!Enable(0) || (k != 0 && k != 1)) return;
  _brush* b = brushFor(k);
  if (!b) return;
  // The falloff samples are made on first need, and the second test covers a brush that still has
  // none afterwards.
  if (!b->shaderFalloff) b->makeCircleBufForShaders();
  if (!b->shaderFalloff) return;
  uint32_t& t = falloffTextures[k];
  if (!glIsTexture(t)) glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Samples outside the image read the border colour, zero by default, so the falloff ends at its
  // edge. The minifying filter reads mip levels, which is why the mipmaps must be generated after
  // the upload.
  setFilters(GL_TEXTURE_2D, GL_CLAMP_TO_BORDER, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  falloffNorm = b->falloffNorm;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 256, 0, GL_RED, GL_UNSIGNED_SHORT, b->shaderFalloff);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Texel 0 holds the stop count, the next n texels hold value, position and kind, and the n after
// them the colours. With 3 stops the records start at floats 4, 8 and 12 and the colours at 16, 20
// and 24. The array must therefore have room for 2 * kMaxStops + 1 texels.
void _mshaders::packGradient(const _gradientmini& g, float out[kGradientTexels * 4]) {
  std::fill(out, out + kGradientTexels * 4, 0.f);
  const int n = std::clamp(g.count, 0, _gradientmini::kMaxStops);
  out[0] = float(n);
  // Stops are written in the order findNext links them, starting from slot 0, which need not be
  // their order in the array.
  int stop = 0;
  for (int k = 0; k < n; ++k) {
    const _gradstop& s = g.stops[stop];
    float* e = out + 4 + 4 * k;
    e[0] = s.value;
    e[1] = s.pos;
    e[2] = float(s.kind);
    float* c = out + 4 * n + 4 + 4 * k;
    c[0] = s.r;
    c[1] = s.g;
    c[2] = s.b;
    c[3] = s.a;
    stop = g.findNext(stop);
  }
}

void _mshaders::createBrgradTexture(int k) {
  if (!Enable(0) || (k != 0 && k != 1)) return;
  _brush* b = brushFor(k);
  if (!b) return;
  float texels[kGradientTexels * 4];
  packGradient(b->grad, texels);
  uint32_t& t = gradientTextures[k];
  if (!glIsTexture(t)) glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_1D, t);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  // The texels are records, not a picture: linear filtering would mix the count with a stop, or a
  // stop with a colour.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA32F, kGradientTexels, 0, GL_RGBA, GL_FLOAT, texels);
  glBindTexture(GL_TEXTURE_1D, 0);
}


// Slot 2k holds the single-channel copy and slot 2k + 1 the colour copy, when there is one. The
// dab calls this each time it paints with a texture, so the key comparison below is what keeps the
// scaling from running per dab.
void _mshaders::createBrushTexture(int k) {
  if (!Enable(0) || (k != 0 && k != 1) || !brush || brushf.empty()) return;
  _brush* main = brushFor(0);
  if (k == 1 && !main->doubleOn) return;
  // The partner's texture while the main brush paints: its own settings.
  _brush& b = k == 1 && cm == 0 ? *brushFor(1) : *brush;
  const int index = b.textureIndex;
  if (index < 0 || index >= numberOfTextures || index >= int(texturef.size())) return;
  _texture& t = texturef[size_t(index)];
  // A texture the library has not decoded yet is decoded here.
  if (!t.grey) t.loadData(t.fullPath);
  if (!t.grey || t.width < 1 || t.height < 1) return;
  // The copy at the size the dab paints it, as the CPU's dabs read it.
  const float side = b.textureRandomSize ? b.textureScale.val2 : b.textureScale.val;
  int width = 1, height = 1;
  t.getTextureWidthHeightByScale(std::clamp(int(side), 1, 4096), width, height);
  const int colourMode = doc ? doc[cd].colorMode : 0;
  const float brightness = b.textureBrightness.val, contrast = b.textureContrast.val;
  const uint8_t invert = b.textureScalerOpt ? 1 : 0, mirror = b.textureMirror ? 1 : 0;
  _brushtexkey& key = k ? partnerTexKey : texKey;
  // The key gathers the inputs that shape the scaled copy. A new setting that alters the pixels
  // has to join it, or the old texture would go on being used.
  const _brushtexkey now{index, t.id, colourMode, width, height,
                         brightness, contrast, invert, mirror};
  if (brushTextures[2 * k] && key == now) return;
  // The copy is drawn by the very scaling that makes the CPU's, straight
  // into the texture the dab shaders fetch texel by texel.
  const float bri = float(myround(brightness) - 100) / 100;
  // A setting of 100 is neutral and gives 0; 150 gives 0.5 and 50 gives -0.5.
  const float con = float(myround(contrast) - 100) / 100;
  auto scaled = [&](uint32_t& tex, int channels) {
    if (scaleTextureGL(index, width, height, nullptr, bri, con, invert != 0, 0, mirror != 0,
                       channels, &tex))
      return true;
    myDeleteTexture(tex);
    return false;
  };
  // The key is spoiled before the work starts. If the scaling fails, no valid index matches -1, so
  // the next call tries again instead of taking the slot for current.
  key.texture = -1;
  if (!scaled(brushTextures[2 * k], 1)) return;
  // A colour copy needs 3 or 4 channels. Without one the colour slot is dropped, so that colours
  // of an earlier texture cannot be paired with the new grey copy.
  const bool colour = t.channels > 2 && t.channels <= 4 && t.colour;
  if (!colour || !scaled(brushTextures[2 * k + 1], t.channels))
    myDeleteTexture(brushTextures[2 * k + 1]);
  ++brushTexUploads;
  key = now;
}

void _mshaders::createDcdtexTexture() {
  if (!Enable(0) || !doc || !brush) return;
  const _doctex& p = doc[cd].paperTexture;
  if (!p.brushData || p.width < 1 || p.height < 1) return;
  // The key holds the address of the paper's pixels, not their contents: refilling the same buffer
  // is noticed only if another field changes too.
  const _paperkey key{cd, p.textureIndex, p.width, p.height, p.mirrored,
                      brush->paperBrightness.val, brush->paperContrast.val, p.brushData};
  if (paperTexture && key == paperKey_) return;
  myDeleteTexture(paperTexture);
  glGenTextures(1, &paperTexture);
  glBindTexture(GL_TEXTURE_2D, paperTexture);
  setFilters(GL_TEXTURE_2D, p.mirrored ? GL_MIRRORED_REPEAT : GL_REPEAT, GL_NEAREST, GL_NEAREST);
  // Rows are packed without padding. At the default alignment of 4, a paper 5 pixels wide would be
  // read as 8 bytes per row and come out sheared.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.width, p.height, 0, GL_RED, GL_UNSIGNED_BYTE, p.brushData);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  paperKey_ = key;
}

// The factor is 1.2 divided by the mean coverage, taken from the last channel: alpha in a
// 4-channel form, the single channel otherwise. A fully covered form gives 1.2, a half covered one
// 2.4.
float _mshaders::formCoverageFactor(const uint8_t* pixels, int side, int channels) {
  if (!pixels || side <= 0) return 1.2f;
  const size_t n = size_t(side) * size_t(side);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += pixels[i * size_t(channels) + size_t(channels - 1)];
  // An empty form stamps nothing whatever its factor; keep it finite.
  if (sum <= 0) return 1.2f;
  return float(1.2 / (sum / double(n) / 255.0));
}

void _mshaders::createBrformTexture(int index) {
  if (!Enable(0) || index < 0 || index >= int(brformf.size())) return;
  // The lists grow to reach the index, and new entries start at 0, which the dab code reads as not
  // uploaded.
  if (int(formTextures.size()) <= index) formTextures.resize(size_t(index) + 1, 0);
  if (int(formColorTextures.size()) <= index) formColorTextures.resize(size_t(index) + 1, 0);
  _brform& f = brformf[size_t(index)];
  if (!f.square || f.side <= 0) return;
  const int s = f.side, c = f.channels == 4 ? 4 : 1;
  f.coverageFactor = formCoverageFactor(f.square, s, c);
  std::vector<uint8_t> grey(size_t(s) * size_t(s));
  // The grey texture keeps just the coverage channel, the same one the factor was measured from.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = f.square[i * size_t(c) + size_t(c - 1)];
  myDeleteTexture(formTextures[size_t(index)]);
  glGenTextures(1, &formTextures[size_t(index)]);
  glBindTexture(GL_TEXTURE_2D, formTextures[size_t(index)]);
  setFilters(GL_TEXTURE_2D, GL_CLAMP_TO_BORDER, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, s, s, 0, GL_RED, GL_UNSIGNED_BYTE, grey.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  // The old colour texture goes even if the form now has one channel, since a leftover would make
  // the dab treat the form as coloured.
  myDeleteTexture(formColorTextures[size_t(index)]);
  if (c == 4) {
    glGenTextures(1, &formColorTextures[size_t(index)]);
    glBindTexture(GL_TEXTURE_2D, formColorTextures[size_t(index)]);
    // Colour is clamped to its edge, unlike coverage, so filtering at the rim does not pull in the
    // border's black.
    setFilters(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, f.square);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The old textures are deleted before the lists are overwritten, as their names would otherwise be
// lost. Without upload the entries stay 0 and each form is uploaded at its first dab.
void _mshaders::createBrformsTextures(bool upload) {
  for (uint32_t& t : formTextures) myDeleteTexture(t);
  for (uint32_t& t : formColorTextures) myDeleteTexture(t);
  const size_t n = size_t(std::max(0, numberOfBrforms));
  formTextures.assign(n, 0);
  formColorTextures.assign(n, 0);
  if (upload)
    for (int i = 0; i < int(n); ++i) createBrformTexture(i);
}

// Each record takes kBristleStride floats, one float per texel; floats 0 to 3 of a record stay 0.
// Null records give an all-zero image and a return of 0, and records beyond the texture's capacity
// are left out.
int _mshaders::packBristles(const _vors* records, int count, std::vector<float>& out) {
  out.assign(size_t(kBristleTexSide) * kBristleTexSide, 0.f);
  const int n = records ? std::clamp(count, 0, kBristlesPerRow * kBristleTexSide) : 0;
  for (int i = 0; i < n; ++i) {
    const _vors& v = records[i];
    // Records fill a row before going on to the next: record kBristlesPerRow + 2 starts in row 1
    // at column 2 * kBristleStride.
    float* r = &out[size_t(i / kBristlesPerRow) * kBristleTexSide +
                    size_t(i % kBristlesPerRow) * kBristleStride];
    r[4] = float(v.level);
    r[5] = v.weight;
    r[6] = v.x;
    r[7] = v.y;
    r[8] = v.px;
    r[9] = v.py;
    r[10] = float(v.flag);
    r[11] = v.color.r / 255.f;
    r[12] = v.color.g / 255.f;
    r[13] = v.color.b / 255.f;
    r[14] = 1.f;
    r[15] = v.own.r / 255.f;
    r[16] = v.own.g / 255.f;
    r[17] = v.own.b / 255.f;
    r[18] = 1.f;
  }
  return n;
}

void _mshaders::createVorsTexture(int index) {
  if (!Enable(2) || (index != 0 && index != 1) || !brush || !brush->isBristle) return;
  uint32_t& t = bristleTextures[index];
  if (!glIsTexture(t)) glGenTextures(1, &t);
  bristleStride = kBristleStride;
  bristleTexSize = kBristleTexSide;
  std::vector<float> packed;
  // One record more than vorsCount is packed, so vors must hold at least vorsCount + 1 entries.
  packBristles(brush->vors, brush->vorsCount + 1, packed);
  glBindTexture(GL_TEXTURE_2D, t);
  setFilters(GL_TEXTURE_2D, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kBristleTexSide, kBristleTexSide, 0, GL_RED, GL_FLOAT,
               packed.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void _mshaders::putDirty() {
  if (!Enable(0) || brushf.empty()) return;
  const _brush* main = brushFor(0);
  auto write = [this](uint32_t texture, const _brush& b) {
    if (!texture || workSize <= 0) return;
    // Red, green and blue run from 0 to 255 and are scaled to 0 to 1; alpha is passed as it is.
    const float texel[4] = {b.dirtColor.r / 255.f, b.dirtColor.g / 255.f, b.dirtColor.b / 255.f,
                            b.dirtColor.a};
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The dirt colour sits in a single texel of the blend texture, column 5 of row workSize - 1;
    // the rest of the texture is untouched.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 5, workSize - 1, 1, 1, GL_RGBA, GL_FLOAT, texel);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
  };
  write(blendTexture, *main);
  if (main->doubleOn) write(partnerBlendTexture, *brushFor(1));
}

void _mshaders::getPixelFormTexture(uint32_t texture, int x, int y, float out[4]) {
  // The result is zeroed first, so a texture name of 0 reads as transparent black.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!texture) return;
  // The framebuffer is shared with the drawing code and made by whichever needs it first. This
  // call leaves framebuffer 0 bound, so a caller in the middle of drawing must bind its own again.
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, out);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
