// GPU painting tests: the engine loaded from the assembled data folder and
// switched on, one open document of a chosen size, message boxes recorded.
// Everything the engine made is dropped again after each test, so the CPU
// tests of the same process see the engine off.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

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
