// The canvas view's texture grid and staging buffer. Minimal until the canvas
// view lands: the grid of names exists, but its textures are created by the
// view's upload.
#include "document/canvas.h"

#include <atomic>
#include <cstring>

#include <GL/glew.h>

_canvas::~_canvas() {
  delete[] staging;
  delete[] textures;
}

void _canvas::init(int w, int h) {
  texSize = 256;
  texShift = 8;
  texStep = 255;
  texCountX = w / texStep + (w % texStep != 0 ? 1 : 0);
  texCountY = h / texStep + (h % texStep != 0 ? 1 : 0);
  zoomMotion = 0;
  zoomStep = 1.008f;
  strokeActive.store(0);
  width = w;
  height = h;
  delete[] staging;
  staging = new uint8_t[size_t(texSize) * size_t(texSize) * 4];
  std::memset(staging, 255, size_t(texSize) * size_t(texSize) * 4);
  if (!textures) textures = new uint32_t[size_t(texCountX) * size_t(texCountY)]();
}

void _canvas::deleteTextures() {
  if (!textures) return;
  const int n = texCountX * texCountY;
  for (int i = 0; i < n; ++i) {
    if (textures[i] != 0 && glIsTexture(textures[i])) glDeleteTextures(1, &textures[i]);
    textures[i] = 0;
  }
  delete[] textures;
  textures = nullptr;
}

void _canvas::freeStaging() {
  delete[] staging;
  staging = nullptr;
}
