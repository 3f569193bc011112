// Shared set-up of the document tests: the eleven documents with one of them
// open and current, and small helpers for filling tiles.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/tile_copies.h"  // slotOf, a tile slot by column and row

// The program-wide documents exist and document 1 is open and current with
// `count` layers on a canvas of `width` x `height`.
class DocTest : public ::testing::Test {
 protected:
  void openDocument(int width, int height, int count) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    cd = 1;
  }
  _DOCUMENT& d() { return doc[cd]; }
};

// A width x height buffer of one R, G, B, A (or B, G, R, A) pixel value.
inline std::vector<uint8_t> solidBuffer(int width, int height, uint8_t b0, uint8_t b1, uint8_t b2,
                                        uint8_t b3) {
  std::vector<uint8_t> buf(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < buf.size(); i += 4) {
    buf[i] = b0;
    buf[i + 1] = b1;
    buf[i + 2] = b2;
    buf[i + 3] = b3;
  }
  return buf;
}

// Fills whole tiles of a layer, by tile column and row, with opaque grey.
inline void fillTiles(_layer& l, std::initializer_list<std::pair<int, int>> cells, uint8_t alpha = 255) {
  for (auto [c, r] : cells) {
    uint8_t* t = l.tileForWrite(c, r);
    for (int i = 0; i < tilegrid::tileBytes; i += 4) {
      t[i] = t[i + 1] = t[i + 2] = 128;
      t[i + 3] = alpha;
    }
    l.optSetFull(c + (r << tilegrid::gridShift));
  }
}
