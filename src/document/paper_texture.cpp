#include "document/paper_texture.h"

#include <GL/glew.h>

void _doctex::init(int index) {
  docIndex = index;
  glTexture = 0;
  enabled = 0;
  brushData = nullptr;
  textureIndex = 0;
  width = height = 0;
  size = 512;
  sizeValue = _property{512, 512, 0, 4096};
  contrast = _property{100, 100, 0, 200};
  brightness = _property{100, 100, 0, 200};
  offsetX = offsetY = _property{0, 0, 0, 1};
  overOpacity = underOpacity = _property{1, 1, 0, 1};
  invert = 0;
  offsetXPx = offsetYPx = 0;
  mirrored = 0;
  overOn = 0;
  underOn = 1;
  overBlend = 12;
  underBlend = 3;
}

void _doctex::destroy() {
  if (glTexture != 0 && glIsTexture(glTexture)) glDeleteTextures(1, &glTexture);
  glTexture = 0;
  delete[] brushData;
  brushData = nullptr;
  delete[] paperData;
  paperData = nullptr;
}

void _docmenuprev::deleteTexture() {
  if (glTexture != 0 && glIsTexture(glTexture)) glDeleteTextures(1, &glTexture);
  glTexture = 0;
}

// Minimal until document-tab previews land: the tab keeps its old picture.
void _docmenuprev::makeTexture(float /*size*/) {}
