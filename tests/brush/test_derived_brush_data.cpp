// Data a brush derives from its settings: falloff, per-stroke random values,
// the texture list, the form-centre offset, the resource id, size changes
// and the pen angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "forms_test_support.h"
#include "foundation/maths.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mazok.h"

namespace {

using formtest::BrushScope;

_graphminibase flatCurve(double y) {
  _graphminibase g;
  g.reset(0);
  g.points[0].y = g.points[0].iny = g.points[0].outy = y;
  g.points[1].y = g.points[1].iny = g.points[1].outy = y;
  return g;
}

TEST(DerivedBrushData, FalloffTableFollowsTheHardnessCurve) {
  struct Row {
    double y;
    float want;
  };
  std::vector<float> table(kFalloffAllocated);
  for (const Row& r : {Row{0, 1}, Row{1, 0}, Row{0.25, 0.75}, Row{-0.5, 1}, Row{1.5, 0}}) {
    makeFalloffTable(flatCurve(r.y), table.data());
    for (int i = 0; i <= kFalloffLast; i += 997) ASSERT_NEAR(table[size_t(i)], r.want, 1e-6) << r.y;
    EXPECT_NEAR(table[kFalloffLast], r.want, 1e-6);
  }
}

TEST(DerivedBrushData, FalloffIconForTwoHardnessSettings) {
  BrushScope s;
  uint8_t icon[kIconSide * kIconSide * 4];
  auto alphaAt = [&](int radius) { return icon[(32 * kIconSide + 32 + radius) * 4 + 3]; };
  // Hardness 1 still has a soft rim: its core is capped below the rim.
  s.b.hardness.val = 1;
  makeFalloffIcon(s.b, nullptr, icon);
  EXPECT_EQ(alphaAt(0), 255);
  EXPECT_EQ(alphaAt(18), 255);
  EXPECT_LT(alphaAt(29), 255);
  EXPECT_GT(alphaAt(29), 0);
  EXPECT_EQ(icon[0], 255);  // colour bytes are white
  s.b.hardness.val = 0.5f;
  makeFalloffIcon(s.b, nullptr, icon);
  EXPECT_EQ(alphaAt(0), 255);
  EXPECT_LT(alphaAt(18), 255);
  EXPECT_NEAR(alphaAt(18), int(std::exp(-std::pow((18 / 29.6f - 0.5f) / 0.5f, 2) / 0.181202f) * 255), 1);
  // With the curve on, the icon shows the table.
  s.b.hardnessCurveOn = 1;
  std::vector<float> table(kFalloffAllocated, 0.5f);
  makeFalloffIcon(s.b, table.data(), icon);
  EXPECT_EQ(alphaAt(10), 127);
  EXPECT_EQ(icon[3], 0);  // the corner is beyond the table
}

TEST(DerivedBrushData, MakeCircleFadeBuildsTheTableOnce) {
  BrushScope s;
  s.b.hardnessCurve = flatCurve(0);
  s.b.makeCircleFade();
  ASSERT_NE(s.b.falloff, nullptr);
  float* const first = s.b.falloff;
  EXPECT_FLOAT_EQ(first[40000], 1);
  s.b.hardnessCurve = flatCurve(1);
  s.b.makeCircleFade();
  EXPECT_EQ(s.b.falloff, first);
  EXPECT_FLOAT_EQ(first[0], 0);
}

TEST(DerivedBrushData, ShaderFalloffAndItsFactor) {
  std::vector<uint16_t> image(256 * 256);
  const float factor = makeShaderFalloff(flatCurve(-0.5), image.data());
  EXPECT_FLOAT_EQ(factor,
                  float(1.0 / (std::count(image.begin(), image.end(), 65535) / 65536.0) * 1.1));
  EXPECT_EQ(image[128 * 256 + 128], 65535);
  EXPECT_EQ(image[0], 0);  // outside the circle
  // A curve that paints nothing gives no factor instead of dividing by 0.
  EXPECT_FLOAT_EQ(makeShaderFalloff(flatCurve(1.5), image.data()), 0);
}

TEST(DerivedBrushData, SmallRoundDab) {
  BrushScope s;
  struct Row {
    float distance, size, hardness, want;
  };
  const Row rows[] = {{0, 10, 0, 1},          {0, 10, 1, 1},          {0, 0.5f, 1, 0.4155f},
                      {0, 2.0f, 1, 0.5844f},  {0.2f, 0.3f, 0.5f, -1}, {3, 10, 0.5f, -1}};
  for (const Row& r : rows) {
    s.b.hardness.val = r.hardness;
    const float v = s.b.circHard(r.distance, r.size);
    if (r.want >= 0) {
      EXPECT_NEAR(v, r.want, 0.0005f) << r.size;
    }
    EXPECT_LE(v, 1.0f);
    EXPECT_GE(v, 0.0f);
  }
}

TEST(DerivedBrushData, PerStrokeRandomValues) {
  BrushScope s;
  _script sc;
  _script* const kept = script;
  script = &sc;
  _control& c = s.b.ctrl[3];
  c.randomMin = 20;
  c.randomMax = 60;
  c.graph[kRandomGraph] = flatCurve(0);  // every try accepted
  // A replayed script reuses the seed of its step: the same values again.
  sc.mode = 0;
  sc.actions.resize(1);
  sc.pos = 1;
  sc.actions[0].seed = 4242;
  s.b.calculateRandStrokeValue();
  const float first = c.strokeRandom;
  s.b.calculateRandStrokeValue();
  EXPECT_FLOAT_EQ(c.strokeRandom, first);
  EXPECT_GE(first, 0.2f);
  EXPECT_LT(first, 0.6f);
  // Outside replay the seed is drawn and kept in the stroke engine, so a
  // recording of it replays the same values.
  sc.mode = 1;
  s.b.calculateRandStrokeValue();
  const float drawn = c.strokeRandom;
  sc.mode = 0;
  sc.actions[0].seed = mazok[0].strokeSeed;
  s.b.calculateRandStrokeValue();
  EXPECT_FLOAT_EQ(c.strokeRandom, drawn);
  // A range of no width still draws: at least one percent.
  c.randomMin = c.randomMax = 50;
  s.b.calculateRandStrokeValue();
  EXPECT_GE(c.strokeRandom, 0.5f);
  EXPECT_LT(c.strokeRandom, 0.51f);
  // A distribution that rejects every try takes the first curve point that
  // may be drawn.
  c.randomMin = 0;
  c.randomMax = 40;
  _graphminibase& g = c.graph[kRandomGraph];
  g = flatCurve(1.2);
  g.points.insert(g.points.begin() + 1, g.points[0]);
  g.points[1].x = g.points[1].inx = g.points[1].outx = 0.5;
  g.points[2].y = g.points[2].iny = g.points[2].outy = 0;
  g.count = 3;
  s.b.calculateRandStrokeValue();
  EXPECT_FLOAT_EQ(c.strokeRandom, 1.0f);
  script = kept;
}

TEST(DerivedBrushData, TextureListStepsAndHeals) {
  formtest::LibraryScope lib;
  BrushScope s;
  texturef.resize(3);
  numberOfTextures = 3;
  const wchar_t* paths[3] = {L"a/first.png", L"", L"a/third.png"};
  for (int i = 0; i < 3; ++i) {
    texturef[size_t(i)].relPath = paths[i];
    texturef[size_t(i)].present = 1;
  }
  _texselfpack& p = s.b.texPack;
  p.names = {L"a/third.png", L"a/first.png"};
  p.sequential = 1;
  p.current = 0;
  p.stepToNext();
  EXPECT_EQ(p.current, 1);
  EXPECT_EQ(s.b.textureIndex, 0);
  p.stepToNext();
  EXPECT_EQ(p.current, 0);
  EXPECT_EQ(s.b.textureIndex, 2);
  // One entry always stays at that entry.
  p.names = {L"a/third.png"};
  for (int i = 0; i < 3; ++i) {
    p.stepToNext();
    EXPECT_EQ(p.current, 0);
  }
  // An unknown name heals itself to the first texture; an empty one finds
  // the first present texture with an empty path.
  p.names = {L"gone.png", L""};
  EXPECT_EQ(p.getTexId(0), 0);
  EXPECT_EQ(p.names[0], L"a/first.png");
  EXPECT_EQ(p.getTexId(1), 1);
}

// Confirming one texture makes the chosen one the brush's, or the first when
// the choice lies outside the list.
TEST(DerivedBrushData, ConfirmingOneTextureStaysInTheList) {
  formtest::LibraryScope lib;
  BrushScope s;
  texturef.resize(3);
  numberOfTextures = 3;
  s.b.textureOn = 0;
  const struct {
    int chosen, want;
  } rows[] = {{2, 2}, {1, 1}, {3, 0}, {-1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.chosen);
    s.b.texPack.on = 1;
    s.b.textureIndex = 1;
    s.b.texPack.doOK(true, r.chosen);
    EXPECT_EQ(s.b.textureIndex, r.want);
    EXPECT_EQ(s.b.texPack.on, 0);
  }
}

// The stabiliser's postponed release falls due once, when a fifth of its
// delay has passed; the caller then releases the pen.
TEST(DerivedBrushData, PostponedReleaseFallsDueOnce) {
  BrushScope s;
  const double keptFps = FPSherz;
  FPSherz = 0.25;
  s.b.stab.releaseDelay.val = 5;
  EXPECT_FALSE(s.b.calcReleaseDelay()) << "nothing pending";
  EXPECT_EQ(s.b.stab.releaseTimer, 0);
  s.b.stab.releasing = 1;
  for (int turn = 1; turn <= 4; ++turn) EXPECT_FALSE(s.b.calcReleaseDelay()) << turn;
  EXPECT_TRUE(s.b.calcReleaseDelay());
  EXPECT_EQ(s.b.stab.releasing, 0);
  EXPECT_FALSE(s.b.calcReleaseDelay()) << "released twice";
  FPSherz = keptFps;
}

TEST(DerivedBrushData, RandomTextureValuesNeverDivideByZero) {
  BrushScope s;
  s.b.textureOn = 1;
  s.b.textureRandomSize = 1;
  s.b.textureOffsetMode = 1;
  s.b.textureScale = {0.5f, 0.5f, 0.5f, 4096};  // no range and under a pixel
  s.b.calculateRandTextureValue();
  EXPECT_FLOAT_EQ(s.b.textureScale.val2, 1);
  EXPECT_EQ(s.b.textureOffset[0], 0);
  EXPECT_EQ(s.b.textureOffset[1], 0);
  s.b.textureScale = {300, 300, 100, 4096};
  for (int i = 0; i < 20; ++i) {
    s.b.calculateRandTextureValue();
    EXPECT_GE(s.b.textureScale.val2, 100);
    EXPECT_LT(s.b.textureScale.val2, 300);
    EXPECT_LT(s.b.textureOffset[0], 300);
  }
}

TEST(DerivedBrushData, FormCentreOffset) {
  BrushScope s;
  float x = 10, y = 20;
  s.b.tipKind = 1;
  s.b.formsdvig.distance = 80;
  s.b.formsdvig.calculate(x, y);
  EXPECT_FLOAT_EQ(x, 10);  // a round brush is not shifted
  s.b.tipKind = 2;
  s.b.size.val2 = 100;
  s.b.angle.val2 = 0;
  s.b.formsdvig.calculate(x, y);
  EXPECT_NEAR(x, 10 + 70.7f, 1e-3);
  EXPECT_NEAR(y, 20, 1e-3);
  s.b.formsdvig.reverse = 1;
  s.b.angle.val2 = 90;  // the dab angle turns the offset the other way round
  x = y = 0;
  s.b.formsdvig.calculate(x, y);
  EXPECT_NEAR(x, 0, 1e-3);
  EXPECT_NEAR(y, 70.7f, 1e-3);
}

TEST(DerivedBrushData, ResourceIdOfTheStoredName) {
  BrushScope s;
  s.b.relPath = L"3/12345678";
  s.b.getWri();
  EXPECT_EQ(s.b.resId, 12345678);
  s.b.relPath = L"3/999";
  s.b.getWri();
  EXPECT_EQ(s.b.resId, '3' * 30 + '/' * 33 + '9' * 36 + '9' * 39 + '9' * 42);
  s.b.relPath = L"";
  s.b.getWri();
  EXPECT_EQ(s.b.resId, 0);
}

TEST(DerivedBrushData, SizeChangeStaysWithinOneAndTheLimit) {
  struct Row {
    float size, limit, k, want;
  };
  for (const Row& r : {Row{1.5f, 1000, 0.5f, 1}, Row{50, 300, 10, 300}, Row{50, 300, 2, 100}}) {
    BrushScope s;
    s.b.size = {r.size, r.size, r.size / 2, r.limit};
    s.b.sizeChange(r.k, true);
    EXPECT_FLOAT_EQ(s.b.size.val, r.want) << r.size << " x " << r.k;
    EXPECT_FLOAT_EQ(s.b.size.val2, r.want);
  }
}

TEST(DerivedBrushData, PenAngle) {
  BrushScope s;
  _wacom pen;
  _wacom* const kept = wacom;
  wacom = &pen;
  pen.tiltDirection = 1.0f;
  pen.rotation = 0.25f;
  s.b.angle.val = 30;
  s.b.angleOffset.val = 60;
  s.b.ctrl[9].off = 1;
  s.b.ctrl[10].off = 1;
  EXPECT_FLOAT_EQ(getBrushAngle(), 30 * pi / 180 + pi + 60 * pi / 180);
  s.b.ctrl[9].off = 0;
  s.b.ctrl[9].useTiltDirection = 1;
  s.b.ctrl[10].off = 0;
  s.b.ctrl[10].useRotation = 1;
  EXPECT_FLOAT_EQ(getBrushAngle(), 1.25f);
  s.b.ctrl[9].useTiltDirection = 0;
  s.b.ctrl[10].useRotation = 0;
  s.b.ctrl[10].useStrokeDirection = 1;
  EXPECT_FLOAT_EQ(getBrushAngle(), 0);
  wacom = kept;
}

TEST(DerivedBrushData, ColourFormsAndAfterCorrection) {
  formtest::LibraryScope lib;
  BrushScope s;
  brformf.resize(2);
  numberOfBrforms = 2;
  brformf[1].channels = 4;
  brformf[1].relPath = L"f/colour.png";
  brformf[1].present = 1;
  s.b.formPackRes = -1;
  s.b.formIndex = 1;
  EXPECT_TRUE(s.b.isColorBrform());
  s.b.isBristle = 1;
  EXPECT_FALSE(s.b.isColorBrform());
  s.b.isBristle = 0;
  s.b.formPackRes = 3;
  s.b.formsPack.names = {L"f/unknown.png"};
  EXPECT_FALSE(s.b.isColorBrform());
  s.b.formsPack.names = {L"f/colour.png"};
  EXPECT_TRUE(s.b.isColorBrform());

  s.b.calculateAftcor();
  EXPECT_EQ(aftcor, 0);
  s.b.ctrl[4].useAfterCorrection = 1;
  s.b.calculateAftcor();
  EXPECT_EQ(aftcor, 1);
  s.b.ctrl[4].off = 1;
  s.b.calculateAftcor();
  EXPECT_EQ(aftcor, 0);
}

}  // namespace
