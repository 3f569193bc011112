// ABR brush sets, written byte by byte here in versions 1, 2 and 6: the
// sampled tips come out as grey pictures, and damaged sets are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abr_writer.h"
#include "library/abr_file.h"

using namespace abrlib;

namespace {

using namespace abrtest;

// Builds brush sets in memory with setV12 and setV6, parses them, and compares each brush with the
// Tip it was written from. Damaged sets are made by overwriting or cutting bytes of a valid one,
// and must give a particular result code and leave no brushes. The run-length decoder is also
// called directly on small hand-written rows. Each case parses into a new Abr, so nothing carries
// over from the one before.
int parse(Abr& a, const AbrBytes& f) { return a.parseFile(f.data(), f.size()); }

}  // namespace

TEST(AbrFile, SampledTipsOfEveryVersionComeOutAsGreyPictures) {
  const Tip a{3, 2, samplesOf(3, 2, 1), 0}, b{4, 3, samplesOf(4, 3, 2), 1}, c{2, 5, samplesOf(2, 5, 3), 0};
  // A Tip without samples makes setV12 write a type 1 record of 20 zero bytes. The parser has to
  // step over it by its length and still find the tips behind it.
  const Tip computed{};
  struct Case {
    const char* what;
    AbrBytes file;
    std::vector<Tip> expect;
  };
  // The expected tips ignore how the samples were stored: run-length tips must equal their raw
  // samples. In the 16-bit case each sample is the high byte followed by a zero byte, so the
  // result must equal the 8-bit tip a.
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
      // The image has four bytes per sample. For tip a the first sample is 1 * 37 + 0 = 37, so its
      // first pixel holds 255 at byte 0 and 37 at bytes 1 and 3.
      ASSERT_EQ(got.image.size(), got.data.size() * 4);
      EXPECT_EQ(got.image[0], 255);
      EXPECT_EQ(got.image[1], got.data[0]);
      EXPECT_EQ(got.image[3], got.data[0]);
    }
  }
}

TEST(AbrFile, RunLengthRows) {
  // 254, 7 repeats 7 three times; 128 does nothing; 1 copies two literals.
  const AbrBytes packed = {0, 6, 254, 7, 128, 1, 9, 8};
  AbrBytes out;
  // The leading 0, 6 is the packed length of the only row, high byte first. Three repeats and two
  // literals fill the width of 5 exactly.
  ASSERT_EQ(rleDecode(packed.data(), packed.size(), out, 1, 5), kAbrOk);
  EXPECT_EQ(out, (AbrBytes{7, 7, 7, 9, 8}));
  // A row count over twice the width, or counts past the bytes: nothing decoded.
  const AbrBytes wide = {0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The limit is 2 * 5 = 10 and the count says 11. Enough bytes follow, so the width rule alone
  // must refuse it.
  EXPECT_EQ(rleDecode(wide.data(), wide.size(), out, 1, 5), kAbrBadData);
  // The vector still held five bytes from the decode above, so a failure has to clear it.
  EXPECT_TRUE(out.empty());
  const AbrBytes cut = {0, 6, 254, 7};
  EXPECT_EQ(rleDecode(cut.data(), cut.size(), out, 1, 5), kAbrBadData);
}

TEST(AbrFile, DamagedSetsAreRefused) {
  const Tip a{3, 2, samplesOf(3, 2, 1), 0};
  // The set is taken by value, so v1 stays intact for the other cases. The caller must keep the
  // patched range inside the set.
  auto patched = [](AbrBytes f, size_t at, std::initializer_list<int> v) {
    for (int x : v) f[at++] = uint8_t(x);
    return f;
  };
  const AbrBytes v1 = setV12(1, {a});
  // v1 record: type at 4, length at 6, data at 10; bounds at 10 + 7.
  struct Case {
    const char* what;
    AbrBytes file;
    int result;
  };
  // The file carries 900 samples while the patched bounds claim 900 million, so the size must be
  // refused before it is relied on.
  AbrBytes huge = setV12(1, {Tip{30, 30, samplesOf(30, 30, 1), 0}});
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
      {"cut short", AbrBytes(v1.begin(), v1.end() - 3), kAbrBadData},
      {"v2 name length past the record", patched(setV12(2, {a}), 10 + 6, {0x7f, 0xff, 0xff, 0xff}), kAbrBadData},
  };
  for (const Case& k : cases) {
    Abr abr;
    EXPECT_EQ(parse(abr, k.file), k.result) << k.what;
    EXPECT_TRUE(abr.brushes.empty()) << k.what;
  }
  // Every cut of a valid v6 set is refused or read without a fault.
  const AbrBytes v6 = setV6(2, {a, Tip{4, 3, samplesOf(4, 3, 2), 1}});
  // The last tip ends with three padding bytes, so the longest cuts lose no samples at all. They
  // must still fail, because the section's stated length reaches past the end.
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
