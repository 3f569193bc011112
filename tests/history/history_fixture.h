// Shared set-up of the history tests: the documents with document 1 open and
// current, the windows (to see what is marked for redraw), the history
// limits, and helpers that paint and record strokes the way the stroke
// engine does.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layer slots make their thumbnail textures when they are initialised.
    CV_REQUIRE_GL();
    savedSteps = opt.undoSteps.val;
    savedMemory = opt.undoMemory.val;
    wnd = new _wnd[kWindowCount];
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    opt.undoSteps.val = savedSteps;
    opt.undoMemory.val = savedMemory;
  }

  // Document 1, open and current, with `count` layers.
  _DOCUMENT& open(int width, int height, int count) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
    return doc[1];
  }
  _DOCUMENT& d() { return doc[cd]; }
  _ctrlz& h() { return doc[cd].ctrlz; }
  _layer& layer(int slot) { return doc[cd].layers[slot]; }

  // The edit commands' calls: one step back, one step forward.
  void undoOnce() { h().undo(h().pos - 1, true); }
  void redoOnce() { h().undo(h().pos, false); }

  void clearRedraws() {
    for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 0;
  }
  bool anyRedraw() const {
    for (int i = 0; i < kWindowCount; ++i)
      if (wnd[i].dirty) return true;
    return false;
  }

  float savedSteps = 150, savedMemory = 800;
};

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
  l.optSetFullBox();
}

// The tile slots a canvas rectangle touches in a layer's grid.
inline std::vector<int> tilesOf(const _layer& l, int x1, int y1, int x2, int y2) {
  std::vector<int> out;
  using namespace tilegrid;
  for (int64_t r = (y1 + l.offsetY) >> tileShift; r <= (y2 - 1 + l.offsetY) >> tileShift; ++r)
    for (int64_t c = (x1 + l.offsetX) >> tileShift; c <= (x2 - 1 + l.offsetX) >> tileShift; ++c)
      out.push_back(int(c + (r << gridShift)));
  return out;
}

// A stroke of the current layer recorded as one pixel step: the tiles it
// touches before the change and after it.
inline void recordPaint(_DOCUMENT& d, int x1, int y1, int x2, int y2, const uint8_t rgba[4]) {
  _layer& l = d.layers[d.currentLayer];
  const std::vector<int> tiles = tilesOf(l, x1, y1, x2, y2);
  d.ctrlz.makeBuf(x1, y1, x2, y2, 0);
  for (int t : tiles) d.ctrlz.addBuf(t, true);
  paintRect(l, x1, y1, x2, y2, rgba);
  for (int t : tiles) d.ctrlz.addBuf(t, false);
}

// Every allocated tile of a layer: its `full` flag and bytes.
struct _tilestate {
  uint8_t full = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const _tilestate&) const = default;
};
inline std::map<int, _tilestate> snapshot(const _layer& l) {
  std::map<int, _tilestate> out;
  for (int i = 0; i < tilegrid::gridSlots; ++i) {
    if (!l.tiles[i].pixels) continue;
    out[i] = _tilestate{l.tiles[i].full,
                        std::vector<uint8_t>(l.tiles[i].pixels, l.tiles[i].pixels + tilegrid::tileBytes)};
  }
  return out;
}

inline int allocatedTiles(const _layer& l) {
  int n = 0;
  for (int i = 0; i < tilegrid::gridSlots; ++i) n += l.tiles[i].pixels ? 1 : 0;
  return n;
}

constexpr uint8_t kOpaqueRed[4] = {220, 30, 20, 255};
constexpr uint8_t kHalfBlue[4] = {10, 40, 200, 128};
