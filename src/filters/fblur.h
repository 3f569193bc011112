// Blur and sharpen of the current layer. Opening copies the affected area
// (the layer's content widened by the largest radius, limited by the
// selection) into one contiguous RGBA buffer; every application filters a
// copy of it and writes it back, blended by the selection, creating the
// tiles a blur spreads into.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "filters/tile_copies.h"
#include "foundation/types.h"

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
  _filterbytes source, work;  // (x2 - x1) x (y2 - y1) x 4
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

  // Whether the layer shows the result of `appliedRadius` and `appliedMode`,
  // so that committing after the preview does not filter the area again.
  bool applied = false;
  int appliedRadius = 0;
  int32_t appliedMode = 0;
};
