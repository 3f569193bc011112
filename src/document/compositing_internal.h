// What the compositing source files share: the state of the compositing job
// in flight, the stack read once per pass, opacities and the tile walk.
// Internal to the document model.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"

namespace composite {

// A byte becomes a 0..1 value by this factor (slightly below 1/255).
constexpr double K8 = 0.0039215686;
// The factor that turns an effective opacity into the weight of an 8-bit
// alpha; 255 x factor stays below 1, so an opaque pixel at opacity 1 takes
// the copy path only through the 0.999 threshold.
constexpr double kOpacityFactor = 0.0039215684;
// Below this factor a layer draws nothing.
constexpr float kInvisible = 0.00001f;

// The work of the compositing job in flight beside the published integer
// and float parameters: which document, which buffer, which modes. Written
// by the publisher on the main thread before the job starts; the pool runs
// one job at a time, so one record serves every job.
struct _jobstate {
  _DOCUMENT* d = nullptr;
  uint8_t* target = nullptr;   // jobs 0 and 7: renderdata; job 1: the underlayer
  int32_t layerMode = 0;       // the blend mode of the composited layer
  int32_t strokeMode = 0;      // live stroke: the brush's blend mode
  uint8_t eraser = 0;          // live stroke: the brush erases
  uint8_t mixing = 0;          // live stroke: the stroke buffer holds finished pixels
  uint8_t qmColour[3] = {255, 0, 0};
  float qmOpacity = 0.4f;
  uint8_t transformPreview = 0;  // quick-mask view: blend the transform preview in
};
extern _jobstate job;

// Stack positions mapped to slots in one pass over the 300 slots; kNoLayer
// for a position no layer holds.
struct _stack {
  int32_t slot[kLayerSlots];
  int32_t count = 0;  // the document's layer count, at most kLayerSlots
  explicit _stack(const _DOCUMENT& d);
  int at(int position) const {
    return position >= 0 && position < count ? slot[position] : kNoLayer;
  }
};

// The layer's opacity times the opacities of its folders. For display also
// times the isolate view's factor (not for folders) and without the folder
// factors for masks; for export the folders act on every layer.
float effectiveOpacity(const _DOCUMENT& d, int slot, bool display);

// True when the base of a clipping layer (the nearest layer below that is
// neither mask nor clipping) is hidden.
bool clipBaseHidden(const _DOCUMENT& d, int slot);

// The canvas rectangle of the layer's tile box; empty box gives x1 > x2.
_rectd tileBoxRect(const _layer& l);

// While an export runs: the size of its rectangle buffers, which the group
// table then allocates instead of full-canvas snapshots; 0 otherwise.
extern size_t exportBytes;

// Runs a compositing job: on the pool when asked and the preference allows,
// else the body on this thread with worker index -1.
void runJob(int code, bool onPool);

// The positions above `slot` up to `limit` - 1 whose opaque-tile lists may
// hide it: filled once per job, tested once per tile.
struct _covers {
  const _layer* layers[kLayerSlots];
  int count = 0;
  _covers(const _DOCUMENT& d, int slot, int limit);
  bool covered(int64_t x, int64_t y) const;
};

// Tile walk shared by jobs 0 and 1: grid tiles tileRow0 + row, tileCol0 + col
// for row < tileRows and col < tileCols, those passing the rectangle test
// numbered row by row and split among the workers.
struct _walk {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // rectangle of the test (canvas pixels)
  int32_t tileCol0 = 0, tileRow0 = 0, tileRows = 0, tileCols = 0, subX = 0, subY = 0;
  bool passes(int row, int col) const {
    return row * 128 >= y1 - 128 && row * 128 <= y2 + 128 && col * 128 >= x1 - 128 &&
           col * 128 <= x2 + 128;
  }
  int count() const;
};

// Integer division and remainder toward minus infinity, as a grid offset of
// any sign needs.
inline int64_t floorDiv128(int64_t v) { return v >> 7; }
inline int32_t floorMod128(int64_t v) { return int32_t(v & 127); }

// The pixels of grid tile (column, row) of a layer; null when it is missing
// or lies outside the grid.
inline const uint8_t* tileAt(const _layer& l, int64_t column, int64_t row) {
  if (!l.tiles || column < 0 || row < 0 || column >= tilegrid::gridTiles ||
      row >= tilegrid::gridTiles)
    return nullptr;
  return l.tiles[column + (row << tilegrid::gridShift)].pixels;
}

// The weights of the plain run (normal mode, no group) for a layer factor f,
// one entry per source alpha byte: a = alpha x f and b = 1 - a for the three
// colour lanes, a = 1 and b = 0 where a reaches 0.999 (the copy), and a = 0,
// b = 1 in the alpha lane, which keeps the target's alpha. Built once per
// job, so the run has no branch on the pixel.
struct _plainweights {
  alignas(16) float a[256][4];
  alignas(16) float b[256][4];
  float f;  // the wide lanes work the weights out from it as the table does
  explicit _plainweights(float f);
};

// Lays n pixels of src over dst: each colour byte becomes
// trunc(dst x b + src x a + 0.5) in single precision, four pixels a step,
// or eight on the wide lanes, which pass over eight transparent pixels and
// copy eight that take the copy path.
void plainRun(const uint8_t* src, uint8_t* dst, int n, const _plainweights& w);
// Whether plainRun takes the eight-pixel step (a processor with AVX2);
// setting it on where the processor lacks them leaves it off. The two
// steps give the same bytes, so only tests switch.
bool compositeWideLanes();
void setCompositeWideLanes(bool on);
// The same a pixel at a time, straight from alpha x f: the reference the
// fast run is held to.
void plainRunReference(const uint8_t* src, uint8_t* dst, int n, float f);

// The plain run's four-pixel step over the whole groups of four of n
// pixels; returns how many it wrote (compositing_modes.cpp).
int plainRunFour(const uint8_t* src, uint8_t* dst, int n, float f);

// The weights of a layer of another mode laid over an opaque backdrop:
// a = alpha x f and b = 1 - a for each source alpha, as the one-layer jobs
// hand them to the row blend; the runs work them out in their lanes.
struct _modeweights {
  float f;
  // Hard light's byte over a white backdrop under a source byte of 128 or
  // more, and screen's and overlay's over a white backdrop, by source
  // alpha (255 or 254, as the double mix rounds): the float lanes cannot
  // tell the two apart.
  int32_t hardLightWhite[256];
  explicit _modeweights(float f);
};

// Lays n pixels of src over dst with one mode, eight pixels a step where
// the plain run takes eight (compositeWideLanes), else four, giving the
// bytes of blendRowMode with those weights; the target's alpha stays.
using _moderun = void (*)(const uint8_t* src, uint8_t* dst, int n, const _modeweights& w);
// The run of `mode` for the step in force, or null where blendRowMode must
// do the work: normal (the plain run's), a number outside the modes, and
// the LAB variants when the composited document is in LAB (`lab`).
_moderun modeRunFor(int mode, bool lab);

// A whole rebuild of an underlayer whose layers are all plain (normal mode,
// no mask or clipping group) or of a mode with a run: job 1 then
// lays every listed layer, bottom first, over one canvas tile before it goes
// on to the next, so the tile stays in the cache; workers take rows of
// canvas tiles. Empty for the ordinary job 1 of one layer.
struct _stackentry {
  int32_t slot;
  _plainweights weights;
  _covers covers;
  _moderun run = nullptr;  // a layer of another mode: its run and weights
  _modeweights modeWeights;
};
struct _stackjob {
  std::vector<_stackentry> layers;
  // Each canvas tile is filled with the background before its layers, so
  // the target is written once, tile by tile, while it is in cache.
  bool fill = false;
  // The next row of canvas tiles for a worker to take: workers take rows
  // one at a time, so one that is held up leaves its rows to the others.
  std::atomic<int32_t> nextRow{0};
};
extern _stackjob stackJob;

// Luminance of a pixel, 0..1.
inline float lum(const uint8_t* p) {
  return float((0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) * K8);
}

}  // namespace composite
