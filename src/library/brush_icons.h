// The brush-icon library. Minimal until the brush library lands: the icon
// ids brush files store.
#pragma once
#include <cstdint>
#include <vector>

struct _brprevbuf {
  int32_t wri = 0;  // the id brush files name the icon by
};

class _brprev {
 public:
  std::vector<_brprevbuf> icons;
};
