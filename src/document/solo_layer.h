// Solo, isolate and animation-frame view of a document. Minimal until those
// views land: the record and its reset.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class _sololayer {
 public:
  std::vector<std::pair<int32_t, uint8_t>> savedVisible;  // per stack position while solo is on
  std::vector<int32_t> dimmed;                           // per slot, 1 dimmed by isolate
  std::vector<int32_t> isolated;
  float isolateTimer = 0;
  uint8_t soloOn = 0;
  uint8_t isolateOn = 0;
  uint8_t animIsolate = 0;
  int32_t animFrame = 0;
  float animTimer = 0;

  // Turns solo and isolate off and forgets the saved visibility.
  void reinit() {
    soloOn = 0;
    isolateOn = 0;
    savedVisible.clear();
  }
  // Either view is on; the compositor then skips no covered tiles.
  bool active() const { return soloOn || isolateOn; }
  // The factor isolate view gives a layer's opacity: the isolate opacity
  // for a dimmed slot, 1 for every other.
  float calcOpacForLayer(int slot) const;
};
