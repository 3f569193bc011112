// The colour operations the hot keys, the lists and the lower layers call.
#pragma once

void connectColourSlots();
