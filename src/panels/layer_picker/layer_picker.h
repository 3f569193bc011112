// The layer picker (window 52): a popup listing the layers with a pixel
// under the pointer, top of the stack first, with the folders that hold
// them; a click opens the closed folders on the way and makes the layer
// current.
#pragma once
#include <cstdint>
#include <vector>

class _wnd;
class _DOCUMENT;
class _layer;

void createObj_SelectLayer(_wnd& w);
void drawObjects_SelectLayer(_wnd& w);
void getMessage_SelectLayer(_wnd& w, unsigned msg);

namespace layerpicker {

// The listed layer slots, top of the stack first.
extern std::vector<int32_t> layerslist;

// Fills the list with the layers having a pixel at canvas point (x, y) and
// the folders holding them, and opens the picker at screen point (sx, sy)
// when the list is not empty.
void selectLayer(_DOCUMENT& d, int x, int y, int sx, int sy);
// The window's height for n listed layers.
inline float heightFor(int n) { return n * 18.0f + 20 > 90 ? n * 18.0f + 20 : 90; }
// The indent of listed layer i: 5 and 15 for each listed folder holding it.
float indentOf(_DOCUMENT& d, int i);
// Makes the slot current, opening every closed folder on the way (each a
// change of the current layer and of the folder's state in the history);
// the current layer records nothing.
void pick(_DOCUMENT& d, int slot);
// The listed row under the pointer among the first n, or -1.
int hoveredRow(const _wnd& w, int n);
// Starts the canvas highlight of a hovered layer unless it is the one
// highlighted already or the picker's highlight is switched off; true when
// one was started.
bool highlightOnCanvas(int slot);
// The checkerboard of the preview at the window's right: 80 on its longer
// side, in the canvas's proportions (or those of the layer's content when
// thumbnails fit the content).
struct _previewbox {
  float x, y, w, h;
};
_previewbox previewRect(const _wnd& w, const _DOCUMENT& d, _layer& L);

}  // namespace layerpicker
