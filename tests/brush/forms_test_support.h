// Helpers of the tests of tip forms, textures, bristles and form packs:
// picture files written into the test's HOME, and scopes that give the
// program-wide brush, form and texture lists a known state and put them
// back afterwards.
#pragma once
#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "brush_test_support.h"
#include "stb_image_write.h"

namespace formtest {

// Writes a PNG of w x h pixels of channels bytes under HOME; returns its path.
inline std::wstring writePng(const std::string& name, int w, int h, int channels,
                             const std::vector<uint8_t>& px) {
  const std::string path = cvtest::homeDir() + "/" + name;
  stbi_write_png(path.c_str(), w, h, channels, px.data(), w * channels);
  return brushtest::widen(path);
}

// The current brush is a fresh one for the scope's life.
class BrushScope {
 public:
  _brush b;
  BrushScope() : keptBrush(brush), keptCm(cm) {
    b.init();
    brush = &b;
    cm = 0;
  }
  ~BrushScope() {
    b.destructor();
    brush = keptBrush;
    cm = keptCm;
  }

 private:
  _brush* keptBrush;
  int32_t keptCm;
};

// The form and texture lists are empty at the start and released at the end.
class LibraryScope {
 public:
  LibraryScope() { clear(); }
  ~LibraryScope() { clear(); }
  // Appends a form loaded from path with relative path rel, present.
  _brform& addForm(const std::wstring& path, const std::wstring& rel) {
    brformf.emplace_back();
    _brform& f = brformf.back();
    f.relPath = rel;
    f.fullPath = path;
    f.present = 1;
    f.getWri();
    f.loadData(path);
    numberOfBrforms = int32_t(brformf.size());
    return f;
  }
  _texture& addTexture(const std::wstring& path, const std::wstring& rel) {
    texturef.emplace_back();
    _texture& t = texturef.back();
    t.relPath = rel;
    t.fullPath = path;
    t.present = 1;
    t.getWri();
    t.loadData(path);
    numberOfTextures = int32_t(texturef.size());
    return t;
  }

 private:
  static void clear() {
    for (_brform& f : brformf) f.destructor();
    for (_texture& t : texturef) t.destructor();
    brformf.clear();
    texturef.clear();
    numberOfBrforms = numberOfTextures = 0;
    brform = nullptr;
  }
};

}  // namespace formtest
