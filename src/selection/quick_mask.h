// Quick mask: the selection edited as a grey layer in the reserved top slot,
// painted with any brush. The state is embedded first in every document.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _DOCUMENT;

class _qmask {
 public:
  uint8_t on = 0;          // the document is in quick-mask mode
  int32_t layer = 299;     // slot of the temporary mask layer
  int32_t savedLayer = 0;  // current layer before quick mask started
  _rgbaf savedMain, savedSecond;

  // Enters quick mask: the selection becomes the grey layer, which is made
  // current, and the painting colours become black and white.
  void Start();
  // Leaves quick mask when it is on: the layer's greys become the selection
  // and the layer goes. `immediate` rebuilds the composite at once.
  void Confirm(bool immediate);
  // Writes the selection into the current layer (the quick-mask layer).
  void fillByMdat();
  // Frees every tile of a slot; the slot becomes free.
  void clearQLayer(int slot);
  // Saves the two painting colours and paints black on white.
  void changeColorsToBW();
  // Restores the saved painting colours.
  void returnColors();

 private:
  // The document this state is embedded in.
  _DOCUMENT* owner();
};
