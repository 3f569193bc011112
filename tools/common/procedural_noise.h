// Deterministic value noise for the data generators, so that every build
// draws the same default pictures.
#pragma once
#include <cmath>
#include <cstdint>

// A fixed hash of a lattice point, 0..1.
inline double lattice(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Value noise of period `cells` lattice cells over the unit square, so that a
// picture drawn from it tiles without a seam.
inline double periodicNoise(double u, double v, int cells, uint32_t seed) {
  const double x = u * cells, y = v * cells;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int cx, int cy) {
    return lattice(uint32_t((cx % cells + cells) % cells), uint32_t((cy % cells + cells) % cells),
                   seed);
  };
  const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
