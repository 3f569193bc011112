// Small value types shared by every subsystem.
#pragma once
#include <cstdint>

// A colour of four floats: 0..1 for interface colours, 0..255 for the
// painting colours.
struct _rgbaf {
  float r = 0, g = 0, b = 0, a = 0;
};

// A colour of four bytes packed in 32 bits, red in the lowest byte.
struct _rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  uint32_t packed() const {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
  }
  static _rgba fromPacked(uint32_t v) {
    return _rgba{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }
};
static_assert(sizeof(_rgba) == 4);

// A point or vector of two doubles.
struct _vec2d {
  double x = 0, y = 0;
};

// A rectangle of 32-bit integers; x2 and y2 are exclusive.
struct _rectd {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One brush or tool parameter: a value, a second value, a lower and an upper bound.
struct _property {
  float val = 0, val2 = 0, min = 0, max = 0;
};
static_assert(sizeof(_property) == 16);

// A cubic Bezier segment.
struct _beziercurve {
  _vec2d p[4];
};

// One raw stroke input point; 40 bytes, also the unit of recorded scripts.
struct _point {
  double x = 0, y = 0;        // document pixels
  float pressure = 0;         // 0..1; a mouse gives 0.99
  float speed = 0;            // 0..1, since the previous sample
  float tilt = 0;             // pen tilt amount
  float rotation = 0;         // radians, relative to the view
  float tiltDirection = 0;    // radians, relative to the view
  int32_t seed = 0;           // random seed of the segment starting here
};
static_assert(sizeof(_point) == 40);

// One curve point: the point, its incoming and outgoing handles and a type
// byte; 56 bytes in memory and in files.
struct _graphpoint {
  double x = 0, y = 0;
  double inx = 0, iny = 0;
  double outx = 0, outy = 0;
  uint8_t type = 0;
  uint8_t pad[7] = {};
};
static_assert(sizeof(_graphpoint) == 56);

// A colour-picker position: hue in degrees (0 up to 360), saturation and
// brightness 0..1.
struct _hsb {
  float h = 0, s = 0, b = 0;
};

// The visible part of one picker axis, two floats in 0..1.
struct _lim {
  float low = 0, high = 1;
};
