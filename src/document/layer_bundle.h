// The layers that multi-layer commands act on. Minimal until the bundle
// commands land: the record and the operations the document needs.
#pragma once
#include <cstdint>
#include <vector>

class _lbundle {
 public:
  std::vector<int32_t> slots;  // ascending arrange order; lowest is the current layer
  uint8_t lock = 0;            // while 1, reset leaves the bundle unchanged
  int32_t grabbed = 0;         // row by which the layer list drags the bundle

  // Moves the layers to where a drag to the current layer's grid offsets
  // (x, y) takes them (replaying a move; layer_bundle.cpp).
  void undoLayersMove(int x, int y);
};
