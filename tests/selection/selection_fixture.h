// Shared set-up of the selection tests: the documents with document 1 open
// and current, the windows, and helpers for masks and layer pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "selection/selection_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layer slots make their thumbnail textures when they are initialised.
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    selopt = _selopt{};
    selkeys = _selkeys{};
    lassoPendingRect = {-1, 0, 0, 0};
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
  }

  _DOCUMENT& open(int width, int height, int count = 1) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
    return doc[1];
  }
  _DOCUMENT& d() { return doc[cd]; }
  void undoOnce() { d().ctrlz.undo(d().ctrlz.pos - 1, true); }
  void redoOnce() { d().ctrlz.undo(d().ctrlz.pos, false); }

  uint8_t sel(int x, int y) { return d().selection ? d().selection[size_t(y) * d().canvas.width + x] : 0; }
  int selectedCount() {
    if (!d().selection) return 0;
    int n = 0;
    for (int i = 0; i < d().canvas.width * d().canvas.height; ++i) n += d().selection[i] != 0;
    return n;
  }
  // Installs a mask as the active selection without a history step.
  void setMask(const std::vector<uint8_t>& m) {
    delete[] d().selection;
    d().selection = new uint8_t[m.size()];
    std::memcpy(d().selection, m.data(), m.size());
    d().selectionActive = 1;
  }
  void dragRect(int x1, int y1, int x2, int y2, int variant = 36, bool shift = false) {
    d().cut.rectStart[0] = float(x1), d().cut.rectStart[1] = float(y1);
    d().cut.rectEnd[0] = float(x2), d().cut.rectEnd[1] = float(y2);
    d().selectRect(variant, shift);
  }
};

// A W x H mask holding v in [x1, x2) x [y1, y2) and zero elsewhere.
inline std::vector<uint8_t> rectMask(int W, int H, int x1, int y1, int x2, int y2, uint8_t v = 255) {
  std::vector<uint8_t> m(size_t(W) * H, 0);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) m[size_t(y) * W + x] = v;
  return m;
}

// Paints a rectangle of canvas pixels into a layer with one colour.
inline void paintRect(_layer& l, int x1, int y1, int x2, int y2, const uint8_t rgba[4]) {
  for (int y = y1; y < y2; ++y) {
    const int64_t gy = y + l.offsetY;
    for (int x = x1; x < x2; ++x) {
      const int64_t gx = x + l.offsetX;
      uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
      const int64_t at = (gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask);
      std::memcpy(t + at * 4, rgba, 4);
    }
  }
  l.calculateMinmaxtileAll();
}

inline void paintPixel(_layer& l, int x, int y, const uint8_t rgba[4]) { paintRect(l, x, y, x + 1, y + 1, rgba); }

// The pixel of a layer at canvas (x, y); zeros where no tile exists.
inline std::vector<uint8_t> pixelAt(const _layer& l, int x, int y) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  const _layertile& t = l.tiles[(gx >> tilegrid::tileShift) + ((gy >> tilegrid::tileShift) << tilegrid::gridShift)];
  if (!t.pixels) return {0, 0, 0, 0};
  const uint8_t* p = t.pixels + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
  return {p[0], p[1], p[2], p[3]};
}
