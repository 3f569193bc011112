// ABR brush sets, written byte by byte here in versions 1, 2 and 6: the
// sampled tips come out as grey pictures, and damaged sets are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/abr_file.h"

using namespace abrlib;

namespace {

using Bytes = std::vector<uint8_t>;

void u8(Bytes& b, int v) { b.push_back(uint8_t(v)); }
void u16(Bytes& b, int v) { u8(b, v >> 8), u8(b, v); }
void u32(Bytes& b, uint32_t v) { u16(b, int(v >> 16)), u16(b, int(v & 0xffff)); }
void put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct Tip {
  int w = 2, h = 2;
  Bytes samples;          // w x h
  int compression = 0;    // 0 raw, 1 run-length
  int depth = 8;
};

Bytes samplesOf(int w, int h, int seed) {
  Bytes s;
  for (int i = 0; i < w * h; ++i) s.push_back(uint8_t(seed * 37 + i * 11));
  return s;
}

// Image data of a tip: raw, or each row as one literal run.
Bytes imageData(const Tip& t) {
  const int bps = t.depth / 8;
  Bytes row, out;
  if (t.compression == 0) {
    for (uint8_t v : t.samples)
      for (int k = 0; k < bps; ++k) u8(out, k == 0 ? v : 0);
    return out;
  }
  Bytes counts, rows;
  for (int y = 0; y < t.h; ++y) {
    Bytes r;
    u8(r, t.w * bps - 1);
    for (int x = 0; x < t.w; ++x)
      for (int k = 0; k < bps; ++k) u8(r, k == 0 ? t.samples[size_t(y * t.w + x)] : 0);
    u16(counts, int(r.size()));
    put(rows, r);
  }
  put(out, counts);
  put(out, rows);
  return out;
}

// A version 1 or 2 set; a tip without samples stands for a computed brush.
Bytes setV12(int version, const std::vector<Tip>& tips, const std::wstring& name = L"tip") {
  Bytes f;
  u16(f, version);
  u16(f, int(tips.size()));
  for (const Tip& t : tips) {
    Bytes d;
    if (t.samples.empty()) {
      d.assign(20, 0);
      u16(f, 1);
    } else {
      u32(d, 0);
      u16(d, 25);
      if (version == 2) {
        u32(d, uint32_t(name.size()));
        for (wchar_t c : name) u16(d, int(c));
      }
      u8(d, 1);
      u16(d, 0), u16(d, 0), u16(d, t.h), u16(d, t.w);  // top, left, bottom, right
      for (int i = 0; i < 4; ++i) u32(d, 0);
      u16(d, 8);
      u8(d, t.compression);
      put(d, imageData(t));
      u16(f, 2);
    }
    u32(f, uint32_t(d.size()));
    put(f, d);
  }
  return f;
}

// A version 6 set: a pattern section, then the "samp" section.
Bytes setV6(int sub, const std::vector<Tip>& tips, bool withSamp = true) {
  Bytes f;
  u16(f, 6);
  u16(f, sub);
  Bytes other = {1, 2, 3, 4, 5};
  f.insert(f.end(), {'8', 'B', 'I', 'M', 'p', 'a', 't', 't'});
  u32(f, uint32_t(other.size()));
  put(f, other);
  if (!withSamp) return f;
  Bytes sec;
  const size_t boundsAt = sub == 1 ? 47 : 301;
  for (const Tip& t : tips) {
    Bytes e(boundsAt, 0xAA);
    u32(e, 0), u32(e, 0), u32(e, uint32_t(t.h)), u32(e, uint32_t(t.w));
    u16(e, t.depth);
    u8(e, t.compression);
    put(e, imageData(t));
    u32(sec, uint32_t(e.size()));
    put(sec, e);
    while (sec.size() % 4) u8(sec, 0);
  }
  f.insert(f.end(), {'8', 'B', 'I', 'M', 's', 'a', 'm', 'p'});
  u32(f, uint32_t(sec.size()));
  put(f, sec);
  return f;
}

int parse(Abr& a, const Bytes& f) { return a.parseFile(f.data(), f.size()); }

}  // namespace

TEST(AbrFile, SampledTipsOfEveryVersionComeOutAsGreyPictures) {
  const Tip a{3, 2, samplesOf(3, 2, 1), 0}, b{4, 3, samplesOf(4, 3, 2), 1}, c{2, 5, samplesOf(2, 5, 3), 0};
  const Tip computed{};
  struct Case {
    const char* what;
    Bytes file;
    std::vector<Tip> expect;
  };
  const std::vector<Case> cases = {
      {"v1, three sampled", setV12(1, {a, b, c}), {a, b, c}},
      {"v2 with names", setV12(2, {a, b, c}, L"Soft tip"), {a, b, c}},
      {"v1, one computed and two sampled", setV12(1, {computed, a, b}), {a, b}},
      {"v6.1", setV6(1, {a, b}), {a, b}},
      {"v6.2", setV6(2, {b, c}), {b, c}},
      {"v6.2, 16-bit samples", setV6(2, {Tip{3, 2, samplesOf(3, 2, 1), 1, 16}}), {a}},
  };
  for (const Case& k : cases) {
    Abr abr;
    ASSERT_EQ(parse(abr, k.file), kAbrOk) << k.what;
    ASSERT_EQ(abr.brushes.size(), k.expect.size()) << k.what;
    for (size_t i = 0; i < k.expect.size(); ++i) {
      const Brush& got = abr.brushes[i];
      EXPECT_EQ(got.width(), k.expect[i].w) << k.what;
      EXPECT_EQ(got.height(), k.expect[i].h) << k.what;
      EXPECT_EQ(got.data, k.expect[i].samples) << k.what << " tip " << i;
      ASSERT_EQ(got.image.size(), got.data.size() * 4);
      EXPECT_EQ(got.image[0], 255);
      EXPECT_EQ(got.image[1], got.data[0]);
      EXPECT_EQ(got.image[3], got.data[0]);
    }
  }
}

TEST(AbrFile, RunLengthRows) {
  // 254, 7 repeats 7 three times; 128 does nothing; 1 copies two literals.
  const Bytes packed = {0, 6, 254, 7, 128, 1, 9, 8};
  Bytes out;
  ASSERT_EQ(rleDecode(packed.data(), packed.size(), out, 1, 5), kAbrOk);
  EXPECT_EQ(out, (Bytes{7, 7, 7, 9, 8}));
  // A row count over twice the width, or counts past the bytes: nothing decoded.
  const Bytes wide = {0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rleDecode(wide.data(), wide.size(), out, 1, 5), kAbrBadData);
  EXPECT_TRUE(out.empty());
  const Bytes cut = {0, 6, 254, 7};
  EXPECT_EQ(rleDecode(cut.data(), cut.size(), out, 1, 5), kAbrBadData);
}

TEST(AbrFile, DamagedSetsAreRefused) {
  const Tip a{3, 2, samplesOf(3, 2, 1), 0};
  auto patched = [](Bytes f, size_t at, std::initializer_list<int> v) {
    for (int x : v) f[at++] = uint8_t(x);
    return f;
  };
  const Bytes v1 = setV12(1, {a});
  // v1 record: type at 4, length at 6, data at 10; bounds at 10 + 7.
  struct Case {
    const char* what;
    Bytes file;
    int result;
  };
  Bytes huge = setV12(1, {Tip{30, 30, samplesOf(30, 30, 1), 0}});
  huge = patched(huge, 10 + 11, {0x75, 0x30});  // bottom 30000
  huge = patched(huge, 10 + 13, {0x75, 0x30});  // right 30000
  const std::vector<Case> cases = {
      {"version 3", patched(v1, 0, {0, 3}), kAbrBadVersion},
      {"version 0", patched(v1, 0, {0, 0}), kAbrBadVersion},
      {"v6 sub-version 3", patched(setV6(1, {a}), 2, {0, 3}), kAbrBadVersion},
      {"a count beyond the data", patched(v1, 2, {0, 2}), kAbrBadData},
      {"a record length past the end", patched(v1, 6, {0, 0, 1, 0}), kAbrBadData},
      {"right below left", patched(v1, 10 + 13, {0xff, 0xfe}), kAbrBadData},
      {"30000 x 30000 bounds", huge, kAbrBadData},
      {"compression 2", patched(v1, 10 + 33, {2}), kAbrBadData},
      {"v6 without samp", setV6(1, {a}, false), kAbrNoTips},
      {"no sampled tip", setV12(1, {Tip{}}), kAbrNoTips},
      {"cut short", Bytes(v1.begin(), v1.end() - 3), kAbrBadData},
      {"v2 name length past the record", patched(setV12(2, {a}), 10 + 6, {0x7f, 0xff, 0xff, 0xff}), kAbrBadData},
  };
  for (const Case& k : cases) {
    Abr abr;
    EXPECT_EQ(parse(abr, k.file), k.result) << k.what;
    EXPECT_TRUE(abr.brushes.empty()) << k.what;
  }
  // Every cut of a valid v6 set is refused or read without a fault.
  const Bytes v6 = setV6(2, {a, Tip{4, 3, samplesOf(4, 3, 2), 1}});
  for (size_t n = 0; n < v6.size(); ++n) {
    Abr abr;
    EXPECT_NE(abr.parseFile(v6.data(), n), kAbrOk) << "cut at " << n;
  }
}

TEST(AbrFile, LoadingReportsAMissingFile) {
  Abr abr;
  EXPECT_EQ(abr.loadAbr(L"/nonexistent/folder/set.abr"), kAbrCannotOpen);
  EXPECT_EQ(abr.version, 0);
}
