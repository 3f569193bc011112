// Array new and delete of this test program, counting blocks of one tile's
// size. Every array allocation gets a small header with its size, so the
// count also sees unsized deletes.
#include "tile_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "document/tile_grid.h"

namespace {

std::atomic<int64_t> tileBlocks{0};
constexpr size_t kHeader = 16;  // keeps the default new alignment

void* allocate(size_t size) {
  void* raw = std::malloc(size + kHeader);
  if (!raw) throw std::bad_alloc();
  *static_cast<size_t*>(raw) = size;
  if (size == size_t(tilegrid::tileBytes)) ++tileBlocks;
  return static_cast<char*>(raw) + kHeader;
}

void release(void* p) noexcept {
  if (!p) return;
  char* raw = static_cast<char*>(p) - kHeader;
  if (*reinterpret_cast<size_t*>(raw) == size_t(tilegrid::tileBytes)) --tileBlocks;
  std::free(raw);
}

}  // namespace

int64_t liveTileBlocks() { return tileBlocks.load(); }

void* operator new[](size_t size) { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete[](void* p) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
