/*
 * Turns icon files into mipmapped GL textures and gives each icon its resource id. Both icon
 * classes take the same path: decodeIcon checks and decodes the bytes, makeIconTexture uploads
 * them, and the caller frees the pixels. The texture work needs a current GL context. Textures are
 * released only by the destructor() methods or a category icon's reload, not by the objects' own
 * end of life.
 */
#include "library/brush_icons.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

#include "brush/picture_file.h"
#include "foundation/picture_checks.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "stb_image.h"

namespace {

// Decodes a PNG by wide path, always as RGB or RGBA: one- and two-channel
// pictures are widened so the upload never reads them as RGB. A file that
// is no PNG, or states a picture beyond limits, is not decoded.
uint8_t* decodeIcon(const std::wstring& path, const _picturelimits& limits, int& w, int& h,
                    int& channels) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return nullptr;
  int own = 0;
  const int n = int(bytes.size());
  if (!checkPictureBytes(bytes.data(), bytes.size(), kPicturePng, limits, w, h, own))
    return nullptr;
  // Grey with alpha (2) and RGBA (4) keep their alpha; 1 and 3 become RGB. channels takes this
  // count because stb_image reports the file's own count, not the converted one.
  const int want = (own == 2 || own == 4) ? 4 : 3;
  channels = want;
  return stbi_load_from_memory(bytes.data(), n, &w, &h, &own, want);
}

uint32_t makeIconTexture(const uint8_t* pixels, int w, int h, int channels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  setBias();
  if (pixels) {
    // RGB rows are packed: a width of 5 takes 15 bytes, and the default alignment of 4 would step
    // 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, channels == 4 ? GL_RGBA : GL_RGB,
                      GL_UNSIGNED_BYTE, pixels);
  }
  return t;
}

}  // namespace

// A stem of "123456" gives 123456, while "1234" is too short and falls to the sum. For a hashed
// text "ab" the sum is 97 * 30 + 98 * 33 = 6144. Saved files hold these ids, so a changed formula
// would no longer find their icons.
int32_t iconResourceId(std::wstring_view fileName, std::wstring_view hashed) {
  const std::wstring stem = deleteExtensionFromPath(getFilenameFromPath(fileName));
  const int32_t n = _wtoi(stem);
  if (n > 1000 && stem.size() > 5) return n;
  uint32_t sum = 0;
  for (size_t i = 0; i < hashed.size(); ++i)
    sum += uint32_t(int32_t(hashed[i])) * uint32_t(30 + 3 * i);
  return int32_t(sum);
}

uint8_t iconNeedsBacking(const uint8_t* pixels, int width, int height, int channels) {
  if (!pixels || channels != 4 || width <= 0 || height <= 0) return 1;
  // The + 3 picks the alpha byte: for a picture 10 wide and 8 high this is 4 * 10 * 4 + 3 = 163.
  const size_t at = size_t(height / 2) * size_t(width) * 4 + 3;
  return pixels[at] > 5 ? 0 : 1;
}

void _groupicon::loadData(const std::wstring& path) {
  int w = 0, h = 0, ch = 0;
  uint8_t* px = decodeIcon(path, kIconLimits, w, h, ch);
  if (!px) MessageBoxW(0, L"cannot load groupicon", L"Application", 0);
  if (texture) glDeleteTextures(1, &texture);
  texture = makeIconTexture(px, w, h, ch);
  if (px) stbi_image_free(px);
}

void _groupicon::getWri() { wri = iconResourceId(fileName, fileName); }

void _groupicon::destructor() {
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

void _brprev::loadTexture(const std::wstring& path, int index) {
  if (index < 0 || index >= int(icons.size())) return;
  _brprevbuf& icon = icons[size_t(index)];
  int w = 0, h = 0, ch = 0;
  uint8_t* px = decodeIcon(path, kPreviewLimits, w, h, ch);
  if (!px) {
    MessageBoxW(0, L"cannot load icon", L"Application", 0);
    icon.texture = 0;
    return;
  }
  icon.backing = iconNeedsBacking(px, w, h, ch);
  icon.texture = makeIconTexture(px, w, h, ch);
  stbi_image_free(px);
}

void _brprev::getWri(int index) {
  if (index < 0 || index >= int(icons.size())) return;
  _brprevbuf& icon = icons[size_t(index)];
  // The path includes the folder, so the folder enters the sum; a numeric stem gives the same id
  // in any folder.
  icon.wri = iconResourceId(icon.path, icon.path);
}

void _brprev::destructor() {
  for (int i = 0; i < count && i < int(icons.size()); ++i)
    if (icons[size_t(i)].texture) glDeleteTextures(1, &icons[size_t(i)].texture);
  icons.clear();
  folders.clear();
}
