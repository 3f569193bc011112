// Tooltips of the interface. Minimal until the tooltips land: nothing is
// loaded.
#pragma once

class _tooltips {
 public:
  // Loads the tooltips of the language named in "language.txt".
  void initLoad() {}
};
