// The document's bounded list of free tiles.
#include "document/tile_pool.h"

#include <algorithm>
#include <cstring>

#include "document/tile_grid.h"

using namespace tilegrid;

// Hands out the tile given back last. The lock covers only the list, so a slow allocation on the
// empty path holds up no other thread.
uint8_t* _tilepool::take() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!free_.empty()) {
      uint8_t* p = free_.back();
      free_.pop_back();
      return p;
    }
  }
  return new uint8_t[tileBytes];
}

bool _tilepool::give(uint8_t* pixels) {
  if (!pixels) return false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // The test comes before the push, so the list never grows past bound_, and a bound of 0 keeps
    // nothing.
    if (free_.size() < bound_) {
      free_.push_back(pixels);
      return true;
    }
  }
  delete[] pixels;
  return false;
}

void _tilepool::release() {
  std::vector<uint8_t*> gone;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // The swap empties the list under the lock and the freeing runs outside it. bound_ stays, so
    // the pool can be filled again afterwards.
    gone.swap(free_);
  }
  for (uint8_t* p : gone) delete[] p;
}

void _tilepool::setBound(size_t tiles) {
  std::vector<uint8_t*> gone;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    bound_ = tiles;
    if (free_.size() > bound_) {
      // The surplus pointers are copied out before resize drops them; resize alone would lose the
      // blocks without freeing them.
      gone.assign(free_.begin() + std::ptrdiff_t(bound_), free_.end());
      free_.resize(bound_);
    }
  }
  for (uint8_t* p : gone) delete[] p;
}

size_t _tilepool::boundFor(int width, int height) {
  // Both sides round up to whole tiles: 1920 x 1080 gives 15 columns and 9 rows, so a bound of
  // 270.
  const size_t columns = size_t(std::max(width, 0) + tileSize - 1) / tileSize;
  const size_t rows = size_t(std::max(height, 0) + tileSize - 1) / tileSize;
  // 64 tiles are 4 MiB; 8192 tiles (512 MiB) a step of a whole 8192 x 8192 layer.
  return std::clamp<size_t>(2 * columns * rows, 64, 8192);
}

size_t _tilepool::kept() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return free_.size();
}

uint8_t* newTile(_tilepool* pool, bool zeroed) {
  uint8_t* p = pool ? pool->take() : new uint8_t[tileBytes];
  // A reused tile still holds its former pixels, so a caller that needs an empty one must ask for
  // zeroing.
  if (zeroed) std::memset(p, 0, tileBytes);
  return p;
}

bool freeTile(_tilepool* pool, uint8_t* pixels) {
  if (pool) return pool->give(pixels);
  delete[] pixels;
  return false;
}
