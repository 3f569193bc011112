// Hover highlights, the long-press detector and drag scrolling.
#pragma once
#include <cstdint>

// Holds the state of three pointer effects that are fed by events and advanced by repeated calls.
// A highlight or press is registered with its window and then runs on accumulated time, while a
// drag writes straight into a value owned by the caller until stop() lets go of it.
constexpr int kGlowSlots = 50;

struct _glowslot {
  float x = 0, y = 0, w = 10, h = 10;  // window pixels
  float peak = 0.3f, alpha = 0;
  float fadeIn = 0.03f, fadeOut = 0.01f;
  int32_t window = 0, type = 0;
  int32_t posSum = 0, sizeSum = 0;  // the window's x + y and w + h, truncated
  float scale = 1;
  uint8_t active = 0;
};

class _glow {
 public:
  _glowslot slots[kGlowSlots];
  float elapsed = 0;
  void setRect(float x, float y, float w, float h, int type, int window);
  void disableAll();
  void draw();
  int activeCount() const;
};

class _waitpress {
 public:
  uint8_t armed = 0;
  // Time since set(), later reused as the fade step of the indicator.
  float held = 0;
  float w = 0, h = 0, x = 0, y = 0;
  int32_t window = 0;
  float startY = 0;
  uint8_t indicator = 0;
  float indicatorValue = 0;
  void set(float x, float y, float w, float h, int window);
  void make();
};

class _smartmove {
 public:
  uint8_t active = 0;
  float friction = 0.94f;
  float speed = 0;
  float* target = nullptr;
  int32_t window = -1;
  uint8_t coasting = 0;
  float time = 0;
  float minValue = 0, maxValue = 0;
  uint8_t horizontal = 0;
  int32_t kind = 0;
  void set(float* target, float min, float max, int window, int kind);
  void move(int kind);
  void stop();
};
