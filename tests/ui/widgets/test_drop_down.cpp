// The shared drop-down and its window: list layout and separators, the
// answers to the owner, the name prompt's checks; and the message dialog.
#include <vector>

#include "../ui_fixture.h"
#include "app/keyboard.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "ui/messages.h"
#include "ui/panels/message_dialog/message_dialog.h"
#include "ui/widgets/drop_down.h"
#include "ui/window_table.h"

namespace {

// One answer as window 9 received it. The result and tag are copied out of irf->combobox inside
// the handler, so a later Set() can't alter what was recorded.
struct _answer {
  unsigned msg;
  int result, tag;
};
std::vector<_answer> answers;

class DropDownTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int id : {44, 72}) {
      wnd[id].id = id;
      wnd[id].popup = 1;
      wndRow(id).create(wnd[id]);
    }
    // Window 9 records what it is told.
    saved = wndRow(9);
    // Only the message handler is swapped, on a copy of the row; TearDown puts the saved row back,
    // because the window table outlives the fixture.
    _wndrow r = saved;
    r.message = [](_wnd&, unsigned msg) {
      if (msg == kMsgComboChosen || msg == kMsgComboNamed)
        answers.push_back({msg, irf->combobox.result, irf->combobox.tag});
    };
    replaceWndRow(r);
    panel(9, 500, 100, 200, 300);
    answers.clear();
    boxes = 0;
    // The hook's lambda captures nothing, so it reaches boxes through a static pointer. That must
    // be aimed again in SetUp, as gtest builds a new fixture object for each test.
    static int* counter;
    counter = &boxes;
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      EXPECT_EQ(std::wstring(text), L"Wrong folder name");
      ++*counter;
      return 1;
    };
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
  }
  void TearDown() override {
    replaceWndRow(saved);
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    UiTest::TearDown();
  }
  // Runs the window's draw with layoutOnly set, so that rows and buttons have positions before a
  // test reads them or presses on them.
  void layout(int id) {
    wnd[id].layoutOnly = 1;
    wndRow(id).draw(wnd[id]);
    wnd[id].layoutOnly = 0;
  }
  // The key stays marked as held while window 44 handles the message, and keyCode is 0, so the
  // window has to go by keyb.keys.
  void keyDown(int k) {
    keyb.keys[k] = 1;
    irf->keyCode = 0;
    wnd[44].getMessage(kMsgKeyDown);
    keyb.keys[k] = 0;
  }
  _combobox& c() { return irf->combobox; }
  _wndrow saved{};
  int boxes = 0;
};

TEST_F(DropDownTest, ListLayoutAndSeparators) {
  c().Set(9, 150, 4, 300, 300);
  for (const wchar_t* t : {L"a", L"b", L"c"}) c().addItem(t);
  c().addRazdelitel();
  layout(44);
  EXPECT_EQ(wnd[44].h, 83);
  // A separator is kept at the index of the item before it: 2 after three items. The fourth row
  // then sits 22 + 7 = 29 below the third.
  EXPECT_EQ(c().separators[2], 1);
  EXPECT_EQ(wnd[44].items[3].y, -10000);  // no fourth row placed
  c().addItem(L"d");
  layout(44);
  EXPECT_EQ(wnd[44].items[3].y - wnd[44].items[2].y, 22 + 7);
  // The next list starts without them.
  c().Set(9, 150, 4, 300, 300);
  EXPECT_EQ(c().separators[2], 0);
  c().addRazdelitel();  // before any item: nothing
  for (uint8_t s : c().separators) EXPECT_EQ(s, 0);
  // Items past kComboItems are dropped, and the window's rows stop at the same number as the
  // count.
  for (int i = 0; i < 60; i++) c().addItem(L"x");
  EXPECT_EQ(c().count, kComboItems);
  EXPECT_EQ(wnd[44].items.size(), size_t(kComboItems));
}

TEST_F(DropDownTest, ListAnswers) {
  c().Set(9, 150, 4, 300, 300);
  for (const wchar_t* t : {L"a", L"b", L"c"}) c().addItem(t);
  layout(44);
  irf->activeWnd = 44;
  // A click on the second row.
  const _cheack& row = wnd[44].items[1];
  // Row positions are relative to the window, which Set() placed at 300, 300.
  press(300 + 5, 300 + row.y + 5);
  release();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].msg, kMsgComboChosen);
  EXPECT_EQ(answers[0].result, 1);
  EXPECT_EQ(answers[0].tag, 4);
  EXPECT_FALSE(wnd[44].shown);
  EXPECT_EQ(irf->activeWnd, 9);
  // Escape answers -1.
  c().Set(9, 150, 4, 300, 300);
  wnd[44].getMessage(kMsgCancel);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].result, -1);
}

TEST_F(DropDownTest, NamePrompt) {
  // A prefilled name is selected, so typing replaces it.
  c().SetNewfolder(9, 400, 300, 7, L"Old");
  EXPECT_EQ(tool, kToolEditField);
  _edit& e = wnd[44].edits[0];
  EXPECT_EQ(e.selStart, 0);
  EXPECT_EQ(e.selEnd, 3);
  // A refused name costs one message box, hence 6 below, and leaves the prompt open with the text
  // as typed and no answer sent.
  for (const wchar_t* bad : {L"", L"/", L"a*b", L"a\\b", L".", L".."}) {
    e.text = bad;
    keyDown(kKeyReturn);
    EXPECT_TRUE(wnd[44].shown) << bad;
    EXPECT_EQ(e.text, bad);
  }
  EXPECT_EQ(boxes, 6);
  EXPECT_TRUE(answers.empty());
  e.text = L"Inks";
  keyDown(kKeyReturn);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].msg, kMsgComboNamed);
  EXPECT_EQ(answers[0].result, 0);
  EXPECT_EQ(answers[0].tag, 7);
  EXPECT_NE(tool, kToolEditField);
  EXPECT_FALSE(wnd[44].shown);
  // Escape answers -1.
  c().SetNewfolder(9, 400, 300, 7);
  keyDown(kKeyEsc);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].result, -1);
  EXPECT_NE(tool, kToolEditField);
}

TEST_F(DropDownTest, MessageDialogAnswers) {
  static std::vector<int> got;
  got.clear();
  yesnocancel.takeResult = [](int a) { got.push_back(a); };
  _wnd& d = wnd[72];
  auto open = [&](int mode) {
    yesnocancel.mode = mode;
    d.shown = 1;
    layout(72);
    irf->activeWnd = 72;
  };
  // Mode 1 ignores its third button.
  open(2);
  // Copied by value, because open(1) lays the same buttons out again; the press then lands where
  // mode 2 had its third button.
  const _button third = d.buttons[2];
  open(1);
  press(d.x + third.x + third.w - 5, d.y + third.y + 5);
  release();
  EXPECT_TRUE(got.empty());
  // A Return held from before answers nothing until a key goes down.
  keyb.keys[kKeyReturn] = 1;
  d.getMessage(kMsgMove);
  EXPECT_TRUE(got.empty());
  d.getMessage(kMsgKeyDown);
  keyb.keys[kKeyReturn] = 0;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 0);
  EXPECT_FALSE(d.shown);
  // Escape gives 2 in both modes, even though mode 1 ignores a press on the third button.
  for (int mode : {1, 2}) {
    open(mode);
    keyb.keys[kKeyEsc] = 1;
    d.getMessage(kMsgKeyDown);
    keyb.keys[kKeyEsc] = 0;
    EXPECT_EQ(got.back(), 2) << mode;
  }
  // yesnocancel is global, so the handler must not stay behind for later tests.
  yesnocancel.takeResult = nullptr;
}

}  // namespace
