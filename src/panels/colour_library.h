// The colour library. Minimal until the colour panels land: the entries'
// colours and hot keys and the current entry.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/key_state.h"

struct _collibentry {
  float r = 0, g = 0, b = 0;  // 0..1
  _definekeybase hotkey;
};

class _collib {
 public:
  std::vector<_collibentry> entries;
  int32_t current = 0;

  int getSize() const { return int(entries.size()); }
};
