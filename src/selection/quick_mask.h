// Quick-mask state embedded first in every document. Minimal until quick
// mask lands: the record, and the colour switch the undo history calls,
// which keeps no painting colours yet.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _qmask {
 public:
  uint8_t on = 0;          // the document is in quick-mask mode
  int32_t layer = 299;     // slot of the temporary mask layer
  int32_t savedLayer = 0;  // current layer before quick mask started
  _rgbaf savedMain, savedSecond;

  // Saves the two painting colours and paints black on white.
  void changeColorsToBW() {}
  // Restores the saved painting colours.
  void returnColors() {}
};
