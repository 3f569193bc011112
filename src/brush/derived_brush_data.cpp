// Data derived from a brush's settings. Minimal until the derived brush data
// lands: the pack lookups and the two textures the preview files need; the
// falloff and the preview stroke are not built yet.
#include <GL/glew.h>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/resample.h"

namespace {

// Entry i of names resolved against a library list by relative path among
// present records; an empty name matches the first present record with an
// empty path. Unknown names are replaced by the first record's path.
template <class List>
int lookUp(std::vector<std::wstring>& names, int i, const List& list, int valid) {
  if (i < 0 || i >= int(names.size())) return 0;
  const int n = valid < int(list.size()) ? valid : int(list.size());
  for (int k = 0; k < n; ++k)
    if (list[size_t(k)].present && list[size_t(k)].relPath == names[size_t(i)]) return k;
  names[size_t(i)] = list.empty() ? std::wstring() : list[0].relPath;
  return 0;
}

void makeLibraryTexture(uint32_t& name) {
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
}

void deleteTexture(uint32_t& name) {
  if (name && glIsTexture(name)) glDeleteTextures(1, &name);
  name = 0;
}

}  // namespace

int _texselfpack::getTexId(int i) { return lookUp(names, i, texturef, numberOfTextures); }
int _brformsselfpack::getId(int i) { return lookUp(names, i, brformf, numberOfBrforms); }

void _brush::initTextures() {
  makeLibraryTexture(iconTexture);
  makeLibraryTexture(previewTexture);
}

bool _brush::destructor() {
  // Pointers are cleared so that a second release frees nothing twice.
  delete[] shaderFalloff;
  shaderFalloff = nullptr;
  delete[] vors;
  vors = nullptr;
  delete[] vorsOrder;
  vorsOrder = nullptr;
  delete[] falloff;
  falloff = nullptr;
  deleteTexture(previewTexture);
  deleteTexture(iconTexture);
  return false;
}

void _brush::makeCircleFade() {}
void _brush::makeBrushPreviewBlack(bool) {}
