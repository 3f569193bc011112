// Hot keys. Minimal until the hot-key system lands: the chord record that
// brushes and other files store, and its repair after reading.
#pragma once
#include <cstdint>

// A chord: four key indices 0..149, 200 for an unused slot.
struct _definekeybase {
  uint8_t key[4] = {200, 200, 200, 200};
};

class _keyboard {
 public:
  // Replaces each slot of 150 or more by 200.
  static void fixDefKey150(_definekeybase* chord);
};
