// Chord assignment: recording a chord from the held keys, ending a
// definition, and the conflict checks between entries, brushes, colours and
// sliders.
#include "keyboard_test_support.h"

using keybtest::chord;
using keybtest::sameSlots;

namespace {

class ChordTest : public KeybTest {
 protected:
  // Starts the definition of a chord for table entry n, as a click in the
  // shortcuts dialog does.
  void defineEntry(int n) {
    irf->dragIndex = n;
    irf->pointerCaptured = 1;
    tool = kToolDefineHotkey;
  }
  _polzun* slider = nullptr;
  _polzun* other = nullptr;
  void SetUp() override {
    KeybTest::SetUp();
    slider = &addSlider(5);
    other = &addSlider(6);
  }
};

}  // namespace

TEST_F(ChordTest, HeldKeysAreRecordedInAscendingOrder) {
  defineEntry(kHkSelectionFromLayer);
  press(keyOfLetter('a'));
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyA})));
  press(kKeyShift);
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyShift, kKeyA})));
  EXPECT_EQ(tool, kToolDefineHotkey);
  // The first key let go ends the definition with the chord held before.
  release(keyOfLetter('a'));
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(irf->pointerCaptured, 0);
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyShift, kKeyA})));
  EXPECT_TRUE(keybtest::asked.empty());
  EXPECT_EQ(wnd[21].dirty, 1);
}

TEST_F(ChordTest, KeysAfterTheFourthAreIgnored) {
  defineEntry(kHkSelectionFromLayer);
  for (int k : {kKeyShift, kKeyAlt, keyOfLetter('a'), keyOfLetter('b'), keyOfLetter('c')}) press(k);
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord,
                        chord({kKeyShift, kKeyAlt, kKeyA, kKeyB})));
}

// The recorded z+Cmd is undo's default Cmd+z in another order: it is the
// same chord and must be asked about.
TEST_F(ChordTest, TheSameKeysInAnotherOrderConflict) {
  struct Case {
    int answer;
    bool definedKeeps;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}}) {
    keyb.init();
    keybtest::asked.clear();
    keybtest::answers = {c.answer};
    defineEntry(kHkSelectionFromLayer);
    press(kKeyCmd);
    press(keyOfLetter('z'));
    ASSERT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyZ, kKeyCmd})));
    release(keyOfLetter('z'));
    ASSERT_EQ(keybtest::asked.size(), 1u);
    const keybtest::Box& box = keybtest::asked[0];
    EXPECT_EQ(box.caption, L"Corvendale");
    EXPECT_EQ(box.type, 4);
    EXPECT_EQ(box.text, std::wstring(locText(674)) + L" '" + keyb.entries[kHkUndo].caption +
                            L"'. " + locText(675));
    EXPECT_EQ(keyb.entries[kHkSelectionFromLayer].chord.empty(), !c.definedKeeps);
    EXPECT_EQ(keyb.entries[kHkUndo].chord.empty(), c.definedKeeps);
    // The dialog let go of every key; afterwards one command owns Cmd+z.
    EXPECT_FALSE(keyb.anyKeyHeld());
    keyb.onKeyDown(37);
    keyb.onKeyDown(52);
    EXPECT_NE(keyb.defkeyPressed(c.definedKeeps ? kHkSelectionFromLayer : kHkUndo), 0);
    EXPECT_EQ(keyb.defkeyPressed(c.definedKeeps ? kHkUndo : kHkSelectionFromLayer), 0);
    keyb.releaseAllKeys();
    tool = maintool = kToolBrush;
  }
}

TEST_F(ChordTest, ReturnEndsAndEscapeEmpties) {
  defineEntry(kHkSelectionFromLayer);
  press(keyOfLetter('q'));
  release(keyOfLetter('q'));  // ends with {q}
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyQ})));

  defineEntry(kHkSelectionFromLayer);
  press(kKeyReturn);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_TRUE(sameSlots(keyb.entries[kHkSelectionFromLayer].chord, chord({kKeyQ})));
  keyb.releaseAllKeys();

  defineEntry(kHkSelectionFromLayer);
  press(kKeyEsc);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_TRUE(keyb.entries[kHkSelectionFromLayer].chord.empty());
  // The shortcuts dialog stays open on the Escape that emptied the chord.
  EXPECT_TRUE(shortcuts::keptOpen());
}

TEST_F(ChordTest, BrushConflictsAreAskedWithTheBrushName) {
  brushf[2].hotkey = chord({kKeyP});
  keybtest::answers = {0};
  currentBrush = 1;
  tool = kToolDefineBrushKey;
  press(keyOfLetter('p'));
  release(keyOfLetter('p'));
  ASSERT_EQ(keybtest::asked.size(), 1u);
  EXPECT_NE(keybtest::asked[0].text.find(std::wstring(locText(0)) + L" (Brush 2)"),
            std::wstring::npos);
  // No: the brush being defined gives its chord up, brush 2 keeps it.
  EXPECT_TRUE(brushf[1].hotkey.empty());
  EXPECT_TRUE(sameSlots(brushf[2].hotkey, chord({kKeyP})));

  keybtest::answers = {1};
  tool = kToolDefineBrushKey;
  press(keyOfLetter('p'));
  release(keyOfLetter('p'));
  EXPECT_TRUE(sameSlots(brushf[1].hotkey, chord({kKeyP})));
  EXPECT_TRUE(brushf[2].hotkey.empty());
  EXPECT_EQ(brushf[2].savePending, 1);
}

TEST_F(ChordTest, SlidersLoseAChordWithoutAQuestion) {
  other->keyPlus = chord({kKeyP});
  currentBrush = 0;
  tool = kToolDefineBrushKey;
  press(keyOfLetter('p'));
  release(keyOfLetter('p'));
  EXPECT_TRUE(keybtest::asked.empty());
  EXPECT_TRUE(other->keyPlus.empty());
  EXPECT_TRUE(sameSlots(brushf[0].hotkey, chord({kKeyP})));
}

// After "No" a colour or a slider gives its new chord up too, so no chord
// stays with two owners.
TEST_F(ChordTest, ARefusedColourOrSliderChordIsCleared) {
  collib.items.push_back(libColour(1, 0, 0, {}));
  collib.selected = 0;
  keybtest::answers = {0};
  tool = kToolDefineColourKey;
  press(keyOfLetter('b'));  // the brush tool's chord
  release(keyOfLetter('b'));
  EXPECT_EQ(keybtest::asked.size(), 1u);
  EXPECT_TRUE(collib.items[0].hotkey.empty());
  EXPECT_FALSE(keyb.entries[kHkBrushTool].chord.empty());

  keybtest::answers = {0};
  irf->dragIndex = slider->paramId;
  tool = kToolDefineSliderUp;
  press(keyOfLetter('b'));
  release(keyOfLetter('b'));
  EXPECT_EQ(keybtest::asked.size(), 2u);
  EXPECT_TRUE(slider->keyPlus.empty());
  EXPECT_FALSE(keyb.entries[kHkBrushTool].chord.empty());
  EXPECT_EQ(wnd[46].dirty, 1);
}

TEST_F(ChordTest, SliderKindsAndColourRedefinition) {
  // Keys no table entry uses: a, j and k.
  const int keysOf[3] = {keyOfLetter('a'), keyOfLetter('j'), keyOfLetter('k')};
  irf->dragIndex = slider->paramId;
  const int definitions[3] = {kToolDefineSliderDown, kToolDefineSliderUp, kToolDefineSliderDigits};
  for (int i = 0; i < 3; ++i) {
    tool = definitions[i];
    press(keysOf[i]);
    release(keysOf[i]);
  }
  EXPECT_TRUE(sameSlots(slider->keyMinus, chord({kKeyA})));
  EXPECT_TRUE(sameSlots(slider->keyPlus, chord({kKeyJ})));
  EXPECT_TRUE(sameSlots(slider->keyDigits, chord({kKeyK})));
  // Defining another slider's chord takes it from the first slider->
  irf->dragIndex = other->paramId;
  tool = kToolDefineSliderDown;
  press(keyOfLetter('k'));
  release(keyOfLetter('k'));
  EXPECT_TRUE(slider->keyDigits.empty());
  EXPECT_TRUE(sameSlots(other->keyMinus, chord({kKeyK})));
  EXPECT_TRUE(keybtest::asked.empty());

  // A colour's three-key chord redefined with one key keeps exactly that key.
  collib.items.push_back(libColour(0, 1, 0, chord({kKeyShift, kKeyAlt, kKeyA})));
  tool = kToolDefineColourKey;
  press(keyOfLetter('y'));
  release(keyOfLetter('y'));
  EXPECT_TRUE(sameSlots(collib.items[0].hotkey, chord({kKeyY})));
}

// A slider chord that another slider and a table entry both hold is taken
// from both, not only from the slider->
TEST_F(ChordTest, ASliderTakesItsChordFromEveryOwner) {
  other->keyMinus = chord({kKeyB});
  irf->dragIndex = slider->paramId;
  tool = kToolDefineSliderUp;
  press(keyOfLetter('b'));
  release(keyOfLetter('b'));
  EXPECT_TRUE(other->keyMinus.empty());
  EXPECT_EQ(keybtest::asked.size(), 1u);
  EXPECT_TRUE(keyb.entries[kHkBrushTool].chord.empty());
  EXPECT_TRUE(sameSlots(slider->keyPlus, chord({kKeyB})));
}

TEST_F(ChordTest, EmptyChordsNeverConflict) {
  keyb.entries[kHkSelectionFromLayer].chord.clear();
  irf->dragIndex = 9;
  EXPECT_FALSE(keyb.sovpadenie(keyb.entries[kHkSelectionFromLayer].chord, true, true));
  EXPECT_FALSE(keyb.sovpadenieb(_definekeybase(), false, true));
  EXPECT_TRUE(keybtest::asked.empty());
  EXPECT_FALSE(keyb.entries[kHkFreeTransform].chord.empty());
}
