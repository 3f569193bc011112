// The fixed-function drawing state every render-to-texture returns to.
#include <GL/glew.h>

#include "platform/platform_globals.h"
#include "stroke/mshaders.h"

// Unbinds any shader program and framebuffer and resets viewport and matrices, so fixed-function
// drawing works in window pixels with y running downwards.
void _mshaders::useStandartRender() {
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, WindowWidth, WindowHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
