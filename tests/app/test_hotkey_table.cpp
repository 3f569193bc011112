// The hot-key table: the 175 default entries and the shortcuts search.
#include "keyboard_test_support.h"

namespace {

// The defaults as the shortcuts dialog shows them: entry, caption text (-1
// blank; 802 a quick window whose caption names text `quick`), group and
// the chord's display text in stored order.
struct Row {
  // The position of the entry in keyb.entries, which the test uses as the index, so rows are
  // matched by this number and not by their place in the list. The field quick is read only when
  // text is not negative, and -1 there means that text alone is the caption.
  int entry, text, quick, group;
  // Written without the leading space that getHotkeyWstring puts before its result. An empty
  // string stands for an entry that has no chord by default. The order of the names counts: entry
  // 37 is Cmd+Shift+s while entry 23 is Shift+Cmd+i.
  const wchar_t* keys;
};
// The bound makes surplus rows a compile error, but a missing row still compiles: it is left
// zeroed, with entry 0 and null keys, which the string joining in AllDefaultEntries cannot take. A
// new entry in the table therefore needs its row here.
const Row kRows[kHotkeyCount] = {
    {0, 337, -1, 2, L"Home"},
    {1, 306, -1, 2, L"Alt+Space+Cmd"},
    {2, 309, -1, 0, L"Space"},
    {3, 310, -1, 2, L"Cmd+="},
    {4, 311, -1, 2, L"Cmd+-"},
    {5, 312, -1, 1, L"]"},
    {6, 313, -1, 1, L"["},
    {7, 335, -1, 4, L"Cmd+h"},
    {8, 336, -1, 2, L"h"},
    {9, 628, -1, 4, L""},
    {10, 314, -1, 7, L"Cmd+z"},
    {11, 318, -1, 0, L"v"},
    {12, 316, -1, 7, L"Cmd+y"},
    {13, 319, -1, 0, L"b"},
    {14, 320, -1, 0, L"Cmd"},
    {15, 321, -1, 2, L"Shift+Space"},
    {16, 322, -1, 3, L"Cmd+e"},
    {17, 328, -1, 0, L"e"},
    {18, 307, -1, 4, L"Cmd+d"},
    {19, 308, -1, 0, L"w"},
    {20, 317, -1, 2, L"Cmd+t"},
    {21, 323, -1, 4, L"Cmd+c"},
    {22, 324, -1, 4, L"Cmd+v"},
    {23, 325, -1, 4, L"Shift+Cmd+i"},
    {24, 326, -1, 4, L"Cmd+x"},
    {25, 327, -1, 4, L"Cmd+a"},
    {26, 329, -1, 6, L"F5"},
    {27, 330, -1, 6, L"F6"},
    {28, 331, -1, 6, L"F7"},
    {29, 332, -1, 6, L"F8"},
    {30, 333, -1, 6, L"F9"},
    {31, 334, -1, 6, L"F10"},
    {32, 304, -1, 5, L"g"},
    {33, 550, -1, 5, L""},
    {34, 303, -1, 0, L""},
    {35, 315, -1, 0, L"Cmd+Space"},
    {36, 302, -1, 2, L"Cmd+s"},
    {37, 301, -1, 2, L"Cmd+Shift+s"},
    {38, 300, -1, 1, L""},
    {39, 297, -1, 6, L"F2"},
    {40, 298, -1, 6, L"F3"},
    {41, 299, -1, 6, L"F4"},
    {42, -1, -1, 0, L""},
    {43, 295, -1, 0, L"Bsp+Alt"},
    {44, 294, -1, 3, L"Space+a"},
    {45, 293, -1, 0, L"Shift+Cmd"},
    {46, 285, -1, 2, L"Cmd+n"},
    {47, 286, -1, 2, L"Cmd+o"},
    {48, 287, -1, 2, L"Cmd+u"},
    {49, 288, -1, 2, L"Cmd+b"},
    {50, 289, -1, 3, L"Cmd+j"},
    {51, 290, -1, 3, L""},
    {52, 291, -1, 3, L"Del"},
    {53, 292, -1, 5, L""},
    {54, 279, -1, 0, L"m"},
    {55, 280, -1, 0, L"l"},
    {56, 281, -1, 0, L"Space+f"},
    {57, 282, -1, 0, L"Space+g"},
    {58, 283, -1, 0, L"Space+z"},
    {59, 284, -1, 0, L"Space+h"},
    {60, 278, -1, 1, L"f"},
    {61, 277, -1, 0, L"i"},
    {62, 338, -1, 2, L"End"},
    {63, 276, -1, 0, L"x"},
    {64, 275, -1, 1, L"Cmd+Alt"},
    {65, 274, -1, 2, L"Shift+Home"},
    {66, 340, -1, 1, L""},
    {67, 339, -1, 1, L"Shift"},
    {68, 347, -1, 5, L""},
    {69, 348, -1, 1, L""},
    {70, 349, -1, 3, L""},
    {71, 350, -1, 3, L""},
    {72, 353, -1, 0, L""},
    {73, 365, -1, 3, L""},
    {74, 372, -1, 0, L""},
    {75, 426, -1, 3, L"Shift+Cmd+Alt+e"},
    {76, 435, -1, 3, L"RightClick"},
    {77, 453, -1, 5, L""},
    {78, 482, -1, 3, L""},
    {79, 483, -1, 0, L""},
    {80, 508, -1, 2, L"Cmd+w"},
    {81, 470, -1, 2, L""},
    {82, 493, -1, 2, L""},
    {83, 484, -1, 2, L""},
    {84, 525, -1, 7, L"Alt+j"},
    {85, 530, -1, 3, L""},
    {86, 534, -1, 3, L"Cmd+]"},
    {87, 535, -1, 3, L"Cmd+["},
    {88, 536, -1, 3, L"Cmd+g"},
    {89, 537, -1, 3, L"Shift+Cmd+g"},
    {90, 551, -1, 5, L""},
    {91, 552, -1, 5, L""},
    {92, 553, -1, 5, L""},
    {93, 168, -1, 6, L""},
    {94, 169, -1, 6, L""},
    {95, 170, -1, 6, L""},
    {96, 171, -1, 6, L"Shift+F5"},
    {97, 172, -1, 6, L"Shift+F7"},
    {98, 173, -1, 6, L"Shift+F6"},
    {99, 174, -1, 6, L""},
    {100, 175, -1, 6, L""},
    {101, 176, -1, 6, L""},
    {102, 177, -1, 6, L""},
    {103, 178, -1, 6, L""},
    {104, 556, -1, 6, L""},
    {105, 179, -1, 6, L""},
    {106, 439, -1, 6, L""},
    {107, 180, -1, 6, L""},
    {108, 181, -1, 6, L""},
    {109, 182, -1, 6, L""},
    {110, 558, -1, 0, L""},
    {111, 802, 180, 6, L"c"},
    {112, 577, -1, 5, L"Alt+r"},
    {113, 581, -1, 4, L"Cmd+Alt+r"},
    {114, 623, -1, 4, L"Shift+Cmd+c"},
    {115, 25, -1, 3, L"Cmd+i"},
    {116, 624, -1, 3, L""},
    {117, 151, -1, 3, L""},
    {118, 629, -1, 7, L""},
    {119, 630, -1, 7, L""},
    {120, 468, -1, 3, L""},
    {121, 469, -1, 3, L""},
    {122, 146, -1, 2, L""},
    {123, 147, -1, 2, L""},
    {124, 653, -1, 2, L"Tab+Cmd"},
    {125, 663, -1, 0, L"t"},
    {126, -1, -1, 7, L""},
    {127, 192, -1, 6, L"Tab"},
    {128, 680, -1, 2, L"Tab+Shift+Cmd"},
    {129, 695, -1, 2, L""},
    {130, 465, -1, 4, L""},
    {131, 699, -1, 1, L""},
    {132, 700, -1, 2, L""},
    {133, 701, -1, 2, L""},
    {134, 702, -1, 2, L""},
    {135, 715, -1, 2, L""},
    {136, 718, -1, 1, L"d"},
    {137, 744, -1, 2, L"Shift+Alt+s"},
    {138, 746, -1, 3, L""},
    {139, 749, -1, 2, L""},
    {140, 750, -1, 2, L""},
    {141, 751, -1, 2, L""},
    {142, 752, -1, 2, L""},
    {143, 753, -1, 2, L""},
    {144, 754, -1, 3, L""},
    {145, 757, -1, 3, L""},
    {146, 785, -1, 7, L"Cmd+UpArrow"},
    {147, 786, -1, 7, L"Cmd+DownArrow"},
    {148, 791, -1, 7, L"Cmd+RightArrow"},
    {149, 794, -1, 4, L"Shift+Cmd+j"},
    {150, 797, -1, 4, L""},
    {151, 798, -1, 4, L""},
    {152, 800, -1, 4, L""},
    {153, 799, -1, 4, L""},
    {154, 796, -1, 4, L""},
    {155, 801, -1, 2, L"Insert"},
    {156, 802, 181, 6, L""},
    {157, 802, 182, 6, L""},
    {158, 804, -1, 1, L""},
    {159, 420, -1, 4, L""},
    {160, 697, -1, 4, L""},
    {161, 807, -1, 4, L"Shift+q"},
    {162, 810, -1, 4, L"Shift+Cmd+d"},
    {163, 257, -1, 1, L""},
    {164, 802, 78, 6, L""},
    {165, 802, 173, 6, L""},
    {166, 802, 172, 6, L""},
    {167, 802, 174, 6, L""},
    {168, 802, 556, 6, L""},
    {169, 802, 178, 6, L""},
    {170, 802, 176, 6, L""},
    {171, 802, 179, 6, L""},
    {172, 802, 171, 6, L""},
    {173, 745, -1, 2, L""},
    {174, 842, -1, 2, L""},
};

// Builds the caption from the loaded texts instead of fixed words. Row 111 (text 802, quick 180)
// gives text 802, a space, text 180 in single quotes, a space and text 803; row 10 gives just text
// 314.
std::wstring expectedCaption(const Row& r) {
  // Blank entries, rows 42 and 126, carry a single space and not an empty string. Testing this
  // first also keeps -1 from reaching locText.
  if (r.text < 0) return L" ";
  if (r.quick < 0) return locText(r.text);
  return std::wstring(locText(802)) + L" '" + locText(r.quick) + L"' " + locText(803);
}

}  // namespace

TEST_F(KeybTest, AllDefaultEntries) {
  // A wrong count stops the test here, before the loop indexes the entries.
  ASSERT_EQ(keyb.count, kHotkeyCount);
  // Both sides of the caption check draw on locText, so with no texts loaded they could agree on
  // empty strings and the loop would prove nothing.
  ASSERT_NE(locText(314)[0], 0) << "the English texts are loaded";
  for (const Row& r : kRows) {
    const _hotkeyentry& e = keyb.entries[r.entry];
    EXPECT_EQ(e.group, r.group) << r.entry;
    EXPECT_EQ(e.caption, expectedCaption(r)) << r.entry;
    // Undo must read " Cmd+z", and an entry without a chord must read as one space.
    EXPECT_EQ(_keystate::getHotkeyWstring(e.chord), std::wstring(L" ") + r.keys) << r.entry;
  }
  // Stored order, not sorted: undo is Cmd then z, zooming in Cmd then =.
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[kHkUndo].chord, keybtest::chord({123, 65})));
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[kHkZoomIn].chord, keybtest::chord({123, 114})));
  EXPECT_TRUE(keybtest::sameSlots(keyb.entries[kHkPan].chord, keybtest::chord({14})));
  // The array has room beyond the entries in use, and those spare slots must hold no chord.
  for (int e = kHotkeyCount; e < kHotkeyRoom; ++e) EXPECT_TRUE(keyb.entries[e].chord.empty());
}

// init has two effects that callers rely on: it forgets the keys held down and puts the default
// chords back.
TEST_F(KeybTest, InitClearsTheKeyState) {
  // No release follows, so this key would still count as held if init kept the key state.
  keyb.onKeyDown(37);
  keyb.entries[kHkBrushSizeUp].chord.clear();
  keyb.init();
  EXPECT_FALSE(keyb.anyKeyHeld());
  EXPECT_FALSE(keyb.entries[kHkBrushSizeUp].chord.empty());
}

// An entry is found when it is in the asked group and its caption holds each word of the text, in
// whatever order and case.
TEST_F(KeybTest, SearchListsEntriesHoldingEveryWord) {
  // One neutral caption everywhere keeps the default texts from adding hits of their own.
  for (int e = 0; e < kHotkeyCount; ++e) keyb.entries[e].caption = L"Other";
  keyb.entries[kHkBlankTools].caption = L" ";  // blank entries stay blank
  keyb.entries[kHkNewLayer].caption = L"New Layer";
  keyb.entries[kHkNewMask].caption = L"new mask LAYER";
  keyb.entries[kHkDuplicateLayer].caption = L"Duplicate layer";
  keyb.entries[kHkNewDocument].caption = L"New layer document";  // group 2, not 3
  struct Case {
    const wchar_t* text;
    int group;
    std::vector<int32_t> found;
  };
  // "Duplicate layer" lacks "new", so only the third text finds it. The trailing space in the
  // second adds an empty word, which changes nothing, while a fully empty text finds nothing at
  // all.
  const Case cases[] = {
      {L"layer new", 3, {kHkNewLayer, kHkNewMask}},
      {L"new layer ", 3, {kHkNewLayer, kHkNewMask}},
      {L"LAYER", 3, {kHkDuplicateLayer, kHkNewLayer, kHkNewMask}},
      {L"layer new", 2, {kHkNewDocument}},
      {L"", 3, {}},
      {L"nothing", 3, {}},
  };
  // findHotkey searches only while this is set, and it leaves the flag set, so once is enough for
  // the whole loop.
  keyb.searchRequested = true;
  for (const Case& c : cases) {
    keyb.findHotkey(c.group, c.text);
    // The whole list is compared, order included, so each search must replace the earlier results
    // and not add to them.
    EXPECT_EQ(keyb.searchResults, c.found) << std::string(c.text, c.text + wcslen(c.text));
  }
  // Only spaces: every word is empty, so every listed entry of the group
  // matches, and blank entries are never listed.
  keyb.findHotkey(0, L"  ");
  for (int32_t e : keyb.searchResults) EXPECT_NE(e, kHkBlankTools);
  // The loop above would also pass on an empty list; this shows that entries were really listed.
  EXPECT_FALSE(keyb.searchResults.empty());

  keyb.searchRequested = false;
  // This entry's caption is "Other", which a search for "layer" could not find, so its survival
  // shows that no search ran.
  keyb.searchResults = {kHkHideSelectionOutline};
  keyb.findHotkey(3, L"layer");
  EXPECT_EQ(keyb.searchResults, std::vector<int32_t>{kHkHideSelectionOutline});
}

// Without a text argument, findHotkey takes the words from the first edit field of the dialog.
TEST_F(KeybTest, SearchTakesTheDialogsText) {
  // Has to come first, because the next line writes into a field of the dialog.
  createObj_DefineKeys(wnd[kWndDefineKeys]);
  wnd[kWndDefineKeys].edits[0].text = L"zzzz";  // typed into the dialog's search field
  keyb.searchRequested = true;
  // The other captions keep their defaults here, so the word must be one that none of them holds.
  keyb.entries[kHkNewLayer].caption = L"A ZZZZ caption";
  keyb.findHotkey(3);
  EXPECT_EQ(keyb.searchResults, std::vector<int32_t>{kHkNewLayer});
}
