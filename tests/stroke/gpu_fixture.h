// GPU painting tests: the engine loaded from the assembled data folder and
// switched on, one open document of a chosen size, message boxes recorded.
// Everything the engine made is dropped again after each test, so the CPU
// tests of the same process see the engine off.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace gputest {

inline std::vector<std::wstring>& messages() {
  static std::vector<std::wstring> m;
  return m;
}
inline int recordMessage(const wchar_t* text, const wchar_t*, int) {
  messages().push_back(text ? text : L"");
  return 1;
}

// A round bristle brush of the given size: density 0.5, colour amount 1,
// hale 0.5, painting the GPU's own bristles.
inline void bristleBrush(_brush& b, float size) {
  b.tipKind = 1;
  b.isBristle = 1;
  b.size = {size, size, 0, 1000};
  b.opacity = {1, 255, 0, 1};
  b.blending = {1, 1, 0, 1};
  b.hardness = {0.8f, 0.8f, 0, 1};
  b.feature = {0.5f, 0.5f, 0, 1};
  b.bristleSize = {1, 1, 1, 10};
  b.bristleColor = {0, 0, 0, 1};
  b.colorAmount = {1, 1, 1, 1};
  b.hale = {0.5f, 0.5f, 0, 1};
  b.squeeze = b.squeeze2 = {1, 1, 1, 1};
  b.angle = {0, 0, 0, 360};
  b.brushColor = {200, 40, 90, 1};
  b.blur = {1, 1, 0, 1};
  b.gpuFl = 1;
}

// The library's forms for one test: `count` of them, each drawn by `draw`,
// the first made the current one; all of them go again at the scope's end.
class ScopedForms {
 public:
  ScopedForms(int count, const std::function<void(_brform&, int)>& draw) {
    brformf.assign(size_t(count), _brform());
    numberOfBrforms = count;
    for (int k = 0; k < count; ++k) draw(brformf[size_t(k)], k);
    brform = &brformf[0];
  }
  ~ScopedForms() {
    for (_brform& f : brformf) f.destructor();
    brformf.clear();
    numberOfBrforms = 0;
    brform = nullptr;
  }
  ScopedForms(const ScopedForms&) = delete;
  ScopedForms& operator=(const ScopedForms&) = delete;
};

// A 64-px form of a soft ellipse round (36, 30) with half axes rx and ry:
// grey, or with `colour` a colour form whose colours run across it.
inline void ellipseForm(_brform& f, bool colour, float rx, float ry) {
  f.side = 64;
  f.channels = colour ? 4 : 1;
  f.loaded = 1;
  f.square = new uint8_t[64 * 64 * size_t(f.channels)];
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float u = (float(x) - 36) / rx, v = (float(y) - 30) / ry;
      const uint8_t cover = uint8_t(255 * std::max(0.f, 1 - u * u - v * v));
      uint8_t* p = f.square + (y * 64 + x) * f.channels;
      if (!colour) {
        p[0] = cover;
        continue;
      }
      p[0] = uint8_t(60 + 2 * x), p[1] = uint8_t(200 - y), p[2] = 90, p[3] = cover;
    }
}

// Brush b paints with library form `form`, turned and squeezed, its colour
// unvaried; the engines build their form caches afresh.
inline void useForm(_brush& b, int form, float angle, float squeeze) {
  b.tipKind = 2;
  b.formIndex = form;
  b.angle = {angle, angle, 0, 360};
  b.squeeze = {squeeze, squeeze, 0, 1};
  b.hueShift = b.saturationShift = b.brightnessShift = {0.5f, 0.5f, 0.5f, 1};
  brform = &brformf[size_t(form)];
  for (_mazok& e : mazok) e.formCacheSize = -1;
}

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    messages().clear();
    messageBoxHook = &recordMessage;
    wnd = new _wnd[kWindowCount];
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    brushf.assign(1, _brush());
    numberOfBrushes = 1;
    currentBrush = 0;
    cm = 0;
    brush = &brushf[0];
    brush->tipKind = 1;
    brush->size = {100, 100, 0, 1000};
    opt.gpuPaint = 1;
    opt.gpuSmall = 1;
    opt.gpuBristles = 1;
    opt.maxBrushSize.val = 1000;
    tool = maintool = 1;
    shad.preinit();
    shad.init();
  }
  void TearDown() override {
    if (!cvtest::hasGL()) return;
    shad.destroy();
    shad.tileSize = 0;
    shad.workSize = 0;
    shad.gpuOn = 1;
    shad.brushUnsupported = 1;
    shad.directCanvas = 0;
    shad.gpuPaused = 0;
    shad.areaPickPending = nullptr;
    shad.pickAreaState = 0;
    shad.pickCount = 0;
    shad.adjustmentActive = nullptr;
    messageBoxHook = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    brush = nullptr;
    for (_brush& b : brushf) b.destructor();
    brushf.clear();
    numberOfBrushes = 0;
    tool = maintool = 1;
  }

  // Opens document 1 at width x height and builds the engine's grid for it.
  void openDocument(int width, int height) {
    doc[1].init(width, height, 1);
    doc[1].clearLdataf();
    shad.docInit();
  }
  _layer& layer() { return doc[cd].layers[doc[cd].currentLayer]; }
  // The CPU round dab into the document's stroke buffer, whatever the
  // engine would take.
  void cpuCircle(float x, float y, float r, float g, float b, float a) {
    const uint8_t kept = shad.brushUnsupported;
    shad.brushUnsupported = 1;
    layer().putCircle(x, y, r, g, b, a);
    shad.brushUnsupported = kept;
  }

  // Sets canvas pixel (x, y) of the layer.
  static void put(_layer& l, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
    uint8_t* p = t + (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize +
                      size_t(gx & tilegrid::tileMask)) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  }
  // w x h RGBA bytes of a tile texture at (x, y), top row first.
  static std::vector<uint8_t> read(uint32_t texture, int x, int y, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    shad.readTile(texture, x, y, w, h, out.data());
    return out;
  }
};

}  // namespace gputest
