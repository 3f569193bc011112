// The colour library: colour entries and folders in a tree, the current
// entry and the settings of its list (item size, grid view).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/key_state.h"

struct _collibentry {
  float r = 0, g = 0, b = 0;  // 0..1
  _definekeybase hotkey;
  int32_t id = 0;
  int32_t position = 0;       // order in the library, top = highest
  int32_t parent = -1;        // index of the parent folder entry, -1 top level
  uint8_t folder = 0;
  uint8_t open = 1;
  std::wstring name = {};
  int32_t colorMode = 0;      // the colour mode of the document the colour was set in; 1, 2 LAB
};

class _collib {
 public:
  std::vector<_collibentry> entries;
  int32_t current = 0;        // index of the current entry
  int32_t grabbed = -1;       // the entry a drag carries
  int32_t itemSize = 25;      // S: the row height, the grid's cell size
  uint8_t gridView = 0;

  int getSize() const { return int(entries.size()); }
  // The entry at position p, or -1.
  int findByPosition(int p) const;
  // Entry i lies inside folder f (at any depth).
  bool layerInFolder(int i, int f) const;
  // The number of folders around entry i.
  int layerInNumFolder(int i) const;
};
