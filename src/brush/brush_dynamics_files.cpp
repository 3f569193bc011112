// The three files beside a brush's settings file: the dynamics file
// ".cdat" with its thirty controls, the stroke preview ".pdat" (PNG,
// 256 x 64) and the falloff icon ".idat" (PNG, 64 x 64).
#include <GL/glew.h>

#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_records.h"
#include "brush/picture_file.h"
#include "foundation/picture_checks.h"
#include "platform/message_boxes.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace {

constexpr int32_t kFileVersion = 142;
// A control record without its last three bytes: flags, floats, curve flags.
constexpr long kMinRecordBytes = 17 + 16 + 7;

void reportSaveFailure(const wchar_t* path) {
  MessageBoxMy(0, (std::wstring(L"Can not save brush file ") + path).c_str(), L"Error", 0);
}

// Reads back a texture as RGBA bytes and writes it as a PNG through a
// temporary file.
bool saveTexturePng(uint32_t texture, int width, int height, const wchar_t* path) {
  if (!texture) return false;
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const bool ok = saveThroughTemporary(path, [&](FILE* f) {
    auto toFile = [](void* context, void* data, int size) {
      std::fwrite(data, 1, size_t(size), static_cast<FILE*>(context));
    };
    return stbi_write_png_to_func(toFile, f, width, height, 4, pixels.data(), width * 4) != 0;
  });
  if (!ok) reportSaveFailure(path);
  return ok;
}

// Decodes a PNG of exactly width x height into RGBA bytes owned by stb_image
// (released with stbi_image_free); null for a missing file or another size.
uint8_t* loadPng(const wchar_t* path, int width, int height) {
  std::vector<uint8_t> file;
  if (!readWholeFile(path, file)) return nullptr;
  int w = 0, h = 0, channels = 0;
  const _picturelimits exact{width > height ? width : height, int64_t(width) * height};
  if (!checkPictureBytes(file.data(), file.size(), kPicturePng, exact, w, h, channels))
    return nullptr;
  uint8_t* data = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
  if (data && (w != width || h != height)) {
    stbi_image_free(data);
    data = nullptr;
  }
  return data;
}

void upload(uint32_t texture, int width, int height, const uint8_t* pixels) {
  if (!texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

bool _brush::saveBrushCtrl(const wchar_t* path) {
  const bool ok = saveThroughTemporary(path, [this](FILE* f) {
    _recordwriter w(f);
    w.i32(kFileVersion);
    w.i32(kControls);
    for (const _control& c : ctrl) writeControlRecord(w, c, false);
    for (const _control& c : ctrl) w.u8(c.off);
    for (const _control& c : ctrl) {
      w.u8(c.fadeMax);
      w.u8(c.fadeBySize);
    }
    return w.ok();
  });
  if (!ok) reportSaveFailure(path);
  return ok;
}

int _brush::loadBrushCtrl(const wchar_t* path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return 0;
  _recordreader r(f);
  // Read into copies, so that a damaged file leaves the controls as they were.
  _control read[kControls];
  for (int i = 0; i < kControls; ++i) read[i] = ctrl[i];
  int32_t version, n = 0;
  if (!r.i32(version)) r.markDamaged();
  // More controls than a brush has do not fit; such a file is refused.
  if (r.count(n, kControls, kMinRecordBytes)) {
    for (int32_t i = 0; i < n; ++i) readControlRecord(r, read[i], false);
    for (int32_t i = 0; i < n; ++i) r.u8(read[i].off);
    for (int32_t i = 0; i < n; ++i) {
      r.u8(read[i].fadeMax);
      r.u8(read[i].fadeBySize);
    }
  }
  std::fclose(f);
  if (r.damaged()) {
    MessageBoxMy(0, (std::wstring(L"Damaged brush file ") + path).c_str(), L"Error", 0);
    return 0;
  }
  for (int i = 0; i < kControls; ++i) {
    ctrl[i] = std::move(read[i]);
    ctrl[i].id = i;
    ctrl[i].updateIcon();
  }
  return 1;
}

bool _brush::saveBrushPreview(const wchar_t* path) {
  return saveTexturePng(previewTexture, kPreviewWidth, kPreviewHeight, path);
}

bool _brush::saveBrushCirclefadePreview(const wchar_t* path) {
  return saveTexturePng(iconTexture, kIconSide, kIconSide, path);
}

bool _brush::loadBrushPreview(const wchar_t* path) {
  uint8_t* data = loadPng(path, kPreviewWidth, kPreviewHeight);
  if (!data) return false;
  stbi_image_free(previewPixels);
  previewPixels = data;
  return true;
}

bool _brush::loadBrushCirclefadePreview(const wchar_t* path) {
  uint8_t* data = loadPng(path, kIconSide, kIconSide);
  if (!data) return false;
  stbi_image_free(iconPixels);
  iconPixels = data;
  return true;
}

void _brush::putPreviewDataToTextures() {
  if (!previewTexture && !iconTexture) initTextures();
  // A missing picture still gets its texture storage, to be drawn later.
  upload(previewTexture, kPreviewWidth, kPreviewHeight, previewPixels);
  upload(iconTexture, kIconSide, kIconSide, iconPixels);
  stbi_image_free(previewPixels);
  stbi_image_free(iconPixels);
  previewPixels = nullptr;
  iconPixels = nullptr;
}
