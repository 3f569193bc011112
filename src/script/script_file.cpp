// Script files (".cvnscript"): the brushes a script uses, embedded whole,
// the canvas size at recording, every action, the layer-hierarchy snapshot,
// the document-settings copies and the texts of renames.
//
// A file is built in memory and written through a temporary file beside the
// target. Reading parses the whole file into a staging record first, every
// count and length checked against the bytes left; only a file read to its
// end replaces the current script, so a damaged file changes nothing.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "document/doc_settings.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "script/script.h"
#include "ui/redraw.h"

namespace {

constexpr int32_t kVersion = 247;
constexpr int32_t kLinksSince = 243;
constexpr int32_t kSectionTag = 246;
constexpr int32_t kChunkTag = 1001;
// Brush slots a script may hold: each one is a whole brush in memory.
constexpr int32_t kMaxSlots = 1000;
// Larger files are not read into memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t(1) << 31;
constexpr wchar_t kExtension[] = L".cvnscript";
constexpr size_t kExtensionChars = 10;

// Smallest sizes of the repeated records, so that no count asks for more
// entries than the bytes left can hold.
constexpr size_t kActionBodyMin = 14 * 4 + 1;
constexpr size_t kHirChunkMin = 12;
constexpr size_t kHirBodyMin = 4 + 3 + 4 + 4 + 4 + 4 + 3 + 4;
constexpr size_t kDocsetMin = 3 + 8 + 4 + 4 + 4 + 4 + 1 + 7 * 4 + 4;
constexpr size_t kPointBytes = 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8;

bool hasText(const _action& a) { return a.type == kActionLayer && a.subtype == kLayerOpRename; }

// ---- Writing ----

class _bytesout {
 public:
  std::vector<uint8_t> bytes;

  template <class T>
  void put(T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
  }
  void i32(int32_t v) { put(v); }
  void u8(uint8_t v) { put(v); }
  void f32(float v) { put(v); }
  void f64(double v) { put(v); }
  // The wide-string record: a count, then the low 16 bits of each character.
  void text(const std::wstring& s) {
    i32(int32_t(s.size()));
    for (wchar_t c : s) put(uint16_t(uint32_t(c) & 0xffff));
  }
  void raw(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
  // A length written as 0; returns the position after it for `patch`.
  size_t lengthField() {
    i32(0);
    return bytes.size();
  }
  // The length at `after` becomes the bytes written since.
  void patch(size_t after) {
    const int32_t length = int32_t(bytes.size() - after);
    std::memcpy(bytes.data() + after - 4, &length, 4);
  }
};

bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    out.insert(out.end(), chunk, chunk + got);
    if (out.size() > kMaxFileBytes) ok = false;
    if (got < sizeof chunk || !ok) break;
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// The path of the scratch file that embedded brush files pass through.
std::wstring scratchPath() {
  if (!appPath(L"Data/tmp.dat")) return {};
  std::error_code ec;
  const std::wstring path = strPath;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return path;
}

// One brush of a slot as its two files.
bool brushFiles(_brush& b, std::vector<uint8_t>& settings, std::vector<uint8_t>& controls) {
  const std::wstring tmp = scratchPath();
  if (tmp.empty()) return false;
  return b.saveBrush(tmp.c_str()) && readWholeFile(tmp, settings) && b.saveBrushCtrl(tmp.c_str()) &&
         readWholeFile(tmp, controls);
}

// ---- Reading ----

// A cursor over bytes in memory; every read is checked against the end, and
// after the first failure every read fails.
class _bytesin {
 public:
  _bytesin(const uint8_t* data, size_t size) : data_(data), end_(size) {}
  bool ok = true;

  size_t pos() const { return pos_; }
  size_t left() const { return ok ? end_ - pos_ : 0; }

  template <class T>
  T get() {
    T v{};
    if (!ok || end_ - pos_ < sizeof(T)) {
      ok = false;
      return v;
    }
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  int32_t i32() { return get<int32_t>(); }
  // A count of entries of at least `each` bytes: refused when negative or
  // when the bytes left cannot hold that many.
  int32_t count(size_t each) {
    const int32_t n = i32();
    if (!ok || n < 0 || (each > 0 && size_t(n) > left() / each)) {
      ok = false;
      return 0;
    }
    return n;
  }
  std::wstring text() {
    const int32_t n = count(2);
    std::wstring s;
    if (!ok) return s;
    s.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) s.push_back(wchar_t(get<uint16_t>()));
    return s;
  }
  bool take(size_t n, std::vector<uint8_t>& out) {
    if (!ok || left() < n) {
      ok = false;
      return false;
    }
    out.assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
  }
  // Narrows the readable range to `length` bytes from here; returns the old
  // end for `widen`.
  size_t narrow(size_t length) {
    const size_t old = end_;
    if (!ok || left() < length) {
      ok = false;
      return old;
    }
    end_ = pos_ + length;
    return old;
  }
  // Continues at `to`, reading up to `end` again.
  void widen(size_t to, size_t end) {
    if (!ok) return;
    if (to > end) {
      ok = false;
      return;
    }
    pos_ = to;
    end_ = end;
  }

 private:
  const uint8_t* data_;
  size_t pos_ = 0;
  size_t end_;
};

// Everything a file holds, before it replaces the current script.
struct _scriptimage {
  int32_t version = 0;
  std::vector<int32_t> ids;
  std::vector<int32_t> links;
  std::vector<std::vector<uint8_t>> settings, controls;
  float recWidth = 0, recHeight = 0;
  std::vector<_action> actions;
  std::vector<_scriptLayersHir> hirs;
  std::vector<std::unique_ptr<_docset>> docsets;
};

enum class _readfault { none, damaged, version };

template <class T>
bool readVector(_bytesin& r, std::vector<T>& v) {
  const int32_t n = r.count(sizeof(T));
  if (!r.ok) return false;
  v.resize(size_t(n));
  for (T& x : v) x = r.get<T>();
  return r.ok;
}

bool readAction(_bytesin& r, _action& a) {
  a.bristleSeed = r.i32();
  a.slot = r.i32();
  a.texOffX = r.i32();
  a.texOffY = r.i32();
  a.step = r.get<uint8_t>();
  a.penValue = r.get<float>();
  a.seed = r.i32();
  a.type = r.i32();
  a.subtype = r.i32();
  a.texScale = r.get<float>();
  if (!readVector(r, a.segments)) return false;
  a.segCount = int32_t(a.segments.size());
  const int32_t pairs = r.count(8);
  if (!r.ok) return false;
  a.pairs.resize(size_t(pairs));
  for (_vec2i& p : a.pairs) {
    p.x = r.i32();
    p.y = r.i32();
  }
  if (!readVector(r, a.ivals) || !readVector(r, a.fvals)) return false;
  const int32_t points = r.count(kPointBytes);
  if (!r.ok) return false;
  a.points.resize(size_t(points));
  for (_point& p : a.points) {
    p.pressure = r.get<float>();
    p.seed = r.i32();
    p.speed = r.get<float>();
    p.tiltDirection = r.get<float>();
    p.rotation = r.get<float>();
    p.tilt = r.get<float>();
    p.x = r.get<double>();
    p.y = r.get<double>();
  }
  return r.ok;
}

bool readHirBody(_bytesin& r, _scriptLayersHir& h) {
  h.blend = r.i32();
  h.maskLink = r.get<uint8_t>();
  h.clipping = r.get<uint8_t>();
  h.folder = r.get<uint8_t>();
  h.parent = r.i32();
  h.open = r.get<uint8_t>();
  h.lock = r.get<uint8_t>();
  h.mask = r.get<uint8_t>();
  h.flagA = r.get<uint8_t>();
  h.opacity = r.get<float>();
  h.preserveOpacity = r.get<uint8_t>();
  h.textLayer = r.get<uint8_t>();
  h.visible = r.get<uint8_t>();
  h.name = r.text();
  return r.ok;
}

bool readHierarchy(_bytesin& r, std::vector<_scriptLayersHir>& hirs) {
  r.i32();  // the section tag, not tested
  const int32_t length = r.count(1);
  if (!r.ok) return false;
  const size_t start = r.pos();
  const size_t fileEnd = r.narrow(size_t(length));
  const int32_t h = r.count(kHirChunkMin);
  if (!r.ok) return false;
  hirs.assign(size_t(h), _scriptLayersHir());
  for (_scriptLayersHir& entry : hirs) {
    const int32_t chunk = r.count(1);
    if (!r.ok || chunk < 8) return false;
    const size_t chunkStart = r.pos();
    const size_t sectionEnd = r.narrow(size_t(chunk));
    const int32_t tag = r.i32();
    const int32_t body = r.count(1);
    if (!r.ok || size_t(body) > size_t(chunk) - 8) return false;
    const size_t bodyStart = r.pos();
    const size_t chunkEnd = r.narrow(size_t(body));
    if (tag == kChunkTag && !readHirBody(r, entry)) return false;
    r.widen(bodyStart + size_t(body), chunkEnd);
    r.widen(chunkStart + size_t(chunk), sectionEnd);
  }
  r.widen(start + size_t(length), fileEnd);
  return r.ok;
}

int textureNamed(const std::wstring& name) {
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i)
    if (texturef[size_t(i)].name == name) return i;
  return 0;
}

bool readDocsets(_bytesin& r, std::vector<std::unique_ptr<_docset>>& docsets) {
  r.i32();  // the section tag, not tested
  const int32_t length = r.count(1);
  if (!r.ok) return false;
  const size_t start = r.pos();
  const size_t fileEnd = r.narrow(size_t(length));
  const int32_t d = r.count(kDocsetMin);
  if (!r.ok) return false;
  docsets.clear();
  for (int32_t i = 0; i < d; ++i) {
    auto s = std::make_unique<_docset>();
    s->bgColor.r = r.get<uint8_t>();
    s->bgColor.g = r.get<uint8_t>();
    s->bgColor.b = r.get<uint8_t>();
    s->bgColor.a = 255;
    s->bgMode = r.i32();
    s->colorMode = r.i32();
    _doctex& t = s->tex;
    t.underBlend = r.i32();
    t.overOn = r.get<uint8_t>();
    t.underOn = r.get<uint8_t>();
    t.invert = r.get<uint8_t>();
    t.mirrored = r.get<uint8_t>();
    t.size = r.i32();
    t.overBlend = r.i32();
    t.enabled = r.get<uint8_t>();
    for (_property* v : {&t.sizeValue, &t.underOpacity, &t.brightness, &t.contrast, &t.overOpacity,
                         &t.offsetX, &t.offsetY})
      v->val = r.get<float>();
    const std::wstring name = r.text();
    if (!r.ok) return false;
    t.textureIndex = textureNamed(name);
    docsets.push_back(std::move(s));
  }
  r.widen(start + size_t(length), fileEnd);
  return r.ok;
}

_readfault parse(const std::vector<uint8_t>& bytes, _scriptimage& img) {
  _bytesin r(bytes.data(), bytes.size());
  img.version = r.i32();
  if (!r.ok) return _readfault::damaged;
  if (img.version > kVersion || img.version < 1) return _readfault::version;
  // Each slot holds at least its id, its link and two embedded lengths.
  const int32_t n = r.count(16);
  if (!r.ok || n > kMaxSlots) return _readfault::damaged;
  img.ids.resize(size_t(n));
  for (int32_t& id : img.ids) id = r.i32();
  img.links.assign(size_t(n), -1);
  if (n >= 1 && img.version >= kLinksSince)
    for (int32_t j = 0; j < n; ++j) {
      const int32_t k = r.i32();
      if (k == j) return _readfault::damaged;  // a brush is never its own partner
      img.links[size_t(j)] = k >= 0 && k < n ? k : -1;
    }
  img.settings.resize(size_t(n));
  img.controls.resize(size_t(n));
  for (int32_t s = 0; s < n; ++s) {
    for (std::vector<uint8_t>* file : {&img.settings[size_t(s)], &img.controls[size_t(s)]}) {
      const int32_t length = r.count(1);
      if (!r.ok || length == 0 || !r.take(size_t(length), *file)) return _readfault::damaged;
    }
  }
  img.recWidth = r.get<float>();
  img.recHeight = r.get<float>();
  const int32_t count = r.count(kActionBodyMin);
  if (!r.ok) return _readfault::damaged;
  img.actions.resize(size_t(count));
  for (_action& a : img.actions)
    if (!readAction(r, a)) return _readfault::damaged;
  for (_action& a : img.actions)
    if (!readVector(r, a.dvals)) return _readfault::damaged;
  if (!readHierarchy(r, img.hirs) || !readDocsets(r, img.docsets)) return _readfault::damaged;
  for (_action& a : img.actions)
    if (hasText(a)) {
      a.text = r.text();
      if (!r.ok) return _readfault::damaged;
    }
  return r.ok ? _readfault::none : _readfault::damaged;
}

// A slot's brush from its two embedded files.
bool loadEmbedded(const std::vector<uint8_t>& settings, const std::vector<uint8_t>& controls, _brush& b) {
  const std::wstring tmp = scratchPath();
  for (int part = 0; part < 2; ++part) {
    const std::vector<uint8_t>& bytes = part == 0 ? settings : controls;
    if (tmp.empty() || !writeFileThroughTemporary(tmp, bytes)) {
      MessageBoxW(0, tmp.c_str(), L"Error save file", 0);
      return false;
    }
    if ((part == 0 ? b.loadBrush(tmp.c_str()) : b.loadBrushCtrl(tmp.c_str())) != 1) return false;
  }
  return true;
}

bool usableLibraryBrush(int i) {
  if (i < 0 || i >= numberOfBrushes || i >= int(brushf.size())) return false;
  const _brush& b = brushf[size_t(i)];
  return !b.isFolder && !b.isSeparator && b.group != -2;
}

}  // namespace

bool _script::save(const std::wstring& path) {
  _trail trail("save");
  _bytesout w;
  const int32_t n = int32_t(brushes.size());
  w.i32(kVersion);
  w.i32(n);
  auto library = [](int index) -> _brush* {
    return index >= 0 && index < int(brushf.size()) ? &brushf[size_t(index)] : nullptr;
  };
  for (int32_t s = 0; s < n; ++s) {
    const _brush* b = library(brushes[size_t(s)]);
    w.i32(b ? b->resId : 0);
  }
  if (n >= 1) {
    for (int32_t j = 0; j < n; ++j) {
      int32_t link = -1;
      const int own = brushes[size_t(j)];
      for (int32_t k = 0; k < n && own >= 0; ++k) {
        const _brush* b = library(brushes[size_t(k)]);
        if (k != j && b && b->partner == own) link = k;
      }
      w.i32(link);
    }
    for (int32_t s = 0; s < n; ++s) {
      std::vector<uint8_t> settings, controls;
      if (size_t(s) >= sbrushes.size() || !brushFiles(sbrushes[size_t(s)], settings, controls)) {
        MessageBoxW(0, (L"Can not save script file " + path).c_str(), L"Error", 0);
        return false;
      }
      w.i32(int32_t(settings.size()));
      w.raw(settings);
      w.i32(int32_t(controls.size()));
      w.raw(controls);
    }
  }
  w.f32(recWidth);
  w.f32(recHeight);
  const int32_t total = std::clamp(count, 0, int32_t(actions.size()));
  w.i32(total);
  for (int32_t i = 0; i < total; ++i) {
    const _action& a = actions[size_t(i)];
    w.i32(a.bristleSeed);
    w.i32(a.slot);
    w.i32(a.texOffX);
    w.i32(a.texOffY);
    w.u8(a.step);
    w.f32(a.penValue);
    w.i32(a.seed);
    w.i32(a.type);
    w.i32(a.subtype);
    w.f32(a.texScale);
    const int32_t segs = std::max(a.segCount, 0);
    w.i32(segs);
    for (int32_t k = 0; k < segs; ++k) w.i32(size_t(k) < a.segments.size() ? a.segments[size_t(k)] : 0);
    w.i32(int32_t(a.pairs.size()));
    for (const _vec2i& p : a.pairs) {
      w.i32(p.x);
      w.i32(p.y);
    }
    w.i32(int32_t(a.ivals.size()));
    for (int32_t v : a.ivals) w.i32(v);
    w.i32(int32_t(a.fvals.size()));
    for (float v : a.fvals) w.f32(v);
    w.i32(int32_t(a.points.size()));
    for (const _point& p : a.points) {
      w.f32(p.pressure);
      w.i32(p.seed);
      w.f32(p.speed);
      w.f32(p.tiltDirection);
      w.f32(p.rotation);
      w.f32(p.tilt);
      w.f64(p.x);
      w.f64(p.y);
    }
  }
  for (int32_t i = 0; i < total; ++i) {
    const _action& a = actions[size_t(i)];
    w.i32(int32_t(a.dvals.size()));
    for (double v : a.dvals) w.f64(v);
  }
  w.i32(kSectionTag);
  const size_t hirSection = w.lengthField();
  w.i32(int32_t(hirs.size()));
  for (const _scriptLayersHir& h : hirs) {
    const size_t chunk = w.lengthField();
    w.i32(kChunkTag);
    const size_t body = w.lengthField();
    w.i32(h.blend);
    w.u8(h.maskLink);
    w.u8(h.clipping);
    w.u8(h.folder);
    w.i32(h.parent);
    w.u8(h.open);
    w.u8(h.lock);
    w.u8(h.mask);
    w.u8(h.flagA);
    w.f32(h.opacity);
    w.u8(h.preserveOpacity);
    w.u8(h.textLayer);
    w.u8(h.visible);
    w.text(h.name);
    w.patch(body);
    w.patch(chunk);
  }
  w.patch(hirSection);
  w.i32(kSectionTag);
  const size_t setSection = w.lengthField();
  w.i32(int32_t(docsets.size()));
  for (const std::unique_ptr<_docset>& s : docsets) {
    w.u8(s->bgColor.r);
    w.u8(s->bgColor.g);
    w.u8(s->bgColor.b);
    w.i32(s->bgMode);
    w.i32(s->colorMode);
    const _doctex& t = s->tex;
    w.i32(t.underBlend);
    w.u8(t.overOn);
    w.u8(t.underOn);
    w.u8(t.invert);
    w.u8(t.mirrored);
    w.i32(t.size);
    w.i32(t.overBlend);
    w.u8(t.enabled);
    for (const _property* v : {&t.sizeValue, &t.underOpacity, &t.brightness, &t.contrast, &t.overOpacity,
                               &t.offsetX, &t.offsetY})
      w.f32(v->val);
    const bool named = t.textureIndex >= 0 && t.textureIndex < int(texturef.size());
    w.text(named ? texturef[size_t(t.textureIndex)].name : std::wstring());
  }
  w.patch(setSection);
  for (int32_t i = 0; i < total; ++i)
    if (hasText(actions[size_t(i)])) w.text(actions[size_t(i)].text);
  if (!writeFileThroughTemporary(path, w.bytes)) {
    MessageBoxW(0, (L"Can not save script file " + path).c_str(), L"Error", 0);
    return false;
  }
  return true;
}

namespace {

// A chosen name without the extension gets it.
std::wstring scriptFileName(const std::wstring& chosen) {
  if (chosen.size() < kExtensionChars || chosen[chosen.size() - kExtensionChars] != L'.')
    return chosen + kExtension;
  return chosen;
}

}  // namespace

bool _script::saveAs() {
  std::wstring path = mySaveDialog(L"cvnscript", 0);
  if (path.empty()) return false;
  path = scriptFileName(path);
  if (!save(path)) return false;
  fileName = getFilenameFromPath(path);
  saved = true;
  markWndDirty(kWndScript);
  return true;
}

bool _script::load(const std::wstring& chosen) {
  _trail trail("load");
  std::wstring path = chosen;
  if (path.empty()) path = myOpenDialog(L"cvnscript", 0);
  if (path.empty()) return false;
  if (mode == 3) {
    MessageBoxW(0, L"Can not open a script while recording the script", L"Warning", 0);
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) {
    MessageBoxW(0, (L"Can not open script file " + path).c_str(), L"Error", 0);
    return false;
  }
  _scriptimage img;
  const _readfault fault = parse(bytes, img);
  if (fault == _readfault::version) {
    MessageBoxW(0, (L"The script file was made by a newer version of the program and can not be opened: " +
                    path).c_str(), L"Error", 0);
    return false;
  }
  const size_t n = img.ids.size();
  std::vector<_brush> loaded(n);
  bool ok = fault == _readfault::none;
  for (size_t s = 0; ok && s < n; ++s) {
    loaded[s].init();
    ok = loadEmbedded(img.settings[s], img.controls[s], loaded[s]);
  }
  if (!ok) {
    MessageBoxW(0, (L"The script file is damaged and was not opened: " + path).c_str(), L"Error", 0);
    return false;
  }

  init();
  present = true;
  brushes.assign(n, -1);
  for (size_t s = 0; s < n; ++s)
    for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i)
      if (brushf[size_t(i)].resId == img.ids[s]) {
        brushes[s] = i;
        break;
      }
  links = img.links;
  sbrushes = std::move(loaded);
  refBrushes.assign(n, _brush());
  savedBrushes.assign(n, _brush());
  for (size_t s = 0; s < n; ++s) refBrushes[s].init(), savedBrushes[s].init();
  savedTaken.assign(n, 0);
  for (size_t s = 0; s < n; ++s)
    if (brushes[s] < 0) replaceByOverBrush(int(s));
  recWidth = img.recWidth;
  recHeight = img.recHeight;
  actions = std::move(img.actions);
  count = int32_t(actions.size());
  pos = 0;
  position.val = position.val2 = 0;
  position.max = count == 1 ? 1.001f : float(std::max(count, 1));
  hirs = std::move(img.hirs);
  docsets = std::move(img.docsets);
  fileName = getFilenameFromPath(path);
  saved = true;
  markWndDirty(kWndScript);
  return true;
}

void _script::replaceByOverBrush(int s) {
  if (s < 0 || s >= int(brushes.size())) return;
  int free = -1;
  for (int i = 0; i < numberOfBrushes && free < 0; ++i)
    if (usableLibraryBrush(i) && std::find(brushes.begin(), brushes.end(), i) == brushes.end()) free = i;
  if (free < 0) {
    MessageBoxW(0, L"Can not find brush for script", L"Error", 0);
    return;
  }
  const int k = size_t(s) < links.size() ? links[size_t(s)] : -1;
  if (k >= 0 && k < int(brushes.size()) && k != s && usableLibraryBrush(brushes[size_t(k)])) {
    const int main = brushes[size_t(k)];
    const int partner = brushf[size_t(main)].partner;
    if (partner >= 0 && partner < numberOfBrushes && partner < int(brushf.size())) {
      brushes[size_t(s)] = partner;
      return;
    }
    const int kept = currentBrush;
    currentBrush = main;
    brush = &brushf[size_t(main)];
    dblb.makeNewDoubleBrush(main);
    currentBrush = kept;
    brush = kept >= 0 && kept < int(brushf.size()) ? &brushf[size_t(kept)] : nullptr;
    const int made = brushf[size_t(main)].partner;
    if (made >= 0 && made < int(brushf.size())) {
      brushes[size_t(s)] = made;
      return;
    }
  }
  brushes[size_t(s)] = free;
}
