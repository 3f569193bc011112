// Per-dab dynamics and quantities, the seed replay of random dabs, and the
// blur accumulator's grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brush/input_curve.h"
#include "stroke/blur_accumulator.h"
#include "stroke/stroke_seed.h"
#include "stroke_harness.h"

namespace {

// What the replayed stroke of StoredSeedsDrawTheDabsAndPixelsTheyAlwaysDrew
// drew: its dab count and FNV-1a digests of its dabs and stroke buffer.
constexpr size_t kDabCount = 83;
constexpr uint64_t kDabDigest = 12405522508987839303ull, kPixelDigest = 3049436294793415279ull;
// The same for DrivenControlsDrawTheDabsAndPixelsTheyAlwaysDrew, with the
// digest of its last dab's quantities.
constexpr size_t kDrivenDabCount = 166;
constexpr uint64_t kDrivenDabDigest = 12918129636253469913ull, kDrivenLastDigest = 15674005764996280413ull,
                   kDrivenPixelDigest = 7863477952179474733ull;
// The same for PlainControlsDrawTheDabsAndPixelsTheyAlwaysDrew.
constexpr size_t kPlainDabCount = 291;
constexpr uint64_t kPlainDabDigest = 17157374469321762339ull, kPlainLastDigest = 57421593189994657ull,
                   kPlainPixelDigest = 12006054590590210454ull;

struct DynamicsTest : StrokeTest {
  // A two-point segment of pressure p for the dynamics to read.
  void segment(float p) {
    _mazok& e = mazok[0];
    e.points[0] = _point{10, 10, p};
    e.points[1] = _point{20, 10, p};
    e.points[2] = _point{20, 10, p};
    e.pointsDrawn = 0;
    e.pointsReady = 2;
  }
  static uint64_t fnv(const void* data, size_t bytes, uint64_t h = 14695981039346656037ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  }
  // FNV-1a of the recorded dabs' positions, sizes and opacities.
  uint64_t dabDigest() const {
    uint64_t h = fnv(nullptr, 0);
    for (const _dabrecord& r : dabs) {
      const float v[4] = {r.x, r.y, r.size, r.opacity};
      h = fnv(v, sizeof v, h);
    }
    return h;
  }
  // FNV-1a of the stroke buffer, empty pixels counted as the marker value.
  uint64_t pixelDigest() {
    std::vector<uint16_t> pixels(d().ldataf, d().ldataf + size_t(d().canvas.width) * size_t(d().canvas.height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
      if (isUntouched(&pixels[i])) std::copy(kUntouched, kUntouched + 4, &pixels[i]);
    return fnv(pixels.data(), pixels.size() * 2);
  }
};

}  // namespace

TEST_F(DynamicsTest, PressureOfOneEvaluatesAs0999AndSwitchedOffControlsGiveOne) {
  segment(1.0f);
  _control& c = brushf[0].ctrl[0];
  c.usePressure = 1;
  EXPECT_NEAR(mazok[0].calculateMain(5, 10, 0, 0), 0.999f, 1e-4);
  segment(0.0f);
  EXPECT_NEAR(mazok[0].calculateMain(5, 10, 0, 0), 0.001f, 1e-4);
  c.off = 1;
  EXPECT_FLOAT_EQ(mazok[0].calculateMain(5, 10, 0, 0), 1);
  EXPECT_FLOAT_EQ(mazok[0].calculateMain(5, 10, 0, 1), 1);  // control without a source
}

// The program-wide pressure curve comes before the control's own: a bent one
// sizes the dab as its height says, the straight line (built or as the
// defaults file stores it) passes the pressure through exactly.
TEST_F(DynamicsTest, TheGlobalPressureCurveShapesThePressureBeforeTheControlCurve) {
  struct Restore {
    ~Restore() { globalPressureCurve = _graphminibase(); }
  } restore;
  // The straight line gives back every pressure exactly, built as here or as
  // the defaults file stores it; its search alone would land a hair beside.
  for (float p : {0.001f, 0.123f, 0.3f, 0.5f, 0.77f, 0.999f}) {
    EXPECT_EQ(mapGlobalPressure(p), p) << p;
    setCurve(globalPressureCurve, {curvePoint(0, 1), curvePoint(1, 0)});
    EXPECT_EQ(mapGlobalPressure(p), p) << p;
    globalPressureCurve = _graphminibase();
  }
  segment(0.3f);
  _brush& b = brushf[0];
  b.size = {100, 100, 0, 1000};
  _control& c = b.ctrl[0];
  c.usePressure = 1;
  setCurve(c.graph[kPressureGraph], {curvePoint(0, 1), curvePoint(0.6, 0.3), curvePoint(1, 0)});
  const float direct = 1 - float(c.graph[kPressureGraph].returnXY(0.3f).y);
  EXPECT_EQ(mazok[0].calculateMain(5, 10, 0, 0), direct);
  setCurve(globalPressureCurve, {curvePoint(0, 1), curvePoint(1, 0)});
  EXPECT_EQ(mazok[0].calculateMain(5, 10, 0, 0), direct);
  mazok[0].Calculates(5, 10, 0);
  const float plain = b.size.val2;

  segment(0.5f);
  c.graph[kPressureGraph] = _graphminibase();  // the control passes its input on
  struct Case {
    std::initializer_list<_graphpoint> curve;
    float size;
  };
  const Case cases[] = {
      {{curvePoint(0, 0.8), curvePoint(1, 0.8)}, 20},  // flat: every pressure the same
      {{curvePoint(0, 1), curvePoint(0.5, 0.2), curvePoint(1, 0)}, 80},
      {{curvePoint(0, 1), curvePoint(0.5, 0.9), curvePoint(1, 0)}, 10},
  };
  for (const Case& k : cases) {
    setCurve(globalPressureCurve, k.curve);
    mazok[0].Calculates(5, 10, 0);
    EXPECT_NEAR(b.size.val2, k.size, 1.5f) << k.size;
  }
  globalPressureCurve = _graphminibase();
  mazok[0].Calculates(5, 10, 0);
  EXPECT_NEAR(b.size.val2, 50, 1.5f);
  segment(0.3f);
  setCurve(c.graph[kPressureGraph], {curvePoint(0, 1), curvePoint(0.6, 0.3), curvePoint(1, 0)});
  mazok[0].Calculates(5, 10, 0);
  EXPECT_EQ(b.size.val2, plain);
}

TEST_F(DynamicsTest, HueShiftTurnsTheDabColour) {
  struct Case {
    float shift;
    _rgba expect;
  };
  const Case cases[] = {{0.75f, {0, 255, 255, 0}}, {0.5f, {255, 0, 0, 0}},
                        {0.0f, {255, 0, 0, 0}},    {1.0f, {255, 0, 0, 0}}};
  segment(0.5f);
  for (const Case& c : cases) {
    brushf[0].brushColor = {255, 0, 0, 1};
    brushf[0].hueShift.val = c.shift;
    mazok[0].Calculates(5, 10, 0);
    EXPECT_EQ(int(brushf[0].brushColor.r), c.expect.r) << c.shift;
    EXPECT_EQ(int(brushf[0].brushColor.g), c.expect.g) << c.shift;
    EXPECT_EQ(int(brushf[0].brushColor.b), c.expect.b) << c.shift;
  }
}

TEST_F(DynamicsTest, BelowTheMinimumSizeOpacityScalesDownAndVanishesBelowTwo) {
  segment(0.5f);
  _brush& b = brushf[0];
  b.hardnessCurveOn = 1;  // smallest CPU dab 2 pixels
  struct Case {
    float size;
    float opacity;
    float drawnSize;
  };
  const Case cases[] = {{1.0f, 127.5f, 2}, {0.01f, 0, 2}, {3.0f, 255, 3}};
  for (const Case& c : cases) {
    b.size.val = c.size;
    mazok[0].Calculates(5, 10, 0);
    EXPECT_NEAR(b.opacity.val2, c.opacity, 0.01f) << c.size;
    EXPECT_FLOAT_EQ(b.size.val2, c.drawnSize) << c.size;
  }
}

TEST_F(DynamicsTest, SpacingInPixelsFollowsTheSizeUnlessAbsolute) {
  segment(0.5f);
  _brush& b = brushf[0];
  b.spacingAbsolute = 0;
  b.size.val = 100;
  b.spacing = {50, 50, 0, 5000};
  mazok[0].Calculates(5, 10, 0);
  EXPECT_FLOAT_EQ(b.spacing.val2, 10);
  b.spacing.val = 0.5f;  // below one pixel becomes one
  mazok[0].Calculates(5, 10, 0);
  EXPECT_FLOAT_EQ(b.spacing.val2, 1);
}

TEST_F(DynamicsTest, AReplayedJitteredStrokeRepeatsItsDabs) {
  _brush& b = brushf[0];
  b.jitter = {30, 30, 0, 1000};
  b.jitterBySize = 0;
  b.jitterRandomDirection = 1;
  b.ctrl[0].useRandom = 1;  // random size too
  b.size = {20, 20, 5, 1000};
  b.spacing = {4, 4, 0, 5000};
  // The recorded points of a gently curved stroke, drawn once with fresh
  // seeds and then replayed from the same points with the seeds recorded.
  // The path's height at x, where an unjittered dab would lie.
  auto pathY = [](double x) { return 100 + 20 * std::sin((x - 30) / 9 / 5); };
  std::vector<_point> recorded;
  for (int i = 0; i <= 24; ++i) recorded.push_back(_point{30 + 9.0 * i, pathY(30 + 9.0 * i), 0.8f});
  recorded.push_back(recorded.back());
  recorded.push_back(recorded.back());
  _mazok& e = mazok[0];
  auto draw = [&](bool replay) {
    for (size_t i = 0; i < recorded.size(); ++i) {
      const int32_t seed = e.points[i].seed;
      e.points[i] = recorded[i];
      if (replay) e.points[i].seed = seed;
    }
    e.resetAfterStroke();
    e.pointsReady = int64_t(recorded.size()) - 1;
    aftcor = replay ? 2 : 0;
    dabs.clear();
    for (int i = 0; i < 500 && e.pointsDrawn < e.pointsReady - 2; ++i) e.startDraw();
    aftcor = 0;
    return dabs;
  };
  const std::vector<_dabrecord> first = draw(false);
  const std::vector<_dabrecord> again = draw(true);
  ASSERT_GT(first.size(), 20u);
  // The jitter moves the dabs about 15 pixels off the path in random
  // directions; the path's slope of at most 0.45 hides less than 7 of that
  // along x, so many dabs stand well off the path whatever the seeds drawn.
  bool spread = false, sized = false;
  for (const _dabrecord& r : first) {
    spread |= std::fabs(r.y - pathY(r.x)) > 5;
    sized |= std::fabs(r.size - first[0].size) > 0.5f;
  }
  EXPECT_TRUE(spread);
  EXPECT_TRUE(sized);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_FLOAT_EQ(again[i].x, first[i].x) << i;
    EXPECT_FLOAT_EQ(again[i].y, first[i].y) << i;
    EXPECT_FLOAT_EQ(again[i].size, first[i].size) << i;
  }
}

// A segment cut short by the dab limit goes on in a later call with the
// numbers it would have drawn uncut, whatever rand() gave meanwhile (the
// interface and the partner brush draw from it between turns): recorded
// with one set of cuts and replayed with another, a stroke of random
// jitter, size and opacity draws the same dabs.
TEST_F(DynamicsTest, ACutSegmentDrawsTheDabsOfAnUncutOne) {
  _brush& b = brushf[0];
  b.jitter = {30, 30, 0, 1000};
  b.jitterRandomDirection = 1;
  b.ctrl[0].useRandom = 1;
  b.ctrl[1].useRandom = 1;
  b.size = {20, 20, 5, 1000};
  b.spacing = {3, 3, 0, 5000};
  // Legs of 60 pixels: about 20 dabs a segment.
  std::vector<_point> path;
  for (int i = 0; i <= 6; ++i) path.push_back(_point{30 + 60.0 * i, 150 + 40 * std::sin(i / 2.0), 0.8f});
  path.push_back(path.back());
  path.push_back(path.back());
  _mazok& e = mazok[0];
  auto draw = [&](bool replay, int32_t limit) {
    for (size_t i = 0; i < path.size(); ++i) {
      const int32_t seed = e.points[i].seed;
      e.points[i] = path[i];
      if (replay) e.points[i].seed = seed;
    }
    e.resetAfterStroke();
    e.pointsReady = int64_t(path.size()) - 1;
    e.maxDabsPerTurn = limit;
    aftcor = replay ? 2 : 0;
    dabs.clear();
    for (int i = 0; i < 500 && e.pointsDrawn < e.pointsReady - 2; ++i) {
      e.startDraw();
      std::rand();
    }
    aftcor = 0;
    e.maxDabsPerTurn = 50;
    return dabs;
  };
  struct Case {
    int32_t recordLimit, replayLimit;
  };
  for (const Case c : {Case{9999, 4}, Case{6, 9999}, Case{4, 13}, Case{17, 17}}) {
    SCOPED_TRACE(testing::Message() << c.recordLimit << " then " << c.replayLimit);
    const std::vector<_dabrecord> recorded = draw(false, c.recordLimit);
    const std::vector<_dabrecord> replayed = draw(true, c.replayLimit);
    ASSERT_GT(recorded.size(), 100u);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
      EXPECT_FLOAT_EQ(replayed[i].x, recorded[i].x) << i;
      EXPECT_FLOAT_EQ(replayed[i].y, recorded[i].y) << i;
      EXPECT_FLOAT_EQ(replayed[i].size, recorded[i].size) << i;
      EXPECT_FLOAT_EQ(replayed[i].opacity, recorded[i].opacity) << i;
      if (HasFailure()) break;
    }
  }
}

// The quick restart of rand() gives every number srand gives, for seeds at
// the edges of the congruential step (0 counts as 1, above 2^31 - 1 reads
// negative) and for many others, and srand still works afterwards.
TEST(StrokeSeed, RestartingRandGivesTheNumbersOfSrand) {
  std::vector<unsigned> seeds = {0, 1, 2, 127773, 2147483646, 2147483647, 2147483648u, 2147483649u,
                                 4294967294u, 4294967295u};
  for (unsigned k = 1; k <= 2000; ++k) seeds.push_back(k * 2654435761u);
  for (const unsigned seed : seeds) {
    std::srand(seed);
    std::vector<int> expect(400);
    for (int& v : expect) v = std::rand();
    restartRand(seed);
    std::vector<int> got(400);
    for (int& v : got) v = std::rand();
    ASSERT_EQ(got, expect) << seed;
  }
  restartRand(99);
  std::srand(7);
  const int first = std::rand();
  std::srand(7);
  EXPECT_EQ(std::rand(), first);
}

// A stroke replayed from its stored seeds with random jitter, size and
// opacity per dab: its dabs and stroke pixels are the very ones the engine
// drew when each segment restarted rand() through srand (the digests were
// taken from that engine).
TEST_F(DynamicsTest, StoredSeedsDrawTheDabsAndPixelsTheyAlwaysDrew) {
  _brush& b = brushf[0];
  b.jitter = {30, 30, 0, 1000};
  b.jitterBySize = 0;
  b.jitterRandomDirection = 1;
  b.ctrl[0].useRandom = 1;
  b.ctrl[1].useRandom = 1;
  b.size = {20, 20, 5, 1000};
  b.opacity = {1, 255, 0.2f, 1};
  b.spacing = {3, 3, 0, 5000};
  _mazok& e = mazok[0];
  int n = 0;
  for (; n <= 24; ++n) e.points[n] = _point{30 + 9.0 * n, 100 + 30 * std::sin(n / 4.0), 0.8f};
  e.points[n] = e.points[n - 1];
  e.points[n + 1] = e.points[n - 1];
  for (int i = 0; i <= n + 1; ++i) e.points[i].seed = int32_t(i * 104729 + 17) * (i % 3 == 0 ? -1 : 1);
  e.resetAfterStroke();
  e.pointsReady = n + 1;
  aftcor = 2;
  for (int i = 0; i < 500 && e.pointsDrawn < e.pointsReady - 2; ++i) e.startDraw();
  aftcor = 0;
  ASSERT_GT(dabs.size(), 50u);
  auto fnv = [](const void* data, size_t bytes, uint64_t h) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  };
  uint64_t dabDigest = 14695981039346656037ull;
  for (const _dabrecord& r : dabs) {
    const float v[4] = {r.x, r.y, r.size, r.opacity};
    dabDigest = fnv(v, sizeof v, dabDigest);
  }
  // Empty pixels count as the marker value, whichever of the empty values
  // the buffer holds.
  std::vector<uint16_t> pixels(d().ldataf, d().ldataf + size_t(d().canvas.width) * size_t(d().canvas.height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (isUntouched(&pixels[i])) std::copy(kUntouched, kUntouched + 4, &pixels[i]);
  const uint64_t pixelDigest = fnv(pixels.data(), pixels.size() * 2, 14695981039346656037ull);
  EXPECT_EQ(dabs.size(), kDabCount);
  EXPECT_EQ(dabDigest, kDabDigest);
  EXPECT_EQ(pixelDigest, kPixelDigest);
}

// A stroke whose controls are driven by every pen and stroke source at once
// (pressure, speed, tilt, rotation, tilt direction, stroke direction and the
// stroke's start, fade, random per dab and per stroke, after-correction),
// beside a switched-off control with a source, replayed from stored seeds:
// its dabs, its stroke pixels and the quantities of its last dab are the
// ones the engine drew when it evaluated every control for every dab (the
// digests were taken from that engine).
TEST_F(DynamicsTest, DrivenControlsDrawTheDabsAndPixelsTheyAlwaysDrew) {
  _brush& b = brushf[0];
  b.size = {24, 24, 6, 1000};
  b.ctrl[0].usePressure = 1;
  b.opacity = {1, 255, 0.3f, 1};
  b.ctrl[1].useFade = 1;
  b.ctrl[1].fadeLength = 80;
  b.ctrl[1].fadeRepeat = 1;
  b.colorAmount = {0.5f, 0.5f, 0, 1};
  b.ctrl[2].off = 1;  // a source, but switched off: full colour amount
  b.ctrl[2].usePressure = 1;
  b.hale = {0.8f, 0.8f, 0.1f, 1};
  b.ctrl[3].useTiltDirection = 1;
  b.blending = {1, 1, 0.4f, 1};
  b.ctrl[4].useAfterCorrection = 1;
  b.spacing = {5, 5, 2, 5000};
  b.ctrl[5].useSpeed = 1;
  b.jitter = {8, 8, 0, 1000};
  b.jitterBySize = 0;
  b.jitterRandomDirection = 0;
  b.ctrl[6].useRandom = 1;
  b.ctrl[6].updateIcon();
  b.jitterCount = {3, 3, 1, 10};
  b.ctrl[7].usePressure = 1;
  b.ctrl[9].useStrokeDirection = 1;
  b.angleFollows = 1;
  b.feature = {1, 1, 0, 1};
  b.ctrl[11].useTiltDirection = 1;
  b.hueShift = {0.8f, 0.8f, 0.3f, 1};
  b.ctrl[14].usePressure = 1;
  b.saturationShift = {0.9f, 0.9f, 0.2f, 1};
  b.ctrl[15].useTilt = 1;
  b.brightnessShift = {0.8f, 0.8f, 0.2f, 1};
  b.ctrl[16].useRotation = 1;
  b.squeeze = {1, 1, 0.2f, 1};
  b.ctrl[18].useRandom = 1;
  b.ctrl[18].randomPerStroke = 1;
  _mazok& e = mazok[0];
  int n = 0;
  for (; n <= 24; ++n) {
    _point& p = e.points[n];
    p = _point{30 + 9.0 * n, 100 + 30 * std::sin(n / 4.0), float(0.3 + 0.6 * std::fabs(std::sin(n / 3.0)))};
    p.speed = float(0.1 + 0.03 * (n % 9));
    p.tilt = float(30 + 4 * n);
    p.rotation = float(0.25 * n);
    p.tiltDirection = float(0.3 * n + 0.2 * std::sin(n / 2.0));
  }
  e.points[n] = e.points[n - 1];
  e.points[n + 1] = e.points[n - 1];
  for (int i = 0; i <= n + 1; ++i) e.points[i].seed = int32_t(i * 7919 + 5) * (i % 2 == 0 ? -1 : 1);
  e.resetAfterStroke();
  e.pointsReady = n + 1;
  e.strokeRange(-1);
  aftcor = 2;
  for (int i = 0; i < 500 && e.pointsDrawn < e.pointsReady - 2; ++i) e.startDraw();
  aftcor = 0;
  ASSERT_GT(dabs.size(), 100u);
  auto fnv = [](const void* data, size_t bytes, uint64_t h) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  };
  uint64_t dabDigest = 14695981039346656037ull;
  for (const _dabrecord& r : dabs) {
    const float v[4] = {r.x, r.y, r.size, r.opacity};
    dabDigest = fnv(v, sizeof v, dabDigest);
  }
  const float last[] = {b.angle.val2, b.hale.val2,    b.blending.val2,     b.feature.val2,
                        b.squeeze.val2, b.jitterCount.val2, b.colorAmount.val2, b.spacing.val2};
  const uint64_t lastDigest = fnv(last, sizeof last, 14695981039346656037ull);
  std::vector<uint16_t> pixels(d().ldataf, d().ldataf + size_t(d().canvas.width) * size_t(d().canvas.height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (isUntouched(&pixels[i])) std::copy(kUntouched, kUntouched + 4, &pixels[i]);
  const uint64_t pixelDigest = fnv(pixels.data(), pixels.size() * 2, 14695981039346656037ull);
  EXPECT_EQ(dabs.size(), kDrivenDabCount);
  EXPECT_EQ(dabDigest, kDrivenDabDigest);
  EXPECT_EQ(lastDigest, kDrivenLastDigest);
  EXPECT_EQ(pixelDigest, kDrivenPixelDigest);
}

// A stroke of a brush none of whose controls has a source (one switched off
// with a source), its quantities set away from their defaults: a few
// jittered dabs a step, a turned hue beside saturation and brightness shifts
// that only a source would apply, a turned view, a spacing that follows the
// size, a mixing colour amount. Replayed from stored seeds, its dabs, its stroke
// pixels and its last dab's quantities are the ones the engine drew when it
// looked at every control for every dab (the digests were taken from that
// engine).
TEST_F(DynamicsTest, PlainControlsDrawTheDabsAndPixelsTheyAlwaysDrew) {
  _brush& b = brushf[0];
  b.size = {14, 14, 3, 1000};
  b.opacity = {1, 200, 0.3f, 1};
  b.hale = {0.7f, 0.7f, 0.1f, 1};
  b.blending = {0.8f, 0.8f, 0.2f, 1};
  b.colorAmount = {0.6f, 0.6f, 0, 1};
  b.ctrl[2].off = 1;
  b.ctrl[2].usePressure = 1;
  b.hueShift = {0.7f, 0.7f, 0.2f, 1};
  b.saturationShift = {0.2f, 0.2f, 0.1f, 1};  // no source: left alone
  b.brightnessShift = {0.3f, 0.3f, 0.1f, 1};  // likewise
  b.squeeze = {0.6f, 0.6f, 0.1f, 1};
  b.angle = {30, 30, 0, 360};
  b.feature = {0.4f, 0.4f, 0, 1};
  b.spacingAbsolute = 0;
  b.spacing = {60, 60, 2, 5000};
  b.jitter = {6, 6, 0, 1000};
  b.jitterBySize = 0;
  b.jitterRandomDirection = 1;
  b.jitterCount = {2, 2, 1, 10};
  d().canvas.angle = 15;  // turns the dab of a brush whose angle follows nothing
  _mazok& e = mazok[0];
  int n = 0;
  for (; n <= 16; ++n) e.points[n] = _point{40 + 12.0 * n, 90 + 40 * std::cos(n / 3.0), 0.7f};
  e.points[n] = e.points[n - 1];
  e.points[n + 1] = e.points[n - 1];
  for (int i = 0; i <= n + 1; ++i) e.points[i].seed = int32_t(i * 48271 + 11) * (i % 2 == 1 ? -1 : 1);
  e.resetAfterStroke();
  e.pointsReady = n + 1;
  aftcor = 2;
  for (int i = 0; i < 500 && e.pointsDrawn < e.pointsReady - 2; ++i) e.startDraw();
  aftcor = 0;
  const float last[] = {b.angle.val2,       b.hale.val2,         b.blending.val2,     b.feature.val2,
                        b.squeeze.val2,     b.jitterCount.val2,  b.colorAmount.val2,  b.spacing.val2,
                        b.opacity.val2,     b.hueShift.val2,     b.jitterOffset[0],   b.jitterOffset[1],
                        b.brushColor.r,     b.brushColor.g,      b.brushColor.b,      b.stab.followFactor};
  EXPECT_EQ(dabs.size(), kPlainDabCount);
  EXPECT_EQ(dabDigest(), kPlainDabDigest);
  EXPECT_EQ(fnv(last, sizeof last), kPlainLastDigest);
  EXPECT_EQ(pixelDigest(), kPlainPixelDigest);
}

TEST_F(DynamicsTest, CoincidingPathPointsDrawNoNaN) {
  // A tap: three equal points walk one segment of length 0.
  penDown(100, 100);
  penUp(100, 100);
  finish(100, 100);
  for (const _dabrecord& r : dabs) {
    EXPECT_TRUE(std::isfinite(r.x));
    EXPECT_TRUE(std::isfinite(r.y));
  }
  EXPECT_TRUE(std::isfinite(mazok[0].prevEndAngle));
  EXPECT_TRUE(std::isfinite(mazok[0].prevEndHandle));
  EXPECT_FLOAT_EQ(mazok[0].calcPressureBezier(1, 0), mazok[0].points[0].pressure);
}

TEST_F(DynamicsTest, AfterCorrectionOnATapStaysFinite) {
  segment(0.5f);
  _mazok& e = mazok[0];
  e.points[1] = e.points[0];  // a tap: no length at all
  e.strokeRange(-1);
  ASSERT_FLOAT_EQ(e.strokeLength, 0);
  brushf[0].ctrl[0].useAfterCorrection = 1;
  aftcor = 2;
  const float f = e.calculateMain(0, 0, 0, 0);
  aftcor = 0;
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_GE(f, 0);
  EXPECT_LE(f, 1);
}

// ---- Blur grid --------------------------------------------------------------------

TEST_F(DynamicsTest, BlurGridSideFollowsStrengthAndDabSize) {
  _blur& bl = mazok[0].blur;
  struct Case {
    float blur, size;
    int side;
  };
  const Case cases[] = {{1, 100, 2}, {0, 1000, 180}, {0, 61, 50}, {0.5f, 1000, 90}};
  for (const Case& c : cases) {
    brushf[0].blur.val2 = c.blur;
    bl.resetQuadsToZero(c.size);
    EXPECT_EQ(bl.gridSide, c.side) << c.blur << " " << c.size;
    EXPECT_EQ(bl.quadCount, c.side * c.side);
  }
}

TEST_F(DynamicsTest, ADabBelow12PixelsHasNoGridAndReadsNothing) {
  _blur& bl = mazok[0].blur;
  brushf[0].blur.val2 = 0;
  bl.resetQuadsToZero(1.0f);
  EXPECT_EQ(bl.quadCount, 0);
  bl.calculateCurquadBlend(0.5f, 0.5f, 1.0f);
  EXPECT_EQ(bl.current(), nullptr);
  bl.calculateAfter(_rgbaf{10, 20, 30, 1});
  bl.calculateCurquadPut(0.5f, 0.5f, 1.0f);
  float r = 7, g = 8, b = 9, a = 0.5f;
  bl.calculateColor(r, g, b, a);
  EXPECT_FLOAT_EQ(r, 7);
  EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(DynamicsTest, BlurQuadsAverageWhatTheyGathered) {
  _blur& bl = mazok[0].blur;
  _brush& b = brushf[0];
  b.blur.val2 = 1;     // 2 x 2 quads
  b.hale.val2 = 1;     // no carried colour
  b.colorAmount.val2 = 0;
  bl.resetQuadsToZero(20);
  // Left half red, right half blue, all opaque; the far edge is the last quad.
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 20; ++x) {
      bl.calculateCurquadBlend(float(x), float(y), 20);
      _blurquad* q = bl.current();
      ASSERT_NE(q, nullptr);
      const bool left = x < 10;
      q->r += left ? 255 : 0;
      q->b += left ? 0 : 255;
      q->a += 1;
      q->colorWeight += 1;
      q->alphaWeight += 1;
    }
  bl.calculateAfter(_rgbaf{0, 0, 0, 0});
  EXPECT_NEAR(bl.quads[0].r, 255, 1e-3);
  EXPECT_NEAR(bl.quads[1].b, 255, 1e-3);
  EXPECT_NEAR(bl.quads[3].a, 1, 1e-4);
  bl.calculateCurquadPut(2, 2, 20);
  float r = 0, g = 0, bb = 0, a = 0;
  bl.calculateColor(r, g, bb, a);
  EXPECT_GT(r, bb);
  EXPECT_NEAR(a, 1, 1e-4);
}

TEST_F(DynamicsTest, ARefilledBrushCarriesItsColourIntoTheFirstDabs) {
  // A brush that picks up the whole picture, past its first dab but not
  // past the stroke's first points: the paint it carries from the previous
  // dab (black) moves towards the brush colour by the refill rate.
  _blur& bl = mazok[0].blur;
  _brush& b = brushf[0];
  b.blur.val2 = 1;  // 2 x 2 quads
  b.hale.val2 = 0;  // all carried paint
  b.colorAmount.val2 = 0;
  b.pickUp = 1;
  b.brushColor = {200, 100, 0, 1};
  mazok[0].pointsDrawn = 1;
  const float rates[] = {0, 0.5f, 1};
  for (float rate : rates) {
    b.colorRefill = {0.3f, rate, 0, 1};
    bl.firstDab = 0;
    bl.prevGridSide = 2;
    for (int i = 0; i < 4; ++i) {
      bl.prevQuads[i] = _blurquad{};
      bl.prevQuads[i].valid = bl.prevQuads[i].carriedValid = 1;
      bl.prevQuads[i].carried[3] = 1;
    }
    bl.resetQuadsToZero(20);
    for (int k = 0; k < 4; ++k) {
      _blurquad& q = bl.quads[k];
      q.a = q.colorWeight = q.alphaWeight = 1;
    }
    bl.calculateAfter(_rgbaf{0, 0, 0, 0});
    EXPECT_NEAR(bl.quads[0].r, 200 * rate, 1e-3) << rate;
    EXPECT_NEAR(bl.quads[3].g, 100 * rate, 1e-3) << rate;
  }
  b.pickUp = 0;
}
