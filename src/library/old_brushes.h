// Conversion of brushes read from settings files older than version 230.
// Minimal until the brush library lands: it converts nothing.
#pragma once
#include <cstdint>

class _converoldbrushestonew {
 public:
  void convert200to230(int32_t resourceId, int32_t textureId);
};
