// Hot-key presets: the file layout, reading it back, damaged and short files,
// and the conflicts a loaded preset removes.
#include "keyboard_test_support.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using keybtest::chord;
using keybtest::sameSlots;

namespace {

fs::path dataFolder() { return fs::path(cvtest::homeDir()) / "Corvendale/Data"; }

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writePathBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> countBytes(int32_t n) {
  const uint32_t u = uint32_t(n);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

class PresetTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    clear();
  }
  // The presets and the folder a test puts in a temporary file's way are
  // gone again, so later suites of this binary write their presets freely.
  void TearDown() override {
    clear();
    KeybTest::TearDown();
  }
  void clear() {
    for (const char* f : {"prs1.kbd", "prs2.kbd", "prs3.kbd", "prs1.kbd.tmp"})
      fs::remove_all(dataFolder() / f);
  }
};

}  // namespace

TEST_F(PresetTest, SavedLayoutAndReadingItBack) {
  keyb.entries[kHkFitCanvas].chord = chord({40, 8});
  keyb.entries[kHkSelectionFromLayer].chord = chord({123, 8, 10, 41});
  keyb.saveKeybPreset();
  const std::vector<uint8_t> bytes = readBytes(dataFolder() / "prs1.kbd");
  ASSERT_EQ(bytes.size(), 704u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), countBytes(175));
  for (int i = 0; i < kHotkeyCount; ++i)
    for (int s = 0; s < 4; ++s) ASSERT_EQ(bytes[4 + 4 * i + s], keyb.entries[i].chord.key[s]) << i;
  EXPECT_FALSE(fs::exists(dataFolder() / "prs1.kbd.tmp"));

  _keyboard saved = keyb;
  keyb.init();
  keyb.loadKeybPreset();
  for (int i = 0; i < kHotkeyCount; ++i)
    EXPECT_TRUE(sameSlots(keyb.entries[i].chord, saved.entries[i].chord)) << i;
}

TEST_F(PresetTest, TheCurrentPresetNamesTheFile) {
  irf->keybPreset = 2;
  keyb.saveKeybPreset();
  EXPECT_TRUE(fs::exists(dataFolder() / "prs3.kbd"));
  EXPECT_FALSE(fs::exists(dataFolder() / "prs1.kbd"));
  irf->keybPreset = 3;  // no such preset: nothing is written or read
  keyb.saveKeybPreset();
  keyb.entries[kHkFitCanvas].chord.clear();
  keyb.loadKeybPreset();
  EXPECT_TRUE(keyb.entries[kHkFitCanvas].chord.empty());
}

TEST_F(PresetTest, AShortPresetChangesOnlyItsEntries) {
  // Count 3; record 1 holds a damaged byte. The chords are used by no
  // other entry, so loading them clears nothing.
  std::vector<uint8_t> bytes = countBytes(3);
  for (uint8_t b : {40, 8, 200, 200, 0xFF, 49, 200, 200, 123, 50, 8, 200}) bytes.push_back(b);
  writePathBytes(dataFolder() / "prs1.kbd", bytes);
  const _keyboard before = keyb;
  keyb.loadKeybPreset();
  EXPECT_TRUE(sameSlots(keyb.entries[0].chord, chord({40, 8})));
  EXPECT_TRUE(sameSlots(keyb.entries[1].chord, chord({200, 49})));
  EXPECT_TRUE(sameSlots(keyb.entries[2].chord, chord({123, 50, 8})));
  for (int i = 3; i < kHotkeyCount; ++i)
    EXPECT_TRUE(sameSlots(keyb.entries[i].chord, before.entries[i].chord)) << i;
}

TEST_F(PresetTest, BytesAFileDoesNotHoldAreNoKey) {
  // Count 3, but the file ends inside the second record.
  std::vector<uint8_t> bytes = countBytes(3);
  for (uint8_t b : {40, 8, 200, 200, 43, 41}) bytes.push_back(b);
  writePathBytes(dataFolder() / "prs1.kbd", bytes);
  keyb.loadKeybPreset();
  EXPECT_TRUE(sameSlots(keyb.entries[0].chord, chord({40, 8})));
  EXPECT_TRUE(sameSlots(keyb.entries[1].chord, chord({43, 41})));
  EXPECT_TRUE(keyb.entries[2].chord.empty());

  // A file too short even for its count reads as a count of 0.
  keyb.init();
  writePathBytes(dataFolder() / "prs1.kbd", {7, 0});
  keyb.loadKeybPreset();
  EXPECT_TRUE(sameSlots(keyb.entries[kHkUndo].chord, chord({123, 65})));
}

TEST_F(PresetTest, CountsOutsideTheTable) {
  struct Case {
    int32_t count;
    bool entryZeroRead;
  };
  for (const Case& c : {Case{1000, true}, Case{0, false}, Case{-5, false}}) {
    keyb.init();
    std::vector<uint8_t> bytes = countBytes(c.count);
    for (int i = 0; i < 200; ++i)
      for (uint8_t b : {uint8_t(i == 0 ? 60 : 200), uint8_t(200), uint8_t(200), uint8_t(200)})
        bytes.push_back(b);
    writePathBytes(dataFolder() / "prs1.kbd", bytes);
    keyb.loadKeybPreset();
    EXPECT_EQ(keyb.entries[0].chord.key[0], c.entryZeroRead ? 60 : 18) << c.count;
    // A large count reads 175 records and no more.
    EXPECT_EQ(keyb.entries[1].chord.empty(), c.entryZeroRead) << c.count;
  }
}

TEST_F(PresetTest, BlankEntriesKeepTheirChord) {
  std::vector<uint8_t> bytes = countBytes(kHkBlankTools + 1);
  for (int i = 0; i <= kHkBlankTools; ++i)
    for (int s = 0; s < 4; ++s)
      bytes.push_back(s == 0 && i == kHkBlankTools ? 55 : keyb.entries[i].chord.key[s]);
  writePathBytes(dataFolder() / "prs1.kbd", bytes);
  keyb.loadKeybPreset();
  EXPECT_TRUE(keyb.entries[kHkBlankTools].chord.empty());
}

TEST_F(PresetTest, ALoadedPresetRemovesItsConflicts) {
  // Increasing the brush size gets undo's keys in another order; a brush
  // and a colour hold the brush tool's chord (B).
  keyb.entries[kHkBrushSizeUp].chord = chord({65, 123});
  brushf[1].hotkey = chord({41});
  collib.items.push_back(libColour(0.5f, 0.5f, 0.5f, chord({41})));
  keyb.saveKeybPreset();
  keyb.loadKeybPreset();
  // The later entry wins over the earlier one.
  EXPECT_TRUE(keyb.entries[kHkBrushSizeUp].chord.empty());
  EXPECT_TRUE(sameSlots(keyb.entries[kHkUndo].chord, chord({123, 65})));
  EXPECT_TRUE(brushf[1].hotkey.empty());
  EXPECT_EQ(brushf[1].savePending, 1);
  EXPECT_TRUE(collib.items[0].hotkey.empty());
  EXPECT_TRUE(keybtest::asked.empty()) << "a preset never asks";
}

TEST_F(PresetTest, SwitchingToAPresetWithoutFileKeepsTheChords) {
  keyb.entries[kHkFitCanvas].chord = chord({55});
  // F3: save preset 1, switch to preset 2 and load it.
  press(kKeyF3);
  release(kKeyF3);
  EXPECT_EQ(irf->keybPreset, 1);
  EXPECT_TRUE(sameSlots(keyb.entries[kHkFitCanvas].chord, chord({55})));
  EXPECT_TRUE(fs::exists(dataFolder() / "prs1.kbd"));
  EXPECT_FALSE(fs::exists(dataFolder() / "prs2.kbd"));
  keyb.saveKeybPreset();
  EXPECT_TRUE(fs::exists(dataFolder() / "prs2.kbd"));
}

TEST_F(PresetTest, AFailedSaveKeepsTheLastGoodPreset) {
  keyb.saveKeybPreset();
  const std::vector<uint8_t> good = readBytes(dataFolder() / "prs1.kbd");
  // The temporary file cannot be created where a folder of its name is.
  fs::create_directory(dataFolder() / "prs1.kbd.tmp");
  keyb.entries[kHkFitCanvas].chord = chord({55});
  keyb.saveKeybPreset();
  EXPECT_EQ(readBytes(dataFolder() / "prs1.kbd"), good);
}
