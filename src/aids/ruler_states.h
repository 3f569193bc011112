// Saved drawing-aid states of a document. Minimal until they land.
#pragma once

class _rulerstates {
 public:
  // Frees every saved drawing-aid state.
  void freeMemory() {}
};
