// The splash picture with its progress bar, drawn while the start-up runs.
#pragma once
#include <cstdint>

// Where the splash puts its picture and bar in a window of W x H pixels.
struct _splashlayout {
  int picX, picY;      // top-left corner of the picture
  float barX, barY;    // left and top edge of the bar
  float barW;          // the bar's full width
  float fillW;         // its filled share
  static constexpr float barH = 7;
};
_splashlayout splashLayout(int W, int H, int pictureW, int pictureH, double progress);

class _loading {
 public:
  uint8_t active = 1;
  int32_t stage = 0;
  double progress = 0;  // completed stages; the bar is full at 7
  uint32_t texture = 0;
  int32_t pictureW = 0, pictureH = 0;

  void loadZastavka();
  // Draws one frame into the current target of W x H pixels, nothing presented.
  void drawFrame(int W, int H);
  // Draws one frame into the program window and presents it.
  void drawZastavka();
  void destroyZastavka();
};
