// Stabiliser presets: the ".cvnstab" file, appending and replacing
// imports, and the list operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "brush/brush_globals.h"
#include "platform/platform_globals.h"
#include "platform/file_records.h"
#include "platform/user_folders.h"
#include "stroke/stabiliser_settings.h"

namespace {

// Each test gets an empty list, one brush to paint with, no saved preset file and a fresh folder
// for exports. The preset file lives under the profile path, so that path and its Data folder must
// exist before anything is saved.
class PresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    myDeleteFile(stabPresetsPath());
    brushf.assign(1, _brush());
    // The global pointer refers into the vector, so the vector is filled first here, and TearDown
    // drops the pointer before clearing it.
    brush = &brushf[0];
    list.presets.clear();
    list.selected = -1;
    folder = cvtest::freshFolder("presets");
  }
  void TearDown() override {
    brush = nullptr;
    brushf.clear();
  }
  // Sets only the name, the curve and the taper; strength keeps its default, which the append test
  // relies on.
  static _stabprs named(const wchar_t* n, float curve) {
    _stabprs p;
    p.name = n;
    p.stab.curve.val = curve;
    p.stab.taperToZero = 1;
    return p;
  }
  std::wstring file(const char* name) {
    return stringToWstringMy(folder + "/" + name);
  }
  // A file that cannot be opened gives an empty vector, which the export test uses to tell that a
  // file does not exist.
  static std::vector<uint8_t> bytes(const std::wstring& path) {
    std::vector<uint8_t> out;
    FILE* f = _wfopen(path, L"rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
  }
  // Returns 0 when fewer than four bytes remain at the offset, so a short or missing file fails
  // the comparison instead of being read past its end.
  static int32_t int32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    if (b.size() >= at + 4) std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  _stabpresets list;
  std::string folder;
};

}  // namespace

TEST_F(PresetsTest, AppendingThreeToTwoGivesFiveAndTheFileSaysSo) {
  _stabpresets three;
  three.presets = {named(L"a", 1.5f), named(L"b", 2.5f), named(L"c", 0.5f)};
  const std::wstring path = file("three.cvnstab");
  ASSERT_TRUE(three.savefile(path));
  list.presets = {named(L"one", 1), named(L"two", 2)};
  ASSERT_TRUE(list.importFrom(path, true));
  ASSERT_EQ(list.getSize(), 5);
  const wchar_t* names[] = {L"one", L"two", L"a", L"b", L"c"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.presets[size_t(i)].name, names[i]);
  EXPECT_FLOAT_EQ(list.presets[3].stab.curve.val, 2.5f);
  EXPECT_EQ(list.presets[4].stab.taperToZero, 1);
  // Fields the file does not hold keep their defaults.
  EXPECT_FLOAT_EQ(list.presets[4].stab.strength.val, _stabilizer().strength.val);

  // Nothing here calls save on the list: the import itself must have written the preset file. It
  // starts with the number 210, then the count of presets, each in four bytes.
  const std::vector<uint8_t> saved = bytes(stabPresetsPath());
  EXPECT_EQ(int32At(saved, 0), 210);
  EXPECT_EQ(int32At(saved, 4), 5);
}

TEST_F(PresetsTest, DamagedFilesAreRefusedAndLeaveThePresetsAsTheyWere) {
  list.presets = {named(L"mine", 1)};
  ASSERT_TRUE(list.save());
  const std::vector<uint8_t> before = bytes(stabPresetsPath());

  _stabpresets two;
  two.presets = {named(L"x", 1), named(L"y", 2)};
  const std::wstring good = file("two.cvnstab");
  ASSERT_TRUE(two.savefile(good));
  std::vector<uint8_t> full = bytes(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> claimsMore = full;
  // Byte 4 is the low byte of the count, so the file now claims three presets but holds two.
  claimsMore[4] = 3;
  std::vector<uint8_t> cut(full.begin(), full.end() - 3);
  std::vector<uint8_t> hugeName = full;
  // The length of the first name starts at byte 8, low byte first; these bytes make it 0x0FFFFFFF,
  // or 268435455, far more than the file holds.
  hugeName[8] = 0xFF, hugeName[9] = 0xFF, hugeName[10] = 0xFF, hugeName[11] = 0x0F;
  const Case cases[] = {{"claims more presets", claimsMore},
                        {"cut short", cut},
                        {"name longer than the file", hugeName},
                        {"header only", {210, 0, 0}}};
  for (const Case& c : cases) {
    const std::wstring path = file("bad.cvnstab");
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.data.data(), 1, c.data.size(), f);
    std::fclose(f);
    // A refused file must leave both the list in memory and the saved file alone, also when
    // replacing, where clearing the list before reading would lose "mine".
    for (bool append : {true, false}) {
      EXPECT_FALSE(list.importFrom(path, append)) << c.what;
      ASSERT_EQ(list.getSize(), 1) << c.what;
      EXPECT_EQ(list.presets[0].name, L"mine");
      EXPECT_EQ(bytes(stabPresetsPath()), before) << c.what;
    }
  }
  // The intact file replaces the list.
  EXPECT_TRUE(list.importFrom(good, false));
  EXPECT_EQ(list.getSize(), 2);
  EXPECT_EQ(list.selected, -1);
}

TEST_F(PresetsTest, AnEmptyFileGivesAnEmptyList) {
  _stabpresets none;
  const std::wstring path = file("none.cvnstab");
  ASSERT_TRUE(none.savefile(path));
  list.presets = {named(L"old", 1)};
  // Zero presets is a valid count: the load succeeds and replaces the old list, unlike the damaged
  // files, which return false.
  EXPECT_TRUE(list.loadfile(path, false));
  EXPECT_EQ(list.getSize(), 0);
}

TEST_F(PresetsTest, AddingAndDeletingFollowTheSelection) {
  list.presets = {named(L"p0", 1), named(L"p1", 1), named(L"p2", 1), named(L"p3", 1)};
  list.selected = 1;
  // addNewPreset takes its settings from the painting brush, so this value has to turn up in the
  // preset.
  brush->stab.curve.val = 2.75f;
  // Over the selected preset: its settings and its name.
  list.addNewPreset(L"new");
  ASSERT_EQ(list.getSize(), 4);
  EXPECT_EQ(list.presets[1].name, L"new");
  EXPECT_EQ(list.selected, 1);
  EXPECT_FLOAT_EQ(list.presets[1].stab.curve.val, 2.75f);
  // None selected: a new one at the end, then selected.
  list.selected = -1;
  list.addNewPreset(L"last");
  ASSERT_EQ(list.getSize(), 5);
  EXPECT_EQ(list.presets[4].name, L"last");
  EXPECT_EQ(list.selected, 4);
  // The deletion leaves the selection at -1 rather than on a neighbour, so a repeated call cannot
  // remove a second preset.
  list.deleteCurPreset();
  EXPECT_EQ(list.getSize(), 4);
  EXPECT_EQ(list.selected, -1);
  // Nothing selected: deleting changes nothing.
  list.deleteCurPreset();
  EXPECT_EQ(list.getSize(), 4);
}

TEST_F(PresetsTest, ExportAddsTheExtensionOnlyWhenMissing) {
  list.presets = {named(L"e", 1)};
  ASSERT_TRUE(list.save());
  const std::wstring base = file("out");
  ASSERT_TRUE(list.exportTo(base));
  EXPECT_FALSE(bytes(base + L".cvnstab").empty());
  ASSERT_TRUE(list.exportTo(base + L"2.cvnstab"));
  EXPECT_FALSE(bytes(base + L"2.cvnstab").empty());
  // A doubled extension would mean that the name's existing one was not recognised.
  EXPECT_TRUE(bytes(base + L"2.cvnstab.cvnstab").empty());
}

TEST_F(PresetsTest, SetCopiesThePresetIntoThePaintingBrush) {
  list.presets = {named(L"s", 0.75f)};
  list.presets[0].stab.strength.val = 0.9f;
  list.selected = 0;
  // Differs from the preset's 0.9, so the last check can tell whether strength was copied.
  brush->stab.strength.val = 0.2f;
  list.set();
  EXPECT_FLOAT_EQ(brush->stab.curve.val, 0.75f);
  EXPECT_EQ(brush->stab.taperToZero, 1);
  EXPECT_FLOAT_EQ(brush->stab.strength.val, 0.2f);  // strength stays per brush
}

TEST_F(PresetsTest, TwoHundredSteadyMouseSamplesSetTheIntervalAndAreKept) {
  _stabglob g;
  // The measured intervals are kept in this file; removing it makes sure that the values loaded
  // below come from this run.
  myDeleteFile(std::wstring(profilePath) + L"Data/stg.dat");
  float x = 0;
  // Steady 5-pixel moves every 0.004 s; a jump in between is not steady.
  for (int i = 0; i < 260; ++i) {
    // The jump at index 100 leaves 100 moves before it and 159 after, so neither stretch alone has
    // two hundred: the count has to carry on across the jump.
    x += i == 100 ? 40 : 5;
    g.sampleRate(x, 10, false, false, 0.004f);
  }
  EXPECT_EQ(g.measureMouse, 0);
  EXPECT_NEAR(g.mouseInterval, 0.004f, 1e-5);
  // Only mouse samples were given, so the tablet's interval keeps its starting value.
  EXPECT_FLOAT_EQ(g.tabletInterval, 0.007f);
  // A second object reads the file back. The test never saves explicitly, so sampleRate must have
  // stored the interval when measuring ended.
  _stabglob again;
  again.load();
  EXPECT_NEAR(again.mouseInterval, 0.004f, 1e-5);
  EXPECT_FLOAT_EQ(again.tabletInterval, 0.007f);
}
