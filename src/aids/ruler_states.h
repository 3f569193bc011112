// Saved drawing-aid states of a document. Minimal until they land: the
// snapshots a document file keeps.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

// One aid's part of a snapshot: its integers, values and points.
struct _rulerstatearrays {
  std::vector<int32_t> ints;
  std::vector<float> values;
  std::vector<_vec2d> points;
};

// A snapshot of the ruler, the symmetry and the perspective guides.
struct _rulerstatebuf {
  int32_t type = 0;
  _rulerstatearrays ruler, mirror, guides;
};

class _rulerstates {
 public:
  std::vector<_rulerstatebuf> states;
  int32_t current = -1;  // the state applied last; -1 none
  // Frees every saved drawing-aid state.
  void freeMemory() {
    states.clear();
    current = -1;
  }
  void clearAllStates() { freeMemory(); }
};
