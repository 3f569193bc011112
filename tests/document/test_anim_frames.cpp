// Animation frames: which layers and folders step as frames, how often a
// held key steps, the onion-skin opacities and the options file, whole,
// cut short and with values the options window does not offer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/anim_frames.h"
#include "layer_fixture.h"

class AnimFrames : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    animsteps = _animsteps();
  }
  void TearDown() override {
    animsteps = _animsteps();
    LayerFixture::TearDown();
  }
  // One step with the key held long enough.
  void step(bool up) {
    d().solo.animTimer = 1.0f;
    makeAnimStep(d(), up);
  }
  void makeCurrent(const std::string& name) {
    d().currentLayer = S(name);
    d().bundle.slots.assign(1, S(name));
  }
};

TEST_F(AnimFrames, AHeldKeyStepsAtMostAtTheRate) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  animsteps.stepsPerSecond = 12;
  d().solo.animTimer = 1.0f / 12.0f - 0.001f;
  makeAnimStep(d(), true);
  EXPECT_EQ(current(), "C") << "too soon";
  d().solo.animTimer = 1.0f / 12.0f;
  makeAnimStep(d(), true);
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(d().solo.animTimer, 0.0f) << "the timer restarts at each step";
  makeAnimStep(d(), true);
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(d().solo.soloOn, 1);
  EXPECT_EQ(L("A").visible, 1);
  EXPECT_EQ(L("C").visible, 0);
}

TEST_F(AnimFrames, WhichLayersAndFoldersAreFrames) {
  // Layer frames wrap both ways.
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  step(true);
  EXPECT_EQ(current(), "A");
  step(false);
  EXPECT_EQ(current(), "C");

  // The name filter is case-sensitive.
  build({{"anim 1", 'l'}, {"Anim 2", 'l'}, {"x anim 3", 'l'}});
  animsteps.nameFilter = 1;
  step(false);
  EXPECT_EQ(current(), "anim 1");

  // Lock rule 1: a "lock" layer is no frame and stays shown.
  build({{"A", 'l'}, {"lock bg", 'l'}, {"B", 'l'}});
  animsteps = _animsteps();
  animsteps.lockRule = 1;
  step(false);
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(L("lock bg").visible, 1);
  EXPECT_EQ(L("B").visible, 0);

  // Folder frames: the first step shows the current frame; stepping up from
  // the top frame restarts at position 0, where an empty folder is a frame.
  build({{"E", 'f'}, {"a1", 'l', "F1"}, {"F1", 'f'}, {"a2", 'l', "F2"}, {"F2", 'f'}});
  animsteps = _animsteps();
  animsteps.framesAreFolders = 1;
  makeCurrent("a2");
  step(true);
  EXPECT_EQ(current(), "a2");
  EXPECT_EQ(L("a1").visible, 0);
  step(true);
  EXPECT_EQ(current(), "E");
  // Stepping down reaches the empty folder at position 0 too.
  makeCurrent("a1");
  d().solo.exitFromSolo();
  step(false);
  step(false);
  EXPECT_EQ(current(), "E");

  // Layer choice 2 without a layer of the same name: the folder itself.
  build({{"x", 'l', "F1"}, {"F1", 'f'}, {"y", 'l', "F2"}, {"F2", 'f'}});
  animsteps = _animsteps();
  animsteps.framesAreFolders = 1;
  animsteps.layerChoice = 2;
  makeCurrent("x");
  step(true);
  step(true);
  EXPECT_EQ(current(), "F2");
}

TEST_F(AnimFrames, OnionSkinOpacities) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}, {"lock", 'l'}});
  animsteps.onionBelow = 3;
  animsteps.lockRule = 1;
  makeCurrent("D");
  EXPECT_FLOAT_EQ(onionOpac(d(), S("C"), 0.2f), 0.3f);
  EXPECT_FLOAT_EQ(onionOpac(d(), S("B"), 0.2f), 0.2f);
  EXPECT_FLOAT_EQ(onionOpac(d(), S("A"), 0.2f), 0.1f);
  EXPECT_FLOAT_EQ(onionOpac(d(), S("lock"), 0.2f), 1.0f);
  EXPECT_FLOAT_EQ(onionOpac(d(), S("C"), 0.9f), 1.0f) << "never above 1";
  // Stepping with onion frames shows the frame in isolate view, the one
  // below through.
  makeCurrent("C");
  step(false);
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(d().solo.isolateOn, 1);
  EXPECT_EQ(d().solo.animIsolate, 1);
  EXPECT_FLOAT_EQ(d().solo.calcOpacForLayer(S("A")), 0.3f);
  EXPECT_FLOAT_EQ(d().solo.calcOpacForLayer(S("C")), 0.0f);
}

TEST_F(AnimFrames, OptionsFile) {
  _animsteps set;
  set.framesAreFolders = 1;
  set.nameFilter = 1;
  set.layerChoice = 2;
  set.lockRule = 2;
  set.onionBelow = 4;
  set.onionAbove = 5;
  set.stepsPerSecond = 60;
  const std::vector<uint8_t> bytes = set.bytes();
  ASSERT_EQ(bytes.size(), 30u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{248, 0, 0, 0}));
  const std::string home = std::getenv("HOME");
  const std::wstring path = std::wstring(home.begin(), home.end()) + L"/anopt.dat";
  ASSERT_TRUE(set.saveTo(path));
  _animsteps back;
  back.loadFrom(path);
  EXPECT_EQ(back.bytes(), bytes);

  // Cut at every byte: the fields wholly present are read, the others
  // keep their defaults; without the format number nothing changes.
  const _animsteps defaults;
  for (size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(n);
    _animsteps r;
    r.fromBytes(bytes.data(), n);
    EXPECT_EQ(r.framesAreFolders, n >= 5 ? 1 : 0);
    EXPECT_EQ(r.nameFilter, n >= 9 ? 1 : 0);
    EXPECT_EQ(r.layerChoice, n >= 13 ? 2 : 0);
    EXPECT_EQ(r.lockRule, n >= 17 ? 2 : 0);
    EXPECT_EQ(r.onionBelow, n >= 22 ? 4 : 0);
    EXPECT_EQ(r.onionAbove, n >= 26 ? 5 : 0);
    EXPECT_EQ(r.stepsPerSecond, n >= 30 ? 60 : 12);
    EXPECT_EQ(r.stepMarker, 0);
  }
  // Values the options window does not offer give the defaults.
  struct Bad {
    size_t at;
    int32_t value;
  };
  for (const Bad b : {Bad{26, 0}, Bad{26, 7}, Bad{18, -1}, Bad{18, 99}, Bad{22, 99}, Bad{9, 3}, Bad{13, -5}}) {
    SCOPED_TRACE(b.at);
    std::vector<uint8_t> bad = bytes;
    for (int i = 0; i < 4; ++i) bad[b.at + size_t(i)] = uint8_t(uint32_t(b.value) >> (8 * i));
    _animsteps r;
    r.fromBytes(bad.data(), bad.size());
    _animsteps expected = set;
    if (b.at == 26) expected.stepsPerSecond = defaults.stepsPerSecond;
    if (b.at == 18) expected.onionBelow = 0;
    if (b.at == 22) expected.onionAbove = 0;
    if (b.at == 9) expected.layerChoice = 0;
    if (b.at == 13) expected.lockRule = 0;
    EXPECT_EQ(r.bytes(), expected.bytes());
  }
  // A rate of 0 never divides by zero when stepping.
  build({{"A", 'l'}, {"B", 'l'}});
  animsteps.stepsPerSecond = 0;
  step(true);
  EXPECT_EQ(current(), "A");
}
