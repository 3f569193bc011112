// The keyboard shortcuts dialog: definitions from the list, presets,
// search, and export and import of ".cvnkbd" files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../app/keyboard_test_support.h"
#include "app/window_kinds.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "gldraw/gldraw_globals.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened yields an empty vector rather than an error, so a test that compares
// two files should check a size first.
Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Truncating lets the same path be reused for contents of different lengths. The stream closes on
// return, so the bytes are on disk before anything imports them.
void writeFile(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Builds a four-byte count, lowest byte first, then four key bytes per entry, all set to key. A
// count of 3 gives 03 00 00 00 and twelve key bytes, 16 in all; a negative count gives the header
// alone.
Bytes presetBytes(int32_t count, uint8_t key) {
  Bytes b(4 + 4 * size_t(std::max(0, count)), key);
  for (int i = 0; i < 4; i++) b[size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
  return b;
}

TEST(ShortcutFiles, OnlyWholePresetsOfOurKeysAreTaken) {
  Bytes longer = presetBytes(3, kNoKey);
  longer.push_back(0);
  Bytes highKey = presetBytes(3, kNoKey);
  // Byte 9 is the second key slot of entry 1 (4 + 4 * 1 + 1). Key indexes run from 0 to kKeyCount
  // - 1, so kKeyCount is the first value too high, while the kNoKey filler around it is accepted.
  highKey[9] = uint8_t(kKeyCount);
  // 175 entries take 4 + 700 = 704 bytes; dropping one leaves a file that is 703 bytes long but
  // still claims 175.
  Bytes cut = presetBytes(175, 40);
  cut.resize(cut.size() - 1);
  // Size and count have to agree exactly, in both directions. The bytes 40 42 0f 00 read as
  // 1,000,000 entries with only one entry's bytes behind them, so the count must be checked
  // against the size before it is used.
  struct Case { const char* name; Bytes bytes; bool ok; } cases[] = {
      {"empty", {}, false},
      {"no whole count", {1, 0}, false},
      {"count only", presetBytes(1, 0), true},
      {"cut short", cut, false},
      {"longer", longer, false},
      {"count 0", presetBytes(0, 0), false},
      {"count -1", {0xff, 0xff, 0xff, 0xff}, false},
      {"count 10^6", Bytes{0x40, 0x42, 0x0f, 0x00, 1, 2, 3, 4}, false},
      {"key above the table", highKey, false},
      {"all entries", presetBytes(175, kNoKey), true},
      {"one more than the table", presetBytes(176, kNoKey), false},
  };
  for (const Case& c : cases) {
    std::wstring why;
    EXPECT_EQ(shortcuts::validPresetBytes(c.bytes, kKeyCount, why), c.ok) << c.name;
    // The reason text has to be filled on each refusal and stay empty on acceptance.
    EXPECT_EQ(why.empty(), c.ok) << c.name;
  }
}

TEST(ShortcutFiles, ExportNamesEndInTheExtensionOnce) {
  // Only a complete ".cvnkbd" at the very end counts: another extension is kept and extended, a
  // longer one does not match, and neither does the same ending without its dot.
  struct Case { const wchar_t* chosen; const wchar_t* written; } cases[] = {
      {L"/tmp/keys", L"/tmp/keys.cvnkbd"},
      {L"/tmp/keys.cvnkbd", L"/tmp/keys.cvnkbd"},
      {L"/tmp/keys.kbd", L"/tmp/keys.kbd.cvnkbd"},
      {L"/tmp/a.cvnkbdx", L"/tmp/a.cvnkbdx.cvnkbd"},
      {L"/tmp/xcvnkbd", L"/tmp/xcvnkbd.cvnkbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortcuts::exportName(c.chosen), c.written) << c.chosen;
}

// Opens the real dialog on preset 0 with every other window hidden. Tests then act through window
// messages and key presses and read the results from keyb.entries, the laid-out list and the
// preset files.
class ShortcutsDialog : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    // A fatal failure or skip in the base set-up only leaves that function, so it has to be
    // checked here before the windows are touched.
    if (HasFatalFailure() || IsSkipped()) return;
    registerWindowKinds();
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].shown = 0;
    createObj_DefineKeys(w());
    w().w = 430, w().h = 500, w().x = 0, w().y = 0;
    irf->keybPreset = 0;
    shortcuts::open();
    // doubleClickRow adds only the list's and the row's offsets to form a mouse position, so the
    // window has to be at the origin.
    w().x = 0, w().y = 0;
    layout();
  }
  _wnd& w() { return wnd[kWndDefineKeys]; }
  _sheet& list() { return *sheetOf(kWndDefineKeys, 0); }
  // Lays the list out as a drawing pass does, without drawing.
  void layout() {
    notRealDrawFl = true;
    drawObjects_DefineKeys(w());
    notRealDrawFl = false;
  }
  // Row positions exist only after a layout, hence the call first. A row at y -1000 or less is not
  // shown. The failed assertion leaves this helper only, not the calling test.
  void doubleClickRow(int entry) {
    layout();
    const _itemdefkey& r = list().defkeyItems[entry];
    ASSERT_GT(r.y, -1000) << "row " << entry << " is not shown";
    irf->activeWnd = kWndDefineKeys;
    // Start and current mouse position are set alike, so the click does not look like a drag.
    mousex = mousestartx = list().x + r.x + 20;
    mousey = mousestarty = list().y + r.y + 5;
    getMessage_DefineKeys(w(), kMsgDoubleClick);
  }
  // Presets count from 0 in the code and from 1 on disk: preset 0 is prs1.kbd.
  fs::path presetFile(int p) {
    return fs::path(cvtest::homeDir()) / "Corvendale/Data" / ("prs" + std::to_string(p + 1) + ".kbd");
  }
  // An entry with a caption of two words or more whose row shows in the
  // list without scrolling.
  int twoWordEntry() {
    layout();
    for (int e = 0; e < kHotkeyCount; e++) {
      const std::wstring& c = keyb.entries[e].caption;
      const float y = list().defkeyItems[e].y;
      if (y < 0 || y > list().height - 20) continue;
      // The first word needs at least three characters, so that the search test has a telling word
      // to look for.
      if (!keyb.isBlankEntry(e) && c.find(L' ') != std::wstring::npos && c.find(L' ') > 2) return e;
    }
    return -1;
  }
};

TEST_F(ShortcutsDialog, ADoubleClickedRowTakesTheChordHeldAtEnter) {
  const int e = twoWordEntry();
  ASSERT_GE(e, 0);
  doubleClickRow(e);
  EXPECT_EQ(tool, kToolDefineHotkey);
  EXPECT_EQ(irf->dragIndex, e);
  press(kKeyShift);
  press(kKeyQ);
  // Return arrives while Shift and Q are still down. It ends the definition and must not become
  // part of the chord.
  press(kKeyReturn);
  EXPECT_NE(tool, kToolDefineHotkey);
  release(kKeyReturn);
  release(kKeyQ);
  release(kKeyShift);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyShift, kKeyQ})));
  EXPECT_TRUE(w().shown);
  // The chord now runs the command: it is held exactly.
  press(kKeyShift);
  keyb.onKeyDown(keybtest::codeOf(kKeyQ));
  EXPECT_NE(keyb.defkeyPressed(e), 0);
  keyb.onKeyUp(keybtest::codeOf(kKeyQ));
  release(kKeyShift);
}

TEST_F(ShortcutsDialog, FiveKeysHeldKeepTheFourLowest) {
  const int e = twoWordEntry();
  doubleClickRow(e);
  // Z is pressed first yet is the key dropped: the four slots go to the lowest keys, whatever the
  // order of pressing.
  for (int k : {kKeyZ, kKeyD, kKeyA, kKeyX, kKeyB}) press(k);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyA, kKeyB, kKeyD, kKeyX})));
  press(kKeyReturn);
  release(kKeyReturn);
  // Letting the keys go after Return must not alter the chord already taken.
  for (int k : {kKeyZ, kKeyD, kKeyA, kKeyX, kKeyB}) release(k);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyA, kKeyB, kKeyD, kKeyX})));
}

TEST_F(ShortcutsDialog, EscapeDuringADefinitionClearsItAndTheNextEscapeCloses) {
  const int e = twoWordEntry();
  // An existing chord makes the outcome visible: Escape leaves the entry empty and does not bring
  // F back.
  keyb.entries[e].chord = keybtest::chord({kKeyF});
  doubleClickRow(e);
  press(kKeyEsc);
  // The same Escape also reaches the window as a cancel message, which must not close it while it
  // is ending a definition.
  getMessage_DefineKeys(w(), kMsgCancel);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, _definekeybase()));
  EXPECT_NE(tool, kToolDefineHotkey);
  EXPECT_TRUE(w().shown);
  release(kKeyEsc);
  getMessage_DefineKeys(w(), 257);
  press(kKeyEsc);
  getMessage_DefineKeys(w(), kMsgCancel);
  EXPECT_FALSE(w().shown);
  EXPECT_FALSE(irf->modalOpen);
  release(kKeyEsc);
}

TEST_F(ShortcutsDialog, SwitchingPresetsKeepsEachOnesChords) {
  const int e = twoWordEntry();
  keyb.entries[e].chord = keybtest::chord({kKeyG, kKeyH});
  // Imitates the preset box reporting that its item 1 was picked.
  irf->combobox.owner = kWndDefineKeys;
  irf->combobox.tag = 0;
  irf->combobox.result = 1;
  getMessage_DefineKeys(w(), kMsgComboChosen);
  EXPECT_EQ(irf->keybPreset, 1);
  // Chords are written straight into keyb.entries without a save, so choosePreset itself has to
  // keep the outgoing preset's chords before it loads the next.
  keyb.entries[e].chord = keybtest::chord({kKeyJ});
  shortcuts::choosePreset(0);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyG, kKeyH})));
  shortcuts::choosePreset(1);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyJ})));
}

TEST_F(ShortcutsDialog, SearchListsOnlyCommandsHoldingEveryWord) {
  const int e = twoWordEntry();
  const std::wstring& caption = keyb.entries[e].caption;
  const size_t blank = caption.find(L' ');
  std::wstring first = caption.substr(0, blank), second = caption.substr(blank + 1);
  // With no third word, find returns npos and substr keeps the whole remainder.
  second = second.substr(0, second.find(L' '));
  for (wchar_t& c : first) c = wchar_t(std::towupper(c));
  keyb.searchRequested = true;
  // The words go in reversed and one in capitals: a caption "New layer" is searched as "layer
  // NEW". Neither order nor case may matter.
  w().edits[0].text = second + L" " + first;
  layout();
  int shownRows = 0;
  for (int i = 0; i < kHotkeyCount; i++) {
    if (list().defkeyItems[i].y < -1000) continue;
    shownRows++;
    std::wstring low = keyb.entries[i].caption;
    for (wchar_t& c : low) c = wchar_t(std::towlower(c));
    std::wstring a = first, b = second;
    for (wchar_t& c : a) c = wchar_t(std::towlower(c));
    for (wchar_t& c : b) c = wchar_t(std::towlower(c));
    EXPECT_NE(low.find(a), std::wstring::npos) << i;
    EXPECT_NE(low.find(b), std::wstring::npos) << i;
  }
  // Without this, the loop above would also pass if the search hid every row.
  EXPECT_GE(shownRows, 1);
  EXPECT_GT(list().defkeyItems[e].y, -1000);
  int shownFolders = 0;
  for (int f = 0; f < list().folderCount; f++) shownFolders += list().folders[f].y > -1000 ? 1 : 0;
  // Folders without a matching command must disappear too.
  EXPECT_LT(shownFolders, shortcuts::kFolders);
  // An empty search matches nothing: no folder, no row.
  w().edits[0].text.clear();
  layout();
  for (int f = 0; f < list().folderCount; f++) EXPECT_LT(list().folders[f].y, -1000);
  for (int i = 0; i < kHotkeyCount; i++) EXPECT_LT(list().defkeyItems[i].y, -1000);
}

TEST_F(ShortcutsDialog, ExportWritesTheActivePresetAndImportRefusesDamagedFiles) {
  const int e = twoWordEntry();
  keyb.entries[e].chord = keybtest::chord({kKeyK});
  const fs::path dir = cvtest::freshFolder("exports");
  ASSERT_TRUE(shortcuts::exportTo((dir / "keys").wstring()));
  const Bytes active = readFile(presetFile(0));
  // Fixes the layout that the byte offsets below depend on, and keeps two unreadable files from
  // comparing as equal.
  ASSERT_EQ(active.size(), 4u + 4 * kHotkeyCount);
  EXPECT_EQ(readFile(dir / "keys.cvnkbd"), active);
  ASSERT_TRUE(shortcuts::exportTo((dir / "again.cvnkbd").wstring()));
  EXPECT_TRUE(fs::exists(dir / "again.cvnkbd"));
  EXPECT_FALSE(fs::exists(dir / "again.cvnkbd.cvnkbd"));

  Bytes cut = active;
  cut.resize(cut.size() - 3);
  Bytes badKey = active;
  // Byte 4 is the first key slot of entry 0; size and count stay correct, so only the key check
  // can refuse this file.
  badKey[4] = 160;
  const Bytes hostile[] = {{}, cut, Bytes{0x40, 0x42, 0x0f, 0x00, 1, 2, 3, 4}, badKey};
  for (const Bytes& b : hostile) {
    writeFile(dir / "bad.cvnkbd", b);
    // Cleared each round, so that a size of 1 means exactly one message per refused file.
    keybtest::asked.clear();
    EXPECT_FALSE(shortcuts::importFrom((dir / "bad.cvnkbd").wstring()));
    EXPECT_EQ(keybtest::asked.size(), 1u);
    // A refusal must leave both the preset file and the chords in memory untouched, so checking
    // comes before any change.
    EXPECT_EQ(readFile(presetFile(0)), active);
    EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyK})));
  }
  // A whole file replaces the active preset and its chords.
  Bytes other = active;
  const uint8_t chosen[4] = {uint8_t(kKeyPause), uint8_t(kKeyCapsLock), kNoKey, kNoKey};
  // Entry e starts at byte 4 + 4 * e; entry 10, for example, fills bytes 44 to 47.
  for (int s = 0; s < 4; s++) other[4 + 4 * size_t(e) + size_t(s)] = chosen[s];
  writeFile(dir / "good.cvnkbd", other);
  EXPECT_TRUE(shortcuts::importFrom((dir / "good.cvnkbd").wstring()));
  EXPECT_EQ(readFile(presetFile(0)), other);
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[e].chord, keybtest::chord({kKeyPause, kKeyCapsLock})));
}

}  // namespace
