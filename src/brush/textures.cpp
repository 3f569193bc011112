/*
 * Loads library textures from PNG files and makes their list previews. Loading yields a grey
 * picture, its mean brightness and, for files of more than one channel, a copy of the original
 * bytes. Previews are at most 256 on the longer side and come either from the CPU resampler, which
 * leaves bytes in memory, or from the GPU one, whose result goes straight into the list's GL
 * texture. The GPU path borrows engine 0's brush texture buffer as scratch.
 */
#include "brush/textures.h"

#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/picture_file.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/picture_checks.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "stb_image.h"

namespace {

constexpr double kByteToUnit = 0.0039215686;

void freePictures(_texture& t) {
  delete[] t.grey;
  delete[] t.colour;
  t.grey = t.colour = nullptr;
}

}  // namespace

void _texture::loadData(const std::wstring& path) {
  freePictures(*this);
  std::vector<uint8_t> file;
  int w = 0, h = 0, comp = 0;
  uint8_t* pixels = nullptr;
  // The bytes are checked against the texture limits before the decoder sees them, so a refused
  // file is never decoded.
  if (readWholeFile(path, file) &&
      checkPictureBytes(file.data(), file.size(), kPicturePng, kTextureLimits, w, h, comp))
    pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &comp, 0);
  if (!pixels || w <= 0 || h <= 0 || comp < 1 || comp > 4) {
    if (pixels) stbi_image_free(pixels);
    MessageBoxMy(0, L"cannot load texture", L"Application", 0);
    // A file that fails to load becomes a black 32 x 32 grey texture marked as loaded, so later
    // code still finds a valid picture and size.
    width = height = 32;
    channels = 1;
    grey = new uint8_t[32 * 32]();
    meanBrightness = 0.5f;
    loaded = 1;
    return;
  }

  width = w;
  height = h;
  channels = comp;
  const size_t n = size_t(w) * size_t(h);
  grey = new uint8_t[n];
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* q = pixels + i * size_t(comp);
    int v;
    if (comp == 1) {
      v = q[0];
    } else if (comp == 2) {
      // Grey over black.
      v = int(q[1] * kByteToUnit * q[0]);
    } else {
      double f = 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2];
      if (comp == 4) {
        // Over white.
        const double a = q[3] * kByteToUnit;
        // A fully transparent pixel counts as 255 whatever its colour; black at half alpha gives
        // about 127.
        f = f * a + 255 * (1 - a);
      }
      if (f > 255) f = 255;
      v = int(f + 0.5);
    }
    grey[i] = uint8_t(v);
    sum += uint64_t(grey[i]);
  }
  const double mean = double(sum) / double(n) / 255;
  // A wholly black or wholly white picture gets the neutral 0.5 instead of a mean at the very end
  // of the range.
  meanBrightness = mean > 0 && mean < 1 ? float(mean) : 0.5f;
  // A one-channel file keeps colour null; its grey bytes are the whole picture.
  if (comp > 1) {
    colour = new uint8_t[n * size_t(comp)];
    std::memcpy(colour, pixels, n * size_t(comp));
  }
  stbi_image_free(pixels);
  loaded = 1;
}

int32_t textureResourceId(std::wstring_view relPath) {
  const std::wstring stem = deleteExtensionFromPath(getFilenameFromPath(relPath));
  const int32_t number = _wtoi(stem);
  // A numeric file name serves as the id itself: "123456.png" gives 123456. "1234.png" is too
  // short and falls through to the sum.
  if (number > 1000 && stem.size() > 5) return number;
  uint32_t sum = 0;
  // Weighting by position makes the order of characters count: "ab" gives 97 * 30 + 98 * 33 =
  // 6144, "ba" gives 6141. The sum covers the whole relative path and wraps on overflow.
  for (size_t i = 0; i < relPath.size(); ++i)
    sum += uint32_t(relPath[i]) * uint32_t(30 + 3 * i);
  return int32_t(sum);
}

void _texture::getWri() { id = textureResourceId(relPath); }

void _texture::getTextureWidthHeightByScale(int size, int& w, int& h) const {
  if (width <= 0 || height <= 0) {
    w = h = size;
    return;
  }
  if (height < width) {
    w = size;
    // The longer side becomes size and the other follows in proportion, rounded down: 1000 x 500
    // at 256 gives 256 x 128. A very thin picture would round to 0, so 1 is the least.
    h = int(int64_t(size) * height / width);
    if (h < 1) h = 1;
  } else {
    w = int(int64_t(size) * width / height);
    if (w < 1) w = 1;
    h = size;
  }
}

void _texture::makePreviewTextureData() {
  int pw, ph;
  getTextureWidthHeightByScale(256, pw, ph);
  delete[] preview;
  preview = new uint8_t[size_t(pw) * size_t(ph) * size_t(channels)]();
  const uint8_t* source = channels == 1 ? grey : colour;
  if (source) scaleBufNoGl(pw, ph, width, height, source, preview, channels);
}

void _texture::putPreviewDataToTexture(int w, int h, const uint8_t* data) {
  if (listTexture && glIsTexture(listTexture)) glDeleteTextures(1, &listTexture);
  glGenTextures(1, &listTexture);
  glBindTexture(GL_TEXTURE_2D, listTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // The minifying filter reads mipmaps, so the texture is complete only once they are generated
  // after the upload below.
  setBias();
  if (data && w > 0 && h > 0 && channels >= 1 && channels <= 4) {
    static const GLint internal[4] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    static const GLenum format[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    // Rows are tightly packed: an RGB row 85 pixels wide has 255 bytes, which the default
    // alignment of 4 would misread. The default is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal[channels - 1], w, h, 0, format[channels - 1],
                 GL_UNSIGNED_BYTE, data);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void _texture::makeTexture(int index) {
  int pw, ph;
  getTextureWidthHeightByScale(256, pw, ph);
  // The preview shows the texture's own colours, also in a LAB document.
  _DOCUMENT* d = (doc && cd >= 0 && cd < kDocumentCount) ? &doc[cd] : nullptr;
  const int32_t keptMode = d ? d->colorMode : 0;
  if (d) d->colorMode = 0;
  const size_t bytes = size_t(pw) * size_t(ph) * size_t(channels);
  brushTexSize[0] = 256;
  // Engine 0's buffer is about to be overwritten, so its record must go too; otherwise
  // prepareBrushTexture would take the preview for the brush's texture and skip preparing it.
  forgetBrushTexture(0);
  delete[] brushTexGrey[0];
  brushTexGrey[0] = new uint8_t[bytes]();
  uint8_t* scratch = brushTexGrey[0];
  // The buffer was zeroed, so if the draw is refused the preview is black rather than random
  // bytes.
  scaleTextureGL(index, pw, ph, scratch, 0, 0, false, false, channels);
  putPreviewDataToTexture(pw, ph, scratch);
  if (d) d->colorMode = keptMode;
}

void _texture::destructor() {
  freePictures(*this);
  // The loader may have made the preview of a texture it had no turn left to upload.
  delete[] preview;
  // Pointers and the texture name are cleared after release, so a second call frees nothing twice.
  preview = nullptr;
  if (listTexture && glIsTexture(listTexture)) glDeleteTextures(1, &listTexture);
  listTexture = 0;
}
