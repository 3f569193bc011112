// Chords of brushes, colour library entries and sliders.
#include "keyboard_test_support.h"

#include <cmath>

using keybtest::chord;

namespace {

std::vector<int> scrolled;
std::vector<std::array<int, 3>> mainColours;

class ObjectKeyTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    scrolled.clear();
    mainColours.clear();
    keybslots.brushChange = [](int b) {
      currentBrush = b;
      brush = &brushf[size_t(b)];
    };
    keybslots.centerSheetOnCur = [](int w) { scrolled.push_back(w); };
    keybslots.colorDop = [](uint8_t r, uint8_t g, uint8_t b) {
      mainColours.push_back({r, g, b});
    };
  }
};

}  // namespace

TEST_F(ObjectKeyTest, ABrushChordIsASpringLoadedSwitch) {
  brushf[2].hotkey = chord({keyOfLetter('p')});
  maintool = tool = kToolEyedropper;
  toolcursor = 7;
  FPSherz = 0.05;
  // Tapped: the brush stays chosen.
  press(keyOfLetter('p'));
  EXPECT_EQ(currentBrush, 2);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(toolcursor, 3);
  release(keyOfLetter('p'));
  holdkeys.calculate();
  EXPECT_EQ(currentBrush, 2);
  EXPECT_EQ(maintool, kToolBrush);

  // Held for longer: the previous brush and tool come back.
  brushf[1].hotkey = chord({kKeyAlt, keyOfLetter('p')});
  press(kKeyAlt);
  press(keyOfLetter('p'));
  EXPECT_EQ(currentBrush, 1);
  for (int t = 0; t < 12; ++t) holdkeys.calculate();
  release(keyOfLetter('p'));
  release(kKeyAlt);
  holdkeys.calculate();
  EXPECT_EQ(currentBrush, 2);
  EXPECT_EQ(maintool, kToolBrush);
}

TEST_F(ObjectKeyTest, TheCurrentBrushsChordScrollsTheList) {
  brushf[0].hotkey = chord({keyOfLetter('p')});
  press(keyOfLetter('p'));
  EXPECT_EQ(scrolled, std::vector<int>{11});
  // A brush hidden from the list never reacts.
  keyb.releaseAllKeys();
  keybslots.brushListPosition = [](int b) { return b == 2 ? -1 : b; };
  brushf[2].hotkey = chord({keyOfLetter('k')});
  press(keyOfLetter('k'));
  EXPECT_EQ(currentBrush, 0);
}

TEST_F(ObjectKeyTest, AColourChordSetsTheMainColour) {
  collib.items.push_back(libColour(1.0f, 0.5f, 0.2f, chord({kKeyAlt})));
  collib.items.push_back(libColour(0.0f, 0.0f, 1.0f, chord({keyOfLetter('k')})));
  press(keyOfLetter('k'));
  EXPECT_EQ(collib.selected, 1);
  ASSERT_EQ(mainColours.size(), 1u);
  EXPECT_EQ(mainColours[0], (std::array<int, 3>{0, 0, 255}));
  release(keyOfLetter('k'));  // nothing is left held: no colour fires
  EXPECT_EQ(mainColours.size(), 1u);

  press(kKeyAlt);
  EXPECT_EQ(mainColours.back(), (std::array<int, 3>{255, 128, 51}));
  press(keyOfLetter('p'));
  release(keyOfLetter('p'));  // Alt alone is held again
  EXPECT_EQ(mainColours.size(), 3u);
  EXPECT_EQ(collib.selected, 0);
}

TEST_F(ObjectKeyTest, DigitsSetTenthsOfASlidersRange) {
  _polzun s;
  s.paramId = 300;  // a number nothing binds: the slider keeps its own value
  s.window = 0;
  s.max = 100;
  s.digitsOn = 1;
  keybtest::sliders = {&s};
  struct Case {
    int digit;
    bool exponential;
    float value;
  };
  const Case cases[] = {
      {5, false, 50}, {5, true, 17.777779f}, {1, false, 10}, {1, true, 0.000001f},
      {0, false, 100}, {0, true, 100},
  };
  for (const Case& c : cases) {
    s.exponential = c.exponential;
    s.value = -1;
    tap(kKeyDigit0 + c.digit);
    EXPECT_FLOAT_EQ(s.value, c.value) << c.digit << " " << c.exponential;
  }
  // With a digit chord, the digits act only under it.
  s.keyDigits = chord({kKeyAlt});
  s.exponential = 0;
  s.value = -1;
  tap(kKeyDigit0 + 3);
  EXPECT_EQ(s.value, -1);
  press(kKeyAlt);
  press(kKeyDigit0 + 3);
  EXPECT_FLOAT_EQ(s.value, 30);
  EXPECT_EQ(wnd[0].dirty, 1);
}

TEST_F(ObjectKeyTest, HeldStepChordsStepTheSliderAndWrapAngles) {
  // Without a current brush, numbers 9 and 4 bind nothing: the sliders keep
  // their own values.
  _brush* const savedBrush = brush;
  brush = nullptr;
  _polzun angle, size;
  angle.paramId = 9;
  angle.max = 360;
  angle.value = 359;
  angle.keyPlus = chord({keyOfLetter('k')});
  size.paramId = 4;
  size.max = 360;
  size.value = 359;
  size.keyPlus = chord({keyOfLetter('j')});
  size.keyMinus = chord({keyOfLetter('n')});
  angle.speed = size.speed = 5;
  keybtest::sliders = {&angle, &size};
  FPSherz = 0.5;
  const float perTurn = float(std::pow(5.0, 1.5) / 150 * 0.5) * 360 / 5;

  press(keyOfLetter('k'));
  EXPECT_EQ(tool, kToolSliderStepUp);
  EXPECT_EQ(irf->dragIndex, 9);
  keyb.polzunProp_plus();
  EXPECT_NEAR(angle.value, 359 + perTurn - 360, 1e-3);
  release(keyOfLetter('k'));
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(irf->pointerCaptured, 0);

  press(keyOfLetter('j'));
  keyb.polzunProp_plus();
  EXPECT_FLOAT_EQ(size.value, 360);
  release(keyOfLetter('j'));
  press(keyOfLetter('n'));
  EXPECT_EQ(tool, kToolSliderStepDown);
  const double v = keyb.polzunProp_minus();
  EXPECT_NEAR(v, 360 - perTurn, 1e-3);
  brush = savedBrush;
}

TEST_F(ObjectKeyTest, ShiftMakesADraggedSliderFine) {
  tool = kToolSliderDrag;
  wacom->penDown = 1;
  mousex = 321;
  press(kKeyShift);
  EXPECT_EQ(irf->sliderFine, 1);
  EXPECT_EQ(mousestartx, 321);
  release(kKeyShift);
  EXPECT_EQ(irf->sliderFine, 0);
}
