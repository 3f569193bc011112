// Shared set-up of the colour-correction tests: the four lookup tables,
// built once per test process, and small pixel helpers.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "colourcorrection/fraw.h"

namespace cctest {

inline const uint8_t* at(const uint8_t* table, int a, int b, int c) {
  return table + colourTableEntry(a, b, c);
}

// A correction state whose tables are complete, shared by the tests that
// only read tables. Tests that change settings use a fresh state and borrow
// these tables through borrowTables.
_fraw& builtTables();

// A state that reads the shared tables (released again by its destructor).
class _borrowed {
 public:
  _borrowed();
  ~_borrowed();
  _fraw f;
};

using _px = std::array<uint8_t, 4>;

// Set of one pixel into a destination filled with fill.
inline _px corrected(const _fraw& f, _px src, uint8_t fill = 7) {
  _px dst{fill, fill, fill, fill};
  f.Set(src.data(), dst.data());
  return dst;
}

// A path or name of ASCII characters as a narrow string.
inline std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace cctest
