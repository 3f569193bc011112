// Quick-mask state embedded first in every document. Minimal until quick
// mask lands: the record only.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _qmask {
 public:
  uint8_t on = 0;          // the document is in quick-mask mode
  int32_t layer = 299;     // slot of the temporary mask layer
  int32_t savedLayer = 0;  // current layer before quick mask started
  _rgbaf savedMain, savedSecond;
};
