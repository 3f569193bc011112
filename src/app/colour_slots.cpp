// The colour operations behind the hot keys, the eyedropper and the lists.
#include "app/colour_slots.h"

#include "app/app_globals.h"
#include "app/keyboard_slots.h"
#include "brush/main_colour.h"
#include "foundation/lab_tables.h"
#include "ui/colour_state.h"

void connectColourSlots() {
  keybslots.colorDop = [](uint8_t r, uint8_t g, uint8_t b) { colorDop(r, g, b); };
  keybslots.swapMainSecondColor = swapMainSecondColor;
  keybslots.toggleBlackwhiteColor = toggleBlackwhiteColor;
  keybslots.setGradsMiniWithMaincolor = setGradsMiniWithMaincolor;
  _mlab::afterModeChange = colourModeChanged;
}
