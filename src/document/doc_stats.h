// Usage counters of one document; the program's own are document/usage_stats.h.
// Stored values come from the document's file, the others from this run.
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
