/*
 * Answers version questions about the current OpenGL context and creates, fills and deletes 2-D
 * textures. The calls need a context current on the calling thread. Texture names live in the
 * callers' variables, where 0 means none, and the functions update them in place.
 */
#include "platform/gl_utils.h"

#include <GL/glew.h>

bool glVersionAtLeast(int haveMajor, int haveMinor, int major, int minor) {
  // The minor number counts only when the majors are equal: 4.0 satisfies 3.3, 3.2 does not.
  return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

bool myGetGLversionSupport(int major, int minor) {
  // Errors left by earlier calls are drained first, or the check after the queries would blame
  // them on this context.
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
  // The old value of name is overwritten without being deleted, so a caller must release a
  // previous texture first.
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void sendTableTexture(uint32_t& name, int unit, int internalFormat, int w, int h, int format, int type,
                      const void* data, int alignment) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  if (!glIsTexture(name)) {
    name = 0;
    glGenTextures(1, &name);
  }
  // Binding turns a fresh name into a texture, so the next call finds it and refills it.
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GLenum(format), GLenum(type), data);
  // Unpack alignment is context state; 4 is OpenGL's default, which later uploads would otherwise
  // lose.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
