/*
 * Holds the list of canvas presets, starting from a built-in table and moving to and from one
 * binary file, and does the size arithmetic and name numbering that go with it. Loading parses the
 * file into a separate list and replaces the live one only after the last check, so a rejected
 * file changes nothing. The file has no field tags, so loader and saver must agree on the order
 * and width of every value. The default index is shared by loading, size lookup and captions, and
 * lookups check its range when they use it.
 */
#include "document/canvas_presets.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

_canvaspresets canvpres;

namespace {

struct _builtinpreset {
  const wchar_t* name;
  int width, height, dpi;
  uint8_t separator;
};

// Order matters: default indexes count into this table, and the initial default 8 lands on
// 1600x900.
constexpr _builtinpreset kBuiltin[] = {
    {L"1024x768 (Classic)", 1024, 768, 72, 0},    {L"1280x720 (HD)", 1280, 720, 72, 0},
    {L"1920x1080 (Full HD)", 1920, 1080, 72, 0},  {L"2000x2000 (Quad)", 2000, 2000, 72, 1},
    {L"2732x2048 (Retina)", 2732, 2048, 72, 0},   {L"3508x2480 (A4 300dpi)", 3508, 2480, 300, 0},
    {L"2500x1700", 2500, 1700, 72, 0},            {L"3000x2000", 3000, 2000, 72, 0},
    {L"1600x900", 1600, 900, 72, 1},              {L"4096x3072 (4K)", 4096, 3072, 72, 0},
    {L"3840x2160 (2x Full HD)", 3840, 2160, 72, 0}, {L"4200x1800 (21:9)", 4200, 1800, 72, 0},
    {L"5000x3000", 5000, 3000, 72, 1},
};

constexpr int32_t kFileVersion = 203;
// A file never holds more presets than the list takes, give or take lists
// written by hand; a larger count is damage.
constexpr int32_t kMaxFilePresets = 1000;
// Names and texture names longer than this are damage.
constexpr int32_t kMaxTextChars = 1024;
constexpr int kMinSide = 8, kMaxSideLimit = 30000;

std::wstring presetsPath() { return std::wstring(profilePath) + L"Data/canvp.dat"; }

// A cursor over the whole file in memory: every read is checked against
// what is left.
struct _reader {
  // Held by reference, so the byte vector must outlive the reader.
  const std::vector<uint8_t>& bytes;
  size_t pos = 0;
  bool ok = true;

  // A failed read clears ok for good and later reads return zero, so callers may read several
  // values and check once. pos only advances after a successful check, so the subtraction cannot
  // wrap. The copy goes through memcpy because values sit at unaligned offsets.
  template <class T>
  T get() {
    T v{};
    if (!ok || bytes.size() - pos < sizeof(T)) {
      ok = false;
      return v;
    }
    std::memcpy(&v, bytes.data() + pos, sizeof(T));
    pos += sizeof(T);
    return v;
  }
  // A 32-bit count, then that many 16-bit units. The remaining bytes are halved instead of
  // doubling n, so the comparison cannot overflow.
  std::wstring text() {
    const int32_t n = get<int32_t>();
    if (!ok || n < 0 || n > kMaxTextChars || (bytes.size() - pos) / 2 < size_t(n)) {
      ok = false;
      return {};
    }
    // A text ends at its first character 0; the record still spans n.
    std::wstring t;
    bool ended = false;
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t c = get<uint16_t>();
      ended = ended || c == 0;
      if (!ended) t.push_back(wchar_t(c));
    }
    return t;
  }
};

// Returns false only when the file cannot be opened. A read error ends the loop just as the end of
// the file does, so missing bytes show up only as failed reads in _reader.
bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out.insert(out.end(), chunk, chunk + got);
    if (out.size() > (size_t(64) << 20)) break;  // no preset list comes near this
  }
  std::fclose(f);
  return true;
}

bool finiteIn(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

// The copy constructor comes through here too, so a field added to the struct must be added here
// or every copy silently loses it.
_canvaspresetslist& _canvaspresetslist::operator=(const _canvaspresetslist& other) {
  if (this == &other) return *this;
  name = other.name;
  docName = other.docName;
  width = other.width, height = other.height;
  unit = other.unit;
  dpi = other.dpi;
  separator = other.separator;
  texName = other.texName;
  equateDocsets(&docset, &other.docset);
  return *this;
}

_canvaspresets::_canvaspresets() {
  items.resize(std::size(kBuiltin));
  for (size_t i = 0; i < std::size(kBuiltin); ++i) {
    const _builtinpreset& b = kBuiltin[i];
    _canvaspresetslist& p = items[i];
    p.name = b.name;
    p.width = float(b.width), p.height = float(b.height);
    p.dpi = b.dpi;
    p.separator = b.separator;
  }
}

bool _canvaspresets::loadPresetsList() {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(presetsPath(), bytes)) return false;
  _reader r{bytes};
  r.get<int32_t>();  // the version; every version shares this layout
  // Checked before the vector is sized, so a damaged count cannot ask for a huge allocation.
  const int32_t n = r.get<int32_t>();
  // Each preset takes at least 17 bytes of its first section.
  if (!r.ok || n < 0 || n > kMaxFilePresets || size_t(n) * 17 > bytes.size()) return false;
  std::vector<_canvaspresetslist> read(static_cast<size_t>(n));
  for (_canvaspresetslist& p : read) {
    p.name = r.text();
    // Height comes before width in the file, as savePresetsList writes them.
    p.height = r.get<float>();
    p.width = r.get<float>();
    p.dpi = r.get<int32_t>();
    p.unit = r.get<int32_t>();
    p.separator = r.get<uint8_t>();
    // A preset is a size a canvas can take, in a unit of its own.
    if (!r.ok || !finiteIn(p.width, 0.0001f, 1e6f) || !finiteIn(p.height, 0.0001f, 1e6f) ||
        p.dpi < 1 || p.dpi > 7000 || p.unit < kUnitPixels || p.unit > kUnitMillimetres)
      return false;
  }
  // Taken without a range check; getDefaultList and getDefaultWH fall back when it points outside
  // the list.
  const int32_t def = r.get<int32_t>();
  for (_canvaspresetslist& p : read) {
    _docset& s = p.docset;
    s.colorMode = r.get<int32_t>();
    s.bgMode = r.get<int32_t>();
    s.bgColor.r = r.get<uint8_t>();
    s.bgColor.g = r.get<uint8_t>();
    s.bgColor.b = r.get<uint8_t>();
    s.bgColor.a = 255;
    if (!r.ok || s.colorMode < 0 || s.colorMode > 2 || s.bgMode < 0 || s.bgMode > 2) return false;
  }
  // No check is needed inside this loop: a failed text leaves ok false, which the next section or
  // the final test catches.
  for (_canvaspresetslist& p : read) p.docName = r.text();
  for (_canvaspresetslist& p : read) {
    _doctex& t = p.docset.tex;
    t.underBlend = r.get<int32_t>();
    t.overOn = r.get<uint8_t>() ? 1 : 0;
    t.underOn = r.get<uint8_t>() ? 1 : 0;
    t.invert = r.get<uint8_t>() ? 1 : 0;
    t.mirrored = r.get<uint8_t>() ? 1 : 0;
    t.size = r.get<int32_t>();
    t.overBlend = r.get<int32_t>();
    t.enabled = r.get<uint8_t>() ? 1 : 0;
    // Same order as the values array in savePresetsList. One value outside its property's own min
    // and max rejects the whole file instead of being clamped.
    _property* values[7] = {&t.sizeValue, &t.underOpacity, &t.brightness, &t.contrast,
                            &t.overOpacity, &t.offsetX, &t.offsetY};
    for (_property* v : values) {
      const float f = r.get<float>();
      if (!r.ok || !finiteIn(f, v->min, v->max)) return false;
      v->val = f;
    }
    p.texName = r.text();
    if (!r.ok || t.size < 1 || t.size > 8192 || t.underBlend < 0 || t.underBlend > 255 ||
        t.overBlend < 0 || t.overBlend > 255)
      return false;
  }
  if (!r.ok) return false;
  items = std::move(read);
  defaultIndex = def;
  // A selection past the end of the new list becomes -1, the custom entry.
  if (selected >= int32_t(items.size())) selected = -1;
  remakeCaptionForDefault();
  return true;
}

bool _canvaspresets::savePresetsList() {
  // Each write is chained on ok, so after the first failure nothing more is written and the
  // callback reports false.
  const bool ok = saveThroughTemporary(presetsPath(), [this](FILE* f) {
    const int32_t version = kFileVersion, n = int32_t(items.size());
    bool ok = fwrite(&version, 4, 1, f) == 1 && fwrite(&n, 4, 1, f) == 1;
    for (const _canvaspresetslist& p : items) {
      // Four bytes of length plus two per character: "1600x900" takes 4 + 2 * 8 = 20 bytes.
      ok = ok && fwriteWstringToFile(p.name, f) == 4 + 2 * p.name.size();
      ok = ok && fwrite(&p.height, 4, 1, f) == 1 && fwrite(&p.width, 4, 1, f) == 1 &&
           fwrite(&p.dpi, 4, 1, f) == 1 && fwrite(&p.unit, 4, 1, f) == 1 &&
           fwrite(&p.separator, 1, 1, f) == 1;
    }
    ok = ok && fwrite(&defaultIndex, 4, 1, f) == 1;
    for (const _canvaspresetslist& p : items) {
      const _docset& s = p.docset;
      // Alpha is not stored; the loader sets it to 255.
      const uint8_t rgb[3] = {s.bgColor.r, s.bgColor.g, s.bgColor.b};
      ok = ok && fwrite(&s.colorMode, 4, 1, f) == 1 && fwrite(&s.bgMode, 4, 1, f) == 1 &&
           fwrite(rgb, 1, 3, f) == 3;
    }
    for (const _canvaspresetslist& p : items)
      ok = ok && fwriteWstringToFile(p.docName, f) == 4 + 2 * p.docName.size();
    for (const _canvaspresetslist& p : items) {
      const _doctex& t = p.docset.tex;
      const uint8_t flags[4] = {t.overOn, t.underOn, t.invert, t.mirrored};
      const float values[7] = {t.sizeValue.val, t.underOpacity.val, t.brightness.val, t.contrast.val,
                               t.overOpacity.val, t.offsetX.val,   t.offsetY.val};
      ok = ok && fwrite(&t.underBlend, 4, 1, f) == 1 && fwrite(flags, 1, 4, f) == 4 &&
           fwrite(&t.size, 4, 1, f) == 1 && fwrite(&t.overBlend, 4, 1, f) == 1 &&
           fwrite(&t.enabled, 1, 1, f) == 1 && fwrite(values, 4, 7, f) == 7;
      ok = ok && fwriteWstringToFile(p.texName, f) == 4 + 2 * p.texName.size();
    }
    return ok;
  });
  // Names are written with whatever marker they carried before this call. If the default moved
  // from 8 to 2, the file may still mark 8 beside index 2, and loading corrects that through the
  // same function.
  remakeCaptionForDefault();
  return ok;
}

void _canvaspresets::getDocSet(int i, _docset& out) const {
  if (i >= 0 && size_t(i) < items.size()) {
    equateDocsets(&out, &items[size_t(i)].docset);
    return;
  }
  const _docset defaults;
  equateDocsets(&out, &defaults);
}

_canvaspresetslist _canvaspresets::getDefaultList() const {
  if (defaultIndex >= 0 && size_t(defaultIndex) < items.size()) return items[size_t(defaultIndex)];
  _canvaspresetslist p;
  p.name = L"Default";
  p.width = 1900, p.height = 600;
  return p;
}

// The fallback size is set first, so each early return leaves valid output. Fractions are cut off:
// 210 mm at 300 dpi is 2480.3, giving 2480.
void _canvaspresets::getDefaultWH(int& width, int& height) {
  width = 1600, height = 900;
  if (defaultIndex < 0 || size_t(defaultIndex) >= items.size()) return;
  const _canvaspresetslist& p = items[size_t(defaultIndex)];
  const float w = convertPixelsToSm(p.unit, p.width, float(p.dpi));
  const float h = convertPixelsToSm(p.unit, p.height, float(p.dpi));
  std::wstring message;
  // Finiteness and the 1e6 bound are tested before the casts, because converting a float too large
  // for int is undefined.
  const bool fits = std::isfinite(w) && std::isfinite(h) && w < 1e6f && h < 1e6f &&
                    !tooLargeCanvas(int(w), int(h), message);
  if (!fits) {
    defaultIndex = 0;
    savePresetsList();
    return;
  }
  width = int(w), height = int(h);
}

// The last star in a name counts as the start of the marker, so repeated calls do not add a second
// one, and a preset that is no longer the default is cut back from that star.
void _canvaspresets::remakeCaptionForDefault() {
  for (size_t i = 0; i < items.size(); ++i) {
    std::wstring& name = items[i].name;
    const size_t star = name.rfind(L'*');
    if (int32_t(i) == defaultIndex) {
      if (star == std::wstring::npos)
        name += L"* <<<" + std::wstring(loc ? locText(580) : L"") + L">>>";
    } else if (star != std::wstring::npos) {
      name.resize(star);
    }
  }
}

// Computed in double and rounded to float once; 25.4 mm at 72 dpi gives 72. Pixels, percent and
// unknown units return the value unchanged.
float convertPixelsToSm(int unit, float value, float dpi) {
  switch (unit) {
    case kUnitInches: return float(double(value) * double(dpi));
    case kUnitMillimetres: return float(double(value) / 25.4 * double(dpi));
    default: return value;
  }
}

// The inverse of convertPixelsToSm: 300 pixels at 300 dpi give 25.4 mm. dpi must not be zero for
// inches or millimetres.
float convertSmToPixels(int unit, float px, float dpi) {
  switch (unit) {
    case kUnitInches: return float(double(px) / double(dpi));
    case kUnitMillimetres: return float(double(px) * 25.4 / double(dpi));
    default: return px;
  }
}

// 960 pixels against a reference of 1920 give 50; the reference must not be zero.
float convertSmToPixelsP(int unit, float px, float dpi, float reference) {
  if (unit == kUnitPercent) return float(double(px) / double(reference) * 100.0);
  return convertSmToPixels(unit, px, dpi);
}

// Both limits are inclusive, and message is left untouched when the size is accepted. The text
// spells out the limits, so it must change together with the constants.
bool tooLargeCanvas(int w, int h, std::wstring& message) {
  if (w >= kMinSide && w <= kMaxSideLimit && h >= kMinSide && h <= kMaxSideLimit) return false;
  message = L"Canvas size must be from 8 to 30000 pixels";
  return true;
}

// count carries over between rounds. With "Untitled" and "Untitled 2" open, round one finds two
// matches and tries "Untitled 2"; round two finds one more and tries "Untitled 3", which then
// matches nothing and stays. Matching is by substring, so "Untitled sketch" counts as well.
std::wstring uniqueDocumentName(const std::wstring& base, const std::vector<std::wstring>& openNames) {
  std::wstring text = base;
  int count = 0;
  for (int round = 0; round < 5; ++round) {
    for (const std::wstring& n : openNames)
      if (n.find(text) != std::wstring::npos) ++count;
    text = base;
    if (count > 0) text += L" " + std::to_wstring(count);
  }
  return text;
}

// Slot 0 is passed over, and the list is empty while the document array does not exist.
std::vector<std::wstring> openDocumentNames() {
  std::vector<std::wstring> names;
  if (!doc) return names;
  for (int i = 1; i <= 9; ++i)
    if (doc[i].isOpen()) names.push_back(doc[i].name);
  return names;
}
