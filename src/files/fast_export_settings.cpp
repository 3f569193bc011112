// Quick-export settings: defaults, presets and "Data/fexp.dat".
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

constexpr int32_t kVersion = 250;
// More presets than anyone keeps: a larger count is a damaged file.
constexpr int32_t kMaxRecords = 1001;
// The fewest bytes one record takes in the first pass (its strings empty).
constexpr long kMinPass1Record = 4 + 4 + 1 + 4 + 4 + 1 + 4 + 4 + 8 * (4 + 4);

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Reads fields in order until the first one the file cannot give; every
// later read leaves its field as it was.
class _fieldreader {
 public:
  // Borrows the file without owning it; loadFrom opens and closes it.
  explicit _fieldreader(FILE* f) : f_(f) {}
  void i32(int32_t& v) { raw(&v, 4); }
  void f32(float& v) { raw(&v, 4); }
  // Reads into a byte first, since a bool must not hold anything but 0 or 1; a non-zero byte
  // counts as true.
  void flag(bool& v) {
    uint8_t b = 0;
    if (raw(&b, 1)) v = b != 0;
  }
  void wstr(std::wstring& s) {
    if (!ok_) return;
    if (freadWstringFromFile(s, f_) == 0) ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  // Reads through a buffer so that a value cut short by the end of the file never reaches the
  // field half filled. The buffer limits n to 4.
  bool raw(void* to, size_t n) {
    if (!ok_) return false;
    uint8_t buf[4];
    if (std::fread(buf, 1, n, f_) != n) return ok_ = false;
    std::memcpy(to, buf, n);
    return true;
  }
  FILE* f_;
  bool ok_ = true;
};

// The put functions write the raw bytes in the machine's own order, matching what _fieldreader
// copies back.
void putI32(FILE* f, int32_t v) { std::fwrite(&v, 4, 1, f); }
void putF32(FILE* f, float v) { std::fwrite(&v, 4, 1, f); }
void putFlag(FILE* f, bool v) {
  const uint8_t b = v ? 1 : 0;
  std::fwrite(&b, 1, 1, f);
}

// Numbers from a file are kept inside the ranges the options window allows.
void keepInRange(_fastexportpreset& p) {
  // Must come before the clamp, which would let a NaN through because every comparison with it is
  // false.
  if (!std::isfinite(p.quality.val)) p.quality.val = 10;
  p.quality.val = std::clamp(p.quality.val, 0.0f, 10.0f);
  p.customWidth = std::clamp(p.customWidth, 8, 15000);
  p.customHeight = std::clamp(p.customHeight, 8, 15000);
  p.gap = std::clamp(p.gap, 0, 15000);
}

}  // namespace

// Components 0 to 3 name the whole picture and 4 to 7 a layer. The defaults are document name,
// underscore and three-digit counter, so "Poster" starts as "Poster_001"; a layer takes its own
// name.
_fastexportpreset::_fastexportpreset() {
  comps[0].type = 1;
  comps[1].type = 7;
  comps[2].type = 5;
  comps[4].type = 9;
}

// Leaves out presetName on purpose, so the live settings can match a preset whatever it is called.
// A new setting must be added here, or presets differing only in it count as equal.
bool _fastexportpreset::sameSettings(const _fastexportpreset& o) const {
  if (folder != o.folder || format != o.format || destMode != o.destMode ||
      showResult != o.showResult || existsMode != o.existsMode || askFirst != o.askFirst ||
      quality.val != o.quality.val || sizeMode != o.sizeMode || customWidth != o.customWidth ||
      customHeight != o.customHeight || gap != o.gap || visibleLayers != o.visibleLayers ||
      fitToSize != o.fitToSize)
    return false;
  for (int k = 0; k < 8; ++k)
    if (comps[k].type != o.comps[k].type || comps[k].text != o.comps[k].text) return false;
  return true;
}

int jpgQualityOfIndex(float index) {
  static constexpr int kTable[10] = {40, 45, 50, 55, 60, 70, 80, 90, 95, 98};
  // The cast cuts towards zero, so -0.5 still reads entry 0 and gives 40, while 9.7 gives 98.
  // Index 10 lies past the table and gives 100, as does a NaN, which fails the negated test.
  if (!(index > -1.0f && index < 10.0f)) return 100;
  return kTable[int(index)];
}

int _fastexport::caclJpgQuality() const { return jpgQualityOfIndex(quality.val); }

std::wstring _fastexport::getCompnameByType(int kind) {
  switch (kind) {
    case 0: return text(107);
    case 1: return text(723);
    case 2: return text(724);
    case 3: return text(725);
    case 4: return text(726);
    case 5: return text(727);
    case 6: return text(728);
    case 7: return L"_";
    case 8: return L"-";
    case 9: return text(740);
    case 10: return text(841);
    default: return std::wstring();
  }
}

// Compares the live settings with each preset in order; of two equal presets the first wins, and
// -1 means none matches.
int _fastexport::getCurPresetId() const {
  for (size_t i = 0; i < presets.size(); ++i)
    if (presets[i].sameSettings(*this)) return int(i);
  return -1;
}

bool _fastexport::isPresetEqual(int n) const {
  // The sign is tested before the cast, since a negative n would turn into a huge index.
  return n >= 0 && size_t(n) < presets.size() && presets[size_t(n)].sameSettings(*this);
}

std::wstring _fastexport::getCurPresetName() const {
  const int i = getCurPresetId();
  // With no matching preset a general text stands in for the name.
  return i >= 0 ? presets[size_t(i)].presetName : text(242);
}

std::wstring _fastexport::getAbsolutePath() {
  // Asking for the path also fills an empty folder setting for good, which can change whether the
  // live settings equal a preset.
  if (folder.empty()) folder = profilePath;
  return folder;
}

std::wstring _fastexport::getLastsavePath() const {
  return lastSaveFolder.empty() ? std::wstring(L"...") : lastSaveFolder;
}

std::wstring _fastexport::getSourcePath() const {
  if (!doc || !doc[cd].isOpen() || doc[cd].path.empty()) return L"...";
  return deleteFilenameFromPath_withSlash(doc[cd].path);
}

// ---- "Data/fexp.dat" ----------------------------------------------------------

void _fastexport::Load() {
  // appPath leaves the full path in the shared strPath, so it has to be used before another call
  // replaces it.
  if (appPath(L"Data/fexp.dat")) loadFrom(strPath);
}

void _fastexport::Save() {
  if (appPath(L"Data/fexp.dat")) saveTo(strPath);
}

bool _fastexport::saveTo(const std::wstring& path) const {
  // Record 0 is the live settings and the presets follow, so the count is at least 1.
  std::vector<const _fastexportpreset*> records{this};
  for (const _fastexportpreset& p : presets) records.push_back(&p);
  // Writes three passes over all records instead of one block per record. loadFrom must read the
  // same fields in the same order; a new field belongs in a further pass at the end, so that
  // existing files keep their layout.
  return saveThroughTemporary(path, [&](FILE* f) {
    putI32(f, kVersion);
    putI32(f, int32_t(records.size()));
    for (const _fastexportpreset* r : records) {
      putI32(f, r->format);
      putI32(f, r->destMode);
      putFlag(f, r->showResult);
      putF32(f, r->quality.val);
      putI32(f, r->existsMode);
      putFlag(f, r->askFirst);
      fwriteWstringToFile(r->folder, f);
      fwriteWstringToFile(r->presetName, f);
      for (const _fastexportcomp& c : r->comps) {
        putI32(f, c.type);
        fwriteWstringToFile(c.text, f);
      }
    }
    for (const _fastexportpreset* r : records) {
      putI32(f, r->sizeMode);
      putI32(f, r->customWidth);
      putI32(f, r->customHeight);
      putI32(f, r->gap);
      putFlag(f, r->fitToSize);
    }
    for (const _fastexportpreset* r : records) putFlag(f, r->visibleLayers);
    // The result tells saveThroughTemporary whether all the writes went through.
    return std::ferror(f) == 0;
  });
}

void _fastexport::loadFrom(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return;
  // The length is needed to check the count before anything is resized: a record takes at least 90
  // bytes in the first pass, so four need 8 + 4 * 90 = 368.
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  _fieldreader in(f);
  int32_t version = 0, n = 0;
  in.i32(version);
  in.i32(n);
  // A count below 1, above any real list, or more records than the file
  // can hold is a damaged file: it changes nothing.
  if (!in.ok() || n < 1 || n > kMaxRecords || long(n) * kMinPass1Record > size - 8) {
    std::fclose(f);
    return;
  }
  // One record is the live settings, so a count of 1 empties the preset list.
  presets.resize(size_t(n - 1));
  // Fresh records carry the constructor's defaults, and fields that the file does not reach keep
  // them.
  std::vector<_fastexportpreset> scratch(static_cast<size_t>(n));
  auto assign = [&](size_t i) {
    keepInRange(scratch[i]);
    // Only the preset part of this object is replaced; the hooks and the state of the result
    // message are not part of it.
    if (i == 0) static_cast<_fastexportpreset&>(*this) = scratch[0];
    else presets[i - 1] = scratch[i];
  };
  for (size_t i = 0; i < scratch.size(); ++i) {
    _fastexportpreset& r = scratch[i];
    r.quality = _property{10, 10, 0, 10};
    in.i32(r.format);
    in.i32(r.destMode);
    in.flag(r.showResult);
    in.f32(r.quality.val);
    in.i32(r.existsMode);
    in.flag(r.askFirst);
    in.wstr(r.folder);
    in.wstr(r.presetName);
    for (_fastexportcomp& c : r.comps) {
      in.i32(c.type);
      in.wstr(c.text);
    }
    assign(i);
  }
  // A file that ends after the first pass is still accepted: these reads then do nothing and the
  // size settings stay at their defaults.
  for (size_t i = 0; i < scratch.size(); ++i) {
    _fastexportpreset& r = scratch[i];
    in.i32(r.sizeMode);
    in.i32(r.customWidth);
    in.i32(r.customHeight);
    in.i32(r.gap);
    in.flag(r.fitToSize);
    assign(i);
  }
  for (size_t i = 0; i < scratch.size(); ++i) {
    in.flag(scratch[i].visibleLayers);
    assign(i);
  }
  std::fclose(f);
  // Called once, after all records are in place; a missing or damaged file returns earlier and
  // does not notify.
  if (hooks.settingsChanged) hooks.settingsChanged();
}
