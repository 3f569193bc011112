// The view of one document: the grid of canvas textures that show its
// composite, the staging buffer for uploads, the changed rectangle and the
// view transform.
#pragma once
#include <atomic>
#include <cstdint>

// Thins the uploads during a long stroke.
struct _strokeoptimize {
  int32_t skipCount = 0;  // frames skipped since the last upload
};

class _canvas {
 public:
  _strokeoptimize strokeopt;
  uint32_t* textures = nullptr;  // GL names, index = column + row * texCountX
  int32_t texCountX = 0, texCountY = 0;
  int32_t texSize = 256, texShift = 8;
  int32_t texStep = 255;          // textures overlap by one pixel
  std::atomic<uint8_t> strokeActive{0};
  uint8_t* staging = nullptr;     // texSize * texSize * 4 bytes
  // Changed rectangle in canvas pixels, ends exclusive.
  int32_t putx1 = 20000, putx2 = -20000, puty1 = 20000, puty2 = -20000;
  int32_t width = 0, height = 0;
  float posx = 0, posy = 0;       // window position of canvas pixel (0, 0)
  float scale = 1.0f;             // window pixels per canvas pixel
  float angle = 0;                // degrees, clockwise about canvas pixel (0, 0)
  int32_t zoomMotion = 0;         // 0 none, 1 in, 2 out
  float zoomStep = 1.008f;

  _canvas() = default;
  ~_canvas();
  _canvas(const _canvas&) = delete;
  _canvas& operator=(const _canvas&) = delete;

  void init(int width, int height);
  // Deletes the GL textures (names become 0) and frees the name grid.
  void deleteTextures();
  void freeStaging();
};
