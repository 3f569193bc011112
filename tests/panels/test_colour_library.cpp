// The colour library's tree operations, picking, and its files as the
// panel reads and writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "library/ase_swatches.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// A library from a picture of it, top first: one word per entry, a leading
// ">" per folder level, "+" after an open folder's name, "-" after a closed
// one's. describe() draws the library back the same way.
void build(const std::string& picture) {
  // Words are split at blanks, so a name in a picture cannot contain one.
  std::istringstream in(picture);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  collib.items.clear();
  std::vector<int> chain;  // the folder at each depth
  const int n = int(words.size());
  for (int k = 0; k < n; k++) {
    std::string w = words[size_t(k)];
    size_t depth = 0;
    while (depth < w.size() && w[depth] == '>') depth++;
    w = w.substr(depth);
    _colorlib_color e;
    // Positions count from the bottom while the picture reads from the top. In "F+ >a c", F gets
    // index 0 and position 2, a gets 1 and 1, c gets 2 and 0.
    e.index = k, e.position = n - 1 - k;
    // The parent is the latest folder one level up. The depth is not checked, so a picture must
    // not indent an entry without a folder above it.
    e.parent = depth > 0 ? chain[depth - 1] : -1;
    if (w.back() == '+' || w.back() == '-') {
      e.isFolder = 1, e.isOpen = w.back() == '+';
      w.pop_back();
      // Forgets folders at this level or deeper before adding this one. In "G+ >F- >>x y" the
      // chain is {0} after G and {0, 1} after F, so x gets parent 1.
      chain.resize(depth);
      chain.push_back(k);
    }
    e.name = std::wstring(w.begin(), w.end());
    collib.items.push_back(e);
  }
  // -3 stands for no selection throughout these tests.
  collib.selected = -3;
}

// Walks the positions from the highest down. A position without an entry ends the text with "?",
// so a gap shows up as a mismatch instead of a bad index. The nesting depth is asked of the
// library itself.
std::string describe() {
  std::string out;
  for (int p = collib.getSize() - 1; p >= 0; p--) {
    const int i = collib.findId(p);
    if (i < 0) return out + "?";
    const _colorlib_color& e = collib.items[size_t(i)];
    if (!out.empty()) out += ' ';
    out += std::string(size_t(collib.layerInNumFolder(i)), '>');
    out += std::string(e.name.begin(), e.name.end());
    if (e.isFolder) out += e.isOpen ? '+' : '-';
  }
  return out;
}

// Returns the first match in index order, so names in a picture should be unique. A missing name
// gives -3, the same value as no selection.
int named(const char* name) {
  for (int i = 0; i < collib.getSize(); i++)
    if (collib.items[size_t(i)].name == std::wstring(name, name + std::strlen(name))) return i;
  return -3;
}

// Turns an index into a position, which is what swapFoldersArrange() is given below; -1 for an
// invalid index.
int shown(int i) { return collib.valid(i) ? collib.items[size_t(i)].position : -1; }

// Gives every test a profile folder with a Data folder inside, and hooks the message box so that
// no dialog waits for an answer. The library is global, so TearDown replaces it with a fresh one.
struct ColourLibrary : ::testing::Test {
  void SetUp() override {
    GETProfilePath();
    myCreateFolder(profilePath);
    // appPath() leaves the full path in strPath, so strPath must be used or copied before the next
    // call.
    appPath(L"Data");
    myCreateFolder(strPath);
    maincolor = {255, 0, 0, 255};
    messages = 0;
    messageBoxHook = [](const wchar_t*, const wchar_t* caption, int) {
      // Counts error boxes alone; a box with another caption is answered without being counted.
      if (std::wstring(caption) == L"Error") messages++;
      return 1;
    };
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    fileChooserHook = nullptr;
    collib = _collib();
  }
  // Static, so that the hook can count without capturing the fixture. It outlives a test, hence
  // the reset in SetUp.
  static inline int messages = 0;
};

}  // namespace

TEST_F(ColourLibrary, StructureOperations) {
  struct Case {
    const char* what;
    const char* before;
    const char* select;  // the selected entry's name, or "" for none
    std::function<void()> op;
    const char* after;
    const char* selectedAfter;
  };
  // In these rows the number in a generated name is the entry count before the insertion: "G+ >F-
  // >>x y" holds four entries, so the new colour is Color_4, and a folder added to "a" is
  // Folder_1.
  const Case cases[] = {
      {"deleting a folder that holds every colour does nothing", "F+ >a >b", "F", [] { collib.deleteCLC(); },
       "F+ >a >b", "F"},
      {"a folder goes when a colour stays outside", "F+ >a c", "F", [] { collib.deleteCLC(); }, "c", "c"},
      {"the last entry stays", "a", "a", [] { collib.deleteCLC(); }, "a", "a"},
      {"a deleted colour selects the one below", "a b c", "b", [] { collib.deleteCLC(); }, "a c", "c"},
      {"the bottom colour deleted selects the new bottom", "a b c", "c", [] { collib.deleteCLC(); }, "a b",
       "b"},
      {"a new colour above a closed folder, at its level", "G+ >F- >>x y", "F", [] { collib.newColor(0); },
       "G+ >Color_4 >F- >>x y", "Color_4"},
      {"a new colour into an open folder, first", "F+ >x y", "F", [] { collib.newColor(0); },
       "F+ >Color_3 >x y", "Color_3"},
      {"a new colour directly above the selection", "a b", "b", [] { collib.newColor(0); }, "a Color_2 b",
       "Color_2"},
      {"with no selection a new colour goes on top", "a b", "", [] { collib.newColor(0); }, "Color_2 a b",
       "Color_2"},
      {"a new folder", "a", "a", [] { collib.newColor(1); }, "Folder_1+ a", "Folder_1"},
      {"up from just below a closed folder's contents is refused", "F- >x y", "y",
       [] { collib.moveLayerAbove(); }, "F- >x y", "y"},
      {"up past an open folder's last child goes into it", "F+ >x y", "y", [] { collib.moveLayerAbove(); },
       "F+ >y >x", "y"},
      {"down onto a closed folder is refused", "a F-", "a", [] { collib.moveLayerBelow(); }, "a F-", "a"},
      {"down out of a folder", "F+ >x y", "x", [] { collib.moveLayerBelow(); }, "F+ y x", "x"},
      {"a folder never moves", "F+ >x", "F", [] { collib.moveLayerAbove(); }, "F+ >x", "F"},
      {"a folder cannot move into itself", "a F+ >x >y", "F",
       [] { collib.swapFoldersArrange(shown(named("F")), shown(named("y"))); }, "a F+ >x >y", "F"},
      {"a folder moves with its contents", "a F+ >x b", "F",
       [] { collib.swapFoldersArrange(shown(named("F")), shown(named("b"))); }, "a b F+ >x", "F"},
      {"ungroup lifts the children", "G+ >F+ >>x >>y z", "F", [] { collib.ungroup(); }, "G+ >x >y z", "x"},
      {"ungroup of an empty folder deletes it", "F+ a", "F", [] { collib.ungroup(); }, "a", "a"},
      {"ungroup is for folders only", "a b", "a", [] { collib.ungroup(); }, "a b", "a"},
      {"nothing selected: delete does nothing", "a b", "", [] { collib.deleteCLC(); }, "a b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.before);
    // build() has already cleared the selection, so an empty name leaves it at none.
    if (*c.select) collib.selected = named(c.select);
    // The lambdas look up their names and positions now, in the library just built, not when the
    // table was made.
    c.op();
    // Generated names carry a blank; the pictures spell it "_".
    for (_colorlib_color& e : collib.items)
      for (wchar_t& ch : e.name)
        if (ch == L' ') ch = L'_';
    EXPECT_EQ(describe(), c.after);
    // Compared by name, because a deletion or insertion can shift the index of the selected entry.
    EXPECT_EQ(collib.selected, *c.selectedAfter ? named(c.selectedAfter) : -3);
    // Every operation must leave each entry's index equal to its place in the vector, as parent
    // links and the selection are indices.
    for (int i = 0; i < collib.getSize(); i++) EXPECT_EQ(collib.items[size_t(i)].index, i);
  }
}

TEST_F(ColourLibrary, PickingFollowsEntryAndDocumentModes) {
  _colorlib_color e;
  // Green tells rounding from truncation: 0.5 * 255 = 127.5 gives 128 or 127. Red and blue come to
  // 255 and 51 either way.
  e.color[0] = 1, e.color[1] = 0.5f, e.color[2] = 0.2f;
  uint8_t L, a, b;
  // The expected Lab bytes start from the truncated 127, so a rounded green would look up a
  // different colour.
  _mlab::RGB2LAB_table(255, 127, 51, &L, &a, &b);
  struct Case {
    int entryMode, docMode;
    uint8_t expect[3];
  };
  const Case cases[] = {
      {0, 0, {255, 128, 51}},  // rounded
      {0, 1, {L, a, b}},       // truncated, through the table
      {2, 1, {255, 128, 51}},  // rounded
      {1, 0, {255, 127, 51}},  // truncated
  };
  for (const Case& c : cases) {
    e.colorMode = c.entryMode;
    uint8_t out[3];
    collibPickBytes(e, c.docMode, out);
    for (int i = 0; i < 3; i++) EXPECT_EQ(out[i], c.expect[i]) << c.entryMode << c.docMode << i;
  }
}

TEST_F(ColourLibrary, SavedLibraryLoadsBackAtStartAndAppends) {
  // Covers an open folder, a closed one nested in it and a colour at the top level. The hotkey and
  // colour mode set next show that more than names and nesting survives the file.
  build("Warm+ >red >Deep- >>umber sky");
  collib.items[size_t(named("red"))].hotkey.key[0] = 41;
  collib.items[size_t(named("umber"))].colorMode = 1;
  ASSERT_TRUE(collib.save(false));
  const std::vector<_colorlib_color> saved = collib.items;
  // Emptied first, so whatever load() brings back must come from the file.
  collib = _collib();
  ASSERT_TRUE(collib.load(0));
  EXPECT_EQ(describe(), "Warm+ >red >Deep- >>umber sky");
  EXPECT_EQ(collib.items[size_t(named("red"))].hotkey.key[0], 41);
  EXPECT_EQ(collib.items[size_t(named("umber"))].colorMode, 1);
  EXPECT_EQ(collib.selected, 0);

  // Appending "warm.cvncollib": a folder "warm" on top holds the file's
  // top-level entries, their nesting kept.
  appPath(L"warm.cvncollib");
  const std::wstring warm = strPath;
  build("a b");
  std::vector<_colorlib_color> file = saved;
  ASSERT_TRUE(writeFileThroughTemporary(warm, writeCollibBytes(file)));
  // Static storage lets the hook below return the path without a capture.
  static std::wstring chosen;
  chosen = warm;
  fileChooserHook = [](int, const std::wstring&) { return chosen; };
  ASSERT_TRUE(collib.load(2));
  // Every entry of the file sinks one level: Warm goes from 0 to 1 and umber from 2 to 3.
  EXPECT_EQ(describe(), "warm+ >Warm+ >>red >>Deep- >>>umber >sky a b");
  EXPECT_EQ(collib.selected, named("warm"));
  EXPECT_EQ(collib.items[size_t(named("umber"))].parent, named("Deep"));
  // Warm was entry 0 when saved and is entry 2 behind the two that were there, so parent indices
  // from the file have to be adjusted. The lookup is case-sensitive and does not match the new
  // folder "warm".
  EXPECT_EQ(named("Warm"), 2);
  // Replacing by a damaged file changes nothing and says so.
  ASSERT_TRUE(writeFileThroughTemporary(warm, std::vector<uint8_t>{230, 0, 0, 0, 9, 0, 0, 0}));
  const std::string before = describe();
  EXPECT_FALSE(collib.load(3));
  EXPECT_EQ(describe(), before);
  EXPECT_EQ(messages, 1);
  // A damaged start-up file is kept aside and the default library loads.
  appPath(L"Data/collib.cvncollib");
  const std::wstring user = strPath;
  ASSERT_TRUE(writeFileThroughTemporary(user, std::vector<uint8_t>{230, 0, 0, 0, 9, 0, 0, 0}));
  // A library unlike the default one, so the check below cannot pass on leftovers.
  build("a");
  EXPECT_TRUE(collib.load(0));
  // rfind() from position 0 is a prefix test; just the first two entries of the default library
  // are fixed here.
  EXPECT_EQ(describe().rfind("Greys+ >White", 0), 0u) << describe();
  FILE* kept = _wfopen(user + L".damaged", L"rb");
  EXPECT_NE(kept, nullptr);
  if (kept) std::fclose(kept);
}

TEST_F(ColourLibrary, SwatchImportAddsAFolderOrReplaces) {
  std::vector<_aseswatch> s(3);
  s[0].name = L"one", s[1].name = L"two", s[2].name = L"three";
  // Marks the second swatch, to show that colours stay with their names.
  s[1].rgb[0] = 1;
  build("a b");
  // With 0 the swatches go into a new folder on top, named by the last argument; with 1, below,
  // they replace the library and no folder is made.
  ASSERT_TRUE(collib.addSwatches(s, 0, L"Warm"));
  EXPECT_EQ(describe(), "Warm+ >one >two >three a b");
  for (const char* n : {"one", "two", "three"}) EXPECT_EQ(collib.items[size_t(named(n))].colorMode, 0);
  EXPECT_EQ(collib.items[size_t(named("two"))].color[0], 1);
  ASSERT_TRUE(collib.addSwatches(s, 1, L"Warm"));
  EXPECT_EQ(describe(), "one two three");
  EXPECT_EQ(collib.selected, named("three"));
  // No colours: the library stays.
  EXPECT_FALSE(collib.addSwatches({}, 1, L"x"));
  EXPECT_EQ(describe(), "one two three");
  // An import through the chooser of a file without colours says so.
  appPath(L"empty.ase");
  static std::wstring chosen;
  chosen = strPath;
  ASSERT_TRUE(writeFileThroughTemporary(chosen, std::vector<uint8_t>(12, 0)));
  fileChooserHook = [](int, const std::wstring&) { return chosen; };
  EXPECT_FALSE(collib.importAse(0));
  // The count runs from SetUp, so it also shows that the empty addSwatches() call above raised no
  // error box.
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(describe(), "one two three");
}
