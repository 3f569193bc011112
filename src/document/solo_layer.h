// Solo and isolate view of a document. Solo hides every layer that does not
// belong to the chosen one, after saving every visible flag so that leaving
// restores them exactly; isolate changes no flag and has the compositor draw
// the layers outside the chosen set dimmed, following the current layer.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class _DOCUMENT;

class _sololayer {
 public:
  std::vector<std::pair<int32_t, uint8_t>> savedVisible;  // (slot, flag) per stack position
  std::vector<int32_t> dimmed;                           // per slot, 1 dimmed by isolate
  std::vector<int32_t> isolated;                         // slots isolate keeps at full opacity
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

  // Solo on the layer in `slot`; on a visible layer while solo is on, leaves it.
  void enterToSolo(int slot);
  void exitFromSolo();
  // Isolate on the layer in `slot`, or leaves isolate when it is on.
  void enterToIsolate(int slot, bool forAnimation, bool redrawNow);
  void exitFromIsolate();
  // Whether the slot is in the isolated set.
  bool isLayerInStartbuf(int slot) const;
  // Every turn: re-evaluates the dimmed layers at most every 0.1 s (at once
  // with force) and redraws when they changed.
  void calcOnChangeLayerIso(bool force);
  // The isolate opacity slider was let go.
  void onEndMoveOpacPolzun();
  // The visibility the layer in `slot` of document `docIndex` has outside
  // solo view; what files keep.
  static bool getRealLayerVisible(int docIndex, int slot);

 private:
  _DOCUMENT* owner() const;
  void restoreSaved(_DOCUMENT& d) const;
  void fullRedraw(_DOCUMENT& d, bool navigator) const;
};
