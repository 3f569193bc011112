// The global stabiliser with the measured pointer event intervals
// ("Data/stg.dat"), and the stabiliser presets ("Data/stabpresets.cvnstab",
// exported and imported as ".cvnstab" files).
//
//   1. Fields the presets carry   2. _stabglob   3. Preset files   4. _stabpresets
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "platform/file_choosers.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "stroke/stabiliser_settings.h"

namespace {

// ---- 1. Fields the presets carry --------------------------------------------------

// The fifteen fields a preset stores and brushes take over, in file order;
// copying and both file directions walk this one table.
struct _stabfield {
  // Exactly one of the two pointers is set in each row; a non-null byteField selects the one-byte
  // path, otherwise propField selects the float path.
  uint8_t _stabilizer::*byteField;
  _property _stabilizer::*propField;
};
// The row order is the file layout: ten one-byte fields and five four-byte floats, 30 bytes after
// each name. Moving or inserting a row shifts every later read in existing files. The strength is
// not listed, so applying a preset leaves the brush's own.
constexpr _stabfield kStabFields[] = {
    {&_stabilizer::longHold, nullptr},          {&_stabilizer::screenSpace, nullptr},
    {&_stabilizer::smoothingByFollow, nullptr}, {&_stabilizer::cursorOptionA, nullptr},
    {&_stabilizer::cursorOptionB, nullptr},     {&_stabilizer::timingRules, nullptr},
    {&_stabilizer::catchUp, nullptr},           {&_stabilizer::pressureFadeIn, nullptr},
    {nullptr, &_stabilizer::pressureCurve},     {&_stabilizer::taperToZero, nullptr},
    {&_stabilizer::finishToRelease, nullptr},   {nullptr, &_stabilizer::releaseDelay},
    {nullptr, &_stabilizer::curve},             {nullptr, &_stabilizer::pressureSmoothing},
    {nullptr, &_stabilizer::startJumpTime},
};

constexpr int32_t kVersion = 210;
// Presets are small; a count beyond this is a damaged file, not a list.
constexpr int32_t kMaxPresets = 100000;

// Returns a copy because strPath is a shared buffer; an empty result means no path, which the
// loading and saving code tests for.
std::wstring userFile(std::wstring_view rel) {
  if (!appPath(rel)) return std::wstring();
  return std::wstring(strPath);
}

bool readWhole(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + got);
  // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
  // read from a cut one.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// A cursor over a file's bytes that refuses to read past the end.
struct _reader {
  const std::vector<uint8_t>& data;
  size_t at = 0;
  bool take(void* dst, size_t n) {
    // Comparing with the bytes left, instead of adding n to at, cannot overflow; it relies on at
    // never passing the size.
    if (n > data.size() - at) return false;
    std::memcpy(dst, data.data() + at, n);
    at += n;
    return true;
  }
};

bool readPreset(_reader& r, _stabprs& p) {
  int32_t count = 0;
  // The count is in 16-bit units and is checked against the bytes left before the loop, so the
  // reads and the skip below stay inside the data.
  if (!r.take(&count, 4) || count < 0 || size_t(count) * 2 > r.data.size() - r.at) return false;
  p.name.clear();
  for (int32_t i = 0; i < count; ++i) {
    uint16_t c = 0;
    r.take(&c, 2);
    if (c == 0) {
      // A zero ends the name early, but the fields start after all counted units. With count 6 and
      // the zero at i = 3, two units are left and 4 bytes are skipped.
      r.at += size_t(count - i - 1) * 2;
      break;
    }
    p.name.push_back(wchar_t(c));
  }
  for (const _stabfield& f : kStabFields) {
    if (f.byteField) {
      if (!r.take(&(p.stab.*f.byteField), 1)) return false;
    } else {
      float v = 0;
      // One NaN or infinite value refuses the record, and with it the whole file.
      if (!r.take(&v, 4) || !std::isfinite(v)) return false;
      (p.stab.*f.propField).val = v;
    }
  }
  return true;
}

// The whole file or nothing: a count the file cannot hold refuses it.
bool parsePresets(const std::vector<uint8_t>& data, std::vector<_stabprs>& out) {
  _reader r{data};
  int32_t version = 0, count = 0;
  if (!r.take(&version, 4) || !r.take(&count, 4) || count < 0 || count > kMaxPresets) return false;
  out.clear();
  for (int32_t i = 0; i < count; ++i) {
    _stabprs p;
    // Records read so far stay in out on failure, so the caller must discard it when the result is
    // false.
    if (!readPreset(r, p)) return false;
    out.push_back(std::move(p));
  }
  return true;
}

bool writePresets(FILE* f, const std::vector<_stabprs>& list) {
  const int32_t head[2] = {kVersion, int32_t(list.size())};
  if (std::fwrite(head, 4, 2, f) != 2) return false;
  for (const _stabprs& p : list) {
    // The expected size is a four-byte count plus two bytes per character: 10 for a name of three.
    if (fwriteWstringToFile(p.name, f) != 4 + 2 * p.name.size()) return false;
    for (const _stabfield& fd : kStabFields) {
      const bool ok = fd.byteField ? std::fwrite(&(p.stab.*fd.byteField), 1, 1, f) == 1
                                   : std::fwrite(&(p.stab.*fd.propField).val, 4, 1, f) == 1;
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

// ---- 2. _stabglob -----------------------------------------------------------------

void _stabglob::stabilToStabil(_stabilizer& to, const _stabilizer& from) {
  // Only val of a slider property is copied; the rest of the destination's property stays as it
  // was.
  for (const _stabfield& f : kStabFields) {
    if (f.byteField)
      to.*f.byteField = from.*f.byteField;
    else
      (to.*f.propField).val = (from.*f.propField).val;
  }
}

void _stabglob::confirmGlobStabilizerToAllBrushes() {
  // A negative numberOfBrushes is raised to 0 before the conversion, since as size_t it would
  // become huge and no longer limit the loop.
  const size_t n = std::min(brushf.size(), size_t(std::max(numberOfBrushes, 0)));
  for (size_t i = 0; i < n; ++i)
    if (brushf[i].followsGlobalStabilizer) stabilToStabil(brushf[i].stab, global);
}

float _stabglob::interval() const {
  return wacom && wacom->penInProximity ? tabletInterval : mouseInterval;
}

void _stabglob::load() {
  const std::wstring path = userFile(L"Data/stg.dat");
  std::vector<uint8_t> data;
  if (path.empty() || !readWhole(path, data)) return;
  _reader r{data};
  int32_t version = 0;
  float tablet = 0, mouse = 0;
  // Intervals that are not a plausible event rate keep the defaults.
  if (!r.take(&version, 4) || !r.take(&tablet, 4) || !r.take(&mouse, 4)) return;
  if (std::isfinite(tablet) && tablet > 0 && tablet < 1) tabletInterval = tablet;
  if (std::isfinite(mouse) && mouse > 0 && mouse < 1) mouseInterval = mouse;
}

void _stabglob::save() {
  const std::wstring path = userFile(L"Data/stg.dat");
  if (path.empty()) return;
  // The order of version, tablet and mouse must match the reads in load().
  saveThroughTemporary(path, [this](FILE* f) {
    const int32_t version = kVersion;
    return std::fwrite(&version, 4, 1, f) == 1 && std::fwrite(&tabletInterval, 4, 1, f) == 1 &&
           std::fwrite(&mouseInterval, 4, 1, f) == 1;
  });
}

void _stabglob::calcMouseRate() {
  const bool tablet = wacom && wacom->penInProximity;
  const bool pressed = wacom && wacom->penDown;
  sampleRate(mousex, mousey, tablet, pressed, float(FPSherz));
}

// Estimates the time between pointer events from the time between position changes, separately for
// tablet and mouse, and stores the average once enough steady movement was seen.
void _stabglob::sampleRate(float x, float y, bool tablet, bool pressed, float frameSeconds) {
  if (!loaded) {
    // Set before loading, so a missing file is not tried again on every call.
    loaded = 1;
    load();
  }
  uint8_t& measuring = tablet ? measureTablet : measureMouse;
  if (!measuring) return;
  sampleTime += frameSeconds;
  // Returning here keeps sampleTime running: if the pointer rests for two frames and moves on the
  // third, the sample covers all three.
  if ((x == lastX && y == lastY) || pressed) return;
  auto& samples = tablet ? tabletSamples : mouseSamples;
  samples.emplace_back(std::hypot(x - lastX, y - lastY), sampleTime);
  if (samples.size() > 3) {
    const auto& a = samples[samples.size() - 2];
    const auto& b = samples.back();
    // Only steady movement counts: steps of 12 and 12.6 are accepted, 12 and 14 are not, nor is
    // any step of 3 or less.
    if (a.first > 3 && b.first > 3 && std::fabs(a.first - b.first) < 1) {
      float& sum = tablet ? tabletSum : mouseSum;
      float& count = tablet ? tabletCount : mouseCount;
      float& average = tablet ? tabletAverage : mouseAverage;
      sum += b.second;
      count += 1;
      average = sum / count;
      if (count > 200) {
        (tablet ? tabletInterval : mouseInterval) = average;
        // measuring is a reference, so this switches off the flag of the current device only, at
        // its 201st accepted sample.
        measuring = 0;
        save();
      }
    }
  }
  sampleTime = 0;
  lastX = x;
  lastY = y;
}

// ---- 3. Preset files ---------------------------------------------------------------

std::wstring stabPresetsPath() { return userFile(L"Data/stabpresets.cvnstab"); }

void _stabprs::setFromBrushstabilizer() {
  if (!brush) return;
  // The preset keeps its own strength through the copy, except val2, which comes from the brush.
  const _property keep = stab.strength;
  stab = brush->stab;
  stab.strength = keep;
  stab.strength.val2 = brush->stab.strength.val2;
}

bool _stabpresets::loadfile(const std::wstring& path, bool append) {
  std::vector<uint8_t> data;
  std::vector<_stabprs> read;
  // Parsing goes into a local list, so a failed load leaves the presets and the selection
  // untouched.
  if (path.empty() || !readWhole(path, data) || !parsePresets(data, read)) return false;
  if (!append) {
    presets.clear();
    selected = -1;
  }
  for (_stabprs& p : read) presets.push_back(std::move(p));
  return true;
}

bool _stabpresets::savefile(const std::wstring& path) const {
  if (path.empty()) return false;
  return saveThroughTemporary(path, [this](FILE* f) { return writePresets(f, presets); });
}

bool _stabpresets::save() { return savefile(stabPresetsPath()); }

// ---- 4. _stabpresets -------------------------------------------------------------

void _stabpresets::load() { loadfile(stabPresetsPath(), false); }

void _stabpresets::set() {
  // The selection can be -1 or stale, so it is checked before it is used as an index.
  if (selected < 0 || selected >= getSize() || !brush) return;
  _stabglob::stabilToStabil(brush->stab, presets[size_t(selected)].stab);
}

void _stabpresets::addNewPreset(const std::wstring& name) {
  _stabprs p;
  p.setFromBrushstabilizer();
  p.name = name;
  // Without a valid selection the preset is appended and selected; otherwise it replaces the
  // selected one, name included.
  if (selected < 0 || selected >= getSize()) {
    presets.push_back(std::move(p));
    selected = getSize() - 1;
  } else {
    presets[size_t(selected)] = std::move(p);
  }
  save();
}

void _stabpresets::deleteCurPreset() {
  if (presets.empty() || selected < 0 || selected >= getSize()) return;
  presets.erase(presets.begin() + selected);
  // The selection now names the following preset. Deleting index 2 of three leaves two, so it
  // becomes -1.
  if (selected >= getSize()) selected = -1;
  save();
}

bool _stabpresets::exportTo(std::wstring path) {
  if (path.empty()) return false;
  // The extension has 8 characters with its dot, so the dot is looked for 8 from the end; the
  // length test comes first to keep the subtraction from wrapping.
  if (path.size() < 8 || path[path.size() - 8] != L'.') path += L".cvnstab";
  std::vector<uint8_t> data;
  // Exports the saved file, not the list in memory, so it fails while no preset file exists.
  if (!readWhole(stabPresetsPath(), data)) return false;
  return writeFileThroughTemporary(path, data);
}

bool _stabpresets::importFrom(const std::wstring& path, bool append) {
  // The chosen file is checked completely before anything of the user's
  // presets changes; the list is then written through a temporary file.
  if (!loadfile(path, append)) return false;
  save();
  return true;
}

void _stabpresets::Export() {
  const std::wstring path = mySaveDialog(L"cvnstab", 0);
  exportTo(path);
}

void _stabpresets::Import(bool append) {
  const std::wstring path = myOpenDialog(L"cvnstab", 0);
  if (path.empty()) return;
  importFrom(path, append);
}

void _stabpresets::resetToDefault() {
  myDeleteFile(stabPresetsPath());
  // The reload finds no file; the list empties at once rather than at the
  // next start.
  presets.clear();
  // An index into the emptied list would be invalid, so the selection goes with it.
  selected = -1;
}
