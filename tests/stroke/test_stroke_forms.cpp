// The form scaler: the dab bitmap's grid, reuse while nothing changed, the
// sub-pixel shifted copy, and squeezes down to zero.
#include <cmath>
#include <cstring>
#include <vector>

#include "aids/mirror.h"
#include "brush/tip_forms.h"
#include "stroke_harness.h"

namespace {

struct FormTest : StrokeTest {
  void SetUp() override {
    StrokeTest::SetUp();
    // A grey form whose left half is covered: turning it shows.
    form.channels = 1;
    form.side = 64;
    form.loaded = 1;
    form.square = new uint8_t[64 * 64];
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) form.square[y * 64 + x] = x < 32 ? 255 : 0;
    brform = &form;
    brushf[0].tipKind = 2;
    brushf[0].squeeze = {1, 1, 0, 1};
    brushf[0].squeeze2 = {1, 1, 0, 1};
  }
  void TearDown() override {
    brform = nullptr;
    form.destructor();
    StrokeTest::TearDown();
  }
  std::vector<uint8_t> built() {
    const _mazok& e = mazok[0];
    return std::vector<uint8_t>(e.formBuf, e.formBuf + size_t(e.brformSide) * e.brformSide);
  }
  void dab(float size, float angle) {
    brushf[0].size.val2 = size;
    brushf[0].angle.val2 = angle;
    mazok[0].scalebrForm2(0, 0);
  }
  _brform form;
};

}  // namespace

TEST_F(FormTest, TheBitmapGridFollowsTheDabSize) {
  struct Case {
    float size;
    int side;
  };
  for (const Case& c : {Case{4, 10}, Case{30, 30}, Case{64, 64}, Case{200, 200}}) {
    dab(c.size, 90);
    EXPECT_EQ(mazok[0].brformSide, c.side) << c.size;
    EXPECT_EQ(mazok[0].formCacheChannels, 1);
    // Half the form is covered: so is roughly half the grid.
    const std::vector<uint8_t> b = built();
    int64_t sum = 0;
    for (uint8_t v : b) sum += v;
    EXPECT_GT(sum, 0) << c.size;
  }
}

TEST_F(FormTest, AnUnchangedDabReusesTheBitmapAndATurnRebuildsIt) {
  dab(40, 90);
  const std::vector<uint8_t> first = built();
  mazok[0].formBuf[0] = 77;  // a rebuild would overwrite the mark
  dab(40, 90);
  EXPECT_EQ(mazok[0].formBuf[0], 77);
  dab(40, 180);
  EXPECT_NE(built(), first);
}

// With symmetry on, the copies of a dab turn and flip the form in turn: each
// copy's build is kept for the stroke and given back unchanged, and a build
// that differs in anything it depends on is made afresh.
TEST_F(FormTest, WithSymmetryEveryCopysBuildIsKeptForTheStroke) {
  _mirror& m = *d().mirror;
  m.on = 1;
  struct Build {
    float size, angle, offset;
    uint8_t reflect;
  } builds[] = {{40, 90, 0, 0}, {40, 90, 0, 1}, {40, 200, 0, 0}, {40, 200, 0.5f, 0}, {8, 90, 0, 1}};
  auto make = [&](const Build& b) {
    m.flipCurrent = b.reflect;
    brushf[0].formsdvig.offsetAngle = b.offset;
    dab(b.size, b.angle);
    m.flipCurrent = 0;
    return built();
  };
  // Each one built on its own, the store emptied before each.
  std::vector<std::vector<uint8_t>> fresh;
  for (const Build& b : builds) {
    mazok[0].resetAfterStroke();
    fresh.push_back(make(b));
  }
  for (size_t i = 0; i < fresh.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(fresh[i], fresh[j]) << i << " " << j;
  // Two dabs of a stroke, all copies each: the second dab takes every
  // copy's build from the store.
  mazok[0].resetAfterStroke();
  for (int dabs = 0; dabs < 2; ++dabs)
    for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(make(builds[i]), fresh[i]) << dabs << " " << i;
  EXPECT_EQ(mazok[0].symmetryFormsKept(), fresh.size());
  // The stroke's end empties the store; symmetry off keeps only the last build.
  mazok[0].resetAfterStroke();
  EXPECT_EQ(mazok[0].symmetryFormsKept(), 0u);
  m.on = 0;
  EXPECT_EQ(make(builds[2]), fresh[2]);
  EXPECT_EQ(mazok[0].symmetryFormsKept(), 0u);
}

TEST_F(FormTest, ZeroSqueezeBuildsAFiniteBitmap) {
  for (float sq : {0.0f, 1.0f}) {
    brushf[0].squeeze.val2 = sq;
    brushf[0].squeeze2.val2 = 0;
    for (float size : {20.0f, 150.0f}) {  // shrinking and enlarging
      dab(size, 45);
      ASSERT_NE(mazok[0].formBuf, nullptr);
      EXPECT_EQ(mazok[0].brformSide, int(size));
    }
  }
}

TEST_F(FormTest, TheSubPixelCopyKeepsTheCoverage) {
  dab(30, 90);
  int64_t whole = 0;
  for (uint8_t v : built()) whole += v;
  mazok[0].Antialiasing(10.5f, 20.25f);
  const _mazok& e = mazok[0];
  ASSERT_EQ(e.formAaStride, 32);
  int64_t shifted = 0;
  for (int i = 0; i < 42 * 42; ++i) shifted += e.formBufAa[i];
  // Truncating each share and the rim outside the circle lose a little.
  EXPECT_LE(shifted, whole);
  EXPECT_GT(double(shifted), double(whole) * 0.8);
}
