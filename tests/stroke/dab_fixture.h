// Shared set-up of the CPU dab tests: document 1 open and current, a brush
// of plain values painting as the main brush, and the interface object the
// dabs read their switches from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/wrap_around.h"
#include "platform/platform_globals.h"
#include "../common/test_support.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

// SetUp leaves doc alone, so a test calls openDocument before it uses d(), layer(), px() or
// untouched().
class DabTest : public ::testing::Test {
 protected:
  _INTERFACE iface;
  _INTERFACE* savedIrf = nullptr;
  _brush b;

  void SetUp() override {
    savedIrf = irf;
    irf = &iface;
    brushAntialiasing = 0;
    // The global points into the fixture object itself, so TearDown clears it before that object
    // is destroyed.
    brush = &b;
    cm = 0;
    dilurfl = 0;
    seaml.on = 0;
    b.size.val2 = 4;
    b.opacity.val2 = 255;
    b.blending.val2 = 1;
    b.hardness.val2 = 1;
    b.hardnessCurveOn = 0;
    b.colorAmount.val2 = 1;
    b.blur.val2 = 1;
    b.angle.val2 = 0;
    b.gradientMode = -1;
    b.textureOn = 0;
    b.cloneMode = 0;
    b.jitter.val2 = 5;
  }
  void TearDown() override {
    b.destructor();
    // Harmless when the test opened no document, as deleting a null pointer does nothing.
    delete[] doc;
    doc = nullptr;
    cd = 1;
    brush = nullptr;
    irf = savedIrf;
    brushAntialiasing = 1;
    seaml.on = 0;
    dilurfl = 0;
  }
  // Call it once per test, since TearDown frees just the array that doc points to at the end.
  void openDocument(int width, int height, int count = 1) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
  }
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer() { return d().layers[d().currentLayer]; }
  // Pixels lie row by row with four 16-bit values each: at width 100, px(3, 2) is ldataf + 812.
  // Coordinates are not checked against the canvas.
  const uint16_t* px(int x, int y) { return d().ldataf + (size_t(y) * size_t(d().canvas.width) + size_t(x)) * 4; }
  bool untouched(int x, int y) {
    const uint16_t* p = px(x, y);
    return isUntouched(p);
  }
};
