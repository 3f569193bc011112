// Animation frames: which layers and folders count as frames, stepping
// between them, the onion-skin opacities and the options file.
#include "document/anim_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/redraw.h"

// Treats a document's stacking order as a sequence of frames, under one shared set of options that
// the frame tests, the stepping and the opacities all read. A step chooses a target frame, makes a
// layer of it current if needed, then enters solo view, or isolate view when onionBelow is not 0.
// onionOpac walks outwards with the same search functions, so both agree on what a frame is. In
// folder mode it measures from solo.animFrame, which an isolate step sets beforehand. The options
// are stored as bytes at fixed offsets and checked field by field when read back.
_animsteps animsteps;

// ---- The options file ----------------------------------------------------------

namespace {

// Shifting the unsigned form keeps negative values well defined; 248 is written as the bytes 248,
// 0, 0, 0.
void putI32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A little-endian value at `at` when the bytes hold it.
bool getI32(const uint8_t* data, size_t size, size_t at, int32_t& v) {
  // On failure v keeps its old value. In a full 30-byte file the last offset that passes is 26.
  if (at + 4 > size) return false;
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(data[at + size_t(i)]) << (8 * i);
  v = int32_t(u);
  return true;
}

bool isRate(int32_t v) { return std::find(std::begin(_animsteps::kRates), std::end(_animsteps::kRates), v) != std::end(_animsteps::kRates); }

}  // namespace

// The order here fixes the offsets fromBytes reads: 0, 4, 5, 9, 13, 17, 18, 22 and 26. Seven
// 4-byte values and two single bytes make up the 30, so a change to either function needs the same
// change in the other.
std::vector<uint8_t> _animsteps::bytes() const {
  std::vector<uint8_t> out;
  putI32(out, kVersion);
  out.push_back(framesAreFolders);
  putI32(out, nameFilter);
  putI32(out, layerChoice);
  putI32(out, lockRule);
  out.push_back(stepMarker);
  putI32(out, onionBelow);
  putI32(out, onionAbove);
  putI32(out, stepsPerSecond);
  return out;
}

void _animsteps::fromBytes(const uint8_t* data, size_t size) {
  int32_t version = 0;
  if (!data || !getI32(data, size, 0, version) || version != kVersion) return;
  // Starting from defaults means a short file or a bad value does not leave an earlier setting in
  // place: a stored onionBelow of 9 ends as 0.
  const _animsteps defaults;
  *this = defaults;
  // Each field is taken when present and one of the values offered.
  auto field = [&](size_t at, int32_t lo, int32_t hi, int32_t& out) {
    int32_t v = 0;
    if (getI32(data, size, at, v) && v >= lo && v <= hi) out = v;
  };
  if (size > 4 && data[4] <= 1) framesAreFolders = data[4];
  field(5, 0, 1, nameFilter);
  field(9, 0, 2, layerChoice);
  field(13, 0, 2, lockRule);
  // The step marker belongs to a running step: it is never read back raised.
  field(18, 0, kMaxOnion, onionBelow);
  field(22, 0, kMaxOnion, onionAbove);
  int32_t rate = 0;
  // Rates are checked against the list, not a range, so 7 is refused although it lies between 3
  // and 60.
  if (getI32(data, size, 26, rate) && isRate(rate)) stepsPerSecond = rate;
}

bool _animsteps::saveTo(const std::wstring& path) const { return writeFileThroughTemporary(path, bytes()); }

void _animsteps::loadFrom(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return;
  uint8_t buf[kFileBytes + 1];
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  fromBytes(buf, std::min(n, kFileBytes));
}

void _animsteps::Save() const {
  if (appPath(L"Data/anopt.dat")) saveTo(strPath);
}

void _animsteps::Load() {
  if (appPath(L"Data/anopt.dat")) loadFrom(strPath);
}

// ---- Frames ------------------------------------------------------------------

namespace {

// Tests that the slot exists and its layer has a place in the stack. Callers need this before they
// use the slot as an index or ask for its position.
bool live(const _DOCUMENT& d, int slot) {
  return slot >= 0 && slot < kLayerSlots && d.layers[slot].arrange >= 0 && d.layers[slot].arrange < d.layersCount;
}

int position(const _DOCUMENT& d, int slot) { return d.layers[slot].arrange; }

// A case-sensitive search anywhere in the name: "animal" matches, "Anim 1" does not.
bool hasAnim(const _layer& l) { return l.name.find(L"anim") != std::wstring::npos; }

bool lockedOut(const _layer& l) {
  return (animsteps.lockRule == 1 && l.name.find(L"lock") != std::wstring::npos) ||
         (animsteps.lockRule == 2 && l.locked);
}

bool frameLayer(const _DOCUMENT& d, int s, int from) {
  if (s == kNoLayer || s == from) return false;
  const _layer& l = d.layers[s];
  if (l.isFolder || l.isMask) return false;
  if (animsteps.nameFilter == 1 && !hasAnim(l)) return false;
  return !lockedOut(l);
}

// Folders nested in the starting folder are part of that frame, so they are not frames of their
// own here. The lock rule is not applied to folders.
bool frameFolder(const _DOCUMENT& d, int f, int from) {
  if (f == kNoLayer || f == from || !d.layers[f].isFolder) return false;
  if (live(d, from) && d.layers[from].isFolder && d.layerInFolder(f, from)) return false;
  return animsteps.nameFilter != 1 || hasAnim(d.layers[f]);
}

bool inside(const _DOCUMENT& d, int s, int folder) {
  return live(d, s) && live(d, folder) && d.layers[folder].isFolder && d.layerInFolder(s, folder);
}

}  // namespace

// Searches up to the top, then from the bottom to just below the start. From position 3 of five
// the order is 4, 0, 1, 2; a lone frame layer therefore gets -1, not itself.
int animFindUpperLayer(const _DOCUMENT& d, int S) {
  if (!live(d, S)) return -1;
  const int p = position(d, S);
  for (int a = p + 1; a < d.layersCount; ++a)
    if (frameLayer(d, d.findId(a), S)) return d.findId(a);
  for (int a = 0; a < p; ++a)
    if (frameLayer(d, d.findId(a), S)) return d.findId(a);
  return -1;
}

int animFindLowerLayer(const _DOCUMENT& d, int S) {
  if (!live(d, S)) return -1;
  const int p = position(d, S);
  for (int a = p - 1; a >= 0; --a)
    if (frameLayer(d, d.findId(a), S)) return d.findId(a);
  for (int a = d.layersCount - 1; a > p; --a)
    if (frameLayer(d, d.findId(a), S)) return d.findId(a);
  return -1;
}

// Stops at the top of the stack; makeAnimStep does its own wrapping, and onionOpac needs the
// search to end there.
int animFindUpperFold(const _DOCUMENT& d, int F) {
  if (!live(d, F)) return -1;
  for (int a = position(d, F) + 1; a < d.layersCount; ++a)
    if (frameFolder(d, d.findId(a), F)) return d.findId(a);
  return -1;
}

int animFindLowerFold(const _DOCUMENT& d, int F) {
  if (!live(d, F)) return -1;
  for (int a = position(d, F) - 1; a >= 0; --a)
    if (frameFolder(d, d.findId(a), F)) return d.findId(a);
  return -1;
}

namespace {

// The frame folder the current layer belongs to, or -1.
int currentFolderFrame(const _DOCUMENT& d) {
  const int cur = d.currentLayer;
  const _layer* L = d.layers;
  int f = L[cur].isFolder ? cur : L[cur].parent;
  auto search = [&] {
    int g = animFindUpperFold(d, cur);
    if (g == -1) g = animFindLowerFold(d, cur);
    return g;
  };
  // A current layer outside any folder borrows the nearest frame folder, looking upwards first.
  if (!live(d, f)) f = search();
  if (f == -1) return -1;
  if (animsteps.nameFilter == 1 && !hasAnim(L[f])) f = search();
  return f;
}

// The layer of folder T that becomes current, by the layer choice.
int chooseInFolder(const _DOCUMENT& d, int T, int F0) {
  const int cur = d.currentLayer;
  const int pt = position(d, T), pf = position(d, F0), pc = position(d, cur);
  int r = kNoLayer;
  switch (animsteps.layerChoice) {
    // Members lie below their folder. With the old folder at 5, the current layer at 3 and the new
    // folder at 9, this gives 9 - 2 = 7.
    case 0: r = d.findId(pt - (pf - pc)); break;
    // Counts from the lowest member instead. An old folder at 5 with four members starts at 1, so
    // a current layer at 3 is two above it; a new folder at 9 with three members starts at 6,
    // which gives 8.
    case 1: r = d.findId(pt - d.numLayersInFolder(T) + pc - (pf - d.numLayersInFolder(F0))); break;
    case 2:
      for (int a = pt - 1; a >= 0; --a) {
        const int s = d.findId(a);
        if (!inside(d, s, T)) break;
        if (d.layers[s].name == d.layers[cur].name) {
          r = s;
          break;
        }
      }
      break;
    default: break;
  }
  // A position that falls outside the new folder, as when it has fewer members, selects the folder
  // itself.
  return r == kNoLayer || !inside(d, r, T) ? T : r;
}

}  // namespace

void makeAnimStep(_DOCUMENT& d, bool up) {
  if (!d.layers || !live(d, d.currentLayer)) return;
  _sololayer& solo = d.solo;
  const int rate = std::max(animsteps.stepsPerSecond, 1);
  // At 12 steps a second, calls less than 1/12 second after the last reset do nothing. The max
  // above keeps a rate of 0 from dividing by zero.
  if (solo.animTimer < 1.0f / float(rate)) return;
  if (d.quickMask.on) return;
  solo.animTimer = 0;
  // onionBelow alone decides the view: with it at 0, frames show in solo view even if onionAbove
  // is set.
  const bool isolate = animsteps.onionBelow != 0;
  const bool folders = animsteps.framesAreFolders == 1;
  int T = -1, R = -1;
  if (!folders) {
    T = up ? animFindUpperLayer(d, d.currentLayer) : animFindLowerLayer(d, d.currentLayer);
    if (T == -1) return;
    R = T;
  } else {
    const int F0 = currentFolderFrame(d);
    if (F0 == -1) return;
    const bool viewOn = isolate ? solo.isolateOn : solo.soloOn;
    // When the view is off or the current frame is hidden, the first step shows that frame instead
    // of moving past it.
    if (!viewOn || !d.layers[F0].visible) {
      T = F0;
    } else if (up) {
      int start = position(d, F0) + 1;
      // With no frame folder above, the scan restarts at the bottom. F0 itself is never accepted,
      // so a single frame folder leaves T at -1.
      if (animFindUpperFold(d, F0) == -1 || start >= d.layersCount) start = 0;
      for (int a = start; a < d.layersCount && T == -1; ++a)
        if (frameFolder(d, d.findId(a), F0)) T = d.findId(a);
    } else {
      int start = position(d, F0) - 1;
      if (animFindLowerFold(d, F0) == -1 || position(d, F0) == 0) start = d.layersCount - 1;
      for (int a = start; a >= 0 && T == -1; --a)
        if (frameFolder(d, d.findId(a), F0)) T = d.findId(a);
    }
    if (T == -1) return;
    R = T == F0 ? d.currentLayer : chooseInFolder(d, T, F0);
  }

  if (R != d.currentLayer) {
    // Called before the document switches, while currentLayer still names the old layer.
    d.ctrlz.changeLayer(R);
    d.changeLayer(R);
  }
  d.rebuildUnder = 0;
  d.rebuildRefresh = 0;

  if (!isolate) {
    // Raised only around this call, so showAnimLockedLayers has no effect at other times.
    animsteps.stepMarker = 1;
    solo.enterToSolo(T);
    animsteps.stepMarker = 0;
  } else {
    noteLayerCommand(cd, {kLayerOpIsolate});
    solo.isolateOn = 0;
    // Set before entering the view, because onionOpac takes its centre from it in folder mode.
    solo.animFrame = T;
    solo.enterToIsolate(T, true, !folders);
    solo.calcOnChangeLayerIso(true);
  }
  markWndDirty(9);
}

void showAnimLockedLayers(_DOCUMENT& d) {
  if (!animsteps.stepMarker) return;
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s != kNoLayer && lockedOut(d.layers[s])) d.layers[s].visible = 1;
  }
}

// ---- Onion skin ----------------------------------------------------------------

float onionOpac(const _DOCUMENT& d, int slot, float base) {
  if (!live(d, slot)) return 0.0f;
  const _layer& l = d.layers[slot];
  if (lockedOut(l)) return 1.0f;
  const int below = std::clamp(animsteps.onionBelow, 0, _animsteps::kMaxOnion);
  const int above = std::clamp(animsteps.onionAbove, 0, _animsteps::kMaxOnion);
  // The nearest frame has k = 0 and each further one loses base / 2. With n = 3 and base 0.5 the
  // factors are 0.75, 0.5 and 0.25; n = 5 with base 1 is cut from 2.5 to 1.
  auto factor = [&](int n, int k) { return std::min(float(n - k) * base * 0.5f, 1.0f); };
  if (animsteps.framesAreFolders != 1) {
    int prev = d.currentLayer;
    for (int k = 0; k < below; ++k) {
      const int next = animFindLowerLayer(d, prev);
      // The layer search wraps, so a result that is not lower means the bottom was passed. Without
      // this stop, layers at the top would show as earlier frames.
      if (next == -1 || position(d, next) >= position(d, prev)) break;
      if (next == slot) return factor(below, k);
      prev = next;
    }
    prev = d.currentLayer;
    for (int k = 0; k < above; ++k) {
      const int next = animFindUpperLayer(d, prev);
      if (next == -1 || position(d, next) <= position(d, prev)) break;
      if (next == slot) return factor(above, k);
      prev = next;
    }
    return 0.0f;
  }
  if (l.isMask) return 1.0f;
  const int frame = d.solo.animFrame;
  if (!live(d, frame)) return 0.0f;
  if (!d.layers[d.currentLayer].isFolder && inside(d, slot, frame)) return 1.0f;
  const int pf = position(d, frame), pl = position(d, slot);
  int prev = frame;
  for (int k = 0; k < below; ++k) {
    const int next = animFindLowerFold(d, prev);
    // A folder's members lie below it, so a layer above the frame cannot belong to a lower folder.
    if (next == -1 || pl > pf) break;
    if (next == slot || inside(d, slot, next)) return factor(below, k);
    prev = next;
  }
  prev = frame;
  for (int k = 0; k < above; ++k) {
    const int next = animFindUpperFold(d, prev);
    // Members of a folder above that does not enclose the frame lie above the frame too, so
    // anything at or below it is ruled out.
    if (next == -1 || pl <= pf) break;
    if (next == slot || inside(d, slot, next)) return factor(above, k);
    prev = next;
  }
  return 0.0f;
}
