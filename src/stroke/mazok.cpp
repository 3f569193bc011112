#include "stroke/mazok.h"

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"

void _mazok::scalebrForm(int /*mode*/, float /*scale*/) {
  if (!brform || !brush) return;
  if (!brform->loaded) brform->loadData(brform->fullPath);
  int side = int(brush->size.val2);
  if (side < 1) side = 1;
  const int ch = brform->channels;
  if (side != brformSide || ch != brformChannels || !brformBuf) {
    delete[] brformBuf;
    brformBuf = new uint8_t[size_t(side) * size_t(side) * size_t(ch)]();
    brformSide = side;
    brformChannels = ch;
  }
  if (brform->square && brform->side > 0)
    scaleBufNoGl(side, side, brform->side, brform->side, brform->square, brformBuf, ch);
  brformBuiltSize = brush->size.val2;
}
