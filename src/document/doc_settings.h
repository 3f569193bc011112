// A document's settings as one value: background, colour mode and paper
// texture. Minimal until document settings land: the record.
#pragma once
#include <cstdint>

#include "document/paper_texture.h"
#include "foundation/types.h"

struct _docset {
  int32_t bgMode = 0;     // 0 white, 1 black, 2 bgColor
  int32_t colorMode = 0;  // 0 RGB, 1 LAB, 2 LAB with the native format's tables
  _rgba bgColor{255, 255, 255, 255};
  _doctex tex;
};
