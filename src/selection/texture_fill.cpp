// The fill tool's texture: one tile of the chosen library texture at the
// chosen size, repeated or mirrored over the canvas, giving each filled
// pixel its colour in one of three modes.
#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "selection/fills.h"

// Prepares one scaled texture tile and answers colour queries for canvas positions from it.
// makeTexdata has to run first: it validates the settings, works out the tile size and offsets,
// and fills `pixels`. getTexPixel then only reads that state, and returns transparent black while
// there is no tile.
_filltex filltex;

void _filltex::validate() {
  if (mode > 3) mode = 0;
  if (texture < 0 || texture >= numberOfTextures || texture >= int(texturef.size())) texture = 0;
  auto clampParam = [](_property& p, float lo, float hi) {
    // Needed before the clamp, which would let a NaN through because its comparisons are all
    // false.
    if (!std::isfinite(p.val)) p.val = lo;
    p.val = std::clamp(p.val, lo, hi);
  };
  clampParam(tileSizeParam, 1, 4096);
  clampParam(offsetXParam, 0, 1);
  clampParam(offsetYParam, 0, 1);
  clampParam(opacityParam, 0.01f, 1);
  if (blendMode < 0 || blendMode > 26) blendMode = 0;
}

void _filltex::tileGeometry(const _texture& t) {
  tileSize = std::max(1, int(tileSizeParam.val));
  t.getTextureWidthHeightByScale(tileSize, tileWidth, tileHeight);
  // getTexPixel divides by these sizes, so neither may be 0.
  tileWidth = std::max(1, tileWidth), tileHeight = std::max(1, tileHeight);
  // The offset is a fraction of the tile: 0.25 of a tile 200 wide shifts it by 50 pixels.
  offsetX = int(float(tileWidth) * offsetXParam.val);
  offsetY = int(float(tileHeight) * offsetYParam.val);
}

void _filltex::releaseTexdata() {
  delete[] pixels;
  pixels = nullptr;
}

void _filltex::makeTexdata(bool labDocument) {
  (void)labDocument;  // the scaling converts colour textures for the current LAB document
  if (mode == 0) return;
  validate();
  // validate falls back to index 0, which exists only if the library has at least one texture.
  if (texturef.empty()) return;
  const _texture& t = texturef[size_t(texture)];
  tileGeometry(t);
  releaseTexdata();
  channels = std::clamp(int(t.channels), 1, 4);
  pixels = new uint8_t[size_t(tileWidth) * tileHeight * channels]();
  // If scaling fails the buffer is released, so the null pointer tells getTexPixel there is no
  // tile.
  if (!scaleTextureGL(texture, tileWidth, tileHeight, pixels, 0, 0, invert != 0, mirror != 0, channels))
    releaseTexdata();
}

void _filltex::getTexPixel(uint8_t* out, int x, int y, _rgbaf M, bool lab) const {
  if (!pixels || tileWidth <= 0 || tileHeight <= 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  // Floor division, so that negative positions tile on.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int X = x + offsetX, Y = y + offsetY;
  const int qx = floorDiv(X, tileWidth), qy = floorDiv(Y, tileHeight);
  int col = X - qx * tileWidth, row = Y - qy * tileHeight;
  if (mirror) {
    // Odd tiles are read backwards, so neighbours meet at equal pixels: with width 100, X = 100 is
    // column 0 of tile 1 and reads column 99, just like X = 99.
    if (qx & 1) col = tileWidth - col - 1;
    if (qy & 1) row = tileHeight - row - 1;
  }
  const int n = channels;
  const uint8_t* t = pixels + (size_t(row) * tileWidth + col) * n;
  int c0, c1, c2, o;
  if (n <= 2) {
    c0 = t[0];
    // A grey texture has no colour of its own; in LAB that means 128, the neutral value, in the
    // second and third channels.
    c1 = lab ? 128 : t[0];
    c2 = lab ? 128 : t[0];
    o = n == 2 ? t[1] : 255;
  } else {
    c0 = t[0], c1 = t[1], c2 = t[2];
    o = n == 4 ? t[3] : 255;
  }
  const float w = c0 / 255.f;
  const float lum = (0.299f * c0 + 0.587f * c1 + 0.114f * c2) / 255.f;
  const bool colourRgb = n >= 3 && !lab;
  switch (mode) {
    case 2: {
      // Bright texture pixels pull M towards white, which is 255, 128, 128 in LAB. A grey of 51
      // gives b = 0.2, so an M.r of 100 becomes 131.
      const float b = colourRgb ? lum : w;
      const float k = lab ? 128.f : 255.f;
      out[0] = uint8_t(std::clamp(int(255 * b + M.r * (1 - b)), 0, 255));
      out[1] = uint8_t(std::clamp(int(M.g * (1 - b) + b * k), 0, 255));
      out[2] = uint8_t(std::clamp(int(b * k + (1 - b) * M.b), 0, 255));
      out[3] = uint8_t(o);
      break;
    }
    case 3: {
      // Darkness becomes opacity: black keeps the texture's alpha and white gives 0. Grey textures
      // take their colour from M, colour textures keep their own.
      const float b = colourRgb ? 1 - lum : 1 - w;
      if (n <= 2) {
        out[0] = uint8_t(std::clamp(int(M.r), 0, 255));
        out[1] = uint8_t(std::clamp(int(M.g), 0, 255));
        out[2] = uint8_t(std::clamp(int(M.b), 0, 255));
      } else {
        out[0] = uint8_t(c0), out[1] = uint8_t(c1), out[2] = uint8_t(c2);
      }
      out[3] = uint8_t(std::clamp(int(float(o) * b), 0, 255));
      break;
    }
    default:
      out[0] = uint8_t(c0), out[1] = uint8_t(c1), out[2] = uint8_t(c2), out[3] = uint8_t(o);
      break;
  }
}
