// Blur and sharpen of the current layer over the affected area (the layer's
// content widened by the largest radius, limited by the selection). Opening
// keeps the area's tiles as they were; every application filters them into
// the layer, creating the tiles a blur spreads into. A plain blur runs its
// rows and columns over the tiles themselves; the sharpen and a blur
// blended by the selection work on the area copied into one contiguous
// RGBA buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "filters/tile_copies.h"
#include "foundation/types.h"

class _layer;

// An allocator whose vectors leave new bytes as they are when they grow: the
// filter's buffers are written in full right after they are made.
template <class T>
struct _uninitialised : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = _uninitialised<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using _filterbytes = std::vector<uint8_t, _uninitialised<uint8_t>>;

class _fblur {
 public:
  uint8_t active = 0;
  _property amount{0.2f, 0, 0, 1};  // radius maxradius x amount
  uint8_t preview = 1;
  int maxradius = 150;  // the radius at amount 1, and the divisor of the sharpen strength
  // Affected canvas rectangle, x2 and y2 exclusive.
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // (x2 - x1) x (y2 - y1) x 4, the area as it was and the result; empty
  // while the blur runs over the tiles.
  _filterbytes source, work;
  int32_t mode = 0;                   // 0 blur, 1 sharpen
  _tilecopies savedtiles;

  int64_t width() const { return x2 - x1; }
  int64_t height() const { return y2 - y1; }
  int radius() const { return int(float(maxradius) * amount.val); }

  // Opens the filter over the current layer; false when there is nothing to
  // filter ("Empty area") or the memory could not be had.
  bool start();
  void set();
  void confirmSetToLayer();
  void cancelPreview();
  void cancel();
  void finish();
  // A recorded step.
  void replay(float amount, int mode);

  static void stackblurJob(uint8_t* buf, unsigned w, unsigned h, unsigned r);
  // The same from src into dst, src unchanged.
  static void stackblurJob(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, unsigned r);
  // sharpenRgb (foundation/resample.h) at strength amount / maxradius;
  // nothing unless amount > 0.
  void makeSharpen(const uint8_t* src, uint8_t* dst, int w, int h, int amount) const;

 private:
  void restore(bool recomputeFull);
  void release();
  // Whether set() blurs over the layer's tiles, with no area buffers.
  bool blursIntoTiles() const;
  // The area buffers, the source filled; false when the memory could not
  // be had (none are kept then).
  bool makeBuffers();
  // Row i of the area as it was at opening, from the kept tiles.
  void originalRow(const _layer& l, int64_t i, uint8_t* out) const;
  void blurIntoTiles(unsigned r);

  uint8_t emptyPixel[4] = {};  // what the area reads where the layer had no tile

  // Whether the layer shows the result of `appliedRadius` and `appliedMode`,
  // so that committing after the preview does not filter the area again.
  bool applied = false;
  int appliedRadius = 0;
  int32_t appliedMode = 0;
};
