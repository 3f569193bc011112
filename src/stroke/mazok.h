// The stroke engine of one brush (`mazok` entry `cm`). Minimal until the
// stroke engine lands: the stroke's seed, the pen-down flag, the dab count
// and the form bitmap its form scaler builds.
#pragma once
#include <atomic>
#include <cstdint>

class _mazok {
 public:
  int32_t seed = 0;                 // random seed of the current stroke
  std::atomic<uint8_t> penDown{0};  // a stroke is being drawn
  int32_t dabCount = 0;             // dabs of the current stroke
  uint8_t* brformBuf = nullptr;     // the scaled form: brformSide^2 pixels
  int32_t brformSide = 0;
  int32_t brformChannels = 1;       // 1 grey, 4 RGBA
  float brformBuiltSize = -1;       // the size the buffer was built at

  _mazok() = default;
  _mazok(const _mazok&) = delete;
  _mazok& operator=(const _mazok&) = delete;

  // Builds `brform` at the brush's current size into brformBuf (rows of
  // trunc(size) pixels). Minimal until form scaling lands: the form is not
  // turned, which is what every caller so far asks for (mode 33, angle 0).
  void scalebrForm(int mode, float scale);
};
