// Usage counters of one document. Minimal until usage statistics land: the
// record and its reset.
#pragma once
#include <cstdint>

class _docstat {
 public:
  int32_t openings = 1;
  double storedActive = 0;
  double storedOpen = 0;
  double openTime = 0;
  int32_t storedStrokes = 0;
  int32_t days = 1;
  double activeTime = 0;
  int32_t strokes = 0;

  void reset() { *this = _docstat(); }
};
