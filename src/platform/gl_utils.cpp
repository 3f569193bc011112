#include "platform/gl_utils.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

bool glVersionAtLeast(int haveMajor, int haveMinor, int major, int minor) {
  return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

bool myGetGLversionSupport(int major, int minor) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint haveMajor = 0, haveMinor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &haveMajor);
  glGetIntegerv(GL_MINOR_VERSION, &haveMinor);
  // Contexts before 3.0 do not know these queries.
  if (glGetError() != GL_NO_ERROR || haveMajor == 0) {
    haveMajor = 2;
    haveMinor = 1;
  }
  return glVersionAtLeast(haveMajor, haveMinor, major, minor);
}

void myglDeleteTextures(int count, uint32_t* names) {
  glDeleteTextures(count, names);
  names[0] = 0;
}

void myDeleteTexture(uint32_t& name) {
  if (name != 0 && glIsTexture(name)) {
    glDeleteTextures(1, &name);
    name = 0;
  }
}

void makeEmptyTexture(uint32_t& name, int internalFormat, int w, int h, int wrap, int minFilter,
                      int magFilter) {
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void generateMipmapsTogether(const uint32_t* names, int count) {
  if (!glGenerateMipmap || count <= 0) return;
  // The levels below level 0 of each: down to 1 x 1 on the larger side.
  std::vector<int> levels(size_t(count), 0);
  int most = 0;
  for (int i = 0; i < count; ++i) {
    if (!names[i]) continue;
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    for (GLint side = std::max(w, h); side > 1; side /= 2) ++levels[size_t(i)];
    most = std::max(most, levels[size_t(i)]);
  }
  // Level k from level k - 1, as the whole chain makes it.
  for (int level = 1; level <= most; ++level)
    for (int i = 0; i < count; ++i) {
      if (levels[size_t(i)] < level) continue;
      glBindTexture(GL_TEXTURE_2D, names[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
      glGenerateMipmap(GL_TEXTURE_2D);
    }
  // The defaults again, as after a glGenerateMipmap of the whole chain.
  for (int i = 0; i < count; ++i) {
    if (!names[i]) continue;
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}
