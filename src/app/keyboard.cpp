#include "app/keyboard.h"

void _keyboard::fixDefKey150(_definekeybase* chord) {
  for (uint8_t& k : chord->key)
    if (k >= 150) k = 200;
}
