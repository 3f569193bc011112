// Tile memory of one document: tiles a whole-layer operation, an undo step
// or a trim let go are kept for the next tiles the document needs, so
// recording, undoing and trimming reuse pages instead of faulting fresh ones
// in. The list is bounded (a whole-layer step's tiles before and after) and
// given back when the document closes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class _tilepool {
 public:
  _tilepool() = default;
  ~_tilepool() { release(); }
  _tilepool(const _tilepool&) = delete;
  _tilepool& operator=(const _tilepool&) = delete;

  // A tile of tilegrid::tileBytes bytes of no particular content: a kept
  // one when there is one. Every tile is a new uint8_t[] block, so a tile
  // from here may still be freed with delete[] and a tile from new[] given.
  uint8_t* take();
  // Keeps the tile for a later take while fewer than the bound are kept,
  // frees it otherwise; null is ignored. True when it was kept.
  bool give(uint8_t* pixels);
  // Frees every kept tile.
  void release();
  // The most tiles kept; fewer kept at once when it shrinks.
  void setBound(size_t tiles);
  // The bound a document of width x height takes: twice its tiles, within
  // limits that keep a small document's list useful and a huge one's sane.
  static size_t boundFor(int width, int height);
  size_t kept() const;

 private:
  mutable std::mutex lock_;
  std::vector<uint8_t*> free_;
  size_t bound_ = 64;
};

// The one allocator of layer and undo tiles: from the pool when there is
// one (zero-filled when asked), else new uint8_t[]. freeTile gives a tile
// back the same way, and tells whether the pool kept it (false for a tile
// given back to the system, and for null).
uint8_t* newTile(_tilepool* pool, bool zeroed);
bool freeTile(_tilepool* pool, uint8_t* pixels);
