// Brush actions: brush change (`kActionBrushChange`), brush parameter
// (`kActionBrushParam`) and reset to the recorded brush (`kActionBrushReset`),
// written just before each recorded stroke and replayed into the user's brush
// list.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/image_scaling.h"
#include "brush/main_colour.h"
#include "brush/tip_forms.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "script/script.h"
#include "script/script_hooks.h"
#include "ui/redraw.h"

namespace {

// What a parameter number names in the brush.
enum class _pkind : uint8_t { none, real, integer, flag, byte, mode };
// What a replay does besides setting the value.
enum class _prule : uint8_t {
  plain,
  clamp,       // the group's value clamped to [0, its upper bound]
  size,        // fitted to the canvas, clamped to [1, upper bound], through sizeChange
  sizeMin,     // fitted to the canvas
  texScale,    // fitted, clamped, then the texture is rescaled
  bristles,    // clamped, then the bristles are placed again
  texOffsets,  // the random texture offsets back to 0
  tipKind,     // 1 round or 2 tip form
  blendMode,   // 0..26
};

// One row of the parameter table. The kind tells which accessor is filled; the others stay null,
// so code must switch on the kind before calling one. A default row has kind none:
// compareBrushParams gives it no plain value record, and the final table branch of
// play_changeBrushParam skips it.
struct _bparam {
  _pkind kind = _pkind::none;
  _prule rule = _prule::plain;
  float* (*real)(_brushsettings&) = nullptr;
  int32_t* (*integer)(_brushsettings&) = nullptr;
  // Serves two kinds: flag rows treat the byte as yes or no, byte rows keep its exact number.
  uint8_t* (*flag)(_brushsettings&) = nullptr;
  // Filled by CV_VAL alone. It gives replay the whole property, and with it the upper bound to
  // clamp against.
  _property* (*group)(_brushsettings&) = nullptr;
  // A flag kept in a byte with other states (the double-brush byte).
  bool (*get)(const _brushsettings&) = nullptr;
  void (*set)(_brushsettings&, bool) = nullptr;
};

// The member name may be a path such as stab.strength, since it is pasted after "s.". The lambdas
// capture nothing, which is what lets them convert to the plain function pointers of the row.
#define CV_VAL(m, rule)                                                         \
  _bparam {                                                                     \
    _pkind::real, _prule::rule, [](_brushsettings& s) { return &s.m.val; },     \
        nullptr, nullptr, [](_brushsettings& s) { return &s.m; }                \
  }
// Leaves the group null, so a replayed lower value is stored without clamping, whatever rule the
// row carries. The rule still counts for its other effects: number 16 places the bristles again.
#define CV_MIN(m, rule)                                                         \
  _bparam { _pkind::real, _prule::rule, [](_brushsettings& s) { return &s.m.min; } }
#define CV_MAX(m)                                                               \
  _bparam { _pkind::real, _prule::plain, [](_brushsettings& s) { return &s.m.max; } }
// The null before the lambda stands for the real accessor. These initialisers are positional, so a
// new field in the row type must not be placed before existing ones without changing the macros.
#define CV_INT(m, rule)                                                         \
  _bparam { _pkind::integer, _prule::rule, nullptr, [](_brushsettings& s) { return &s.m; } }
#define CV_FLAG(m, rule)                                                        \
  _bparam {                                                                     \
    _pkind::flag, _prule::rule, nullptr, nullptr, [](_brushsettings& s) { return &s.m; } \
  }
// Fills the last two fields, so the state is read and written through functions and not through a
// pointer to the member.
#define CV_MODE(getter, setter)                                                 \
  _bparam {                                                                     \
    _pkind::mode, _prule::plain, nullptr, nullptr, nullptr, nullptr, getter, setter \
  }
// Uses the same accessor slot as a flag row; the kind alone makes the replay keep 0 to 255 instead
// of reducing the value to 0 or 1.
#define CV_BYTE(m, rule)                                                        \
  _bparam {                                                                     \
    _pkind::byte, _prule::rule, nullptr, nullptr, [](_brushsettings& s) { return &s.m; } \
  }

// Parameter numbers 0..79 of the brush-parameter action.
const _bparam kParams[80] = {
    CV_VAL(size, size),                    // 0
    CV_MIN(size, sizeMin),                 // 1
    CV_VAL(colorAmount, clamp),            // 2
    CV_MIN(colorAmount, plain),            // 3
    CV_MAX(spacing),                       // 4
    CV_VAL(spacing, clamp),                // 5
    CV_MIN(spacing, plain),                // 6
    CV_VAL(jitter, clamp),                 // 7
    CV_MIN(jitter, plain),                 // 8
    CV_VAL(jitterCount, clamp),            // 9
    CV_MIN(jitterCount, plain),            // 10
    CV_VAL(angle, clamp),                  // 11
    CV_MIN(angle, plain),                  // 12
    CV_VAL(angleOffset, clamp),            // 13
    CV_MIN(angleOffset, plain),            // 14
    CV_VAL(bristleSize, bristles),         // 15
    CV_MIN(bristleSize, bristles),         // 16
    CV_VAL(opacity, clamp),                // 17
    CV_MIN(opacity, plain),                // 18
    CV_VAL(stab.strength, clamp),          // 19
    CV_MIN(stab.strength, plain),          // 20
    CV_VAL(hale, clamp),                   // 21
    CV_MIN(hale, plain),                   // 22
    CV_VAL(blending, clamp),               // 23
    CV_MIN(blending, plain),               // 24
    CV_VAL(formPack, clamp),               // 25
    CV_MIN(formPack, plain),               // 26
    CV_VAL(hueShift, clamp),               // 27
    CV_MIN(hueShift, plain),               // 28
    CV_VAL(saturationShift, clamp),        // 29
    CV_MIN(saturationShift, plain),        // 30
    CV_VAL(brightnessShift, clamp),        // 31
    CV_MIN(brightnessShift, plain),        // 32
    CV_VAL(textureScale, texScale),        // 33
    CV_MIN(textureScale, plain),           // 34
    CV_VAL(texture, clamp),                // 35
    CV_MIN(texture, plain),                // 36
    CV_VAL(squeeze, clamp),                // 37
    CV_MIN(squeeze, plain),                // 38
    CV_VAL(squeeze2, clamp),               // 39
    CV_MIN(squeeze2, plain),               // 40
    CV_VAL(blur, clamp),                   // 41
    CV_MIN(blur, plain),                   // 42
    CV_VAL(gradientPos, clamp),            // 43
    CV_MIN(gradientPos, plain),            // 44
    CV_VAL(textureContrast, clamp),        // 45
    CV_MIN(textureContrast, plain),        // 46
    CV_VAL(bristleColor, clamp),           // 47
    CV_MIN(bristleColor, plain),           // 48
    CV_VAL(dirtStrength, clamp),           // 49
    CV_INT(gradientMode, plain),           // 50
    CV_FLAG(useGradient, plain),           // 51
    CV_INT(gradientSetting, plain),        // 52
    CV_FLAG(strokeFlags[0], plain),        // 53: the rope stabilizer
    CV_FLAG(strokeFlags[1], plain),        // 54: its anchor
    CV_FLAG(invertMask, plain),            // 55
    CV_FLAG(preserveDirt, plain),          // 56
    CV_FLAG(textureRandomSize, plain),     // 57
    CV_BYTE(textureOffsetMode, texOffsets),  // 58
    CV_FLAG(spacingAbsolute, plain),       // 59
    CV_INT(formColorMode, plain),          // 60
    _bparam{},                             // 61: the partner is kept by the library
    CV_FLAG(textureMirror, plain),         // 62
    CV_FLAG(ownBlend, plain),              // 63: mix with the layer
    CV_FLAG(dirty, plain),                 // 64
    CV_FLAG(jitterBySize, plain),          // 65
    CV_FLAG(jitterRandomDirection, plain), // 66
    _bparam{},                             // 67: texture, by resource id
    CV_FLAG(textureOn, plain),             // 68
    _bparam{},                             // 69: tip form, by resource id
    CV_MODE([](const _brushsettings& s) { return s.doubleOn != kDoubleOff; }, setDoubleMode),  // 70
    CV_FLAG(pickUp, plain),                // 71: pick up the colour under the brush
    CV_INT(tipKind, tipKind),              // 72
    CV_INT(blendMode, blendMode),          // 73
    CV_FLAG(isBristle, plain),             // 74
    CV_FLAG(eraser, plain),                // 75
    _bparam{},                             // 76: colour gradient
    _bparam{},                             // 77: form offset
    CV_MODE(partnerMasks, setPartnerMasks),  // 78: the partner masks the brush
    CV_FLAG(cloneMode, plain),             // 79
};
#undef CV_VAL
#undef CV_MIN
#undef CV_MAX
#undef CV_INT
#undef CV_FLAG
#undef CV_BYTE
#undef CV_MODE

// Turns a setting into the float that goes into the record. Flags and modes become 0 or 1, while
// byte rows keep their number, so a textureOffsetMode of 2 is recorded as 2.
float valueOf(const _bparam& p, _brushsettings& s) {
  switch (p.kind) {
    case _pkind::real:
      return *p.real(s);
    case _pkind::integer:
      return float(*p.integer(s));
    case _pkind::flag:
      return *p.flag(s) ? 1.0f : 0.0f;
    case _pkind::byte:
      return float(*p.flag(s));
    case _pkind::mode:
      return p.get(s) ? 1.0f : 0.0f;
    default:
      return 0;
  }
}

// Compares in the setting's own type and not through valueOf, so large integers are not rounded to
// float first. Flags are compared as yes or no: bytes 1 and 2 count as equal in a flag row but
// differ in a byte row.
bool differs(const _bparam& p, _brushsettings& a, _brushsettings& b) {
  switch (p.kind) {
    case _pkind::real:
      return *p.real(a) != *p.real(b);
    case _pkind::integer:
      return *p.integer(a) != *p.integer(b);
    case _pkind::flag:
      return (*p.flag(a) != 0) != (*p.flag(b) != 0);
    case _pkind::byte:
      return *p.flag(a) != *p.flag(b);
    case _pkind::mode:
      return p.get(a) != p.get(b);
    default:
      return false;
  }
}

// Brings the reference brush up to date after a difference is found. A mode row goes through its
// getter and setter, so it passes on just the yes or no and leaves the finer state to the setter.
void copyValue(const _bparam& p, _brushsettings& from, _brushsettings& to) {
  switch (p.kind) {
    case _pkind::real:
      *p.real(to) = *p.real(from);
      break;
    case _pkind::integer:
      *p.integer(to) = *p.integer(from);
      break;
    case _pkind::flag:
    case _pkind::byte:
      *p.flag(to) = *p.flag(from);
      break;
    case _pkind::mode:
      p.set(to, p.get(from));
      break;
    default:
      break;
  }
}

// The settings of a brush in a copy of its own (no pictures, no library links).
_brush settingsCopy(const _brush& from) {
  _brush b;
  // Assigns only the settings part of the brush. What the full brush type adds stays as
  // constructed, apart from the partner, which is copied explicitly below.
  static_cast<_brushsettings&>(b) = static_cast<const _brushsettings&>(from);
  b.partner = from.partner;
  return b;
}

// Overwrites the settings part and leaves the members that the full brush type adds, so a library
// brush can take recorded settings and remain the same library entry.
void takeSettings(_brush& to, const _brushsettings& from) { static_cast<_brushsettings&>(to) = from; }

// ---- Dynamics controls: 22 recorded settings ----

constexpr int kCtrlValues = 22;

// Numbers run from 1 to 20 and are not checked, so callers must pass a number from kCtrlOrder. The
// order of this array is tied to that list: moving an entry changes which flag an existing record
// sets.
uint8_t* ctrlFlag(_control& c, int n) {
  uint8_t* flags[20] = {&c.off, &c.usePressure, &c.useTiltDirection, &c.useSpeed, &c.useRotation,
                        &c.useTilt, &c.useRandom, &c.useFade, &c.useAfterCorrection,
                        &c.useStrokeDirection, &c.fadeRepeat, &c.fadeByRandom, &c.fadeByPressure,
                        &c.fadeByTilt, &c.fadeMax, &c.fadeBySize, &c.randomPerDab,
                        &c.randomPerStroke, &c.startPressure, &c.usePerspective};
  return flags[n - 1];
}
// Numbers run from 1 to 9, given as positive values; kCtrlOrder holds them negated. It uses 2, 4,
// 6 and 8 of them.
float* ctrlFloat(_control& c, int n) {
  float* floats[9] = {&c.strokeRandom, &c.randomMax, &c.panelA, &c.randomMin, &c.panelB,
                      &c.fadeLength, &c.panelC, &c.storedValue, &c.panelD};
  return floats[n - 1];
}

// The recorded settings in their order: positive numbers are flags, negative
// ones floats, 0 the integer.
constexpr int kCtrlOrder[kCtrlValues] = {9, 19, 3, 1, 8, 13, 12, 11, 14, 0, 2,
                                         -6, -8, -2, -4, 7, 17, 18, 5, 6, 10, 4};

// Reads the setting at place k of the record as a float. Place 0 holds 9, which is the
// useAfterCorrection flag; place 11 holds -6, which is fadeLength; place 9 holds 0, the sourceIcon
// integer.
float ctrlValue(_control& c, int k) {
  const int n = kCtrlOrder[k];
  if (n > 0) return *ctrlFlag(c, n) ? 1.0f : 0.0f;
  if (n < 0) return *ctrlFloat(c, -n);
  return float(c.sourceIcon);
}

// The inverse of ctrlValue over the same order list, so a value written at place k returns to the
// member it was read from. A flag takes any nonzero value as 1.
void setCtrlValue(_control& c, int k, float v) {
  const int n = kCtrlOrder[k];
  if (n > 0) {
    *ctrlFlag(c, n) = v != 0 ? 1 : 0;
  } else if (n < 0) {
    *ctrlFloat(c, -n) = v;
  } else {
    c.sourceIcon = int32_t(v);
  }
}

// Compares the controls in their recorded form, so a difference in a member outside kCtrlOrder
// does not produce a record.
bool ctrlDiffers(_control& a, _control& b) {
  for (int k = 0; k < kCtrlValues; ++k)
    if (ctrlValue(a, k) != ctrlValue(b, k)) return true;
  return false;
}

// ---- Gradient and form offset ----

bool gradientDiffers(const _gradientmini& a, const _gradientmini& b) {
  if (a.count != b.count) return true;
  // The count is clamped before it is used as a loop bound, so a count outside the array's range
  // cannot index past the stops.
  const int n = std::clamp(a.count, 0, _gradientmini::kMaxStops);
  for (int i = 0; i < n; ++i) {
    const _gradstop &x = a.stops[i], &y = b.stops[i];
    // Alpha is left out of the comparison, in step with the record, which stores six values per
    // stop without it.
    if (x.value != y.value || x.r != y.r || x.g != y.g || x.b != y.b || x.pos != y.pos ||
        x.kind != y.kind)
      return true;
  }
  return false;
}

// Copies the bytes instead of casting the pointer, which would break the language's aliasing
// rules. The bit pattern is kept as it is.
float bitsToFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
uint32_t floatToBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Looks at the seven values that can trigger a record. The two spare values are written along with
// them but do not cause a record by themselves.
bool offsetDiffers(const _formsdvig& a, const _formsdvig& b) {
  return a.distance != b.distance || a.flipX != b.flipX || a.flipY != b.flipY ||
         a.affectGradients != b.affectGradients || a.randomFlipX != b.randomFlipX ||
         a.offsetAngle != b.offsetAngle || a.value5 != b.value5;
}

// The order of these nine values is the record format: the replay of number 77 picks them by index
// 0 to 8, so both places must change together.
std::vector<float> offsetValues(const _formsdvig& f) {
  return {f.randomFlipX ? 1.0f : 0.0f, f.affectGradients ? 1.0f : 0.0f, f.flipY ? 1.0f : 0.0f,
          f.flipX ? 1.0f : 0.0f,       f.distance,  f.offsetAngle, f.value5,
          bitsToFloat(floatToBits(f.spare1)), bitsToFloat(floatToBits(f.spare2))};
}

// Records name a texture by its resource id, because a list index holds only for the current order
// of the texture list. An index outside the list gives 0.
int textureResId(int index) {
  return index >= 0 && index < int(texturef.size()) ? texturef[size_t(index)].id : 0;
}
int formResId(int index) {
  return index >= 0 && index < int(brformf.size()) ? brformf[size_t(index)].id : 0;
}

// Checks currentBrush against the library before handing out a pointer. The pointer leads into the
// brushf vector, so it must not be kept across a change in that vector's size.
_brush* paintingBrush() {
  if (currentBrush >= 0 && currentBrush < int(brushf.size())) return &brushf[size_t(currentBrush)];
  return nullptr;
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// The copy a brush new to the script is recorded with: the brush as the
// stroke found it at its press, when that was kept.
_brush _script::startingCopy(int index) const {
  // The index is used unchecked; both callers have tested it against the library size beforehand.
  _brush b = settingsCopy(brushf[size_t(index)]);
  // Runs through the whole list, so if a brush was kept more than once, the last entry for it
  // decides.
  for (const _brushatpress& k : atPress)
    if (k.index == index) takeSettings(b, k.settings);
  return b;
}

// Translates a script slot into an index of the user's brush list. With a slot out of range the
// output is left untouched; with a slot whose brush is no longer in range the output is written
// but the result is false, so callers must test the result.
bool _script::libraryIndex(int s, int& index) const {
  if (s < 0 || s >= int(brushes.size())) return false;
  index = brushes[size_t(s)];
  return index >= 0 && index < int(brushf.size());
}

// Grows the flag list to match savedBrushes and marks the new entries as not yet saved. Existing
// flags stay, so a brush already kept is not saved a second time.
void _script::ensureSavedFlags() {
  if (savedTaken.size() < savedBrushes.size()) savedTaken.resize(savedBrushes.size(), 0);
}

// Records a switch to the current brush. A brush the script has seen before reuses its slot; a new
// one gets a slot, its starting settings in the three brush lists, and a reset record right after
// the change.
void _script::addRecord_BrushChange() {
  _trail trail("addRecord_BrushChange");
  areaPicked = false;
  _brush* current = paintingBrush();
  if (!current) return;
  int found = -1;
  for (size_t i = 0; i < brushes.size(); ++i)
    if (brushes[i] == currentBrush) {
      found = int(i);
      break;
    }
  const bool isNew = found < 0;
  if (isNew) {
    brushes.push_back(currentBrush);
    // Taken before the partner is appended, so the slot refers to the brush being painted with and
    // not to its partner.
    slot = int(brushes.size()) - 1;
    _brush a = startingCopy(currentBrush);
    const int partner = current->partner;
    // A double brush needs its partner's settings as well, so the partner gets the next slot. With
    // two brushes already listed, the new brush becomes slot 2 and its partner slot 3.
    if (current->doubleOn && partner >= 0 && partner < int(brushf.size())) {
      brushes.push_back(partner);
      _brush b = startingCopy(partner);
      // The three lists grow in the same order as brushes, because one slot number indexes them
      // all. Leaving one out would shift the settings of later slots.
      for (auto* list : {&sbrushes, &refBrushes, &savedBrushes}) {
        list->push_back(a);
        list->push_back(b);
      }
    } else {
      // Without a usable partner the copy must not carry an index that leads to some unrelated
      // brush.
      a.partner = -1;
      for (auto* list : {&sbrushes, &refBrushes, &savedBrushes}) list->push_back(a);
    }
    savedTaken.resize(savedBrushes.size(), 0);
  } else {
    slot = found;
  }
  _action& change = fresh(kActionBrushChange, 0);
  change.ivals = {slot};
  advance();
  // The change record only names the slot. The reset that follows makes the replay load the
  // recorded settings before later parameter records build on them.
  if (isNew) addRecord_resetBrushToStart();
}

// Holds nothing but the slot; the settings themselves come from sbrushes when the record is
// replayed.
void _script::addRecord_resetBrushToStart() {
  _action& a = fresh(kActionBrushReset, 0);
  a.ivals = {slot};
  advance();
}

// The parameter number goes into the subtype and the values into a pair, old first. A size going
// from 20 to 35 is stored as {20, 35}, and the replay uses the second.
void _script::addRecord_changeBrushParam(int number, float oldValue, float newValue) {
  _action& a = fresh(kActionBrushParam, 0);
  a.subtype = number;
  a.slot = slot;
  a.fvals = {oldValue, newValue};
  advance();
}

// Returns 0 after writing one record and 1 when there is nothing to write. The reference is
// updated with the record, so calling again finds the next control that differs, until 1 comes
// back.
int _script::compareCtrls() {
  _trail trail("compareCtrls");
  _brush* current = paintingBrush();
  if (!current || !validSlot(slot)) return 1;
  _brush& ref = refBrushes[size_t(slot)];
  for (int c = 0; c < kControls; ++c) {
    if (!ctrlDiffers(current->ctrl[c], ref.ctrl[c])) continue;
    _action& a = fresh(kActionBrushParam, 0);
    // 100 lies outside the table's 0 to 79, so control records cannot be taken for a table
    // parameter.
    a.subtype = 100;
    a.slot = slot;
    // The control's number comes first and its 22 settings follow, 23 values altogether; the
    // replay demands at least that many.
    a.fvals.push_back(float(c));
    for (int k = 0; k < kCtrlValues; ++k) a.fvals.push_back(ctrlValue(current->ctrl[c], k));
    ref.ctrl[c] = current->ctrl[c];
    advance();
    return 0;
  }
  return 1;
}

// Finds the first difference between the painting brush and the slot's reference, records it, and
// returns 0; 1 means the two agree in what is compared. Controls come first, then numbers 0 to 79.
// Because one call writes at most one record, a caller that wants the full set of changes has to
// repeat it until it returns 1.
int _script::compareBrushParams() {
  if (compareCtrls() == 0) return 0;
  _brush* current = paintingBrush();
  if (!current || !validSlot(slot)) return 1;
  _brush& ref = refBrushes[size_t(slot)];
  for (int n = 0; n < 80; ++n) {
    if (n == 67) {
      if (current->textureIndex != ref.textureIndex) {
        _action& a = fresh(kActionBrushParam, 0);
        a.subtype = 67;
        a.slot = slot;
        // Stores resource ids and not list indexes, the old one first. The replay searches for the
        // second.
        a.ivals = {textureResId(ref.textureIndex), textureResId(current->textureIndex)};
        ref.textureIndex = current->textureIndex;
        advance();
        return 0;
      }
      continue;
    }
    if (n == 69) {
      // The tip form is compared only while formPackRes is -1; with another value there, a changed
      // formIndex is passed over.
      if (current->formPackRes == -1 && current->formIndex != ref.formIndex) {
        _action& a = fresh(kActionBrushParam, 0);
        a.subtype = 69;
        a.slot = slot;
        a.ivals = {formResId(ref.formIndex), formResId(current->formIndex)};
        ref.formIndex = current->formIndex;
        advance();
        return 0;
      }
      continue;
    }
    if (n == 76) {
      if (gradientDiffers(current->grad, ref.grad)) {
        _action& a = fresh(kActionBrushParam, 0);
        a.subtype = 76;
        a.slot = slot;
        const int stops = std::clamp(current->grad.count, 0, _gradientmini::kMaxStops);
        a.ivals = {stops};
        for (int i = 0; i < stops; ++i) {
          const _gradstop& g = current->grad.stops[i];
          // Six values per stop in the order the replay reads them, so a gradient of three stops
          // gives 18 floats, with the stop count kept apart in the integer list.
          a.fvals.insert(a.fvals.end(), {g.value, g.r, g.g, g.b, g.pos, float(g.kind)});
        }
        ref.grad = current->grad;
        advance();
        return 0;
      }
      continue;
    }
    if (n == 77) {
      if (offsetDiffers(current->formsdvig, ref.formsdvig)) {
        _action& a = fresh(kActionBrushParam, 0);
        a.subtype = 77;
        a.slot = slot;
        a.fvals = offsetValues(current->formsdvig);
        ref.formsdvig = current->formsdvig;
        advance();
        return 0;
      }
      continue;
    }
    const _bparam& p = kParams[n];
    if (p.kind == _pkind::none || !differs(p, *current, ref)) continue;
    // The old value has to be read before copyValue runs, since afterwards the reference already
    // holds the new one and both numbers would be the same.
    const float before = valueOf(p, ref), now = valueOf(p, *current);
    copyValue(p, *current, ref);
    addRecord_changeBrushParam(n, before, now);
    return 0;
  }
  return 1;
}

// ---- Replay ----

void _script::play_BrushChange() {
  _trail trail("play_BrushChange");
  const _action& a = actions[size_t(pos)];
  int index = 0;
  // A missing or unusable slot leaves the current brush and the current slot as they were.
  if (a.ivals.empty() || !libraryIndex(a.ivals[0], index)) return;
  if (scripthooks.brushChange) {
    scripthooks.brushChange(index);
  } else {
    // The index and the pointer are set together so that they name the same brush when no hook
    // does the switching.
    currentBrush = index;
    brush = &brushf[size_t(index)];
  }
  // Later records rely on this: the parameter replay refreshes the reference brush of the current
  // slot.
  slot = a.ivals[0];
  markWndDirty(kWndBrushes);
}

void _script::play_resetBrushToStart() {
  _trail trail("play_resetBrushToStart");
  const _action& a = actions[size_t(pos)];
  int index = 0;
  if (a.ivals.empty() || !validSlot(a.ivals[0]) || !libraryIndex(a.ivals[0], index)) return;
  const int s = a.ivals[0];
  // Must come before the flag is read below, since the flag list may still be shorter than
  // savedBrushes.
  ensureSavedFlags();
  _brush& lib = brushf[size_t(index)];
  // The user's brush is kept once: a second reset of the slot must not keep
  // the script's brush in its place.
  if (!savedTaken[size_t(s)]) {
    savedBrushes[size_t(s)] = settingsCopy(lib);
    savedTaken[size_t(s)] = 1;
  }
  restoreAtEnd = true;
  // Comes after the user's settings were put aside; the other way round, the script's brush would
  // be saved as the user's.
  takeSettings(lib, sbrushes[size_t(s)]);
  refBrushes[size_t(s)] = settingsCopy(lib);
  // The partner of a double brush is overwritten too, so it goes through the same save-once step
  // under its own slot. The search stops at the first valid slot that names it.
  if (lib.doubleOn && lib.partner >= 0 && lib.partner < int(brushf.size())) {
    for (size_t p = 0; p < brushes.size(); ++p) {
      if (brushes[p] != lib.partner || !validSlot(int(p))) continue;
      _brush& partner = brushf[size_t(lib.partner)];
      if (!savedTaken[p]) {
        savedBrushes[p] = settingsCopy(partner);
        savedTaken[p] = 1;
      }
      takeSettings(partner, sbrushes[p]);
      break;
    }
  }
  // On a canvas of another width the recorded sizes are scaled by the ratio. At a ratio of 0.5, a
  // texture scale of 80 becomes 40, and the texture is then rescaled to match.
  if (fitting() && fitBrush) {
    const float r = widthRatio();
    lib.sizeChange(r, true);
    lib.textureScale.val *= r;
    lib.textureScale.min *= r;
    if (lib.textureIndex >= 0 && lib.textureIndex < int(texturef.size()))
      scaleTexture(int(lib.textureScale.val), lib.textureIndex);
  }
  // Runs after the fitting above, so the bristles are generated from the brush as it will be used
  // and not from the unscaled settings.
  if (lib.isBristle) lib.genVors();
  lib.makeCircleFade();
  markWndDirty(kWndBrush);
  lib.calculateAftcor();
}

void _script::play_changeBrushParam() {
  _trail trail("play_changeBrushParam");
  const _action& a = actions[size_t(pos)];
  _brush* b = paintingBrush();
  if (!b) return;
  // The second value is the new one. With fewer than two values it counts as 0, while the special
  // numbers below check their own lists.
  const float value = a.fvals.size() >= 2 ? a.fvals[1] : 0.0f;
  const int n = a.subtype;
  // Stays 1 when fitting is off, so the multiplications below change nothing in that case.
  const float r = fitting() && fitBrush ? widthRatio() : 1.0f;
  if (n == 67) {
    if (a.ivals.size() < 2) return;
    // Starting at 0 means an id that is not in the list falls back to the first texture.
    int index = 0;
    for (size_t i = 0; i < texturef.size(); ++i)
      if (texturef[i].id == a.ivals[1]) {
        index = int(i);
        break;
      }
    b->textureIndex = index;
    // Guards against an empty texture list, where index 0 would not exist.
    if (index < int(texturef.size())) scaleTexture(int(b->textureScale.val), index);
  } else if (n == 69) {
    if (a.ivals.size() < 2) return;
    const int index = findIdbyWri(a.ivals[1]);
    // Unlike a texture, a tip form whose id is not found leaves the brush unchanged.
    if (index < 0 || index >= int(brformf.size())) return;
    b->formIndex = index;
  } else if (n == 76) {
    if (a.ivals.empty()) return;
    const int stops = a.ivals[0];
    // A gradient keeps at most 20 stops, and each needs its six values.
    if (stops < 1 || stops > scriptlimits::kMaxStops || a.fvals.size() < size_t(stops) * 6) return;
    b->grad.count = stops;
    for (int i = 0; i < stops; ++i) {
      // Stop i starts at i times 6, so stop 2 reads values 12 to 17. The length check above covers
      // the last of them.
      const float* v = &a.fvals[size_t(i) * 6];
      _gradstop& g = b->grad.stops[i];
      g.value = v[0];
      g.r = v[1];
      g.g = v[2];
      g.b = v[3];
      g.pos = std::clamp(v[4], 0.0f, 1.0f);
      g.kind = uint8_t(std::clamp(int(v[5]), 0, 255));
      // The record carries no alpha, so the stop is made fully opaque.
      g.a = 1;
    }
    setGradsMiniWithMaincolor(false);
  } else if (n == 77) {
    if (a.fvals.size() < 9) return;
    _formsdvig& f = b->formsdvig;
    f.randomFlipX = a.fvals[0] != 0;
    f.affectGradients = a.fvals[1] != 0;
    f.flipY = a.fvals[2] != 0;
    f.flipX = a.fvals[3] != 0;
    f.distance = a.fvals[4];
    f.offsetAngle = a.fvals[5];
    f.value5 = a.fvals[6];
    f.spare1 = bitsToFloat(floatToBits(a.fvals[7]));
    f.spare2 = bitsToFloat(floatToBits(a.fvals[8]));
    b->referenceSize += 0.0001f;
  } else if (n == 100) {
    if (a.fvals.size() < size_t(1 + kCtrlValues)) return;
    const int c = int(a.fvals[0]);
    // The test on the float also turns down a fraction such as -0.5, which would truncate to
    // control 0. Written as a negated comparison, it rejects NaN too.
    if (!(a.fvals[0] >= 0) || c < 0 || c >= kControls) return;
    for (int k = 0; k < kCtrlValues; ++k) setCtrlValue(b->ctrl[c], k, a.fvals[size_t(1 + k)]);
    b->calculateAftcor();
  } else if (n >= 0 && n < 80 && kParams[n].kind != _pkind::none) {
    // Infinity and NaN are refused before the value reaches a clamp or an integer conversion.
    if (!finite(value)) return;
    const _bparam& p = kParams[n];
    switch (p.kind) {
      case _pkind::real: {
        float v = value;
        if (p.rule == _prule::size) {
          // Scaled first, then clamped: a recorded 40 at a ratio of 0.5 becomes 20. The inner
          // maximum keeps the upper bound at 1 or more, because std::clamp needs its bounds in
          // order.
          v = std::clamp(v * r, 1.0f, std::max(1.0f, b->size.max));
          // sizeChange takes a factor, not a size: going from 10 to 20 passes 2. A current size of
          // 0 would mean dividing by zero, so the value is then stored directly.
          if (b->size.val > 0) {
            b->sizeChange(v / b->size.val, true);
          } else {
            b->size.val = v;
          }
          break;
        }
        if (p.rule == _prule::sizeMin) v *= r;
        if (p.rule == _prule::texScale) v *= r;
        *p.real(*b) = v;
        // Rows for lower values have no group and pass unclamped. For the others, a value of 1.4
        // against an upper bound of 1 is stored as 1.
        if (p.group && p.rule != _prule::plain) {
          _property& g = *p.group(*b);
          g.val = std::clamp(g.val, 0.0f, std::max(0.0f, g.max));
        }
        // Uses the value after fitting and clamping, so the texture matches what the brush now
        // holds.
        if (p.rule == _prule::texScale && b->textureIndex >= 0 &&
            b->textureIndex < int(texturef.size()))
          scaleTexture(int(b->textureScale.val), b->textureIndex);
        if (p.rule == _prule::bristles) b->genVors();
        break;
      }
      case _pkind::integer: {
        const int v = int(value);
        // A tip kind or blend mode out of range is dropped whole instead of being clamped, since
        // the nearest number would be a different choice and not a close one.
        if (p.rule == _prule::tipKind && v != 1 && v != 2) return;
        if (p.rule == _prule::blendMode && (v < 0 || v >= scriptlimits::kBlendModes)) return;
        *p.integer(*b) = v;
        break;
      }
      case _pkind::flag:
        *p.flag(*b) = value != 0 ? 1 : 0;
        break;
      case _pkind::mode:
        p.set(*b, value != 0);
        break;
      case _pkind::byte:
        *p.flag(*b) = uint8_t(std::clamp(int(value), 0, 255));
        if (p.rule == _prule::texOffsets) b->textureOffset[0] = b->textureOffset[1] = 0;
        break;
      default:
        break;
    }
  } else {
    // An unknown number, or a row of kind none, changes nothing and leaves without touching the
    // reference or asking for a redraw.
    return;
  }
  // Makes the reference equal to the brush after the replayed change. Otherwise the next
  // compareBrushParams for this slot would take that change for a new one and record it.
  if (validSlot(slot)) refBrushes[size_t(slot)] = settingsCopy(*b);
  markWndDirty(kWndBrush);
}
