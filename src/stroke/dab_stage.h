// The pixel stage every round and form dab shares: the double brush's mask
// weight, the brush texture, the paper and the write into the stroke buffer
// or the stroke mask. A tip turns one row of its footprint into fragments
// (where a pixel lands, its opacity and its colour); the stage then runs
// each of its steps over the whole row. What holds for the whole dab (the
// mask roles, direct mode, the selection, the texture's mode and channels,
// the writer) is chosen before the row loops, never per pixel. Internal to
// the dab files of the stroke engine.
#pragma once
#include <cassert>
#include <cstdint>
#include <vector>

#include "stroke/dab_internal.h"

// One pixel of a dab as its tip leaves it. The tip fills the first group;
// the stage fills the rest as it goes.
struct _dabfrag {
  int64_t pix = 0;      // canvas pixel index
  int x = 0, y = 0;     // canvas point of the pixel, unwrapped in seamless mode
  float op = 0;         // opacity after the tip's coverage, edge, clone and gradient
  float C[3] = {};      // colour, 0..255
  float a0 = 1;         // the colour's alpha, for direct mode
  float ca = 1;         // clone alpha
  float M = 1;          // the double-brush mask weight
  float tr = 1;         // transparency (the stroke's ceiling) after the texture
  // Scratch of the texture step.
  int ti = 0;
  float tv = 0, ta = 1;
};

// The two tips write by the same rules but for a few thresholds and the
// rounding of the colour mix.
enum class _tipkind { round, form };

// The stage for one dab: its choices taken once, then `run` for every row.
class _dabstage {
 public:
  // `gradient`: the tip mixes a gradient into the colour (no pixel is then
  // written as opaque without a mix); `noise`: the hardness noise of a
  // round dab; `maxRow`: the most fragments the tip adds to one row.
  _dabstage(const _dabenv& e, _tipkind kind, bool gradient, bool noise, size_t maxRow);

  // A fragment for canvas pixel pix at unwrapped point (x, y), with the
  // stage's fields at their neutral values.
  _dabfrag& add(int64_t pix, int x, int y) {
    assert(n_ < row_.size());
    _dabfrag& f = row_[n_++];
    f.pix = pix, f.x = x, f.y = y;
    f.ca = 1, f.M = 1, f.tr = e_.tr;
    return f;
  }
  // Runs the stage over the fragments added since the last run, in the
  // order they were added, and starts a new row.
  void run();

  using _writer = void (*)(const _dabstage&, const _dabfrag*, size_t);
  const _dabenv& env() const { return e_; }
  float fullAt() const { return fullAt_; }
  float skipAt() const { return skipAt_; }

 private:
  const _dabenv& e_;
  _writer write_ = nullptr;
  float fullAt_ = 2, skipAt_ = 0;
  std::vector<_dabfrag>& row_;
  size_t n_ = 0;
};

// The span path of the stage: a round dab of one colour in normal mode with
// nothing per pixel but its opacity (no mask, texture, paper, noise, clone,
// gradient or pick-up) writes each row as one contiguous run of pixels by
// the round tip's rules of the row writer, several pixels per step.
class _dabspan {
 public:
  // c: the dab colour, 0..255 (clamped); tr: the stroke's ceiling.
  _dabspan(const float c[3], float tr);
  // Writes the opacities ops[0..n) onto the n pixels from p (4 channels
  // each): a negative or faint opacity leaves its pixel alone.
  void run(const float* ops, int n, uint16_t* p) const;

  float C257[3];     // the colour, times 257
  uint16_t fast[3];  // the colour as an opaque pixel stores it
  float tr;
};

// Whether dab rows run eight pixels per step (AVX2) rather than four
// (SSE2): on where the processor has AVX2. Both give the same bytes; tests
// turn the wide path off to compare. Set only between dabs.
bool dabWideLanes();
void setDabWideLanes(bool on);

// The texture step over fragments f[0..n): their texels (the points moved
// onto the texture's positive side in seamless mode), then the colour, the
// opacity and the transparency by what the texture affects. Only with e.tex
// on.
void textureRow(const _dabenv& e, _dabfrag* f, size_t n);
