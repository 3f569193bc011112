// Factory copies and double brushes: the files they live in, resetting
// to them, and damaged copies.
#include <filesystem>
#include <string>
#include <vector>

#include "brush/double_brush.h"
#include "library_test_support.h"

namespace {

using namespace libtest;

fs::path category() { return userFolder() / "Brush" / "Settings" / "7"; }

class FactoryCopies : public LibraryTest {
 protected:
  // Category "7" with brushes 7/123456789 (entry 0) and 7/123456790.
  void SetUp() override {
    LibraryTest::SetUp();
    fs::create_directories(category());
    brgroups.groups.assign(1, _brushgroup{});
    brgroups.groups[0].folder = L"7";
    brgroups.count = 1;
    brushf.assign(2, _brush{});
    numberOfBrushes = 2;
    for (int i = 0; i < 2; ++i) {
      _brush& b = brushf[size_t(i)];
      b.group = 0;
      b.arrange = i;
      b.relPath = L"7/" + std::to_wstring(123456789 + i);
      b.fullPath = (category() / std::to_string(123456789 + i)).wstring();
      b.getWri();
      b.uniqueId = b.resId;
      b.initTextures();
    }
    currentGroup = 0;
    selectCurrentBrush(0);
  }
};

TEST_F(FactoryCopies, AResetKeepsPresetsPlaceAndHotKey) {
  _brush& b = brushf[0];
  b.size.val = 50;
  b.SaveDefaultBrush();
  ASSERT_TRUE(fs::exists(category() / "Default" / "123456789.dat"));
  ASSERT_TRUE(fs::exists(category() / "Default" / "123456789.cdat"));
  b.size.val = 80;
  b.presets.resize(2);
  b.arrange = 5;
  b.hotkey.key[0] = 9;
  b.loadDefaultBrush();
  EXPECT_EQ(b.size.val, 50);
  EXPECT_EQ(b.presets.size(), 2u);
  EXPECT_EQ(b.arrange, 5);
  EXPECT_EQ(b.hotkey.key[0], 9);

  // Without a copy the settings stay, but the falloff is rebuilt.
  _brush& c = brushf[1];
  c.size.val = 33;
  c.destructor();
  ASSERT_EQ(c.falloff, nullptr);
  c.loadDefaultBrush();
  EXPECT_EQ(c.size.val, 33);
  EXPECT_NE(c.falloff, nullptr);

  // A copy cut short or with a count of -1 is refused: nothing changes.
  for (const std::vector<uint8_t>& bad :
       {std::vector<uint8_t>{230, 0, 0}, Bytes().i32(250).i32(-1).i32(-1).b}) {
    writeBytes(category() / "Default" / "123456789.dat", bad);
    b.size.val = 70;
    b.loadDefaultBrush();
    EXPECT_EQ(b.size.val, 70);
    EXPECT_EQ(b.arrange, 5);
  }
}

TEST_F(FactoryCopies, SeparatorsHaveNoCopyAndLoseOnlyTheirFourFiles) {
  _brush& s = brushf[1];
  s.isSeparator = 1;
  s.SaveDefaultBrush();
  EXPECT_FALSE(fs::exists(category() / "Default" / "123456790.dat"));
  fs::create_directories(category() / "Default");
  for (const char* ext : {".dat", ".cdat", ".pdat", ".idat"}) writeBytes(category() / (std::string("123456790") + ext), {1});
  writeBytes(category() / "Default" / "123456790.dat", {1});
  s.deleteBrushFiles();
  EXPECT_EQ(filesUnder(category()), (std::set<std::string>{"Default/123456790.dat"}));
}

TEST_F(FactoryCopies, DoubleBrushFilesLinksAndRepairs) {
  dblb.toggleDoubleBrush(0);
  ASSERT_EQ(numberOfBrushes, 3);
  const int p = brushf[0].partner;
  EXPECT_EQ(p, 2);
  EXPECT_EQ(brushf[0].doubleOn, 1);
  EXPECT_EQ(brushf[size_t(p)].mainBrush, 0);
  EXPECT_EQ(brushf[size_t(p)].group, -2);
  EXPECT_EQ(brushf[size_t(p)].resId, brushf[0].resId + 1);
  for (const char* f : {"Dbl/123456789.dat", "Dbl/123456789.cdat", "Dbl/123456789.pdat", "Dbl/123456789.idat",
                        "Default/Dbl/123456789.dat", "Default/Dbl/123456789.cdat"})
    EXPECT_TRUE(fs::exists(category() / f)) << f;
  // Off and on again reuses the partner.
  dblb.toggleDoubleBrush(0);
  EXPECT_EQ(brushf[0].doubleOn, 0);
  dblb.toggleDoubleBrush(0);
  EXPECT_EQ(brushf[0].doubleOn, 1);
  EXPECT_EQ(numberOfBrushes, 3);
  EXPECT_EQ(brushf[0].partner, p);

  // The partner's factory copy comes back with the reset.
  brushf[size_t(p)].size.val = 11;
  dblb.saveDefaultDoubleBrush(0);
  brushf[size_t(p)].size.val = 99;
  brushf[0].loadDefaultBrush();
  EXPECT_EQ(brushf[size_t(p)].size.val, 11);
  EXPECT_EQ(brushf[size_t(p)].mainBrush, 0);

  // A broken link switches double mode off at the next turn.
  selectCurrentBrush(0);
  dblb.proverka();
  EXPECT_EQ(brushf[0].doubleOn, 1);
  brushf[size_t(p)].mainBrush = 1;
  dblb.proverka();
  EXPECT_EQ(brushf[0].doubleOn, 0);
}

TEST_F(FactoryCopies, MissingOrDamagedPartnerFilesAtStart) {
  // Brush 1 says double but has no Dbl files; brush 0's Dbl file is cut short.
  brushf[1].doubleOn = 1;
  brushf[0].doubleOn = 1;
  fs::create_directories(category() / "Dbl");
  writeBytes(category() / "Dbl" / "123456789.dat", {1, 2, 3});
  dblb.onLoadBrushes();
  EXPECT_EQ(brushf[1].doubleOn, 0);
  ASSERT_EQ(numberOfBrushes, 3);
  EXPECT_EQ(brushf[2].mainBrush, 0);
  EXPECT_EQ(brushf[2].resId, brushf[0].resId + 1);
}

}  // namespace
