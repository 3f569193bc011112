// The LAB conversion, its lookup tables and their cache files, and the LAB
// picker coordinates.
//
// Contents: conversion | tables | cache files | lookups | picker coordinates
#include "foundation/lab_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// One mode's pair: [0] LAB to RGB, [1] RGB to LAB.
struct _labpair {
  std::unique_ptr<uint8_t[]> labToRgb, rgbToLab;
};
// Indexed by mode - 1. In each pair both arrays are set or both are null, so the code tests
// `labToRgb` alone to learn whether a pair is there.
_labpair pairs[2];
// Both active pointers borrow from `pairs` and own nothing, so whatever frees or replaces a pair
// must set them again.
const uint8_t* activeLabToRgb = nullptr;
const uint8_t* activeRgbToLab = nullptr;
// Set by `useMode` and cleared by `releaseTables`. Activating a pair by another route leaves it
// alone, so tables can be active while the mode is still 0.
int currentMode = 0;

// Rounds to nearest: 127.5 gives 128. The negated test also sends NaN to 0, and the 255 test comes
// before the cast because converting an out-of-range float to a byte is undefined.
uint8_t toByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(v + 0.5);
}

// Offset of a three-byte entry, the first component varying slowest: (1, 2, 3) is entry 66051,
// offset 198153. The largest entry starts at 50331645, three bytes before the end of the table.
size_t entryOf(int c0, int c1, int c2) { return (size_t(c0) << 16 | size_t(c1) << 8 | size_t(c2)) * 3; }

// ---- Conversion -------------------------------------------------------------------

// The canvas program's steps, in its single precision, so the tables and
// the screen agree.
constexpr float kWhiteX = 0.95047f, kWhiteZ = 1.08883f;
// Compared with the cube of f, not with the input of `labF`, which is why that side needs a
// threshold of its own.
constexpr float kEps = 0.008856f;
// labF's threshold on its input: kEps ^ 1.5.
const float kEpsIn = std::pow(kEps, 1.5f);

float srgbDecode(float c) { return c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f; }
// A colour outside sRGB can arrive here with a negative component. It takes the linear branch, so
// `pow` never gets a negative base, and the result stays negative until a caller clamps it.
float srgbEncode(float c) { return c > 0.0031308f ? 1.055f * std::pow(c, 1 / 2.4f) - 0.055f : 12.92f * c; }

// XYZ (relative to the white point) to the f of one axis: v ^ (1 / 1.5),
// then the cube root above the threshold, in one power.
float labF(float v) {
  // Zero, negative and NaN inputs give the f of black, which makes L exactly the bottom of its
  // range: 116 * 16 / 116 - 16 = 0.
  if (!(v > 0)) return 16.0f / 116;
  if (v > kEpsIn) return std::pow(v, 0.333333f / 1.5f);
  return 7.787f * std::pow(v, 1 / 1.5f) + 16.0f / 116;
}
// The inverse of labF.
float labFInverse(float f) {
  // The cube undoes the cube root, and t * sqrt(t) = t ^ 1.5 undoes the 1 / 1.5 power. A dark L
  // with a far from neutral can push f below 16 / 116, so t is held at 0 before the root, which
  // would otherwise give NaN.
  const float c = f * f * f;
  float t = c > kEps ? c : (f - 16.0f / 116) / 7.787f;
  if (t < 0) t = 0;
  return t * std::sqrt(t);
}

void labFromLinear(float R, float G, float B, float out[3]) {
  const float x = (0.4124f * R + 0.3576f * G + 0.1805f * B) / kWhiteX;
  const float y = 0.2126f * R + 0.7152f * G + 0.0722f * B;
  const float z = (0.0193f * R + 0.1192f * G + 0.9505f * B) / kWhiteZ;
  const float fx = labF(x), fy = labF(y), fz = labF(z);
  // L runs 0..100 before the factor 2.55 stretches it to 0..255, while a and b are only shifted so
  // that neutral sits at 128. White has all three f near 1 and gives about (255, 128, 128).
  out[0] = 2.55f * (116 * fy - 16);
  out[1] = 500 * (fx - fy) + 128;
  out[2] = 200 * (fy - fz) + 128;
}

// x, y, z (absolute) to the three sRGB components 0..255, unclamped.
void rgbFromXyz(float x, float y, float z, float out[3]) {
  // Only z is capped, at the white point's value; x and y pass as they are.
  z = std::min(z, kWhiteZ);
  const float R = 3.2406f * x - 1.5372f * y - 0.4986f * z;
  const float G = -0.9689f * x + 1.8758f * y + 0.0415f * z;
  const float B = 0.0557f * x - 0.2040f * y + 1.0570f * z;
  out[0] = srgbEncode(R) * 255;
  out[1] = srgbEncode(G) * 255;
  out[2] = srgbEncode(B) * 255;
}

// L 0..255 goes back to 0..100 and then to f: 255 gives 1, and 0 gives 16 / 116, the value `labF`
// returns for black.
float fyOfL(float L) { return (L * 100 / 255 + 16) / 116; }

// ---- Tables -----------------------------------------------------------------------

// What the pool's workers fill: the table and one precomputed axis each.
struct _buildjob {
  uint8_t* labToRgb = nullptr;
  uint8_t* rgbToLab = nullptr;
  float linear[256];          // sRGB byte to linear
  float yOfL[256];            // L byte to y
  // x depends on L and a alone, and z on L and b alone. Two tables of 65536 entries therefore
  // replace powers and roots that would otherwise run for all 16.7 million entries.
  std::vector<float> xOfLa;   // (L, a) to x
  std::vector<float> zOfLb;   // (L, b) to z
};
// A job body receives only the worker's number, so the workers find their data here. It is set
// only while `buildTables` holds the pool.
_buildjob* building = nullptr;

// Worker k's share of the 256 first components of both tables.
void buildShare(int k) {
  const _jobshare s = jobShare(256, k);
  const _buildjob& j = *building;
  for (int c0 = s.from; c0 < s.to; ++c0) {
    // Both pointers start at the slice of `c0` and advance three bytes per inner step, so the
    // loops must keep the index order of `entryOf`. Workers write whole slices of their own and
    // need no lock.
    uint8_t* fwd = j.rgbToLab + entryOf(c0, 0, 0);
    uint8_t* back = j.labToRgb + entryOf(c0, 0, 0);
    for (int c1 = 0; c1 < 256; ++c1) {
      for (int c2 = 0; c2 < 256; ++c2) {
        float o[3];
        // The same three numbers serve twice: as R, G, B for this table and as L, a, b for the
        // other one below.
        labFromLinear(j.linear[c0], j.linear[c1], j.linear[c2], o);
        *fwd++ = toByte(o[0]), *fwd++ = toByte(o[1]), *fwd++ = toByte(o[2]);
        rgbFromXyz(j.xOfLa[size_t(c0) << 8 | size_t(c1)], j.yOfL[c0],
                   j.zOfLb[size_t(c0) << 8 | size_t(c2)], o);
        *back++ = toByte(o[0]), *back++ = toByte(o[1]), *back++ = toByte(o[2]);
      }
    }
  }
}

void buildTables(uint8_t* labToRgb, uint8_t* rgbToLab) {
  // Lives on this stack while the workers read it, so the build relies on `make` returning only
  // after the last share is done.
  _buildjob j;
  j.labToRgb = labToRgb, j.rgbToLab = rgbToLab;
  for (int i = 0; i < 256; ++i) {
    j.linear[i] = srgbDecode(float(i) / 255);
    j.yOfL[i] = labFInverse(fyOfL(float(i)));
  }
  j.xOfLa.resize(65536);
  j.zOfLb.resize(65536);
  for (int L = 0; L < 256; ++L)
    for (int c = 0; c < 256; ++c) {
      const float fy = fyOfL(float(L));
      // Inverts the a and b formulas of `labFromLinear`: a = 178 is 50 above neutral, so fx = fy +
      // 50 / 500. For b the sign turns, because there fz is subtracted from fy.
      j.xOfLa[size_t(L) << 8 | size_t(c)] = labFInverse(fy + float(c - 128) / 500) * kWhiteX;
      j.zOfLb[size_t(L) << 8 | size_t(c)] = labFInverse(fy - float(c - 128) / 200) * kWhiteZ;
    }
  // The pool has no spare job number: while the pool is held, this body
  // borrows slot 14 (a colour adjustment's, which cannot run meanwhile).
  constexpr int kJob = 14;
  auto hold = mthr.reserve();
  building = &j;
  // The borrowed slot gets its own body back, and `building` is cleared, before `hold` goes out of
  // scope. Another job must not find `buildShare` in that slot.
  const _jobbody saved = jobTable.body[kJob];
  jobTable.body[kJob] = buildShare;
  mthr.make(kJob);
  jobTable.body[kJob] = saved;
  building = nullptr;
}

// ---- Cache files ------------------------------------------------------------------

bool readCache(const std::wstring& path, uint8_t* labToRgb, uint8_t* rgbToLab) {
  if (path.empty()) return false;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  // The exact size is checked before any table byte is read, so a cut-off or overlong file leaves
  // both buffers as they were.
  bool ok = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == long(kLabCacheBytes) &&
            std::fseek(f, 0, SEEK_SET) == 0;
  int32_t version = 0;
  ok = ok && std::fread(&version, 4, 1, f) == 1 && version == kLabCacheVersion;
  // The order must match `writeCache`. A read that fails here can leave the buffers half filled;
  // `selectPair` then builds over them and `loadPair` discards them.
  ok = ok && std::fread(labToRgb, 1, kLabTableBytes, f) == kLabTableBytes &&
       std::fread(rgbToLab, 1, kLabTableBytes, f) == kLabTableBytes;
  std::fclose(f);
  return ok;
}

void writeCache(const std::wstring& path, const uint8_t* labToRgb, const uint8_t* rgbToLab) {
  if (path.empty()) return;
  // Nothing is reported when the file cannot be written: the tables are
  // built again next time.
  saveThroughTemporary(path, [&](FILE* f) {
    const int32_t version = kLabCacheVersion;
    return std::fwrite(&version, 4, 1, f) == 1 &&
           std::fwrite(labToRgb, 1, kLabTableBytes, f) == kLabTableBytes &&
           std::fwrite(rgbToLab, 1, kLabTableBytes, f) == kLabTableBytes;
  });
}

// Gives both arrays or neither. A lone `labToRgb` would make `selectPair` take the pair for
// complete.
bool allocate(_labpair& p) {
  if (p.labToRgb) return true;
  p.labToRgb.reset(new (std::nothrow) uint8_t[kLabTableBytes]);
  p.rgbToLab.reset(new (std::nothrow) uint8_t[kLabTableBytes]);
  if (p.labToRgb && p.rgbToLab) return true;
  p.labToRgb.reset();
  p.rgbToLab.reset();
  return false;
}

// Mode 1 or 2: makes the pair active, loading or building it first.
bool selectPair(int mode) {
  _labpair& p = pairs[mode - 1];
  // A pair already in memory is neither read nor built again, so switching between modes 1 and 2
  // later only moves the two pointers.
  if (!p.labToRgb) {
    if (!allocate(p)) return false;
    const std::wstring path = _mlab::cacheFile(mode);
    if (!readCache(path, p.labToRgb.get(), p.rgbToLab.get())) {
      buildTables(p.labToRgb.get(), p.rgbToLab.get());
      writeCache(path, p.labToRgb.get(), p.rgbToLab.get());
    }
  }
  activeLabToRgb = p.labToRgb.get();
  activeRgbToLab = p.rgbToLab.get();
  return true;
}

// Only loads: true when the file held a whole pair.
bool loadPair(int mode) {
  const std::wstring path = _mlab::cacheFile(mode);
  // The file is read into a separate pair, so a failed load leaves the present tables and active
  // pointers in use. The price is a second pair in memory until the function ends.
  _labpair fresh;
  if (!allocate(fresh) || !readCache(path, fresh.labToRgb.get(), fresh.rgbToLab.get())) return false;
  // The move frees the mode's former arrays, which may be the active ones, so both pointers are
  // set again at once.
  pairs[mode - 1] = std::move(fresh);
  activeLabToRgb = pairs[mode - 1].labToRgb.get();
  activeRgbToLab = pairs[mode - 1].rgbToLab.get();
  return true;
}

// Lookups before any LAB document made a pair active still convert.
const uint8_t* forward() {
  // When allocation fails this still returns null, and the next call tries again. Callers must
  // accept a null table.
  if (!activeRgbToLab) selectPair(1);
  return activeRgbToLab;
}
const uint8_t* backward() {
  if (!activeLabToRgb) selectPair(1);
  return activeLabToRgb;
}

}  // namespace

// After the tables it frees, so it is destroyed before them.
_mlab mlab;

_mlab::~_mlab() { releaseTables(); }

// ---- Tables -----------------------------------------------------------------------

std::wstring _mlab::cacheFile(int mode) {
  // Without a profile path the name is empty, which `readCache` and `writeCache` take as no cache:
  // the tables are then built in memory only.
  if (profilePath[0] == 0) return {};
  // No separator is added, so `profilePath` must already end with one.
  return std::wstring(profilePath) + (mode == 2 ? L"Data/cvdctables.dat" : L"Data/ctables.dat");
}

void _mlab::createTables_LAB() { selectPair(1); }
void _mlab::createTables_CvdLAB() { selectPair(2); }

void _mlab::useMode(int colorMode) {
  if (colorMode == 1 || colorMode == 2) {
    selectPair(colorMode);
    currentMode = colorMode;
  } else {
    // The active pair stays allocated and active, so LAB colours can still be converted after a
    // switch to an RGB document.
    currentMode = 0;
  }
}

bool _mlab::currentIsLab() { return currentMode != 0; }

bool _mlab::loadLABtables() { return loadPair(1); }
bool _mlab::loadCvdLABtables() { return loadPair(2); }

bool _mlab::haveTables() { return forward() && backward(); }

void _mlab::releaseTables() {
  // Any table pointer a caller still holds dangles from here on. A later lookup loads or builds
  // mode 1 afresh.
  for (_labpair& p : pairs) p = {};
  activeLabToRgb = activeRgbToLab = nullptr;
  currentMode = 0;
}

// ---- Direct conversions ---------------------------------------------------------------

void _mlab::rgbToLabExact(float r, float g, float b, float out[3]) {
  labFromLinear(srgbDecode(r / 255), srgbDecode(g / 255), srgbDecode(b / 255), out);
}

void _mlab::labToRgbExact(float L, float a, float b, float out[3]) {
  const float fy = fyOfL(L);
  rgbFromXyz(labFInverse(fy + (a - 128) / 500) * kWhiteX, labFInverse(fy),
             labFInverse(fy - (b - 128) / 200) * kWhiteZ, out);
}

void _mlab::R_G_B_255_2_L_A_B_255(int r, int g, int b, uint8_t* L, uint8_t* a, uint8_t* bLab) {
  float o[3];
  rgbToLabExact(float(std::clamp(r, 0, 255)), float(std::clamp(g, 0, 255)), float(std::clamp(b, 0, 255)), o);
  *L = toByte(o[0]), *a = toByte(o[1]), *bLab = toByte(o[2]);
}

void _mlab::L_A_B_255_2_R_G_B_255(double L, double a, double bLab, uint8_t* r, uint8_t* g,
                                  uint8_t* b) {
  float o[3];
  labToRgbExact(std::clamp(float(L), 0.0f, 255.0f), std::clamp(float(a), 0.0f, 255.0f),
                std::clamp(float(bLab), 0.0f, 255.0f), o);
  *r = toByte(o[0]), *g = toByte(o[1]), *b = toByte(o[2]);
}

void _mlab::RGB2LAB(_rgbaf rgb255, _rgbaf* out) {
  uint8_t L, a, b;
  // The casts drop the fraction, so 200.9 is converted as 200.
  R_G_B_255_2_L_A_B_255(int(rgb255.r), int(rgb255.g), int(rgb255.b), &L, &a, &b);
  *out = {float(L), float(a), float(b), rgb255.a};
}

void _mlab::LAB2RGB(_rgbaf lab255, _rgbaf* out) {
  uint8_t r, g, b;
  L_A_B_255_2_R_G_B_255(lab255.r, lab255.g, lab255.b, &r, &g, &b);
  *out = {r / 255.0f, g / 255.0f, b / 255.0f, lab255.a};
}

// ---- Lookups ---------------------------------------------------------------------

namespace {

// Truncates where `toByte` rounds: 254.9 gives 254. NaN fails the first comparison and gives 0.
uint8_t clampByte(float v) { return v > 0 ? (v < 255 ? uint8_t(int(v)) : 255) : 0; }

void lookup(const uint8_t* t, uint8_t* p) {
  // Without a table the colour passes through unchanged.
  if (!t) return;
  // The entry is located before `p` is overwritten, which is what makes the conversion in place
  // work.
  const uint8_t* e = t + entryOf(p[0], p[1], p[2]);
  p[0] = e[0], p[1] = e[1], p[2] = e[2];
}

}  // namespace

void _mlab::RGB2LAB_table(uint8_t r, uint8_t g, uint8_t b, uint8_t* L, uint8_t* a, uint8_t* bLab) {
  uint8_t p[3] = {r, g, b};
  lookup(forward(), p);
  *L = p[0], *a = p[1], *bLab = p[2];
}

void _mlab::RGB2LAB_table(_rgba col, _rgba* out) {
  uint8_t p[3] = {col.r, col.g, col.b};
  lookup(forward(), p);
  *out = {p[0], p[1], p[2], col.a};
}

void _mlab::RGB2LAB_table(uint8_t* pixel) { lookup(forward(), pixel); }

void _mlab::LAB2RGB_table(_rgba col, _rgba* out) {
  uint8_t p[3] = {col.r, col.g, col.b};
  lookup(backward(), p);
  *out = {p[0], p[1], p[2], col.a};
}

void _mlab::LAB2RGB_table(uint8_t* pixel) { lookup(backward(), pixel); }

void _mlab::LAB2RGB_table(_rgbaf lab255, _rgbaf* out) {
  _rgbaf o;
  LAB2RGB_table_bezdiv(lab255, &o);
  *out = {o.r / 255, o.g / 255, o.b / 255, lab255.a};
}

void _mlab::LAB2RGB_table_bezdiv(_rgbaf lab255, _rgbaf* out) {
  uint8_t p[3] = {clampByte(lab255.r), clampByte(lab255.g), clampByte(lab255.b)};
  lookup(backward(), p);
  *out = {float(p[0]), float(p[1]), float(p[2]), lab255.a};
}

void _mlab::convertGrad(_rgbaf* c) {
  // A stop is reduced to bytes by truncation, 0.5 becoming 127, so the stored result is always a
  // multiple of 1 / 255.
  uint8_t p[3] = {clampByte(c->r * 255), clampByte(c->g * 255), clampByte(c->b * 255)};
  lookup(forward(), p);
  c->r = p[0] / 255.0f, c->g = p[1] / 255.0f, c->b = p[2] / 255.0f;
}

void _mlab::convertLABbufferToRGB(int w, int h, const uint8_t* lab, uint8_t* rgb) {
  if (w <= 0 || h <= 0 || !lab || !rgb) return;
  // Fetched once for the whole buffer, since the first call may have to load or build the tables.
  const uint8_t* t = backward();
  // Widened before multiplying, so a large canvas does not overflow int.
  const size_t n = size_t(w) * size_t(h);
  for (size_t i = 0; i < n; ++i, lab += 4, rgb += 4) {
    if (t) {
      // Each pixel's entry is found before its output is written, so `lab` and `rgb` may be the
      // same buffer.
      const uint8_t* e = t + entryOf(lab[0], lab[1], lab[2]);
      rgb[0] = e[0], rgb[1] = e[1], rgb[2] = e[2];
    } else {
      rgb[0] = lab[0], rgb[1] = lab[1], rgb[2] = lab[2];
    }
    rgb[3] = lab[3];
  }
}

void _mlab::paintWnds(_rgbaf* out) {
  if (currentIsLab()) {
    LAB2RGB_table(maincolor, out);
  } else {
    *out = {maincolor.r / 255, maincolor.g / 255, maincolor.b / 255, maincolor.a / 255};
  }
}

void _mlab::paintWnds(_rgba* out) {
  if (currentIsLab()) {
    LAB2RGB_table(_rgba{clampByte(maincolor.r), clampByte(maincolor.g), clampByte(maincolor.b), 255}, out);
    out->a = 255;
  } else {
    *out = {uint8_t(int(maincolor.r)), uint8_t(int(maincolor.g)), uint8_t(int(maincolor.b)),
            uint8_t(int(maincolor.a))};
  }
}

// ---- Picker coordinates ------------------------------------------------------------

void _mlab::LAB255toHSBcoords(int L, int a, int b, _hsb* out) {
  // The larger of the two distances is used, so lines of equal saturation are squares around
  // neutral. Each side of the square takes 90 degrees: (a, b) = (255, 255) is hue 0, (128, 255) is
  // 45, (0, 128) is 135 and (128, 0) is 225.
  const int da = std::abs(a - 128), db = std::abs(b - 128);
  const int m = std::max(da, db);
  out->s = float(m) / 128;
  out->b = float(L) / 255;
  const float e = float(2 * m);
  // A neutral colour has no hue and would divide by zero. Saturation and brightness are already
  // written by then.
  if (e == 0) return;
  if (b > 128 && da <= db)
    out->h = 90 * float(b - a) / e;
  else if (a <= 128 && da >= db)
    out->h = 90 + 90 * (1 - float(b - a) / e);
  else if (b <= 128 && da <= db)
    out->h = 180 + 90 * float(a - b) / e;
  else
    out->h = 270 + 90 * (1 - float(a - b) / e);
}

void _mlab::HSBcoords2LAB255(float hue, float u, float v, _rgba* out) {
  // One side of the square, 255 steps, per 90 degrees: hue 45 gives a = 127, b = 255. The hue must
  // lie in 0..360, or the byte casts below go out of range.
  const float k = 255.0f / 90;
  uint8_t a, b;
  if (hue < 90)
    a = uint8_t(int(255 - k * hue)), b = 255;
  else if (hue < 180)
    a = 0, b = uint8_t(int(255 - k * (hue - 90)));
  else if (hue < 270)
    a = uint8_t(int(k * (hue - 180))), b = 0;
  else
    a = 255, b = uint8_t(int(k * (hue - 270)));
  // Bilinear weights of the four corners: white, border colour, border colour at L 0, and black.
  // They sum to 1. With u = 1 and v = 0.5 the two border corners get 0.5 each, so L is 127.5,
  // rounded to 128, and a and b are the border's own.
  const float wW = (1 - u) * (1 - v), wB = u * (1 - v), wD = u * v, wK = (1 - u) * v;
  const float L = 255 * wW + 255 * wB;
  const float A = 128 * wW + a * wB + a * wD + 128 * wK;
  const float B = 128 * wW + b * wB + b * wD + 128 * wK;
  *out = {clampByte(L + 0.5f), clampByte(A + 0.5f), clampByte(B + 0.5f), 255};
}

void _mlab::triangleCoords(_vec2d A, _vec2d B, _vec2d T, _vec2d P, float* u, float* v) {
  const double ab = std::hypot(B.x - A.x, B.y - A.y);
  if (ab <= 0) {
    *u = *v = 0;
    return;
  }
  // The line from P along A-B meets edge T-B at I = T + w (B - T).
  const double dx = (B.x - A.x) / ab, dy = (B.y - A.y) / ab;
  const double ex = B.x - T.x, ey = B.y - T.y;
  // The cross product of the A-B direction and edge T-B. It is zero when the two are parallel, as
  // in a flattened triangle; w then stays 0 and v becomes 1.
  const double den = dx * ey - dy * ex;
  double w = 0;
  if (std::fabs(den) > 1e-12) w = (dx * (P.y - T.y) - dy * (P.x - T.x)) / den;
  const double ti = std::fabs(w) * std::hypot(ex, ey);
  const double fv = std::clamp(1 - ti / ab, 0.0, 1.0);
  // Q and R are the ends of the row at this v, on edges A-T and B-T, and u is the share of Q-R
  // that lies before P.
  const double qx = A.x + fv * (T.x - A.x), qy = A.y + fv * (T.y - A.y);
  const double rx = B.x + fv * (T.x - B.x), ry = B.y + fv * (T.y - B.y);
  const double qr = std::hypot(rx - qx, ry - qy);
  // At T the row shrinks to a point and u has no meaning, so it is 0.
  const double fu = qr > 1e-9 ? std::hypot(P.x - qx, P.y - qy) / qr : 0;
  *u = float(std::clamp(fu, 0.0, 1.0));
  *v = float(fv);
}

_rgbaf _mlab::ringColour(float hue) {
  _rgba lab, rgb;
  HSBcoords2LAB255(hue, 1, 0.5f, &lab);
  // Goes through the active pair, so the ring follows the mode whose tables are in use.
  LAB2RGB_table(lab, &rgb);
  return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1};
}

// ---- A document's colour mode changes -----------------------------------------------

void _mlab::changeMaincolor(int oldMode, int newMode) {
  // A change from one LAB mode to the other sets neither flag, so the painting colours keep their
  // bytes.
  const bool fromRgb = oldMode == 0 && newMode != 0, toRgb = oldMode != 0 && newMode == 0;
  if (fromRgb) {
    // The same colours in LAB bytes, so a switch of documents keeps what
    // the artist paints with.
    for (_rgbaf* c : {&maincolor, &secondcolor, &prevcolor}) {
      _rgba lab;
      // Uses whichever pair is active; this function selects none, so the new mode's pair must be
      // active before the call. Only r, g and b are written back, and the alpha of each colour
      // stays.
      RGB2LAB_table(_rgba{clampByte(c->r), clampByte(c->g), clampByte(c->b), 255}, &lab);
      c->r = lab.r, c->g = lab.g, c->b = lab.b;
    }
  } else if (toRgb) {
    for (_rgbaf* c : {&maincolor, &secondcolor, &prevcolor}) {
      _rgbaf o;
      // The undivided variant is needed because the painting colours are kept in 0..255. It copies
      // alpha, so the whole struct can be assigned.
      LAB2RGB_table_bezdiv(*c, &o);
      *c = o;
    }
  }
  // Runs after the conversion, so the hook sees `maincolor` already in the new mode. It is skipped
  // when the mode did not change, which is why `retexture` is always true here.
  if (afterModeChange && oldMode != newMode) afterModeChange(newMode, true);
}
