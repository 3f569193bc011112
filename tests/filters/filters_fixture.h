// Shared set-up of the filter tests: document 1 open and current with one
// layer, the windows, painting helpers, and a copy of the layer's bytes to
// compare against.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "selection/colour_range.h"
#include "selection/refine_edge.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

using _px = std::array<uint8_t, 4>;

// Every allocated tile of a layer by slot.
using _tilesnap = std::map<int, std::vector<uint8_t>>;

// A test calls open() before it uses d(), layer() or the helpers built on them, because doc is
// null until then. TearDown cancels the filters while the document still exists, then frees it.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    messages.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      messages.push_back(text);
      return 0;
    };
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    // A failed test may leave a filter open over the document.
    if (doc) fblur.cancel(), ctrlu.Cancel(), ctrlb.Cancel(), refedge.cancel(), crange.cancel();
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
  }

  // Overwrites doc without freeing it, so a test that opens again must first delete the old array.
  _DOCUMENT& open(int width, int height) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, 1);
    return doc[1];
  }
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer() { return d().layers[d().currentLayer]; }

  // Fills the half-open rectangle x1..x2-1, y1..y2-1 in canvas pixels, replacing the bytes without
  // blending and ignoring the selection.
  void paint(int x1, int y1, int x2, int y2, _px c) {
    _layer& l = layer();
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
        std::memcpy(t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4,
                    c.data(), 4);
      }
  }
  _px pixel(int x, int y) {
    _layer& l = layer();
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    // Slots run 512 to a grid row. Grid pixel (130, 300) is column 1, row 2, so slot 1025, at byte
    // (44 * 128 + 2) * 4 inside the tile.
    const uint8_t* t = l.tiles[int(gx >> 7) + (int(gy >> 7) << 9)].pixels;
    if (!t) return {0, 0, 0, 0};
    const uint8_t* p = t + ((gy & 127) * 128 + (gx & 127)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Unallocated tiles get no entry, so comparing two snapshots also catches a tile that was added
  // or dropped, even one full of zeros.
  _tilesnap snapshot() {
    _tilesnap s;
    _layer& l = layer();
    for (int i = 0; i < tilegrid::gridSlots; ++i)
      if (l.tiles[i].pixels) s[i].assign(l.tiles[i].pixels, l.tiles[i].pixels + tilegrid::tileBytes);
    return s;
  }
  // Expects one byte per canvas pixel, row by row, 255 being fully selected.
  void setMask(const std::vector<uint8_t>& m) {
    delete[] d().selection;
    d().selection = new uint8_t[m.size()];
    std::memcpy(d().selection, m.data(), m.size());
    d().selectionActive = 1;
  }
  void undoOnce() { d().ctrlz.undo(d().ctrlz.pos - 1, true); }
  void redoOnce() { d().ctrlz.undo(d().ctrlz.pos, false); }

  // Static because the hook's lambda captures nothing; SetUp therefore empties it for each test.
  static inline std::vector<std::wstring> messages;
};
