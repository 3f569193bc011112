// Filling the composite buffers with the background and the changed-
// rectangle protocol by which every pixel change reaches the screen.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "document/compositing_internal.h"
#include "document/document.h"

using namespace tilegrid;

namespace {

// The background pixel of the document's colour mode.
void backgroundPixel(const _DOCUMENT& d, uint8_t px[4]) {
  if (d.colorMode == 0 && d.bgMode == 0) {
    px[0] = px[1] = px[2] = 255;
  } else {
    px[0] = d.bgColor.r;
    px[1] = d.bgColor.g;
    px[2] = d.bgColor.b;
  }
  px[3] = 255;
}

}  // namespace

// ---- Background -----------------------------------------------------------------

void _DOCUMENT::fillRectByBgc(uint8_t* buffer, int x1, int y1, int x2, int y2) {
  if (!buffer || x1 >= x2 || y1 >= y2) return;
  uint8_t px[4];
  backgroundPixel(*this, px);
  const size_t W = size_t(canvas.width);
  if (px[0] == 255 && px[1] == 255 && px[2] == 255 && x1 == 0 && x2 == canvas.width) {
    std::memset(buffer + size_t(y1) * W * 4, 255, size_t(y2 - y1) * W * 4);
    return;
  }
  // The first row pixel by pixel, the others copied from it.
  const size_t rowBytes = size_t(x2 - x1) * 4;
  uint8_t* first = buffer + (size_t(y1) * W + size_t(x1)) * 4;
  for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(first + i, px, 4);
  for (int y = y1 + 1; y < y2; ++y)
    std::memcpy(buffer + (size_t(y) * W + size_t(x1)) * 4, first, rowBytes);
}

void _DOCUMENT::fillBufferByBgc(uint8_t* buffer) {
  if (!buffer) return;
  fillRectByBgc(buffer, 0, 0, canvas.width, canvas.height);
  paperTexture.addOverlayLayer(buffer, 0, 0, canvas.width, canvas.height, true);
}

// ---- Changed rectangle -------------------------------------------------------------

void _DOCUMENT::refresh() { refreshRect(0, 0, canvas.width, canvas.height); }

void _DOCUMENT::refreshRect(int x1, int y1, int x2, int y2) {
  canvas.putx1 = x1;
  canvas.puty1 = y1;
  canvas.putx2 = x2;
  canvas.puty2 = y2;
  // The flag is stored after the rectangle, so a reader that sees it sees the rectangle.
  needUpload.store(1);
}

void _DOCUMENT::getMinMaxTilesRect(int slot, int* x1, int* y1, int* x2, int* y2) const {
  const _rectd r = composite::tileBoxRect(layers[slot]);
  *x1 = r.x1;
  *y1 = r.y1;
  *x2 = r.x2;
  *y2 = r.y2;
}

void _DOCUMENT::setPutsMinmaxtile(int slot) {
  int x1, y1, x2, y2;
  getMinMaxTilesRect(slot, &x1, &y1, &x2, &y2);
  canvas.putx1 = x1;
  canvas.puty1 = y1;
  canvas.putx2 = x2;
  canvas.puty2 = y2;
}

void _DOCUMENT::refreshMinMaxTiles(int slot) {
  int x1, y1, x2, y2;
  getMinMaxTilesRect(slot, &x1, &y1, &x2, &y2);
  refreshRect(x1, y1, x2, y2);
}

void _DOCUMENT::refreshMinMaxTilesForBundle(const std::vector<int32_t>& slots) {
  int64_t x1 = 1000000, y1 = 1000000, x2 = -1000000, y2 = -1000000;
  for (int32_t s : slots) {
    if (s < 0 || s >= kLayerSlots || layers[s].isFolder) continue;
    const _layer& l = layers[s];
    x1 = std::min(x1, int64_t(l.minmaxtile.minX) * tileSize - l.offsetX);
    y1 = std::min(y1, int64_t(l.minmaxtile.minY) * tileSize - l.offsetY);
    x2 = std::max(x2, int64_t(l.minmaxtile.maxX) * tileSize - l.offsetX);
    y2 = std::max(y2, int64_t(l.minmaxtile.maxY) * tileSize - l.offsetY);
  }
  refreshRect(int(x1), int(y1), int(x2 + tileSize), int(y2 + tileSize));
}
