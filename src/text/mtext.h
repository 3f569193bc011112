// The text of a text layer. Minimal until text layers land: a layer only
// needs to empty its text record when it is initialised.
#pragma once

class _mtext {
 public:
  // Empties the record (lines, caret, selection, layout state).
  void init() {}
};
