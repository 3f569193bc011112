// Key state and chords: key codes, exact chord tests, chord texts, the
// release of every key after a dialog, spring-loaded tools and the end of a
// temporary tool.
#include "keyboard_test_support.h"

#include "foundation/options.h"
#include "platform/message_boxes.h"

using keybtest::chord;

TEST_F(KeybTest, KeyCodesSetTheirIndices) {
  struct Case {
    unsigned code;
    int index;
    const wchar_t* name;
    int kind;
  };
  const Case cases[] = {
      {38, 40, L"a", 1},          {52, 65, L"z", 1},         {50, 8, L"Shift", 2},
      {105, 9, L"Ctrl", 0},       {37, 123, L"Cmd", 0},      {64, 10, L"Alt", 0},
      {65, 14, L"Space", 1},      {22, 4, L"Bsp", 3},        {20, 116, L"-", 1},
      {19, 30, L"0", 4},          {18, 39, L"9", 4},         {60, 112, L".", 4},
      {36, 7, L"11", 0},          {136, 0, L"11", 0},        {9, 13, L"Esc", 0},
      {113, 19, L"LeftArrow", 0}, {116, 22, L"DownArrow", 0}, {67, 82, L"F1", 0},
      {76, 91, L"F10", 0},        {95, 92, L"F11", 0},       {96, 93, L"F12", 0},
      {91, 78, L"/", 0},          {48, 118, L"~", 0},        {kRightButtonCode, 105, L"RightClick", 0},
  };
  for (const Case& c : cases) {
    keyb.releaseAllKeys();
    keyb.lastKeyKind = -1;
    keyb.onKeyDown(c.code);
    EXPECT_EQ(keyb.onlyThisKeyPressed(c.index), 1) << c.code;
    EXPECT_EQ(keyb.lastKeyKind, c.kind) << c.code;
    const wchar_t* name = nullptr;
    _keystate::intToWchart(c.index, &name);
    EXPECT_STREQ(name, c.name) << c.code;
    keyb.onKeyUp(c.code);
    EXPECT_FALSE(keyb.anyKeyHeld()) << c.code;
  }
  // Right Shift, right Alt and the keypad digits and minus are no keys here.
  for (unsigned code : {62u, 108u, 87u, 90u, 82u, 200u, 70000u}) {
    keyb.lastKeyKind = 5;
    keyb.onKeyDown(code);
    EXPECT_FALSE(keyb.anyKeyHeld()) << code;
    EXPECT_EQ(keyb.lastKeyKind, 0) << code;
  }
}

TEST_F(KeybTest, ChordsFireOnlyWhenExactlyTheirKeysAreHeld) {
  // The brush tool is B, undo Cmd+z ({123, 65}), zooming in Cmd+= ({123, 114}).
  keyb.onKeyDown(keybtest::codeOf(kKeyShift));
  keyb.onKeyDown(keybtest::codeOf(keyOfLetter('b')));
  EXPECT_TRUE(keyb.keys[kKeyShift] && keyb.keys[keyOfLetter('b')]);
  EXPECT_EQ(keyb.defkeyPressed(kHkBrushTool), 0) << "Shift with a letter is not the letter";
  keyb.onKeyUp(keybtest::codeOf(kKeyShift));
  EXPECT_NE(keyb.defkeyPressed(kHkBrushTool), 0);
  keyb.releaseAllKeys();

  // Left and right Control are different keys.
  keyb.onKeyDown(105);  // right Control
  keyb.onKeyDown(52);   // z
  EXPECT_EQ(keyb.defkeyPressed(kHkUndo), 0);
  keyb.releaseAllKeys();
  keyb.onKeyDown(37);  // left Control, "Cmd"
  keyb.onKeyDown(52);
  EXPECT_NE(keyb.defkeyPressed(kHkUndo), 0);
  keyb.onKeyDown(50);  // a third key
  EXPECT_EQ(keyb.defkeyPressed(kHkUndo), 0);
  keyb.releaseAllKeys();

  // Slot order does not matter for the test itself.
  keyb.onKeyDown(21);  // =
  keyb.onKeyDown(37);
  EXPECT_NE(keyb.defkeyPressed(kHkZoomIn), 0);
  keyb.releaseAllKeys();

  // The right button is key 105 and can be part of a chord.
  keyb.entries[kHkFillWhileDrawing].chord = chord({kKeyShift, kKeyRightClick});
  keyb.onKeyDown(50);
  keyb.onKeyDown(kRightButtonCode);
  EXPECT_NE(keyb.defkeyPressed(kHkFillWhileDrawing), 0);
  keyb.releaseAllKeys();

  // An empty chord never matches, not even with nothing held.
  EXPECT_EQ(keyb.defkeyPressed(kHkSelectionFromLayer), 0);
}

// Code below the keyboard reads the keys through `keystate` and the hot keys
// through `hotkeyHeld`; with the keyboard linked in both are the keyboard's.
TEST_F(KeybTest, LowerSubsystemsSeeTheKeyboardsKeysAndChords) {
  EXPECT_EQ(&keystate, static_cast<_keystate*>(&keyb));
  keyb.onKeyDown(37);  // Cmd
  keyb.onKeyDown(52);  // z
  EXPECT_TRUE(keystate.keys[kKeyCmd]);
  EXPECT_TRUE(hotkeyHeld(kHkUndo));
  EXPECT_FALSE(hotkeyHeld(kHkRedo));
  EXPECT_FALSE(hotkeyHeld(-1));
  keyb.releaseAllKeys();
  EXPECT_FALSE(keystate.keys[kKeyCmd]);
  EXPECT_FALSE(hotkeyHeld(kHkUndo));
}

TEST_F(KeybTest, OnlyThisKeyPressed) {
  EXPECT_EQ(keyb.onlyThisKeyPressed(kKeySpace), 0);
  keyb.onKeyDown(65);
  EXPECT_EQ(keyb.onlyThisKeyPressed(kKeySpace), 1);
  keyb.onKeyDown(50);
  EXPECT_EQ(keyb.onlyThisKeyPressed(kKeySpace), 0);
}

TEST_F(KeybTest, ChordTexts) {
  struct Case {
    _definekeybase c;
    const wchar_t* text;
  };
  const Case cases[] = {
      {chord({123, 65}), L" Cmd+z"},
      {chord({}), L" "},
      {chord({8, 123, 10, 44}), L" Shift+Cmd+Alt+e"},
      {chord({40, 7}), L" a"},  // Return has no name and is left out
      {chord({105}), L" RightClick"},
  };
  for (const Case& c : cases) EXPECT_EQ(_keystate::getHotkeyWstring(c.c), c.text);
}

TEST_F(KeybTest, DamagedChordSlotsBecomeNoKey) {
  _definekeybase c = chord({150, 255, 149, 0});
  _keystate::fixDefKey150(&c);
  EXPECT_TRUE(keybtest::sameSlots(c, chord({200, 200, 149, 0})));
}

TEST_F(KeybTest, ChordsCompareAsSetsOfKeys) {
  struct Case {
    _definekeybase a, b;
    bool same;
  };
  const Case cases[] = {
      {chord({10, 8}), chord({8, 10}), true},
      {chord({123, 65}), chord({65, 123}), true},
      {chord({8}), chord({8, 10}), false},
      {chord({8, 8}), chord({8, 10}), false},
      {chord({}), chord({}), true},
      {chord({1, 2, 3, 4}), chord({4, 3, 2, 1}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_keyboard::compareDefkeys(c.a, c.b), c.same);
    EXPECT_EQ(_keyboard::compareDefkeys(c.b, c.a), c.same);
  }
}

// Releases that reach a dialog instead of the main window must not leave
// keys held afterwards.
TEST_F(KeybTest, ADialogReleasesEveryKey) {
  keyb.onKeyDown(37);
  keyb.onKeyDown(50);
  MessageBoxMy(0, L"question", L"Corvendale", 4);
  EXPECT_FALSE(keyb.anyKeyHeld());
}

TEST_F(KeybTest, SpringLoadedToolComesBackOnlyAfterALongHold) {
  // I chooses the eyedropper as a spring-loaded tool. The turns while the
  // key is held, then the turn that finds it let go.
  struct Case {
    int turns;
    double turnSeconds, releaseSeconds;
    bool penDown;
    int toolAfter;
  };
  const Case cases[] = {
      {5, 0.05, 0.05, false, kToolEyedropper},  // tapped: the new tool stays
      {12, 0.05, 0.05, false, kToolBrush},      // held 0.65 s: the brush comes back
      {12, 0.2, 0.2, false, kToolBrush},        // held 2.6 s at five frames a second
      {2, 0.12, 0.12, false, kToolEyedropper},  // 0.36 s in slow turns is still a tap
      {2, 0.3, 0.3, false, kToolEyedropper},    // so is a tap over three turns at three frames a second
      {1, 3.0, 0.05, false, kToolEyedropper},   // a dialog's long turn counts 0.1 s
      {12, 0.05, 0.05, true, kToolEyedropper},  // let go while painting: the new tool stays
  };
  for (const Case& c : cases) {
    tool = maintool = kToolBrush;
    toolcursor = 3;
    holdkeys = _holdkeys();
    press(keyOfLetter('i'));
    ASSERT_EQ(tool, kToolEyedropper);
    ASSERT_EQ(maintool, kToolEyedropper);
    FPSherz = c.turnSeconds;
    for (int t = 0; t < c.turns; ++t) holdkeys.calculate();
    EXPECT_TRUE(holdkeys.active);
    wacom->penDown = c.penDown;
    release(keyOfLetter('i'));
    FPSherz = c.releaseSeconds;
    holdkeys.calculate();
    wacom->penDown = 0;
    EXPECT_FALSE(holdkeys.active);
    EXPECT_EQ(maintool, c.toolAfter) << c.turns << " " << c.turnSeconds << " " << c.penDown;
    if (c.toolAfter == kToolBrush) {
      EXPECT_EQ(toolcursor, 3);
    }
  }
}

TEST_F(KeybTest, KeyRepeatDoesNotRestartAHold) {
  press(keyOfLetter('i'));
  FPSherz = 0.05;
  for (int t = 0; t < 8; ++t) holdkeys.calculate();
  press(keyOfLetter('i'));  // a repeat of the windowing system
  for (int t = 0; t < 4; ++t) holdkeys.calculate();
  release(keyOfLetter('i'));
  holdkeys.calculate();
  EXPECT_EQ(maintool, kToolBrush);
}

// A press of ] steps the brush by the same 15 % whatever the turn before it
// took: a turn at full pace, or one that held a rest's sleep.
TEST_F(KeybTest, ASizeKeyPressStepsTheSameAfterAnyTurn) {
  const float smoothing = opt.viewSmooth.val;
  opt.viewSmooth.val = 0.5f;  // the default
  brush->size.val = 20;
  brush->size.max = 500;
  for (float turn : {0.016f, 0.25f, 2.0f}) {
    FPSherz = turn;
    d().canvas.resizeStep = 1 + 3 * turn;  // as that turn left the held step
    const float before = brush->size.val;
    tap(kKeyBracketRight);
    EXPECT_NEAR(brush->size.val / before, 1.15f, 1e-4) << "after a turn of " << turn << " s";
    tap(kKeyBracketLeft);
    EXPECT_NEAR(brush->size.val / before, 1.15f * 0.85f, 1e-4) << "after a turn of " << turn << " s";
  }
  opt.viewSmooth.val = smoothing;
}

TEST_F(KeybTest, DisableToolOverAPanelKeepsTheToolButEndsAResize) {
  tool = kToolPan;
  irf->activeWnd = 9;
  mousex = wnd[9].x + 5;
  mousey = wnd[9].y + 5;
  irf->brushResize = 1;
  disableTool();
  EXPECT_EQ(tool, kToolPan);
  EXPECT_EQ(irf->brushResize, 0);
  EXPECT_EQ(wnd[0].dirty, 1);

  // Under the window's id but outside its rectangle the tool ends too.
  mousex = wnd[9].x - 5;
  disableTool();
  EXPECT_EQ(tool, kToolBrush);
  tool = kToolPan;
  irf->activeWnd = -1;
  disableTool();
  EXPECT_EQ(tool, kToolBrush);

  // A menu or modal window keeps the tool.
  tool = kToolPan;
  irf->modalOpen = 1;
  disableTool();
  EXPECT_EQ(tool, kToolPan);
}
