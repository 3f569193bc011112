// Shared set-up of the whole-image geometry tests: document 1 open and
// current with a history, the windows, and helpers that paint and read
// canvas pixels of a layer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

struct _px {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const _px&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const _px& p) {
  return o << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

class GeometryTest : public ::testing::Test {
 protected:
  // The two colours the tests paint with.
  static constexpr _px kRed{220, 30, 20, 255};
  static constexpr _px kBlue{10, 40, 200, 255};

  void SetUp() override {
    CV_REQUIRE_GL();
    savedSteps = opt.undoSteps.val;
    savedMemory = opt.undoMemory.val;
    opt.undoSteps.val = 100;
    opt.undoMemory.val = 4000;
    wnd = new _wnd[kWindowCount];
    // No progress box without the interface.
    savedQuiet = gtemp.quietFl;
    gtemp.quietFl = 1;
  }
  void TearDown() override {
    gtemp.quietFl = savedQuiet;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    opt.undoSteps.val = savedSteps;
    opt.undoMemory.val = savedMemory;
  }
  _DOCUMENT& open(int width, int height, int count) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
    return doc[1];
  }
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer(int slot) { return doc[cd].layers[slot]; }
  void undoOnce() { d().ctrlz.undo(d().ctrlz.pos - 1, true); }
  void redoOnce() { d().ctrlz.undo(d().ctrlz.pos, false); }

  float savedSteps = 150, savedMemory = 800;
  uint8_t savedQuiet = 0;
};

// The layer's pixel at canvas point (x, y); transparent where no tile is.
inline _px pixelAt(const _layer& l, int64_t x, int64_t y) {
  const uint8_t* p = layerGridPixel(l, x + l.offsetX, y + l.offsetY);
  return p ? _px{p[0], p[1], p[2], p[3]} : _px{};
}

inline void putPixel(_layer& l, int64_t x, int64_t y, _px c) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
  uint8_t* p = t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

inline void fillRect(_layer& l, int x1, int y1, int x2, int y2, _px c) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) putPixel(l, x, y, c);
  l.optSetFullBox();
}

// Every allocated tile of a layer with its bytes, and the grid offsets.
struct _layerstate {
  int64_t offsetX = 0, offsetY = 0;
  std::map<int, std::vector<uint8_t>> tiles;
  bool operator==(const _layerstate&) const = default;
};
inline _layerstate stateOf(const _layer& l) {
  _layerstate s{l.offsetX, l.offsetY, {}};
  for (int i = 0; i < tilegrid::gridSlots; ++i)
    if (l.tiles[i].pixels) s.tiles[i].assign(l.tiles[i].pixels, l.tiles[i].pixels + tilegrid::tileBytes);
  return s;
}

// The layer's canvas pixels as one buffer.
inline std::vector<_px> canvasOf(const _layer& l, int width, int height) {
  std::vector<_px> out;
  out.reserve(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(pixelAt(l, x, y));
  return out;
}
