// Reading and writing ".cvncollib" and keeping the library's tree sound.
#include "library/colour_library_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/user_folders.h"

namespace {

// Fixed part of an entry record: position, four floats, four hot-key bytes,
// isFolder, parent, isOpen, index, the name's character count.
constexpr size_t kRecordFixedBytes = 4 + 16 + 4 + 1 + 4 + 1 + 4 + 4;

// Low byte first by shifting, so the file is little-endian on any machine: 230 is written as E6 00
// 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}
void putF(std::vector<uint8_t>& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  put32(b, v);
}

// A cursor over bytes it does not own. take either copies n bytes and moves on, or copies nothing
// and stays where it is, so a false answer never means a read past the end.
struct _reader {
  const uint8_t* p;
  size_t left;
  bool take(void* out, size_t n) {
    if (n > left) return false;
    std::memcpy(out, p, n);
    p += n, left -= n;
    return true;
  }
  bool i32(int32_t& v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
  }
  bool f32(float& f) {
    int32_t v;
    if (!i32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  bool u8(uint8_t& v) { return take(&v, 1); }
};

bool fail(std::wstring* why, const wchar_t* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::vector<uint8_t> writeCollibBytes(const std::vector<_colorlib_color>& items) {
  std::vector<uint8_t> b;
  put32(b, uint32_t(kCollibVersion));
  put32(b, uint32_t(items.size()));
  for (const _colorlib_color& e : items) {
    put32(b, uint32_t(e.position));
    for (float c : e.color) putF(b, c);
    for (uint8_t k : e.hotkey.key) b.push_back(k);
    b.push_back(e.isFolder);
    put32(b, uint32_t(e.parent));
    b.push_back(e.isOpen);
    put32(b, uint32_t(e.index));
    // The count of characters, not bytes. Each character puts out exactly two bytes, the '?' too,
    // so the reader can rely on twice this number.
    put32(b, uint32_t(e.name.size()));
    for (wchar_t ch : e.name) {
      // Two bytes per character: characters beyond them become '?'.
      const uint32_t c = uint32_t(ch) > 0xFFFF ? uint32_t('?') : uint32_t(ch);
      b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
    }
  }
  for (const _colorlib_color& e : items) put32(b, uint32_t(e.colorMode));
  return b;
}

bool readCollibBytes(const uint8_t* data, size_t size, std::vector<_colorlib_color>& out, std::wstring* why) {
  _reader r{data, size};
  int32_t version = 0, count = 0;
  if (!r.i32(version) || !r.i32(count)) return fail(why, L"The colour library file is too short.");
  if (version != kCollibVersion) return fail(why, L"The file is not a colour library of this version.");
  // Every entry needs its fixed record and its colour mode.
  if (count < 0 || size_t(count) > r.left / (kRecordFixedBytes + 4))
    return fail(why, L"The colour library file holds a wrong entry count.");
  // The count was bounded by the bytes left over 42 (38 fixed and 4 for the colour mode), so 420
  // bytes left allow at most 10 entries and a damaged count cannot cause a huge allocation.
  std::vector<_colorlib_color> items(static_cast<size_t>(count));
  for (_colorlib_color& e : items) {
    int32_t chars = 0;
    bool ok = r.i32(e.position);
    for (float& c : e.color) ok = ok && r.f32(c);
    ok = ok && r.take(e.hotkey.key, 4) && r.u8(e.isFolder) && r.i32(e.parent) && r.u8(e.isOpen) &&
         r.i32(e.index) && r.i32(chars);
    if (!ok) return fail(why, L"The colour library file ends inside an entry.");
    if (chars < 0 || size_t(chars) > r.left / 2) return fail(why, L"A name in the colour library file is too long.");
    e.name.resize(size_t(chars));
    for (wchar_t& ch : e.name) {
      uint8_t b[2];
      // Cannot fail: the name's length was checked against the bytes left.
      r.take(b, 2);
      ch = wchar_t(b[0] | b[1] << 8);
    }
    _keystate::fixDefKey150(&e.hotkey);
    e.isFolder = e.isFolder != 0, e.isOpen = e.isOpen != 0;
    for (float& c : e.color) c = c >= 0 ? std::min(c, 1.0f) : 0;  // NaN too
  }
  for (_colorlib_color& e : items)
    if (!r.i32(e.colorMode)) return fail(why, L"The colour library file ends before its colour modes.");
  for (_colorlib_color& e : items)
    if (e.colorMode < 0 || e.colorMode > 2) e.colorMode = 0;
  // Needs all entries in place, because a parent may be named by an index later in the array.
  repairCollibTree(items);
  out = std::move(items);
  return true;
}

bool repairCollibTree(std::vector<_colorlib_color>& items) {
  const int n = int(items.size());
  bool changed = false;
  for (int i = 0; i < n; i++)
    if (items[size_t(i)].index != i) items[size_t(i)].index = i, changed = true;
  // Display order from the top: the stored positions, highest first.
  std::vector<int> top(static_cast<size_t>(n));
  std::iota(top.begin(), top.end(), 0);
  std::stable_sort(top.begin(), top.end(),
                   [&](int a, int b) { return items[size_t(a)].position > items[size_t(b)].position; });
  // Stored positions 5, 9, 5 give the order 1, 0, 2 and become 1, 2, 0; the stable sort keeps the
  // equal ones in array order.
  for (int k = 0; k < n; k++) {
    _colorlib_color& e = items[size_t(top[size_t(k)])];
    if (e.position != n - 1 - k) e.position = n - 1 - k, changed = true;
  }
  // Walking down from the top, the folders enclosing the current place form
  // a chain; an entry may only name one of them as its parent.
  std::vector<int> chain;
  // With folder 0 on top, then entry 1 inside it, entry 2 at top level and entry 3 naming folder
  // 0, entry 2 empties the chain, so entry 3 is moved to the top level.
  for (int i : top) {
    _colorlib_color& e = items[size_t(i)];
    const auto at = std::find(chain.begin(), chain.end(), e.parent);
    // The chain holds no -1, so `at` is the end only when the parent is or becomes -1; the branch
    // that erases after `at` is then not taken.
    if (e.parent != -1 && at == chain.end()) e.parent = -1, changed = true;
    if (e.parent == -1) chain.clear();
    else chain.erase(at + 1, chain.end());
    if (e.isFolder) chain.push_back(i);
  }
  return changed;
}

bool readCappedFile(const std::wstring& path, std::vector<uint8_t>& out, size_t maxBytes) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // The size is checked before the buffer is allocated. An empty file succeeds with an empty
  // `out`; after a short read `out` has already been resized and its content must not be used.
  ok = ok && size >= 0 && size_t(size) <= maxBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(size_t(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}
