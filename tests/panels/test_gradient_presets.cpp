// Gradient presets: the binding popup's kinds, new and deleted presets,
// inverting, and what OK hands to the brush and the gradient tool.
#include <gtest/gtest.h>

#include <cstring>

#include "../common/test_support.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "library/gradient_library.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "selection/fills.h"

// Checks the preset code without opening a window: first the mapping from a stop's kind and a
// pressed binding button to the next kind, then the preset list grmini together with its files on
// disk. The fixture prepares a list holding one preset. The long test builds on its own earlier
// steps, so presets 1 and 2 must be created before they are inverted, handed over and deleted.
TEST(GradientBinding, KindsFollowTheCheckButtons) {
  struct Case {
    int kind, button, expect;
  };
  // The kind encodes which parts are bound: 1 is H alone, 2 H with S, 4 S alone, 5 S with B, 7 all
  // three, and the second colour's kinds are ten higher. Choosing a source binds all its parts
  // again (3 becomes 17), and the last bound part cannot be switched off (4 with S stays 4).
  const Case cases[] = {
      {7, kBindOff, 0},    {0, kBindMain, 7},  {3, kBindSecond, 17}, {7, kBindH, 5},   {5, kBindH, 7},
      {2, kBindH, 4},      {1, kBindH, 1},     {4, kBindS, 4},       {6, kBindB, 6},   {0, kBindH, 0},
      {17, kBindH, 15},    {15, kBindH, 17},   {12, kBindH, 14},     {11, kBindH, 11}, {14, kBindS, 14},
      {16, kBindB, 16},    {7, kBindB, 2},     {1, kBindS, 2},       {11, kBindB, 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gradientKindAfter(c.kind, c.button), c.expect) << c.kind << " button " << c.button;
  EXPECT_TRUE(gradientKindTakes(5, kBindS));
  EXPECT_FALSE(gradientKindTakes(5, kBindH));
  EXPECT_FALSE(gradientKindTakes(0, kBindB));
}

class GradientPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
    GETProfilePath();
    myCreateFolder(profilePath);
    appPath(L"Gradients");
    myCreateFolder(strPath);
    prepareGradients();
  }
  void TearDown() override {
    for (_gradientmini& g : grmini) g.destructor();
    grmini.clear();
    messageBoxHook = nullptr;
  }
};

TEST_F(GradientPresets, NewDeleteInvertAndHandOver) {
  ASSERT_EQ(grmini.size(), 1u);
  grmini[0].stops[1].r = 0.25f;
  const int a = newGradientPreset(0);
  ASSERT_EQ(a, 1);
  const _gradientmini& g = grmini[1];
  EXPECT_EQ(g.flag, 1);
  EXPECT_EQ(g.count, grmini[0].count);
  EXPECT_EQ(std::memcmp(g.stops, grmini[0].stops, sizeof g.stops), 0);
  // "Gradients/" plus 1 to 9 digits plus ".dat".
  const std::wstring digits = g.name.substr(0, g.name.size() - 4);
  EXPECT_EQ(g.name.substr(g.name.size() - 4), L".dat");
  EXPECT_TRUE(!digits.empty() && digits.size() <= 9 &&
              digits.find_first_not_of(L"0123456789") == std::wstring::npos)
      << std::string(g.name.begin(), g.name.end());
  appPath(L"Gradients/" + g.name);
  FILE* f = _wfopen(strPath, L"rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Copied, because adding the next preset may move the entries of grmini that g refers to.
  const std::wstring firstName = g.name;
  EXPECT_EQ(grmini[size_t(newGradientPreset(1))].flag, 2);

  // Inverting twice restores.
  _gradientmini before = grmini[1];
  // memcmp wants identical bits, so the positions are ends that mirror without rounding.
  grmini[1].stops[0].pos = 0, grmini[1].stops[1].pos = 1;
  before = grmini[1];
  grmini[1].doInvert();
  grmini[1].doInvert();
  EXPECT_EQ(std::memcmp(before.stops, grmini[1].stops, sizeof before.stops), 0);

  // OK from the brush: its stops; from the gradient tool: its index.
  _brush b;
  _brush* saved = brush;
  brush = &b;
  // The 0.25 was set on preset 0 and reached preset 1 through the copy.
  applyGradientPreset(kOpenerBrush, 1);
  EXPECT_EQ(b.gradientSetting, 1);
  EXPECT_EQ(b.grad.stops[1].r, 0.25f);
  brush = saved;
  applyGradientPreset(kOpenerGradientTool, 2);
  EXPECT_EQ(gradglob.gradient, 2);

  // Preset 0 stays; a name from a package that leaves the folder stays.
  EXPECT_FALSE(deleteGradientPreset(0));
  const size_t n = grmini.size();
  const std::wstring secondName = grmini[2].name;
  grmini[2].name = L"../x.dat";
  EXPECT_FALSE(deleteGradientPreset(2));
  EXPECT_EQ(grmini.size(), n);
  // The real name goes back before the list is used again by the deletion below.
  grmini[2].name = secondName;
  EXPECT_TRUE(deleteGradientPreset(1));
  EXPECT_EQ(grmini.size(), n - 1);
  appPath(L"Gradients/" + firstName);
  EXPECT_EQ(_wfopen(strPath, L"rb"), nullptr);
}
