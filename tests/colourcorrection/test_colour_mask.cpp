// Colour-range masks: weights, shifts, and reading mask files, hostile ones
// included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "colourcorrection/colour_mask.h"

namespace {

// Checks how colour-range masks shift a pixel and how a mask is read from a file. maskWith sets
// the shifts first and then computes the graphs from them, and apply runs a whole list over one
// pixel, changing the _hsl value in HSL mode and the _rgbaf value in RGB mode. For files,
// validFile builds the bytes and remembers where each field ends, and writeFile stores them,
// whole, cut short or patched, for loadFromFile. The refusal tests load into a record from
// before() and then use expectUnchanged to show that a failed load left it alone.
_colormaskrec maskWith(bool hue, float s1, float s2, float s3) {
  _colormaskrec m;
  m.useHue = hue;
  m.maskShift1.val = s1;
  m.maskShift2.val = s2;
  m.maskShift3.val = s3;
  m.precalculateGraphs();
  m.precalcRgbGraphs();
  return m;
}

// x and a are both input and output, so a test must keep the starting values itself if it compares
// with them.
void apply(const _colormask& list, _hsl& x, _rgbaf& a) { list.calculatePixel_rgb(&x, &a, list.cnum()); }

// With the offset a new record starts with, the rising curve is turned by half the hue circle: it
// starts at 0.5, reaches 1 at 127, drops to 0 at 128 and climbs back to 0.5. The jump is the
// curve's own end meeting its start.
TEST(ColourMask, HueOffsetTurnsTheIdentityCurve) {
  _colormaskrec m;
  m.precalculateGraphs();
  EXPECT_NEAR(m.hueSel[0], 0.5, 0.01);
  EXPECT_GT(m.hueSel[127], 0.99);
  EXPECT_LT(m.hueSel[128], 0.01);
  EXPECT_NEAR(m.hueSel[255], 0.5, 0.01);
}

TEST(ColourMask, NoUseFlagWeighsEveryPixelFully) {
  _colormask list;
  list.masks.push_back(maskWith(false, 0.6f, 0.5f, 0.5f));  // hue + 0.2 x 255
  for (float h : {0.0f, 100.0f, 240.0f}) {
    _hsl x{h, 30, 90};
    _rgbaf a{1, 2, 3, 0};
    apply(list, x, a);
    // Hue wraps with a period of 255, not 256: 240 + 51 = 291 becomes 36, while 100 becomes 151
    // without wrapping.
    float want = h + 51;
    if (want > 255) want -= 255;
    EXPECT_NEAR(x.h, want, 0.01) << h;
    EXPECT_FLOAT_EQ(x.c, 30);
    EXPECT_FLOAT_EQ(a.r, 1);  // HSL mode leaves the colour alone
  }
}

TEST(ColourMask, MiddleShiftsChangeNothing) {
  // Mode 0 is HSL, mode 1 is RGB with the headroom rule, mode 2 is RGB with balance curves.
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    _colormask list;
    _colormaskrec m = maskWith(false, 0.5f, 0.5f, 0.5f);
    m.rgbMode = mode > 0;
    m.rgbBalance = mode == 2;
    // The flags changed after maskWith had computed the graphs, so the RGB graphs are computed
    // again.
    m.precalcRgbGraphs();
    list.masks.push_back(m);
    _hsl x{77, 120, 200};
    _rgbaf a{10, 128, 250, 0};
    apply(list, x, a);
    EXPECT_NEAR(x.h, 77, 0.01);
    EXPECT_NEAR(x.c, 120, 0.01);
    EXPECT_NEAR(x.l, 200, 0.01);
    EXPECT_NEAR(a.r, 10, 0.05);
    EXPECT_NEAR(a.g, 128, 0.05);
    EXPECT_NEAR(a.b, 250, 0.05);
  }
}

TEST(ColourMask, TwoMasksAddFromTheValuesBeforeTheMasks) {
  _colormask list;
  list.masks.push_back(maskWith(false, 0.5f, 0.5f, 0.6f));  // luma + 0.2 x 255 x headroom
  list.masks.push_back(maskWith(false, 0.5f, 0.5f, 0.6f));
  _hsl x{10, 20, 100};
  _rgbaf a{};
  // Each mask adds 0.2 x 155 = 31, giving 162. If the second mask started from the first one's
  // 131, it would add only 24.8 and the result would be 155.8.
  apply(list, x, a);
  // Both use the headroom of luma 100: 2 x 0.2 x 255 x (1 - 100 / 255).
  EXPECT_NEAR(x.l, 100 + 2 * 0.2 * 155, 0.05);

  // RGB mode, headroom rule: a darkening shift scales with the channel.
  _colormask rgb;
  _colormaskrec m = maskWith(false, 0.25f, 0.5f, 0.5f);
  m.rgbMode = true;
  m.rgbBalance = false;
  rgb.masks = {m, m};
  _hsl y{10, 20, 100};
  _rgbaf b{200, 50, 50, 0};
  apply(rgb, y, b);
  // A slider of 0.25 is a shift of -0.5, so each mask takes 0.5 x 200 = 100 and red ends at 0.
  // Applied one after the other, the masks would leave 50.
  EXPECT_NEAR(b.r, 200 - 2 * 0.5 * 255 * (200.0 / 255), 0.05);
  EXPECT_FLOAT_EQ(y.l, 100);  // RGB mode leaves hue, chroma and luma
}

TEST(ColourMask, RgbBalanceMovesTowardItsCurves) {
  // Red raised, blue lowered in all three ranges at once.
  _colormaskrec m = maskWith(false, 0.8f, 0.5f, 0.2f);
  // rgbBalance is not set here, so the test relies on balance being on in a new record.
  m.rgbMode = true;
  m.precalcRgbGraphs();
  // The curves run from 0 to 1 and are neutral at about 0.5 for entry 128; index 0 is red and
  // index 2 is blue.
  EXPECT_GT(m.rgbCurve[0][128], 0.55f);
  EXPECT_LT(m.rgbCurve[2][128], 0.45f);
  _colormask list;
  list.masks.push_back(m);
  _hsl x{10, 20, 100};
  _rgbaf a{128, 128, 128, 0};
  apply(list, x, a);
  EXPECT_GT(a.r, 140);
  EXPECT_LT(a.b, 116);
  EXPECT_FLOAT_EQ(x.l, 100);
}

TEST(ColourMask, ResultsStayInRange) {
  _colormask list;
  // Two full hue shifts add 2 x 255 to 250, which makes 760. Taking off a single period would
  // leave 505, still out of range.
  list.masks.push_back(maskWith(false, 1, 1, 1));
  list.masks.push_back(maskWith(false, 1, 1, 1));
  _hsl x{250, 250, 250};
  _rgbaf a{};
  apply(list, x, a);
  EXPECT_GE(x.h, 0);
  EXPECT_LE(x.h, 255);
  EXPECT_LE(x.c, 255);
  EXPECT_LE(x.l, 255);
}

// ---- Mask files ----------------------------------------------------------

// Builds the bytes of a mask file field by field; ends[] marks where each
// field ends.
struct _maskbytes {
  std::vector<uint8_t> b;
  std::vector<size_t> ends;
  template <class T>
  void put(T v) {
    // Copies the value's bytes as they lie in memory, so the byte order and the layout of
    // _graphpoint are those of the machine running the test.
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
    ends.push_back(b.size());
  }
  // A field starts where the one before it ends: field 1 at 4, field 2 at 8, and field 5 at 14,
  // after three characters of two bytes. Each put is one field, so a whole curve point counts as
  // one.
  size_t offsetOfField(size_t n) const { return n == 0 ? 0 : ends[n - 1]; }
};

// A valid file: name "Sky", colour, flags 1 0 1, shifts 0.9 0.1 0.7, hue
// offset 0.25, curves of 2, 3 and 2 points, RGB mode on, balance off.
_maskbytes validFile() {
  _maskbytes m;
  m.put<int32_t>(172);
  m.put<int32_t>(3);
  for (char c : std::string("Sky")) m.put<uint16_t>(uint16_t(c));
  for (float v : {0.1f, 0.2f, 0.3f}) m.put(v);
  for (uint8_t v : {1, 0, 1}) m.put(v);
  for (float v : {0.9f, 0.1f, 0.7f, 0.25f}) m.put(v);
  for (int n : {2, 3, 2}) {
    m.put<int32_t>(n);
    for (int i = 0; i < n; ++i) {
      _graphpoint p;
      // Three points get x 0, 0.5 and 1 with y falling from 1 to 0; both handles sit on the point
      // itself.
      p.x = p.inx = p.outx = i / double(n - 1);
      p.y = p.iny = p.outy = 1 - p.x;
      p.type = 3;
      m.put(p);
    }
  }
  m.put<uint8_t>(1);
  m.put<uint8_t>(0);
  return m;
}

std::wstring writeFile(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = cvtest::freshFolder("masks-" + name) + "/" + name + ".dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  // An empty vector still leaves a file of length 0, which the truncation test uses as its first
  // case.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return std::wstring(path.begin(), path.end());
}

// A record with recognisable contents, to see that a refused file leaves it.
_colormaskrec before() {
  // The name, first shift, hue offset and useSat all differ from those in validFile, so a value
  // copied before the refusal would show.
  _colormaskrec m;
  m.name = L"Before";
  m.maskShift1.val = 0.8f;
  m.hueOffset.val = 0.6f;
  m.useSat = true;
  m.filePath = L"old.dat";
  return m;
}

void expectUnchanged(const _colormaskrec& m) {
  EXPECT_EQ(m.name, L"Before");
  EXPECT_FLOAT_EQ(m.maskShift1.val, 0.8f);
  EXPECT_FLOAT_EQ(m.hueOffset.val, 0.6f);
  EXPECT_TRUE(m.useSat);
  EXPECT_EQ(m.filePath, L"old.dat");
  EXPECT_EQ(m.hueCurve.count, 2);
  EXPECT_FALSE(m.rgbMode);
}

// The file stores shifts of 0.9, 0.1 and 0.7, but loading puts them back to the neutral 0.5; only
// the hue offset keeps its stored value.
TEST(ColourMaskFile, ReadsTheRecordAndStartsWithoutShifts) {
  const std::wstring path = writeFile(validFile().b, "valid");
  _colormaskrec m = before();
  std::wstring error;
  ASSERT_TRUE(m.loadFromFile(path, &error)) << std::string(error.begin(), error.end());
  EXPECT_EQ(m.name, L"Sky");
  EXPECT_FLOAT_EQ(m.color.g, 0.2f);
  EXPECT_TRUE(m.useHue);
  EXPECT_FALSE(m.useSat);
  EXPECT_TRUE(m.useLum);
  EXPECT_FLOAT_EQ(m.maskShift1.val, 0.5f);
  EXPECT_FLOAT_EQ(m.maskShift2.val, 0.5f);
  EXPECT_FLOAT_EQ(m.maskShift3.val, 0.5f);
  EXPECT_FLOAT_EQ(m.hueOffset.val, 0.25f);  // kept as stored
  EXPECT_EQ(m.satCurve.count, 3);
  EXPECT_EQ(m.satCurve.points.size(), 3u);
  EXPECT_TRUE(m.rgbMode);
  EXPECT_FALSE(m.rgbBalance);
  EXPECT_EQ(m.filePath, path);
}

// Tries each length from 0 to one byte short of the full file, so the data ends once at each
// possible place inside each field. The record must be untouched even when only the last flag is
// missing.
TEST(ColourMaskFile, TruncatedAnywhereIsRefused) {
  const _maskbytes good = validFile();
  for (size_t len = 0; len < good.b.size(); ++len) {
    const std::vector<uint8_t> cut(good.b.begin(), good.b.begin() + long(len));
    const std::wstring path = writeFile(cut, "cut");
    _colormaskrec m = before();
    std::wstring error;
    ASSERT_FALSE(m.loadFromFile(path, &error)) << len;
    EXPECT_FALSE(error.empty());
    expectUnchanged(m);
  }
}

TEST(ColourMaskFile, ImpossibleFieldsAreRefused) {
  const _maskbytes good = validFile();
  // Field numbers: 0 version, 1 name count, 2..4 characters, 5..7 colour,
  // 8..10 flags, 11..14 shifts and offset, 15 first curve's count, 16 and
  // 17 its points, 18 second curve's count.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct _patch {
    const char* what;
    size_t field;
    std::vector<uint8_t> bytes;
  };
  auto i32 = [](int32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto f32 = [](float v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  // Each patch has the size of the field it replaces, so the file keeps its length and only that
  // value is wrong. Field 22 is the third curve's count: 3 asks for one point more than the bytes
  // that follow can hold. A NaN shift is refused although loading would reset the shift anyway.
  const std::vector<_patch> patches = {
      {"version 171", 0, i32(171)},
      {"name count -1", 1, i32(-1)},
      {"name count 2^31", 1, i32(std::numeric_limits<int32_t>::min())},
      {"name count beyond the file", 1, i32(std::numeric_limits<int32_t>::max())},
      {"NaN colour", 6, f32(nan)},
      {"NaN shift", 12, f32(nan)},
      {"infinite hue offset", 14, f32(std::numeric_limits<float>::infinity())},
      {"hue offset out of range", 14, f32(1e30f)},
      {"point count beyond the file", 15, i32(100000)},
      {"negative point count", 18, i32(-5)},
      {"last curve one point too many", 22, i32(3)},
  };
  for (const _patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> bytes = good.b;
    std::memcpy(bytes.data() + good.offsetOfField(p.field), p.bytes.data(), p.bytes.size());
    _colormaskrec m = before();
    std::wstring error;
    EXPECT_FALSE(m.loadFromFile(writeFile(bytes, "bad"), &error));
    EXPECT_FALSE(error.empty());
    expectUnchanged(m);
  }
  // A NaN inside a curve point.
  std::vector<uint8_t> bytes = good.b;
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(bytes.data() + good.offsetOfField(16) + 8, &dnan, 8);
  _colormaskrec m = before();
  // The error pointer may be null; the refusal is then reported by the return value alone.
  EXPECT_FALSE(m.loadFromFile(writeFile(bytes, "nanpoint"), nullptr));
  expectUnchanged(m);
  // A missing file.
  EXPECT_FALSE(m.loadFromFile(L"/nonexistent/mask.dat", nullptr));
  expectUnchanged(m);
}

}  // namespace
