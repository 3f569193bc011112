// The colour library file and the swatch exchange reader: what a file gives
// back, what a damaged or hostile one is refused with.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "library/ase_swatches.h"
#include "library/colour_library_file.h"

namespace {

_colorlib_color entry(int position, int parent, bool folder, const std::wstring& name) {
  _colorlib_color e;
  e.index = position, e.position = position, e.parent = parent, e.isFolder = folder;
  e.name = name;
  return e;
}

// Top to bottom: folder 3 "Ocre" (open) holding 2 "Hautfarbe ä" and the
// closed folder 1 "Тени" holding 0 "蓝色" (LAB).
std::vector<_colorlib_color> fixture() {
  std::vector<_colorlib_color> v = {entry(0, 1, false, L"蓝色"), entry(1, 3, true, L"Тени"),
                                    entry(2, 3, false, L"Hautfarbe ä"), entry(3, -1, true, L"Ocre")};
  v[1].isOpen = 0;
  v[0].colorMode = 1;
  v[0].color[0] = 0.25f, v[0].color[1] = 0.5f, v[0].color[2] = 0.75f, v[0].color[3] = 1;
  v[2].hotkey.key[0] = 41, v[2].hotkey.key[1] = 12;
  v[2].color[0] = 1, v[2].color[1] = 0, v[2].color[2] = 0.5f;
  return v;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offset of entry k's record; every name of the fixture is named here.
size_t recordAt(const std::vector<_colorlib_color>& v, size_t k) {
  size_t at = 8;
  for (size_t i = 0; i < k; i++) at += 38 + 2 * v[i].name.size();
  return at;
}

}  // namespace

TEST(ColourLibraryFile, WritingThenReadingGivesEveryFieldBack) {
  const std::vector<_colorlib_color> v = fixture();
  const std::vector<uint8_t> b = writeCollibBytes(v);
  int32_t head[2];
  std::memcpy(head, b.data(), 8);
  EXPECT_EQ(head[0], 230);
  EXPECT_EQ(head[1], 4);
  std::vector<_colorlib_color> r;
  ASSERT_TRUE(readCollibBytes(b.data(), b.size(), r));
  ASSERT_EQ(r.size(), v.size());
  for (size_t i = 0; i < v.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].index, v[i].index);
    EXPECT_EQ(r[i].position, v[i].position);
    EXPECT_EQ(r[i].parent, v[i].parent);
    EXPECT_EQ(r[i].isFolder, v[i].isFolder);
    EXPECT_EQ(r[i].isOpen, v[i].isOpen);
    EXPECT_EQ(std::memcmp(r[i].hotkey.key, v[i].hotkey.key, 4), 0);
    EXPECT_EQ(r[i].name, v[i].name);
    for (int c = 0; c < 4; c++) EXPECT_EQ(r[i].color[c], v[i].color[c]);
    EXPECT_EQ(r[i].colorMode, v[i].colorMode);
  }
}

// Each damaged file is refused whole: the list handed in is untouched.
TEST(ColourLibraryFile, HostileFilesAreRefusedOrPutRight) {
  const std::vector<_colorlib_color> v = fixture();
  const std::vector<uint8_t> good = writeCollibBytes(v);
  struct Case {
    const char* what;
    size_t at;  // where the int32 goes; SIZE_MAX: cut the file to `value` bytes
    uint32_t value;
  };
  const size_t nameCount = recordAt(v, 1) + 34;
  const Case refused[] = {
      {"version 229", 0, 229},
      {"count 10^9", 4, 1000000000},
      {"count -1", 4, 0xFFFFFFFF},
      {"name count -1", nameCount, 0xFFFFFFFF},
      {"name count 10^9", nameCount, 1000000000},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good;
    put32(b, c.at, c.value);
    std::vector<_colorlib_color> out(2);
    EXPECT_FALSE(readCollibBytes(b.data(), b.size(), out));
    EXPECT_EQ(out.size(), 2u);
  }
  // Cut at every byte: refused, never read past the end.
  for (size_t n = 0; n < good.size(); n++) {
    std::vector<uint8_t> b(good.begin(), good.begin() + long(n));
    std::vector<_colorlib_color> out;
    EXPECT_FALSE(readCollibBytes(b.data(), b.size(), out)) << n;
  }
  // The tree's faults are put right: a parent out of range or naming a
  // colour goes to the top level, a cycle is cut, positions become 0..n-1.
  struct Tree {
    const char* what;
    size_t entry, offset;  // offset in the record: 0 position, 25 parent, 30 index
    uint32_t value;
    int expectParent[4];
    int expectPosition[4];
  };
  const Tree trees[] = {
      // Leaving folder 3 in the middle takes the rest out with it.
      {"parent 99", 2, 25, 99, {1, -1, -1, -1}, {0, 1, 2, 3}},
      {"parent is a colour", 1, 25, 2, {1, -1, 3, -1}, {0, 1, 2, 3}},
      {"folder 3 inside its own child", 3, 25, 1, {1, 3, 3, -1}, {0, 1, 2, 3}},
      {"positions 0, 10, 20, 30", 1, 0, 10, {1, 3, 3, -1}, {0, 1, 2, 3}},
      // Ties go by array place; 0 then no longer lies below its folder 1.
      {"two entries at position 1", 2, 0, 1, {-1, 3, 3, -1}, {0, 2, 1, 3}},
      {"index 7", 2, 30, 7, {1, 3, 3, -1}, {0, 1, 2, 3}},
  };
  for (const Tree& t : trees) {
    SCOPED_TRACE(t.what);
    std::vector<uint8_t> b = good;
    put32(b, recordAt(v, t.entry) + t.offset, t.value);
    if (std::string(t.what).rfind("positions", 0) == 0)
      for (size_t k = 0; k < 4; k++) put32(b, recordAt(v, k), uint32_t(10 * k));
    std::vector<_colorlib_color> out;
    ASSERT_TRUE(readCollibBytes(b.data(), b.size(), out));
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(out[size_t(k)].parent, t.expectParent[k]) << k;
      EXPECT_EQ(out[size_t(k)].position, t.expectPosition[k]) << k;
      EXPECT_EQ(out[size_t(k)].index, k);
    }
  }
}

// ---- Swatch exchange -------------------------------------------------------------------

namespace {

struct _asewriter {
  std::vector<uint8_t> b;
  void u16(uint16_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
  void u32(uint32_t v) { u16(uint16_t(v >> 16)), u16(uint16_t(v)); }
  void f(float x) {
    uint32_t v;
    std::memcpy(&v, &x, 4);
    u32(v);
  }
  void header(uint32_t blocks) {
    b.insert(b.end(), {'A', 'S', 'E', 'F', 0, 1, 0, 0});
    u32(blocks);
  }
  // A block with a name; body is what follows the name.
  void block(uint16_t type, const std::u16string& name, const std::vector<uint8_t>& body) {
    u16(type);
    u32(uint32_t(2 + 2 * (name.size() + 1) + body.size()));
    u16(uint16_t(name.size() + 1));
    for (char16_t c : name) u16(uint16_t(c));
    u16(0);
    b.insert(b.end(), body.begin(), body.end());
  }
  static std::vector<uint8_t> colour(const char* model, std::vector<float> values) {
    _asewriter w;
    w.b.insert(w.b.end(), model, model + 4);
    for (float x : values) w.f(x);
    w.u16(2);
    return w.b;
  }
};

// Group "Warm" holding RGB red "Red", CMYK (0, 0, 0, 1), LAB (1, 0, 0) and
// gray 0.5, then the group end.
std::vector<uint8_t> warmFixture() {
  _asewriter w;
  w.header(6);
  w.block(0xC001, u"Warm", {});
  w.block(0x0001, u"Red", _asewriter::colour("RGB ", {1, 0, 0}));
  w.block(0x0001, u"Ink", _asewriter::colour("CMYK", {0, 0, 0, 1}));
  w.block(0x0001, u"Paper", _asewriter::colour("LAB ", {1, 0, 0}));
  w.block(0x0001, u"Mid", _asewriter::colour("Gray", {0.5f}));
  w.u16(0xC002), w.u32(0);
  return w.b;
}

}  // namespace

TEST(AseSwatches, GroupsAreFlattenedInFileOrder) {
  const std::vector<uint8_t> b = warmFixture();
  const std::vector<_aseswatch> s = readAseSwatches(b.data(), b.size());
  ASSERT_EQ(s.size(), 4u);
  const float expect[4][3] = {{1, 0, 0}, {0, 0, 0}, {1, 1, 0.9999f}, {0.5f, 0.5f, 0.5f}};
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(s[size_t(i)].rgb[c], expect[i][c], 2e-4) << i << " " << c;
  EXPECT_LT(s[2].rgb[2], 1.0f);
  EXPECT_EQ(s[0].name, L"Red");
  float black[3];
  lba2rgb(0, 0, 0, black);
  EXPECT_EQ(black[0] + black[1] + black[2], 0);
}

TEST(AseSwatches, HostileFilesNeitherCrashNorHang) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<uint8_t> good = warmFixture();
  // Cut at every byte: never more colours than whole blocks hold.
  for (size_t n = 0; n <= good.size(); n++) {
    std::vector<uint8_t> b(good.begin(), good.begin() + long(n));
    EXPECT_LE(readAseSwatches(b.data(), b.size()).size(), 4u) << n;
  }
  auto edited = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    return readAseSwatches(b.data(), b.size());
  };
  const size_t red = 12 + 6 + 2 + 10;  // the "Red" block after the group start
  EXPECT_EQ(edited(8, 0x7FFFFFFF).size(), 4u) << "block count 0x7FFFFFFF";
  EXPECT_EQ(edited(8, 0x80000000).size(), 0u) << "negative block count";
  EXPECT_EQ(edited(red + 2, 0xFFFFFFFF).size(), 0u) << "block length 0xFFFFFFFF";
  {
    std::vector<uint8_t> b = good;
    b[red + 6] = 0x7F, b[red + 7] = 0xFF;  // name of 32767 units inside a short block
    const std::vector<_aseswatch> s = readAseSwatches(b.data(), b.size());
    EXPECT_EQ(s.size(), 3u) << "a name past its block";
  }
  // Values NaN, 1e30 and -5 end in 0..1.
  _asewriter w;
  w.header(2);
  w.block(1, u"odd", _asewriter::colour("RGB ", {std::numeric_limits<float>::quiet_NaN(), 1e30f, -5}));
  w.block(1, u"odd lab", _asewriter::colour("LAB ", {std::numeric_limits<float>::quiet_NaN(), 1e30f, -5}));
  const std::vector<_aseswatch> s = readAseSwatches(w.b.data(), w.b.size());
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].rgb[0], 0);
  EXPECT_EQ(s[0].rgb[1], 1);
  EXPECT_EQ(s[0].rgb[2], 0);
  for (float c : s[1].rgb) EXPECT_TRUE(c >= 0 && c <= 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}
