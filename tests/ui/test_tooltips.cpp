// Tooltips: reading the tip file, finding a widget's tip, the rest timer,
// starting a shortcut assignment with Return, and the tip box's lines and
// place.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../common/test_support.h"
#include "foundation/key_ids.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "ui/tooltips.h"
#include "ui/window_ids.h"
#include "ui_fixture.h"

namespace {

// Drives the shared tooltips object through its fields and the globals it reads, then checks the
// state it leaves behind. Loaded tips are addressed by window, kind and id; a lookup turns a
// hovered address into the current tip, which the key handling and the layout then use. Key names,
// held keys and text widths are supplied here, so results do not depend on a keyboard or a font. A
// pointer move can clear the current tip, so tests that need both rest the pointer first and look
// up second. Message box texts are collected at file level because the hook's lambda captures
// nothing.
std::vector<std::wstring> tipFileBoxes;

// Saves the tip option and the keyboard callbacks before replacing them, and puts them back
// afterwards. The restore matters because tipKeyboard.heldKeys points into this fixture, which is
// destroyed after each test.
class TooltipTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedTips = opt.tooltipsOn;
    opt.tooltipsOn = 1;
    tooltips = _tooltips();
    tooltips.reset();
    savedKeyboard = tipKeyboard;
    tipKeyboard = _tipkeyboard();
    tipKeyboard.heldKeys = keys;
    std::memset(keys, 0, sizeof keys);
    // Entry 12 has the keys Ctrl+S, every other entry none.
    tipKeyboard.commandKeys = [](int c) { return c == 12 ? std::wstring(L"Ctrl+S") : std::wstring(); };
  }
  void TearDown() override {
    opt.tooltipsOn = savedTips;
    tipKeyboard = savedKeyboard;
    tooltips = _tooltips();
    UiTest::TearDown();
  }
  // Rests the pointer at (x, y) long enough for a tip to show.
  void restAt(float x, float y) {
    // The timer is set last because onMouseMove zeroes it when the pointer has moved far enough.
    // Call this before seekCurrentTip, since the same move also drops the current tip.
    mousex = x, mousey = y;
    tooltips.onMouseMove();
    tooltips.timer = 1.5f;
  }
  // Lays out the current tip as if the pointer rested at (x, y) on a 1920 x 1080 screen. Each
  // character measures 7 wide, or 4.9 in the hint line, so expected positions can be worked out by
  // hand.
  _tiplayout layoutAt(float x, float y, float scale = 1) {
    tooltips.lastX = x, tooltips.lastY = y;
    return tooltips.layout(scale, 1920, 1080, [](const std::wstring& s, bool hint) {
      return float(s.size()) * 7 * (hint ? 0.7f : 1.0f);
    });
  }
  uint8_t keys[150] = {};
  uint8_t savedTips = 0;
  _tipkeyboard savedKeyboard;
};

TEST_F(TooltipTest, TipFileLinesAreReadFromTheirFixedPlacesAndNeverPastTheLine) {
  // The address prefix takes 13 characters, so a line cut at 1023 leaves 1010 of text. The
  // replacement is 17 characters long, starts exactly at the cut and must be dropped with the rest
  // of the line, not read as a tip.
  std::wstring longLine = L"#009#001#007#" + std::wstring(100000, L'x');
  // Past the line's room sits what looks like a tip of its own.
  longLine.replace(1023, 17, L"#006#001#099#bad#");
  tooltips.loadText(L"#006#001#030#Lock the panels in place#\r\n"
                    L"#  6#  1# 31#Padded numbers#\n"
                    L"#006#001#032#No closing mark\n"
                    L"#006#001#\n"                    // too short for an address
                    L"#abc#001#033#Not a number#\n"
                    L"not a tip line\n"
                    L"#006#001#030#A duplicate#\n"
                    L"#006#001#034##\n" +
                    longLine + L"\n#008#001#000#After the long line#");
  struct Expect {
    int window, kind, id;
    std::wstring text;
  } expected[] = {
      {6, 1, 30, L"Lock the panels in place"}, {6, 1, 31, L"Padded numbers"},
      {6, 1, 32, L"No closing mark"},          {6, 1, 30, L"A duplicate"},
      {6, 1, 34, L""},                         {9, 1, 7, std::wstring(1010, L'x')},
      {8, 1, 0, L"After the long line"},
  };
  // Must be an assertion that stops the test: the loop below indexes tips by the expected count.
  ASSERT_EQ(tooltips.tips.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); i++) {
    const _ttip& t = tooltips.tips[i];
    EXPECT_EQ(t.window, expected[i].window) << i;
    EXPECT_EQ(t.kind, expected[i].kind) << i;
    EXPECT_EQ(t.id, expected[i].id) << i;
    EXPECT_EQ(t.text, expected[i].text) << i;
  }
}

TEST_F(TooltipTest, TheInstalledEnglishTipsLoadAndAMissingTipFileIsReported) {
  std::vector<std::wstring>* shown = &tipFileBoxes;
  tipFileBoxes.clear();
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
    tipFileBoxes.push_back(text);
    return 1;
  };
  tooltips.initLoad();
  ASSERT_FALSE(tooltips.tips.empty());
  EXPECT_TRUE(shown->empty());
  // The result is false even though the tip is found. It becomes true only when the inspection
  // tool blocks the widget, so the outcome of the lookup is read from the cur fields.
  EXPECT_FALSE(tooltips.seekCurrentTip(kWndTopMenu, kTipButton, 30, -1));
  EXPECT_EQ(tooltips.curText, L"Lock the panels in place");

  // Copied into a string because setenv may invalidate the buffer that getenv returned.
  const std::string savedData = std::getenv("CORVENDALE_DATA");
  setenv("CORVENDALE_DATA", cvtest::freshFolder("no-tips").c_str(), 1);
  tooltips.initLoad();
  setenv("CORVENDALE_DATA", savedData.c_str(), 1);
  // A failed load also drops the tips of the earlier successful one.
  EXPECT_TRUE(tooltips.tips.empty());
  EXPECT_EQ(*shown, std::vector<std::wstring>{L"Can not load language file"});
}

TEST_F(TooltipTest, LookupFindsTheFirstTipOrAShortcutOnlyTip) {
  tooltips.loadText(L"#009#001#005#First#\n#009#001#005#Second#\n");
  EXPECT_FALSE(tooltips.seekCurrentTip(9, kTipButton, 5, 12));
  EXPECT_EQ(tooltips.curWindow, 9);
  EXPECT_EQ(tooltips.curText, L"First");
  EXPECT_EQ(tooltips.curCommand, 12);

  // No tip: with a command the box shows only its shortcut ...
  tooltips.seekCurrentTip(9, kTipButton, 6, 12);
  // The current tip gets the placeholder address of window 0 and kTipShortcutOnly, while hoverId
  // still names the widget really under the pointer.
  EXPECT_EQ(tooltips.curWindow, 0);
  EXPECT_EQ(tooltips.curId, kTipShortcutOnly);
  EXPECT_EQ(tooltips.hoverId, 6);
  // ... without one nothing changes but the hovered address.
  tooltips.curWindow = -1;
  tooltips.seekCurrentTip(9, kTipButton, 7, -1);
  EXPECT_EQ(tooltips.curWindow, -1);
  EXPECT_EQ(tooltips.hoverId, 7);
}

TEST_F(TooltipTest, CustomPanelsAndSwitchedOffTipsAreNeverLookedUp) {
  tooltips.loadText(L"#023#001#000#Custom#\n#009#001#000#Layers#\n");
  maintool = kToolTooltipInspect;
  // The file does hold a tip for this window, and the inspection tool is on, yet neither the
  // current nor the hovered address changes.
  EXPECT_FALSE(tooltips.seekCurrentTip(kWndCustom1, kTipButton, 0, -1));
  EXPECT_EQ(tooltips.curWindow, -1);
  EXPECT_EQ(tooltips.hoverWindow, -1);
  EXPECT_TRUE(tooltips.seekCurrentTip(9, kTipButton, 0, -1));  // the inspection tool blocks
  // The inspection tool is still selected here, so the false below shows that the option is
  // checked ahead of it.
  opt.tooltipsOn = 0;
  tooltips.curWindow = -1;
  EXPECT_FALSE(tooltips.seekCurrentTip(9, kTipButton, 0, -1));
  EXPECT_EQ(tooltips.curWindow, -1);
}

TEST_F(TooltipTest, APointerMoveOfThreePixelsRestartsTheRest) {
  tooltips.loadText(L"#009#001#000#Layers#\n");
  restAt(100, 100);
  tooltips.seekCurrentTip(9, kTipButton, 0, -1);
  // This short move must not update the stored position. The next one, to (103, 100), is 3 pixels
  // from (100, 100) but only about 2.2 from (102, 102), so it restarts the rest only if distance
  // is still measured from the original spot.
  mousex = 102, mousey = 102;  // 2.8 pixels
  tooltips.onMouseMove();
  EXPECT_EQ(tooltips.curWindow, 9);
  EXPECT_FLOAT_EQ(tooltips.timer, 1.5f);
  mousex = 103, mousey = 100;
  tooltips.onMouseMove();
  EXPECT_EQ(tooltips.curWindow, -1);
  EXPECT_EQ(tooltips.timer, 0);
  EXPECT_EQ(tooltips.lastX, 103);
}

TEST_F(TooltipTest, ReturnOverATipThatHasShownStartsAnAssignment) {
  tooltips.loadText(L"#009#001#000#Layers#\n");
  restAt(100, 100);
  tooltips.seekCurrentTip(9, kTipButton, 0, 12);

  // Return must be marked as held as well as arrive as key event 36. A successful start clears the
  // mark, which is checked below.
  keys[kKeyReturn] = 1;
  tooltips.timer = 0.5f;  // not shown yet
  EXPECT_FALSE(tooltips.keybEvent(36));
  tooltips.timer = 1.5f;
  EXPECT_FALSE(tooltips.keybEvent(37));  // another key
  EXPECT_TRUE(tooltips.keybEvent(36));
  EXPECT_EQ(tool, kToolDefineHotkey);
  // The command to be assigned travels to the hotkey tool in dragIndex.
  EXPECT_EQ(irf->dragIndex, 12);
  EXPECT_TRUE(irf->pointerCaptured);
  EXPECT_EQ(keys[kKeyReturn], 0);

  // The pen going down abandons it.
  pen.penDown = 1;
  tooltips.calculateTimer();
  EXPECT_EQ(tool, maintool);
  EXPECT_FALSE(irf->pointerCaptured);

  // A tip without a command has nothing to assign.
  tool = maintool;
  // Set again because the successful start cleared it; otherwise the refusal could come from the
  // key not being held.
  keys[kKeyReturn] = 1;
  tooltips.seekCurrentTip(9, kTipButton, 0, -1);
  EXPECT_FALSE(tooltips.keybEvent(36));
}

TEST_F(TooltipTest, LongTipsWrapAtASpaceAfterFortyCharactersIntoAtMostTenLines) {
  std::wstring words;
  // Each word with its space is 10 characters. The space at index 39 is still within the first
  // forty, so the line ends at the one at index 49 and holds 50 characters.
  for (int i = 0; i < 60; i++) words += L"abcdefghi ";  // 600 characters
  tooltips.curWindow = 9, tooltips.curText = words, tooltips.curCommand = -1;
  const _tiplayout box = layoutAt(900, 500);
  ASSERT_EQ(box.lines.size(), 10u);
  EXPECT_EQ(box.lines[0], std::wstring(words, 0, 50));  // the space that ended it stays
  // At 50 characters a line the text would need 12 lines. The tenth takes all that is left, 600 -
  // 450 = 150 characters, so nothing is cut off.
  EXPECT_EQ(box.lines[9].size(), 600u - 9 * 50);
  EXPECT_FALSE(box.hintLine);
}

TEST_F(TooltipTest, ACommandAddsItsKeysAndTheAssignmentHint) {
  struct Case {
    int command;
    std::wstring lastText;
  } cases[] = {{12, L"Save (Ctrl+S)"}, {13, L"Save"}};  // no key: no placeholder
  // Only entry 12 has keys in this fixture. Both commands still get the second line, the hint,
  // because a command without keys can be given some.
  for (const Case& c : cases) {
    tooltips.curWindow = 9, tooltips.curId = 0, tooltips.curText = L"Save", tooltips.curCommand = c.command;
    const _tiplayout box = layoutAt(900, 500);
    ASSERT_EQ(box.lines.size(), 2u);
    EXPECT_EQ(box.lines[0], c.lastText);
    EXPECT_TRUE(box.hintLine);
  }
  // A shortcut-only tip has no text of its own.
  tooltips.curId = kTipShortcutOnly, tooltips.curText = L"stale", tooltips.curCommand = 12;
  // The old text is ignored, and the leading space stays because the keys are appended to an empty
  // text.
  EXPECT_EQ(layoutAt(900, 500).lines[0], L" (Ctrl+S)");
}

TEST_F(TooltipTest, TheBoxStaysOnTheScreen) {
  tooltips.curWindow = 9, tooltips.curId = 0, tooltips.curText = L"0123456789", tooltips.curCommand = -1;
  // Ten characters make the text 70 wide, so the box starts 35 left of the pointer and 25 below
  // it: 900 - 35 = 865 and 500 + 25 = 525. At the right edge 1900 - 35 = 1865 would end at 1935,
  // past the screen, so it moves back to 1840 and leaves 10 free. With scale 2 the pointer
  // position is halved first, while the 35 and 25 stay as they are.
  struct Case {
    const char* name;
    float px, py, scale, x, y;
  } cases[] = {
      {"centred under the pointer", 900, 500, 1, 865, 525},
      {"left edge", 10, 500, 1, 10, 525},
      {"right edge", 1900, 500, 1, 1920 - 70 - 10, 525},
      {"bottom edge", 900, 1070, 1, 865, 1080 - 8 - 10},
      {"scaled window", 900, 500, 2, 450 - 35, 25 + 250},
  };
  for (const Case& c : cases) {
    const _tiplayout box = layoutAt(c.px, c.py, c.scale);
    EXPECT_FLOAT_EQ(box.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(box.y, c.y) << c.name;
  }
}

TEST_F(TooltipTest, SliderTipsCarryTheKeysOfTheCommandsThatChangeTheSameValue) {
  tipKeyboard.sliderKeys = [](int, int) { return std::wstring(L" (Q)"); };
  tooltips.getPolzunDefkeyname(0, 0);  // brush size: entries 6, 5, 64
  EXPECT_EQ(tooltips.extraText, L" (Q)") << "the related commands without keys add no empty chord";
  tooltips.getPolzunDefkeyname(0, 50);
  EXPECT_EQ(tooltips.extraText, L" (Q)");
  // Without the callback the text left by the previous call must be replaced by an empty one, not
  // kept.
  tipKeyboard.sliderKeys = nullptr;
  tooltips.getPolzunDefkeyname(0, 50);
  EXPECT_EQ(tooltips.extraText, L"");
  // A slider without keys asks with the slider command and shows no keys.
  tooltips.seekCurrentTip(0, kTipSlider, 50, kTipSliderCommand);
  EXPECT_EQ(tooltips.curCommand, -1);
}

TEST_F(TooltipTest, AButtonAsksForItsTipAndTheInspectionToolKeepsItFromClicking) {
  tooltips.loadText(L"#009#001#004#Layers button#\n");
  wnd[9].x = wnd[9].y = 100;
  wnd[9].shown = 1;
  _button b;
  // With the window at (100, 100) the button spans 110 to 160 across and 110 to 130 down, so the
  // pointer at (120, 115) is inside. Owner 9 and index 4 form the address of the tip loaded above.
  b.x = 10, b.y = 10, b.w = 50, b.h = 20, b.owner = 9, b.index = 4;
  mousex = mousestartx = 120, mousey = mousestarty = 115;
  b.getMessage(512);
  EXPECT_EQ(tooltips.curWindow, 9);
  EXPECT_EQ(tooltips.curText, L"Layers button");

  // Works as a toggle: this call selects the inspection tool, and the second one below returns to
  // the brush.
  tooltips.showTooltipsTool();
  EXPECT_EQ(maintool, kToolTooltipInspect);
  pen.penDown = 1;
  b.getMessage(513);
  pen.penDown = 0;
  // Press and release both fall inside the button, which would otherwise be a click; the false
  // result shows that the inspection tool held it back.
  EXPECT_FALSE(b.getMessage(514));
  tooltips.showTooltipsTool();
  EXPECT_EQ(maintool, kToolBrush);
}

}  // namespace
