// The hovered layer's highlight: the coverage of a layer per window pixel
// of the canvas area and of the visible layers above it, computed on a
// detached thread or on the calling one; the program uploads and draws it.
#include "aids/layer_highlight.h"

#include <cmath>
#include <cstring>
#include <thread>

#include "aids/aids_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"

namespace {

// Works out, per pixel of the canvas window, how much a layer covers and how much visible layers
// cover it, then passes the two byte buffers to an upload hook. The threaded start moves `state`
// from 0 to 1, the thread to 2, and `onTimer` then uploads, after which `uploaded` records what
// the textures hold and returns it to 0. The two starts on the calling thread keep `state` at 0
// and call the hook themselves. `generation` and `cancel` are shared with the thread: raising
// either ends a computation at its next row.
void fence() { std::atomic_thread_fence(std::memory_order_seq_cst); }

// The document and view a thread computes for, taken when it starts.
struct _shinejob {
  // Held by pointer, so the document has to outlive the thread; the view is a copy, so later
  // panning does not disturb the run.
  const _DOCUMENT* d = nullptr;
  int docIndex = 0;
  int slot = -1;
  _shineview view;
  bool withCover = true;
  uint32_t gen = 0;
};

// The window-to-canvas mapping of one view, row by row.
struct _mapping {
  float cosA, sinA;
  int vx, vy;
  // Inverts the view by turning through minus the angle and dividing by the scale. At angle 0 and
  // scale 2, cosA is 0.5, so 10 window pixels are 5 canvas pixels.
  explicit _mapping(const _shineview& v) {
    const float a = -v.angle * 3.14159274f / 180.0f;
    const float s = v.scale > 0 ? v.scale : 1.0f;
    cosA = std::cos(a) / s;
    sinA = std::sin(a) / s;
    vx = int(v.posx);
    vy = int(v.posy);
  }
};

// The RGBA bytes of canvas point (x, y) of a layer, or null.
inline const uint8_t* pixelAt(const _layer& l, int x, int y) {
  using namespace tilegrid;
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  // The shift rounds down, so grid x -1 gives column -1 and is rejected below; a division would
  // round it into tile 0.
  const int64_t col = gx >> tileShift, row = gy >> tileShift;
  if (col < 0 || row < 0 || col >= gridTiles || row >= gridTiles) return nullptr;
  const uint8_t* t = l.tiles[col + (row << gridShift)].pixels;
  if (!t) return nullptr;
  return t + (((gy - row * tileSize) * tileSize) + (gx - col * tileSize)) * 4;
}

}  // namespace

_shineview _shinelayers::viewOf(const _DOCUMENT& d) {
  return _shineview{d.canvas.posx, d.canvas.posy, d.canvas.angle, d.canvas.scale, d.mirrorView};
}

_shinelayers& _shinelayers::operator=(_shinelayers&& o) noexcept {
  Cancel();
  delete[] buf;
  delete[] upBuf;
  buf = o.buf, upBuf = o.upBuf;
  o.buf = o.upBuf = nullptr;
  layerTex = o.layerTex, upTex = o.upTex, stripesTex = o.stripesTex;
  state.store(o.state.load());
  cancel.store(o.cancel.load());
  layer = o.layer, texLayer = o.texLayer, texDoc = o.texDoc;
  texViewX = o.texViewX, texViewY = o.texViewY, texAngle = o.texAngle, texScale = o.texScale;
  enabled = o.enabled, upEnabled = o.upEnabled, flash = o.flash, flashTime = o.flashTime;
  rX = o.rX, rY = o.rY, rRight = o.rRight, rBottom = o.rBottom, rWidth = o.rWidth, rHeight = o.rHeight;
  snapMode = o.snapMode;
  onSelect = o.onSelect, onPick = o.onPick, onPicker = o.onPicker, onSnap = o.onSnap;
  return *this;
}

// Waits at most 1000 rounds of 100 microseconds for the thread. The buffers are freed only once
// `running` reads 0, because `compute` replaces them from that thread.
_shinelayers::~_shinelayers() {
  cancel.store(1);
  for (int i = 0; i < 1000 && running.load() > 0; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  if (running.load() == 0) {
    delete[] buf;
    delete[] upBuf;
  }
}

void _shinelayers::setRectTo(int x, int y, int right, int bottom) {
  // A running computation takes its loop bounds and buffer size from this rectangle, and a waiting
  // result was sized by it, so it may change only when idle.
  if (state.load() != 0) return;
  rX = x, rY = y, rRight = right, rBottom = bottom;
  rWidth = std::max(0, rRight - rX);
  rHeight = std::max(0, rBottom - rY);
}

void _shinelayers::setRect() {
  if (state.load() != 0 || !shinelRectHook) return;
  int x = 0, y = 0, right = WindowWidth, bottom = WindowHeight;
  shinelRectHook(x, y, right, bottom);
  setRectTo(x, y, right, bottom);
}

// Fills new buffers and swaps them in at the very end, so a stopped run leaves the previous `buf`
// and `upBuf` in place. The first pass reads the layer itself, the second adds up the layers above
// it.
bool _shinelayers::compute(const _DOCUMENT& d, int slot, const _shineview& v, bool withCover, uint32_t gen) {
  if (!d.layers || slot < 0 || slot >= kLayerSlots || rWidth <= 0 || rHeight <= 0) return false;
  const size_t n = size_t(rWidth) * size_t(rHeight);
  // The parentheses zero the buffer; pixels without a tile are skipped and rely on that.
  uint8_t* cov = new uint8_t[n]();
  uint8_t* up = nullptr;
  // Frees both buffers when it answers true, so the caller must return at once. `up` is still null
  // during the first pass, which delete[] accepts.
  auto stopped = [&] {
    if (cancel.load(std::memory_order_relaxed) != 1 && generation.load(std::memory_order_relaxed) == gen)
      return false;
    delete[] cov;
    delete[] up;
    return true;
  };
  const _mapping m(v);
  const _layer& l = d.layers[slot];
  const int W = d.canvas.width, H = d.canvas.height;
  auto canvasPoint = [&](int i, int j, int& x, int& y) {
    // Here i is the window row and j the column. With a canvas 1000 wide, a point mapped to x 5
    // becomes 995 in a mirrored view.
    x = int(m.cosA * float(j - m.vx) - m.sinA * float(i - m.vy));
    if (v.mirrored) x = W - x;
    y = int(m.sinA * float(j - m.vx) + m.cosA * float(i - m.vy));
  };
  for (int i = rY; i < rBottom; ++i) {
    if (stopped()) return false;
    uint8_t* row = cov + size_t(i - rY) * size_t(rWidth);
    for (int j = rX; j < rRight; ++j) {
      int x, y;
      canvasPoint(i, j, x, y);
      const uint8_t* p = pixelAt(l, x, y);
      if (!p) continue;
      if (!l.isMask) {
        row[j - rX] = p[3];
      } else {
        // A mask counts by brightness instead of alpha. A grey of 100 gives 100 with `maskBlack`
        // and 154 without it.
        const float L = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        row[j - rX] = l.maskBlack ? uint8_t(L + 0.5f) : uint8_t(255.0f - (L + 0.5f));
      }
    }
  }
  if (withCover) {
    up = new uint8_t[n]();
    for (int a = d.layersCount - 1; a > l.arrange; --a) {
      const int s = d.findId(a);
      if (s == kNoLayer) continue;
      const _layer& c = d.layers[s];
      if (c.isFolder || c.isMask || !c.visible || d.isLayerInInvisibleFolder(s)) continue;
      float g = c.opacity;
      // With opacity 1, a non-zero blend mode and a parent of opacity 0.5, g is 0.25, so an alpha
      // of 200 adds 50.
      if (c.blendmode != 0) g *= 0.5f;
      if (c.parent >= 0 && c.parent < kLayerSlots) g *= d.layers[c.parent].opacity;
      for (int i = rY; i < rBottom; ++i) {
        if (stopped()) return false;
        const size_t base = size_t(i - rY) * size_t(rWidth);
        for (int j = rX; j < rRight; ++j) {
          const size_t k = base + size_t(j - rX);
          if (cov[k] == 0 || up[k] == 255) continue;
          int x, y;
          canvasPoint(i, j, x, y);
          // Covering layers count only inside the canvas, while the first pass also keeps the
          // layer's content beyond its edges.
          if (x < 0 || y < 0 || x >= W || y >= H) continue;
          const uint8_t* p = pixelAt(c, x, y);
          if (!p) continue;
          // The sum is capped before narrowing: 200 plus 100 would otherwise wrap to 44.
          up[k] = uint8_t(std::min(int(g * float(p[3]) + float(up[k])), 255));
        }
      }
    }
  }
  if (stopped()) return false;
  delete[] buf;
  delete[] upBuf;
  buf = cov;
  upBuf = up;
  bufLayer = slot;
  bufDoc = d.docIndex;
  bufView = v;
  return true;
}

void _shinelayers::makeBufForLayer_THREAD() {
  if (!doc) return;
  const _DOCUMENT& d = doc[cd];
  const uint32_t gen = generation.load();
  compute(d, layer, viewOf(d), upEnabled, gen);
}

void _shinelayers::startMakeBuf_forThread(int slot) {
  if (!enabled || state.load() != 0 || cancel.load() == 1 || running.load() > 0 || !doc) return;
  // Has to precede the store of 1, since `setRectTo` ignores calls while `state` is not 0.
  setRect();
  state.store(1);
  cancel.store(0);
  layer = slot;
  const uint32_t gen = generation.fetch_add(1) + 1;
  _shinejob job{&doc[cd], cd, slot, viewOf(doc[cd]), upEnabled != 0, gen};
  (void)job.docIndex;
  // Raised before the thread exists, so `Cancel` cannot read 0 while one is about to start.
  running.fetch_add(1);
  fence();
  std::thread([this, job] {
    const bool ok = compute(*job.d, job.slot, job.view, job.withCover, job.gen);
    fence();
    // Only the computation of the current generation hands over a result.
    if (generation.load() == job.gen) state.store(ok ? 2 : 0, std::memory_order_release);
    fence();
    running.fetch_sub(1);
  }).detach();
}

void _shinelayers::startMakeBuf(int slot) {
  if (!enabled || state.load() != 0 || running.load() > 0 || !doc) return;
  setRect();
  layer = slot;
  fence();
  const uint32_t gen = generation.fetch_add(1) + 1;
  compute(doc[cd], slot, viewOf(doc[cd]), upEnabled != 0, gen);
  state.store(0);
  cancel.store(0);
  if (buf && shinelUploadHook) shinelUploadHook();
  flash = 1;
  flashTime = 0;
}

void _shinelayers::startMakeBufForSnap(int slot) {
  if (!enabled || state.load() != 0 || running.load() > 0 || !doc) return;
  setRect();
  layer = slot;
  const uint32_t gen = generation.fetch_add(1) + 1;
  compute(doc[cd], slot, viewOf(doc[cd]), false, gen);
  state.store(0);
  cancel.store(0);
  if (buf && shinelUploadHook) shinelUploadHook();
}

void _shinelayers::Cancel() {
  if (!enabled) return;
  // Raised first, so a thread that outlasts the wait below still fails the generation test and
  // cannot publish its result.
  generation.fetch_add(1);
  if (state.load() == 1 || running.load() > 0) {
    cancel.store(1);
    fence();
    for (int i = 0; i < 1000 && running.load() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  state.store(0);
  layer = -1;
  fence();
  // Cleared again because `startMakeBuf_forThread` refuses to start while it is 1.
  cancel.store(0);
  fence();
}

void _shinelayers::onKeyboard(int tool, bool pickerOpen, bool pickKeyHeld) {
  if (tool == kToolMoveLayer) {
    flash = 0, flashTime = 0;
    return;
  }
  snapMode = 0;
  flash = 0, flashTime = 0;
  if (tool == kToolLayerSelect && state.load() == 1 && !pickerOpen && !pickKeyHeld && enabled) Cancel();
}

void _shinelayers::onTimer(float seconds, bool pickActive, bool rebuilding) {
  if (!enabled || snapMode) return;
  if (flash) {
    if (rebuilding) {
      flashTime = 0;
      return;
    }
    // Turns longer than 0.05 s are not counted, so a stall does not use up the flash.
    if (seconds > 0.05f) return;
    flashTime += (1 - flashTime * flashTime * flashTime) * seconds;
    if (flashTime > 0.5f) flash = 0, flashTime = 0;
    return;
  }
  if (state.load() == 2) {
    if (shinelUploadHook) shinelUploadHook();
    else uploaded();
  } else if (state.load() == 1 && !pickActive) Cancel();
  else if (state.load() == 0 && layer != -1 && !pickActive) layer = -1;
}

bool _shinelayers::showFor(int docIndex, const _shineview& v, bool pickActive) const {
  if (!enabled) return false;
  if (flash || snapMode) return true;
  if (!pickActive || layer == -1) return false;
  if (state.load() != 0 && texLayer != layer) return false;
  if (texLayer != layer) return false;
  // The textures hold window pixels, so any pan, zoom or turn makes them stale. Exact comparison
  // works because the stored values are plain copies.
  return texDoc == docIndex && v.posx == texViewX && v.posy == texViewY && v.scale == texScale &&
         v.angle == texAngle;
}

void _shinelayers::uploaded() {
  texLayer = bufLayer;
  texDoc = bufDoc;
  texViewX = bufView.posx, texViewY = bufView.posy, texAngle = bufView.angle, texScale = bufView.scale;
  delete[] buf;
  delete[] upBuf;
  buf = upBuf = nullptr;
  // Reset last, after the buffers are gone, because a new start is refused until `state` is 0.
  state.store(0, std::memory_order_release);
  fence();
}
