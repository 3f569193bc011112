// The texture-blend popup (window 39): how a texture combines with the dabs,
// for the brush's own texture (mode 0) or the document's paper texture
// (mode 1): three choices stored as 3, 21 and 50.
#pragma once

class _wnd;

void createObj_Texblend(_wnd& w);
void drawObjects_Texblend(_wnd& w);
void getMessage_Texblend(_wnd& w, unsigned msg);

namespace texblend {

enum : int { kModeTexture = 0, kModePaper = 1 };
constexpr int kValues[3] = {3, 21, 50};
// Shows the popup at (x, y) for the mode.
void open(int mode, int x, int y);
// Choice k (0 to 2) into the mode's field; the popup closes.
void choose(_wnd& w, int k);

}  // namespace texblend
