// Editing a text: typing, the caret and the selection with keys, deleting
// across lines, cancelling a new text, copy and paste with styles, and the
// tool's style commands and profile.
#include <cmath>
#include <fstream>
#include <iterator>

#include "document/layer_actions.h"
#include "filters/adjust_frame.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "text_fixture.h"

namespace {


class TextEdit : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (IsSkipped()) return;
    maintool = tool = kToolText;
    keystate.releaseAllKeys();
  }
  void TearDown() override {
    keystate.releaseAllKeys();
    maintool = tool = 0;
    TextTest::TearDown();
  }
  // A new text in a new layer at (x, y), as the tool starts one.
  _mtext& newText(int x, int y) {
    d().rebuildUnder = 0;  // the idle turn's rebuild after the last new layer
    newLayer();
    d().ctrlz.text(true, true);
    _mtext& t = layer(d().currentLayer).text;
    t.startNewText(x, y);
    return t;
  }
  static void type(_mtext& t, const std::wstring& s) {
    for (wchar_t c : s) t.onInputText(c);
  }
  static void press(_mtext& t, std::initializer_list<int> keys) {
    for (int k : keys) keystate.keys[k] = 1;
    t.getMessage(256);
    for (int k : keys) keystate.keys[k] = 0;
  }
  static std::wstring letters(const _mstrings& l) {
    std::wstring s;
    for (const _msubstr& r : l.runs) s += r.text;
    return s;
  }
};

}  // namespace

TEST_F(TextEdit, TypedLettersTakeTheToolsLookAndTabIsABlank) {
  open(400, 300, 1);
  mttool.fontSize = 55;
  mttool.textColor = _rgbaf{0.5f, 0.25f, 0, 1};
  _mtext& t = newText(50, 100);
  type(t, L"a\tb");
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(letters(t.lines[0]), L"a b");
  for (const _msubstr& r : t.lines[0].runs) {
    EXPECT_EQ(r.size, 55);
    EXPECT_EQ(r.family, mttool.curFamilyName());
    EXPECT_EQ(r.style, mttool.curStyleName());
    EXPECT_EQ(r.color.g, 0.25f);
  }
  EXPECT_EQ(t.caretPos, 3);
  EXPECT_TRUE(layer(d().currentLayer).isText);
  EXPECT_FALSE(layer(d().currentLayer).minmaxtile.empty());  // rasterised as typed
}

TEST_F(TextEdit, ShiftExtendsThePlainArrowCollapsesAndCtrlASelectsAll) {
  open(400, 300, 1);
  _mtext& t = newText(50, 100);
  type(t, L"abcdef");
  t.caretPos = t.selAnchorPos = t.selEndPos = 2;
  press(t, {kKeyShift, kKeyRight});
  EXPECT_EQ(t.caretPos, 3);
  EXPECT_EQ(t.selAnchorPos, 2);
  EXPECT_EQ(t.selEndPos, 3);
  press(t, {kKeyRight});
  EXPECT_EQ(t.caretPos, 4);
  EXPECT_TRUE(t.selectionEmpty());
  // Left at the very start and Right at the very end stay.
  press(t, {kKeyHome});
  press(t, {kKeyLeft});
  EXPECT_EQ(t.caretPos, 0);
  press(t, {kKeyEnd});
  press(t, {kKeyRight});
  EXPECT_EQ(t.caretPos, 6);

  press(t, {kKeyCmd, kKeyA});
  EXPECT_EQ(t.caretPos, 0);
  EXPECT_EQ(t.selEndPos, 6);
  t.onInputText(L'z');
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(letters(t.lines[0]), L"z");
}

TEST_F(TextEdit, LinesSplitJoinAndACrossLineDeleteKeepsTwoLines) {
  open(400, 300, 1);
  _mtext& t = newText(50, 100);
  type(t, L"abcd");
  t.caretPos = 2;
  press(t, {kKeyReturn});
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(letters(t.lines[0]), L"ab");
  EXPECT_EQ(letters(t.lines[1]), L"cd");
  EXPECT_EQ(t.caretLine, 1);
  EXPECT_EQ(t.caretPos, 0);
  press(t, {kKeyBsp});  // joins at the former end of the line above
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.caretPos, 2);
  press(t, {kKeyEnd});
  press(t, {kKeyDel});  // at the end of the last line: nothing
  EXPECT_EQ(letters(t.lines[0]), L"abcd");

  type(t, L"");
  t.caretPos = 4;
  press(t, {kKeyReturn});
  type(t, L"efgh");
  // From the middle of line 0 to the middle of line 1.
  t.selAnchorLine = 0, t.selAnchorPos = 2, t.selEndLine = 1, t.selEndPos = 2;
  press(t, {kKeyDel});
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(letters(t.lines[0]), L"ab");
  EXPECT_EQ(letters(t.lines[1]), L"gh");
  EXPECT_EQ(t.caretLine, 0);
  EXPECT_EQ(t.caretPos, 2);
}

TEST_F(TextEdit, EscapeRightAfterANewTextRemovesItsLayerAndConfirmMakesOneStep) {
  open(400, 300, 1);
  const int layers = d().layersCount;
  _mtext& t = newText(50, 100);
  EXPECT_EQ(d().layersCount, layers + 1);
  press(t, {kKeyEsc});
  EXPECT_EQ(d().layersCount, layers);
  EXPECT_FALSE(layer(d().currentLayer).isText);

  // A confirmed text is one step: one undo removes text and layer.
  _mtext& u = newText(60, 120);
  type(u, L"Ab");
  u.confirm();
  EXPECT_FALSE(u.editing);
  const int slot = d().currentLayer;
  EXPECT_EQ(layer(slot).name, L"Ab ");
  EXPECT_EQ(d().layersCount, layers + 1);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(d().layersCount, layers);
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(d().layersCount, layers + 1);
  EXPECT_TRUE(layer(slot).isText);
  ASSERT_EQ(layer(slot).text.lines.size(), 1u);
  EXPECT_EQ(letters(layer(slot).text.lines[0]), L"Ab");
}

TEST_F(TextEdit, CopyAndPasteKeepTheStylesButBindTheFontsAfresh) {
  open(600, 300, 1);
  _mtext& t = newText(20, 100);
  type(t, L"ab");
  mttool.fontSize = 70;
  type(t, L"cd");
  press(t, {kKeyReturn});
  mttool.fontSize = 30;
  type(t, L"ef");
  // "cd" of line 0 and "e" of line 1.
  t.selAnchorLine = 0, t.selAnchorPos = 2, t.selEndLine = 1, t.selEndPos = 1;
  press(t, {kKeyCmd, kKeyC});
  ASSERT_TRUE(mttool.hasStyledClipboard);
  ASSERT_EQ(mttool.clipboardLines.size(), 2u);
  mttool.clipboardLines[0].runs[0].fontId = 999;  // an index from another text's cache
  t.confirm();

  _mtext& u = newText(20, 250);
  type(u, L"xy");
  u.caretPos = u.selAnchorPos = u.selEndPos = 1;
  press(u, {kKeyCmd, kKeyV});
  ASSERT_EQ(u.lines.size(), 2u);
  EXPECT_EQ(letters(u.lines[0]), L"xcd");
  EXPECT_EQ(letters(u.lines[1]), L"ey");
  EXPECT_EQ(u.lines[0].runs[1].size, 70);
  EXPECT_EQ(u.lines[1].runs[0].size, 30);
  EXPECT_EQ(u.caretLine, 1);
  EXPECT_EQ(u.caretPos, 1);
  for (const _mstrings& l : u.lines)
    for (const _msubstr& r : l.runs) EXPECT_LT(size_t(r.fontId), mttool.fonts.size());
}

TEST_F(TextEdit, AColourChangeOverSeveralTextLayersIsOneStepAndSparesImageLayers) {
  open(400, 300, 4);
  d().layersCount = 4;
  for (int s : {0, 1, 3}) makeText(s, {lineOf(L"Hi")}, 20 + 40 * s, 100).renderTextToLayer();
  uint8_t* image = layer(2).tileForWrite(80, 80);
  image[0] = 9, image[3] = 255;
  d().bundle.slots = {0, 1, 2, 3};
  maincolor = _rgbaf{255, 0, 0, 1};
  const int pos = d().ctrlz.pos;
  mttool.onChangeColor();
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  for (int s : {0, 1, 3}) EXPECT_EQ(layer(s).text.lines[0].runs[0].color.r, 1) << s;
  EXPECT_EQ(layer(2).tiles[80 + (80 << tilegrid::gridShift)].pixels[0], 9);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  for (int s : {0, 1, 3}) EXPECT_EQ(layer(s).text.lines[0].runs[0].color.r, 0) << s;
}

TEST_F(TextEdit, TheProfileKeepsTheToolsSettingsAndTakesNoHostileValues) {
  const std::string dir = cvtest::freshFolder("profile");
  const std::wstring path(std::wstring(dir.begin(), dir.end()) + L"/texttool.dat");
  mttool.align = 0;
  mttool.fontSize = 40;
  mttool.textColor = _rgbaf{0, 0, 0, 1};
  if (mttool.hasFont(L"Noto Sans", L"Regular")) {
    mttool.getCurIdsByFamilyAndStyleNames(L"Noto Sans", L"Regular");
    ASSERT_TRUE(mttool.saveTo(path));
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.size(), 64u);  // 24 bytes of fields, 4 + 2 x 9 and 4 + 2 x 7
  }
  mttool.align = 2;
  mttool.fontSize = 2000;
  mttool.onChangeFontSize();
  EXPECT_EQ(mttool.fontSize, 1000);
  mttool.textColor = _rgbaf{0.25f, 0.5f, 0.75f, 1};
  ASSERT_TRUE(mttool.saveTo(path));
  const std::wstring family = mttool.curFamilyName();
  mttool.align = 0, mttool.fontSize = 12, mttool.textColor = _rgbaf{};
  mttool.loadFrom(path);
  EXPECT_EQ(mttool.align, 2);
  EXPECT_EQ(mttool.fontSize, 1000);
  EXPECT_EQ(mttool.textColor.b, 0.75f);
  EXPECT_EQ(mttool.curFamilyName(), family);

  // Align 7, a size of NaN, colours out of range: clamped. Cut short: nothing changes.
  std::vector<uint8_t> bad(24, 0);
  bad[0] = 233, bad[4] = 7;
  bad[8] = 0, bad[9] = 0, bad[10] = 0xC0, bad[11] = 0x7F;  // NaN
  bad[12] = 0, bad[13] = 0, bad[14] = 0x80, bad[15] = 0x40;  // 4.0
  for (int i = 0; i < 8; ++i) bad.push_back(0);  // two empty names
  std::ofstream(std::string(path.begin(), path.end()), std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
  mttool.loadFrom(path);
  EXPECT_EQ(mttool.align, 0);
  EXPECT_TRUE(std::isfinite(mttool.fontSize));
  EXPECT_LE(mttool.fontSize, kTextToolMaxSize);
  EXPECT_EQ(mttool.textColor.r, 1);
  EXPECT_EQ(mttool.curFamilyName(), family);  // no such font: kept
  mttool.align = 1;
  std::ofstream(std::string(path.begin(), path.end()), std::ios::binary).write("\xe9\0\0\0\x02", 5);
  mttool.loadFrom(path);
  EXPECT_EQ(mttool.align, 1);
}

TEST_F(TextEdit, RasterisingOnTheUsersWordIsOneStepThatGivesTheTextBack) {
  open(400, 300, 2);
  d().layersCount = 2;
  makeText(1, {lineOf(L"Hi")}, 40, 100).renderTextToLayer();
  d().bundle.slots = {0, 1};
  int asked = 0;
  static int* count = nullptr;
  count = &asked;
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) {
    ++*count;
    return 0;  // No
  };
  EXPECT_TRUE(mttool.deny());
  EXPECT_TRUE(layer(1).isText);
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) {
    ++*count;
    return 1;  // Yes
  };
  const int pos = d().ctrlz.pos;
  EXPECT_FALSE(mttool.deny());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(layer(0).isText);
  EXPECT_FALSE(layer(1).isText);
  EXPECT_FALSE(layer(1).minmaxtile.empty());  // the pixels stay
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  EXPECT_FALSE(mttool.deny());  // nothing left to ask about
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(mttool.denySelection());  // no selection: never asks
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_TRUE(layer(1).isText);
  EXPECT_FALSE(layer(0).isText);
  messageBoxHook = nullptr;
}

TEST_F(TextEdit, CommandsThatNeedPlainPixelsAskFirst) {
  static int answer = 0, asked = 0;
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) {
    ++asked;
    return answer;
  };
  open(400, 300, 1);
  _mtext& t = makeText(0, {lineOf(L"Hi")}, 40, 100);
  t.renderTextToLayer();
  d().selectAll();
  // Declined: the text stays a text, its pixels untouched.
  answer = 0, asked = 0;
  EXPECT_FALSE(prepareToAdjust(d()));
  d().deleteAllFromSelection();
  clearCurrentLayerContent();
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(layer(0).isText);
  EXPECT_FALSE(layer(0).minmaxtile.empty());
  // A painting press asks and is dropped either way; on Yes the layer is plain.
  answer = 1;
  EXPECT_TRUE(mttool.denyStrong());
  EXPECT_FALSE(layer(0).isText);
  EXPECT_FALSE(mttool.denyStrong());
  // Accepted: rasterised, then the command acts on the plain pixels.
  makeText(0, {lineOf(L"Hi")}, 40, 100).renderTextToLayer();
  asked = 0;
  d().selectDisable();
  d().rebuildUnder = 0;  // no rebuild pending, as between turns
  clearCurrentLayerContent();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(layer(0).isText);
  EXPECT_TRUE(layer(0).minmaxtile.empty());
  messageBoxHook = nullptr;
}
