// The edit field: keys, typing, confirming and cancelling, the clipboard,
// and the file-name check.
#include "../ui_fixture.h"
#include "app/keyboard.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "ui/messages.h"
#include "ui/widgets/edit_field.h"

namespace {

int applied = 0;

class EditFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    panel(9, 100, 100, 300, 200);
    wnd[9].edits.assign(2, _edit());
    for (int i = 0; i < 2; i++) {
      _edit& e = wnd[9].edits[size_t(i)];
      e.owner = 9, e.index = i;
      e.x = 10, e.y = 40 + 30 * i, e.w = 150, e.h = 20;
    }
    irf->activeWnd = 9;
    applied = 0;
    setEditApply(9, [](_edit&) { applied++; });
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    keyb.lastKeyKind = 0;
  }
  void TearDown() override {
    setEditApply(9, nullptr);
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    keyb.lastKeyKind = 0;
    UiTest::TearDown();
  }
  _edit& field(int i = 0) { return wnd[9].edits[size_t(i)]; }
  void type(const std::wstring& s) {
    for (wchar_t c : s) {
      irf->keyCode = 0;
      irf->typedChar = int(c);
      field().getMessage(kMsgChar);
    }
  }
  // Holds the keys, sends one key-down, lets them go.
  void keys(std::initializer_list<int> held) {
    for (int k : held) keyb.keys[k] = 1;
    keyb.lastKeyKind = keyb.keys[kKeyBsp] ? 3 : 0;
    irf->keyCode = 0;
    field().getMessage(kMsgKeyDown);
    for (int k : held) keyb.keys[k] = 0;
    keyb.lastKeyKind = 0;
  }
  void begin(const std::wstring& text, int caret) {
    field().text = text;
    field().startInput();
    field().caret = field().selStart = field().selEnd = caret;
  }
};

TEST_F(EditFieldTest, KeysAndTyping) {
  // A numeric field keeps digits only.
  field().numeric = 1;
  begin(L"", 0);
  type(L"1a2");
  EXPECT_EQ(field().text, L"12");
  field().numeric = 0;

  struct Case {
    const wchar_t* text;
    int caret;
    std::initializer_list<int> held;
    const wchar_t* expect;
    int caretAfter;
  };
  const Case cases[] = {
      {L"abc", 0, {kKeyBsp}, L"abc", 0},    // Backspace at 0: nothing
      {L"abc", 3, {kKeyDel}, L"abc", 3},    // Delete at the end: nothing
      {L"abc", 2, {kKeyBsp}, L"ac", 1},
      {L"abc", 1, {kKeyDel}, L"ac", 1},
      {L"abc", 1, {kKeyLeft}, L"abc", 0},
      {L"abc", 0, {kKeyLeft}, L"abc", 0},   // never below 0
      {L"abc", 3, {kKeyRight}, L"abc", 3},  // never past the end
      {L"abc", 1, {kKeyEnd}, L"abc", 3},
      {L"abc", 2, {kKeyHome}, L"abc", 0},
  };
  for (const Case& c : cases) {
    begin(c.text, c.caret);
    keys(c.held);
    EXPECT_EQ(field().text, c.text == nullptr ? L"" : std::wstring(c.expect)) << c.text;
    EXPECT_EQ(field().caret, c.caretAfter) << c.text << " caret " << c.caret;
  }

  // Shift+Ctrl+Right from the end of a selection extends past the next blank.
  begin(L"one two three", 0);
  field().selStart = 0, field().selEnd = field().caret = 1;
  keys({kKeyShift, kKeyCmd, kKeyRight});
  EXPECT_EQ(field().selStart, 0);
  EXPECT_EQ(field().selEnd, 4);
  EXPECT_EQ(field().caret, 4);

  // Tab typed into a text field is a blank; it moves to the next field
  // only in the new-document and size windows.
  begin(L"ab", 2);
  keyb.keys[kKeyTab] = 1;
  type(L"\t");
  keyb.keys[kKeyTab] = 0;
  EXPECT_EQ(field().text, L"ab ");
  EXPECT_TRUE(field().active());
}

TEST_F(EditFieldTest, ConfirmAndCancel) {
  _edit& e = field();
  e.numeric = 1, e.integer = 1, e.minValue = 1, e.maxValue = 100;
  e.text = L"5";
  e.startInput();
  EXPECT_EQ(tool, kToolEditField);
  EXPECT_EQ(e.selEnd, 1);  // all selected
  type(L"150");
  e.confirm();
  EXPECT_EQ(e.text, L"100");
  EXPECT_EQ(e.number, 100);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(irf->dragIndex, -1);

  // Two decimals; an empty text takes the old one back and applies nothing.
  e.integer = 0;
  e.text = L"2.345";
  e.startInput();
  e.text = L"2.345";
  e.savedText = L"x";
  e.confirm();
  EXPECT_EQ(e.text, L"2.35");
  applied = 0;
  e.startInput();
  e.text.clear();
  e.confirm();
  EXPECT_EQ(e.text, L"2.35");
  EXPECT_EQ(applied, 0);

  // Escape restores the saved text and applies nothing.
  e.numeric = 0;
  e.text = L"Layer 1";
  e.startInput();
  type(L"Renamed");
  keyb.keys[kKeyEsc] = 1;
  e.getMessage(kMsgKeyDown);
  keyb.keys[kKeyEsc] = 0;
  EXPECT_EQ(e.text, L"Layer 1");
  EXPECT_EQ(applied, 0);
  EXPECT_NE(tool, kToolEditField);

  // The same text confirmed applies nothing either.
  e.startInput();
  e.confirm();
  EXPECT_EQ(applied, 0);
}

TEST_F(EditFieldTest, PressAndTabBetweenFields) {
  // A press inside a second field confirms the first.
  field(0).text = L"a";
  field(1).text = L"b";
  press(100 + 20, 100 + 45);
  EXPECT_TRUE(field(0).active());
  release();
  field(0).text = L"changed";
  press(100 + 20, 100 + 75);
  EXPECT_FALSE(field(0).active());
  EXPECT_TRUE(field(1).active());
  EXPECT_EQ(applied, 1);
}

TEST_F(EditFieldTest, Clipboard) {
  _edit& name = field(0);
  _edit& num = field(1);
  num.numeric = 1;
  name.text = L"Ink";
  name.startInput();
  editClipboard.copy(&name);
  EXPECT_TRUE(editClipboard.hasText);
  name.confirm();
  // A name pasted into a numeric field does nothing.
  num.text = L"12";
  num.startInput();
  num.caret = num.selStart = num.selEnd = 2;
  editClipboard.paste(&num);
  EXPECT_EQ(num.text, L"12");
  // Copy without a selection marks the clipboard empty.
  editClipboard.copy(&num);
  EXPECT_FALSE(editClipboard.hasText);
  num.confirm();
}

TEST(FileNameCheck, RefusesWhatIsNoPlainName) {
  for (const wchar_t* bad : {L"", L"a/b", L"a\\b", L"..", L"x..y", L".hidden", L"tab\there"})
    EXPECT_FALSE(isSafeFileName(bad)) << bad;
  EXPECT_FALSE(isSafeFileName(std::wstring(256, L'a')));
  EXPECT_TRUE(isSafeFileName(std::wstring(255, L'a')));
  EXPECT_TRUE(isSafeFileName(L"Inks 2"));
}

}  // namespace
