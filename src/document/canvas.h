// The view of one document: the grid of canvas textures that show its
// composite, the staging buffer for uploads, the changed rectangle and the
// view transform (pan, zoom, rotation; the mirror flag is the document's).
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/types.h"

// Thins the uploads during a long stroke.
struct _strokeoptimize {
  int32_t skipCount = 0;  // frames skipped since the last upload

  // Whether the main loop uploads in this frame.
  bool needToDrawSubImage();
  // The same for a stroke path of n points whose first i0 + 1 are drawn,
  // shown at `scale` window pixels a canvas pixel: past 100 window pixels
  // of backlog one frame in 20 + 480 t^3 uploads, t the backlog over 1000
  // (at most 1). Counted on the window, a far zoom's stroke shows as it is
  // drawn like any other.
  bool decide(const _point* points, int n, int i0, double scale = 1);
};

// The level below a square RGBA picture of side `side` (even, or 1 for the
// last level): each pixel the rounded mean of the four it covers; dst may
// be src.
void halveRgba(const uint8_t* src, int side, uint8_t* dst);

// Texture (tx, ty) of the grid as it shows the composite `rgba` of a
// width x height canvas: texSize square, the canvas edge repeated past it.
void textureFromComposite(const uint8_t* rgba, int width, int height, int tx, int ty, int texSize,
                          int texStep, uint8_t* out);

class _canvas {
 public:
  _strokeoptimize strokeopt;
  uint32_t* textures = nullptr;  // GL names, index = column + row * texCountX
  int32_t texCountX = 0, texCountY = 0;
  int32_t texSize = 256, texShift = 8;
  int32_t texStep = 255;          // textures overlap by one pixel
  std::atomic<uint8_t> strokeActive{0};
  uint8_t* staging = nullptr;     // texSize * texSize * 4 bytes
  bool mipmapsHeld = false;
  std::vector<uint8_t> mipmapsDue;  // per texture, while held
  // Per texture: a part of the composite that is one colour is held as a
  // 1 x 1 texture of that colour (texColour, bytes R, G, B, A), which draws
  // the same; it takes its 256 x 256 levels when it first shows more.
  enum : uint8_t { kTexUnfilled = 0, kTexPlain = 1, kTexFull = 2 };
  std::vector<uint8_t> texKind;
  std::vector<uint32_t> texColour;
  // Changed rectangle in canvas pixels, ends exclusive.
  int32_t putx1 = 20000, putx2 = -20000, puty1 = 20000, puty2 = -20000;
  int32_t width = 0, height = 0;
  float posx = 0, posy = 0;       // window position of canvas pixel (0, 0)
  float scale = 1.0f;             // window pixels per canvas pixel
  float angle = 0;                // degrees, clockwise about canvas pixel (0, 0)
  int32_t zoomMotion = 0;         // 0 none, 1 in, 2 out
  float zoomStep = 1.008f;
  float resizeStep = 1.0f;        // brush-size factor per turn of a held resize key

  _canvas() = default;
  ~_canvas();
  _canvas(const _canvas&) = delete;
  _canvas& operator=(const _canvas&) = delete;

  // ---- Texture grid and upload (canvas.cpp) ----
  void init(int width, int height);
  // Composites the changed rectangle and sends it to the touched textures.
  void layerToData();
  // Between these two, every layerToData sends its pixels but leaves the
  // touched textures' smaller levels to the end, where each texture builds
  // them once: the copies of a symmetric stroke upload many small
  // rectangles in one turn, and building a texture's levels costs far more
  // than sending a few of its pixels.
  void holdMipmaps();
  void buildHeldMipmaps();
  // The upload everyone calls: wrapped in wrap-around mode, repeated for
  // symmetry, then the document's upload flag cleared.
  void drawSubImage();
  void normalizePutxPuty();
  // Nearest texels above the pixelize zoom, else linear; only on a change.
  void pixelizeOnZoom();
  // Deletes the GL textures (names become 0) and frees the name grid.
  void deleteTextures();
  void freeStaging();

  // ---- View (canvas_view.cpp) ----
  void resetZoom();
  void canvasZoomIn(bool keepMargin);
  void canvasZoomOut(bool keepMargin);
  void canvasMove();
  void canvasFastZoom();
  void canvasRotate();
  void rotateCanvas(float x, float y);
  void rotateCanvasAlf(float a, float b);
  void reverseCanvas();
  void centerCanvas100();
  void centerCanvas100_nocenter();

  // ---- Colour picks (canvas_pick.cpp) ----
  // The composite's colour at canvas point (x, y) with alpha 255; outside the
  // canvas the workspace colour.
  _rgba pickColorRgbaPoint(float x, float y) const;
  _rgba pickColorRgba(float wx, float wy) const;
  void pickColor();
  void pickAreaColor(float x, float y);

 private:
  void zoomBy(bool in, bool keepMargin);
};
