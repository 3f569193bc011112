// The shared unit quad of the interface programs. Minimal until GPU painting
// lands: the engine's own programs and work textures are not made here.
#include <GL/glew.h>

#include "stroke/mshaders.h"

void _mshaders::preinit() {
  static const float corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
  if (quadBuffer == 0) glGenBuffers(1, &quadBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}
