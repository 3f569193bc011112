#include "colour_fixture.h"

namespace cctest {

_fraw& builtTables() {
  static _fraw* shared = [] {
    auto* f = new _fraw;
    EXPECT_TRUE(f->prepareTables());
    for (int a = 0; a < kTableSlices; ++a) f->buildTableSlice(a);
    f->tablesDone = kTableSlices;
    return f;
  }();
  return *shared;
}

_borrowed::_borrowed() {
  const _fraw& t = builtTables();
  f.rgbToHcl = t.rgbToHcl;
  f.hslToRgb = t.hslToRgb;
  f.rgbToHsb = t.rgbToHsb;
  f.hsbToRgb = t.hsbToRgb;
  std::copy(std::begin(t.hueColors), std::end(t.hueColors), f.hueColors);
  f.tablesDone = kTableSlices;
  // As on opening: full opacity, no gradient map.
  f.sliders[kSlotOpacity].val = 1;
  f.sliders[kSlotGradientMap].val = 0;
}

_borrowed::~_borrowed() {
  // The tables belong to the shared state.
  f.rgbToHcl = f.hslToRgb = f.rgbToHsb = f.hsbToRgb = nullptr;
}

}  // namespace cctest
