// Filling the composite buffers with the background and marking the changed
// rectangle. Minimal until layer compositing lands: the background fill has
// no paper-texture pass yet.
#include <atomic>
#include <cstring>

#include "document/document.h"

void _DOCUMENT::fillBufferByBgc(uint8_t* buffer) {
  if (!buffer) return;
  const size_t pixels = size_t(canvas.width) * size_t(canvas.height);
  if (colorMode == 0 && bgMode == 0) {
    std::memset(buffer, 255, pixels * 4);
    return;
  }
  const uint8_t px[4] = {bgColor.r, bgColor.g, bgColor.b, 255};
  for (size_t i = 0; i < pixels; ++i) std::memcpy(buffer + i * 4, px, 4);
}

void _DOCUMENT::refresh() { refreshRect(0, 0, canvas.width, canvas.height); }

void _DOCUMENT::refreshRect(int x1, int y1, int x2, int y2) {
  canvas.putx1 = x1;
  canvas.puty1 = y1;
  canvas.putx2 = x2;
  canvas.puty2 = y2;
  // The flag is stored after the rectangle, so a reader that sees it sees the rectangle.
  needUpload.store(1);
}
