// Chords of brushes, colour library entries and sliders.
#include "keyboard_test_support.h"

#include <cmath>

#include "foundation/foundation_globals.h"
#include "library/brush_categories.h"
#include "library/library_globals.h"

using keybtest::chord;

namespace {

class ObjectKeyTest : public KeybTest {
 protected:
  void TearDown() override {
    brgroups.groups.clear();
    brgroups.count = 0;
    currentGroup = 0;
    KeybTest::TearDown();
  }
  // The main colour in whole channels.
  static std::array<int, 3> mainColour() {
    return {int(maincolor.r), int(maincolor.g), int(maincolor.b)};
  }
  // A library of n brushes in category 0, listed in order, and one brush in
  // category 1 after them.
  static void brushLibrary(int n) {
    brgroups.groups.assign(2, _brushgroup{});
    brgroups.count = 2;
    for (int g = 0; g < 2; ++g) brgroups.groups[size_t(g)].arrange = g;
    for (_brush& b : brushf) b.destructor();
    brushf.assign(size_t(n + 1), _brush{});
    numberOfBrushes = n + 1;
    for (int i = 0; i <= n; ++i) {
      _brush& b = brushf[size_t(i)];
      b.name = L"Brush " + std::to_wstring(i);
      b.group = i == n ? 1 : 0;
      b.arrange = i == n ? 0 : i;
    }
    currentGroup = 0;
    currentBrush = 0;
    brush = &brushf[0];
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

// The current brush's chord scrolls the brushes list to its row.
TEST_F(ObjectKeyTest, TheCurrentBrushsChordScrollsTheList) {
  constexpr int kListed = 30, kFar = 25;
  brushLibrary(kListed);
  _sheet& list = showBrushesList();
  brushf[kFar].hotkey = chord({keyOfLetter('p')});
  tap(keyOfLetter('p'));
  ASSERT_EQ(currentBrush, kFar);
  list.scroll = 0;
  layOutBrushesList();
  ASSERT_GT(list.brushItems[kFar].y, list.height) << "the row is out of view";
  tap(keyOfLetter('p'));
  EXPECT_EQ(currentBrush, kFar);
  EXPECT_EQ(irf->brushListPos, kFar);
  layOutBrushesList();
  const _itembrush& row = list.brushItems[kFar];
  EXPECT_LT(list.scroll, 0);
  EXPECT_GT(row.y, 0);
  EXPECT_LT(row.y + row.height, list.height) << "the row is in view";
  // A brush hidden from the list (in another category) never reacts.
  brushf[kListed].hotkey = chord({keyOfLetter('k')});
  tap(keyOfLetter('k'));
  EXPECT_EQ(currentBrush, kFar);
}

// A colour's chord makes its library entry the main colour; a release fires
// it again only when its chord is what is left held.
TEST_F(ObjectKeyTest, AColourChordSetsTheMainColour) {
  const std::array<int, 3> elsewhere{7, 7, 7};  // a colour picked by other means
  auto pickElsewhere = [] { maincolor = {7, 7, 7, 255}; };
  collib.items.push_back(libColour(1.0f, 0.5f, 0.2f, chord({kKeyAlt})));
  collib.items.push_back(libColour(0.0f, 0.0f, 1.0f, chord({keyOfLetter('k')})));
  pickElsewhere();
  press(keyOfLetter('k'));
  EXPECT_EQ(collib.selected, 1);
  EXPECT_EQ(mainColour(), (std::array<int, 3>{0, 0, 255}));
  pickElsewhere();
  release(keyOfLetter('k'));  // nothing is left held: no colour fires
  EXPECT_EQ(mainColour(), elsewhere);

  press(kKeyAlt);
  EXPECT_EQ(mainColour(), (std::array<int, 3>{255, 128, 51}));
  EXPECT_EQ(collib.selected, 0);
  pickElsewhere();
  press(keyOfLetter('p'));
  EXPECT_EQ(mainColour(), elsewhere) << "Alt+P is not the colour's chord";
  release(keyOfLetter('p'));  // Alt alone is held again
  EXPECT_EQ(mainColour(), (std::array<int, 3>{255, 128, 51}));
  EXPECT_EQ(collib.selected, 0);
}

TEST_F(ObjectKeyTest, DigitsSetTenthsOfASlidersRange) {
  _polzun& s = addSlider(300);  // a number nothing binds: the slider keeps its own value
  s.max = 100;
  s.digitsOn = 1;
  struct Case {
    int digit;
    bool exponential;
    float value;
  };
  const Case cases[] = {
      {5, false, 50}, {5, true, 17.777779f}, {1, false, 10}, {1, true, 0.000001f},
      {0, false, 100}, {0, true, 100},
  };
  constexpr float kUntouched = 42;  // a value no digit gives
  for (const Case& c : cases) {
    s.exponential = c.exponential;
    s.value = kUntouched;
    tap(kKeyDigit0 + c.digit);
    EXPECT_FLOAT_EQ(s.value, c.value) << c.digit << " " << c.exponential;
  }
  // With a digit chord, the digits act only under it.
  s.keyDigits = chord({kKeyAlt});
  s.exponential = 0;
  s.value = kUntouched;
  tap(kKeyDigit0 + 3);
  EXPECT_EQ(s.value, kUntouched);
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
  _polzun& angle = addSlider(9);
  _polzun& size = addSlider(4);
  angle.max = 360;
  angle.value = 359;
  angle.keyPlus = chord({keyOfLetter('k')});
  size.max = 360;
  size.value = 359;
  size.keyPlus = chord({keyOfLetter('j')});
  size.keyMinus = chord({keyOfLetter('n')});
  angle.speed = size.speed = 5;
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
