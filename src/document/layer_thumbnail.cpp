// The layer's 128 x 128 thumbnail texture, remade from its tiles after every
// change of its pixels.
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "foundation/change.h"
#include "foundation/lab_tables.h"
#include "foundation/resample.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

constexpr int kThumb = 128;

// Samples the source rectangle into the picture: column i shows canvas
// column x0 + trunc(i a), row j canvas row y0 + trunc(j a).
template <bool Mask>
void samplePicture(const _layer& l, const _rectd& src, float a, uint8_t* picture) {
  const float w = float(src.x2 - src.x1), h = float(src.y2 - src.y1);
  const uint8_t nullGrey = l.maskBlack ? 0 : 255;
  for (int j = 0; j < kThumb && float(j) * a < h; ++j) {
    const int64_t gy = int64_t(float(src.y1) + float(j) * a) + l.offsetY;
    uint8_t* out = picture + j * kThumb * 4;
    for (int i = 0; i < kThumb && float(i) * a < w; ++i, out += 4) {
      const int64_t gx = int64_t(float(src.x1) + float(i) * a) + l.offsetX;
      const uint8_t* p = layerGridPixel(l, gx, gy);
      if constexpr (Mask) {
        uint8_t g = nullGrey;
        if (p && p[3] != 0) g = uint8_t(int(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
        out[0] = out[1] = out[2] = g;
        out[3] = 255;
      } else {
        // A null tile reads as white with alpha 0.
        static constexpr uint8_t empty[4] = {255, 255, 255, 0};
        std::memcpy(out, p ? p : empty, 4);
      }
    }
  }
}

}  // namespace

void _layer::initPreviewTexture() {
  if (previewTexture != 0 && glIsTexture(previewTexture)) return;
  glGenTextures(1, &previewTexture);
  glBindTexture(GL_TEXTURE_2D, previewTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  setBias();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void _layer::makePreviewTexture(bool tellEngine) {
  if (isFolder || isText) return;
  initPreviewTexture();

  const _rectd canvasRect{0, 0, int32_t(canvasWidth), int32_t(canvasHeight)};
  _rectd src = canvasRect;
  bool empty;
  if (viewset.fitThumbnailToContent) {
    layerpixelsRectValid = 0;
    src = getLayerpixelsRect();
    empty = src.x1 == -33333;
  } else {
    empty = minmaxtile.empty();
  }
  // An empty mask shows its background over the canvas area.
  if (empty && isMask) {
    src = canvasRect;
    empty = false;
  }

  std::vector<uint8_t> picture(size_t(kThumb) * kThumb * 4, 0);
  const int w = src.x2 - src.x1, h = src.y2 - src.y1;
  if (!empty && w > 0 && h > 0) {
    const float a = (w > h ? float(w) : float(h)) / float(kThumb);
    if (isMask)
      samplePicture<true>(*this, src, a, picture.data());
    else
      samplePicture<false>(*this, src, a, picture.data());
  }
  // A LAB document's pixels hold L, a and b: the thumbnail shows them as
  // the canvas does. Empty pixels keep their white.
  if (!isMask && _mlab::currentIsLab())
    for (size_t i = 0; i < picture.size(); i += 4)
      if (picture[i + 3] != 0) _mlab::LAB2RGB_table(&picture[i]);

  // Level 0 is the picture itself; the smaller levels are built on the CPU
  // by GLU, which behaves the same on every driver.
  glBindTexture(GL_TEXTURE_2D, previewTexture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, kThumb, kThumb, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.data());

  if (tellEngine && doc && doc[cd].layers) noteLayerPixels(cd, doc[cd].currentLayer);
}
