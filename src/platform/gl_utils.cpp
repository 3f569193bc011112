#include "platform/gl_utils.h"

#include <GL/glew.h>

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
