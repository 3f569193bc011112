// The gradient tool's state and the fill tool's texture settings. Both write
// the document's 16-bit stroke buffer, which the stroke engine's fill merge
// puts into the current layer, weighted by the selection.
#pragma once
#include <cstdint>
#include <random>

#include "foundation/types.h"

class _gradientmini;
class _texture;

// ======== Gradient fill =============================================================

class _cgradglob {
 public:
  bool active = false;  // a drag is under way
  int32_t startX = 0, startY = 0, endX = 0, endY = 0;
  int32_t blendMode = 0;  // 0..26
  int32_t gradient = 0;   // index into grmini
  int32_t kind = 0;       // 0 linear, 1 symmetric, 2 circle, 3 angular

  // Brings settings that came from a file or a script into range: the
  // gradient index names an existing entry, the kind and mode are known.
  void validate();
  // Applies the gradient of the current state to the current layer of the
  // current document, as one undo step.
  void putGradient();
  // Body of worker job 9 for one band.
  static void putGradient_coreTHREAD(int band);

  // The fillers over rect (x2, y2 exclusive) into a W-wide 16-bit RGBA
  // buffer; band -1 covers all rows, else band k of `bands`.
  void fill(uint16_t* out, int W, _rectd rect, int band, int bands, const _gradientmini& g,
            bool lab) const;
};
extern _cgradglob gradglob;

// The dithered colour of the gradient at t: the linear mix of the stops
// either side, quantised to 8-bit steps, the fractional step taken at random
// with a probability equal to the fraction.
_rgbaf getNoiseColor(const _gradientmini& g, float t, std::minstd_rand& random);

// ======== Texture fill ==============================================================

class _filltex {
 public:
  uint8_t mode = 0;  // 0 main colour, 1 texture, 2 tinted with the main colour, 3 as opacity
  int32_t texture = 0;
  int32_t tileWidth = 0, tileHeight = 0;
  int32_t tileSize = 512;
  _property tileSizeParam{512, 512, 0, 4096};
  _property offsetXParam{0, 0, 0, 1};
  _property offsetYParam{0, 0, 0, 1};
  uint8_t invert = 0;
  int32_t offsetX = 0, offsetY = 0;
  uint8_t mirror = 0;
  uint8_t* pixels = nullptr;  // tileWidth x tileHeight x channels, between makeTexdata and the fill
  int32_t channels = 1;       // of `pixels`
  uint32_t previewTexture = 0;
  int32_t blendMode = 0;
  _property opacityParam{1, 1, 0, 1};

  // Settings from the workspace or a script: the texture index names a
  // library texture, the tile size is at least 1, the offsets lie in 0..1,
  // the opacity in 0.01..1, the mode and blend mode are known.
  void validate();
  // The tile size and pixel offsets for library texture t.
  void tileGeometry(const _texture& t);
  // Scales the library texture into `pixels` (modes 1 to 3).
  void makeTexdata(bool labDocument);
  void releaseTexdata();
  // The fill's RGBA colour for canvas pixel (x, y).
  void getTexPixel(uint8_t* out, int x, int y, _rgbaf mainColour, bool labDocument) const;
  // Called once a frame after the canvas: while the fill tool's tile size or
  // an offset slider is dragged, draws the tiling over the canvas at half
  // opacity; otherwise removes the preview texture. Defined beside the
  // canvas pass (app/fill_texture_preview.cpp), which owns the GL programs.
  void drawPreview();
  ~_filltex() { releaseTexdata(); }
};
extern _filltex filltex;
