// Replaying a move of the selected layers on the canvas. Minimal until the
// bundle commands land: the grid offsets, thumbnails and rebuild.
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_bundle.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

void _lbundle::undoLayersMove(int x, int y) {
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (!d.layers) return;
  if (slots.empty()) slots.push_back(d.currentLayer);
  const _layer& current = d.layers[d.currentLayer];
  const int64_t dx = x - current.offsetX, dy = y - current.offsetY;
  for (int s : slots) {
    if (s < 0 || s >= kLayerSlots) continue;
    _layer& l = d.layers[s];
    l.offsetX += dx;
    l.offsetY += dy;
    l.layerpixelsRectValid = 0;
    if (!l.isFolder) l.calculateOpt();
  }
  const uint8_t copying = shad.copyEnable;
  shad.copyEnable = 0;
  for (int s : slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].tiles) d.layers[s].makePreviewTexture();
  shad.copyEnable = copying;
  d.rebuildRenderData_split0();
  d.refresh();
}
