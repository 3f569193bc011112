// The text tool's profile "Data/texttool.dat": alignment, size, colour and
// the current font by family and style name. Written through a temporary
// file; every value read is checked before the tool takes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "text/text_tool.h"

namespace {

constexpr int32_t kProfileVersion = 233;
// A family or style name longer than this is not a name.
constexpr int32_t kMaxName = 4096;

// Low byte first whatever the machine's order, as Reader::u32 puts it together: 258 is stored as
// 2, 1, 0, 0.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  put32(b, v);
}
// The length counts wide characters, not bytes; each one then takes two bytes, low byte first.
void putName(std::vector<uint8_t>& b, const std::wstring& s) {
  put32(b, uint32_t(s.size()));
  for (wchar_t c : s) b.push_back(uint8_t(uint32_t(c))), b.push_back(uint8_t(uint32_t(c) >> 8));
}

// Once a read fails, ok stays false and later reads return zero or an empty name without touching
// the file. The caller can therefore read all fields in a row and check once.
struct Reader {
  FILE* f;
  bool ok = true;
  uint32_t u32() {
    uint8_t b[4] = {};
    ok = ok && std::fread(b, 1, 4, f) == 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  float f32() {
    const uint32_t v = u32();
    float out;
    std::memcpy(&out, &v, 4);
    return out;
  }
  std::wstring name() {
    const int32_t n = int32_t(u32());
    // The length is checked before the loop, so a damaged file cannot make the string grow without
    // bound.
    if (!ok || n < 0 || n > kMaxName) {
      ok = false;
      return L"";
    }
    std::wstring s;
    for (int32_t i = 0; i < n && ok; ++i) {
      uint8_t c[2];
      ok = std::fread(c, 1, 2, f) == 2;
      s.push_back(wchar_t(c[0] | (c[1] << 8)));
    }
    return s;
  }
};

// NaN needs its own test, since clamp would let it through.
float component(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// The fields have no tags, so their order here must match the reads in loadFrom().
bool _mtexttool::saveTo(const std::wstring& path) const {
  std::vector<uint8_t> b;
  put32(b, uint32_t(kProfileVersion));
  put32(b, uint32_t(align));
  putFloat(b, fontSize);
  putFloat(b, textColor.r);
  putFloat(b, textColor.g);
  putFloat(b, textColor.b);
  putName(b, curFamilyName());
  putName(b, curStyleName());
  return writeFileThroughTemporary(path, b);
}

void _mtexttool::loadFrom(const std::wstring& path) {
  FILE* f = std::fopen(wstringToStringMy(path).c_str(), "rb");
  if (!f) return;
  Reader r{f};
  r.u32();  // version
  const int32_t a = int32_t(r.u32());
  const float size = r.f32();
  const float red = r.f32(), green = r.f32(), blue = r.f32();
  const std::wstring family = r.name();
  const std::wstring style = r.name();
  std::fclose(f);
  if (!r.ok) return;  // a cut or broken profile changes nothing
  // Nothing is assigned before this point, so the tool never ends up with half a profile. An
  // alignment outside 0 to 2 becomes 0.
  align = a >= 0 && a <= 2 ? a : 0;
  fontSize = std::min(clampTextSize(size), kTextToolMaxSize);
  textColor = _rgbaf{component(red), component(green), component(blue), 1};
  // When the saved font is not present the current one stays, while the other settings still
  // apply.
  if (hasFont(family, style)) getCurIdsByFamilyAndStyleNames(family, style);
}

bool _mtexttool::save() const {
  if (!appPath(L"Data/texttool.dat")) return false;
  // strPath is used only after appPath() has succeeded.
  return saveTo(strPath);
}

void _mtexttool::load() {
  if (appPath(L"Data/texttool.dat")) loadFrom(strPath);
}
