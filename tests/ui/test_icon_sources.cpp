// The vector sources of the interface icons (tools/icons/svg), rendered with
// the same rsvg-convert the build uses: every named slot of the icon table
// has one, each is a drawing in the set's one visual language, and no two
// read the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "stb_image.h"
#include "ui/icon_names.h"

namespace fs = std::filesystem;

namespace {

// Icon 30 is the tile of the transparency checkerboard: it fills its box.
constexpr const char* kCheckerTile = "opacity";
// The only icons whose subject is a letter.
const std::set<std::string> kLetterIcons = {"texttool", "textsize"};

std::string svgDir() { return cvtest::sourceDir() + "/tools/icons/svg"; }

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The icon sources by name; the start-up picture lives in the same folder
// but is no icon.
std::vector<std::string> iconNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(svgDir()))
    if (e.path().extension() == ".svg" && e.path().stem() != "loading_picture")
      names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Picture {
  int side = 0;
  std::vector<unsigned char> rgba;  // empty when rendering failed
  unsigned char alpha(int x, int y) const { return rgba[size_t(y * side + x) * 4 + 3]; }
};

// Renders every source at side pixels into folder, four at a time: one
// process per source is the slow part of this suite.
void renderAll(const std::vector<std::string>& names, int side, const std::string& folder) {
  const std::string list = folder + "/names";
  {
    std::ofstream out(list);
    for (const std::string& n : names) out << n << "\n";
  }
  const std::string s = std::to_string(side);
  const std::string cmd = "xargs -P 4 -I{} rsvg-convert -w " + s + " -h " + s + " -o '" + folder +
                          "/{}.png' '" + svgDir() + "/{}.svg' < '" + list + "' 2>/dev/null";
  (void)std::system(cmd.c_str());  // a source that fails leaves no picture behind
}

Picture load(const std::string& file, int side) {
  Picture pic;
  int w = 0, h = 0, ch = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &ch, 4);
  if (px && w == side && h == side) {
    pic.side = side;
    pic.rgba.assign(px, px + size_t(w) * h * 4);
  }
  stbi_image_free(px);
  return pic;
}

class IconSourcesTest : public ::testing::Test {
 protected:
  // Rendering is the slow part: every source once, at 20 pixels, shared by
  // the tests of the suite.
  static void SetUpTestSuite() {
    const std::vector<std::string> names = iconNames();
    const std::string folder = cvtest::freshFolder("icons20");
    renderAll(names, 20, folder);
    for (const std::string& n : names) at20[n] = load(folder + "/" + n + ".png", 20);
  }
  static void TearDownTestSuite() { at20.clear(); }
  static std::map<std::string, Picture> at20;
};
std::map<std::string, Picture> IconSourcesTest::at20;

TEST_F(IconSourcesTest, EveryNamedSlotHasASourceThatRenders) {
  int named = 0;
  for (int slot = 0; slot < 212; slot++) {
    const std::string n = kIconNames[slot];
    if (n.empty()) continue;
    named++;
    if (!at20.count(n)) {
      ADD_FAILURE() << "slot " << slot << ": no source " << n << ".svg";
      continue;
    }
    EXPECT_FALSE(at20[n].rgba.empty()) << n << ".svg does not render";
  }
  EXPECT_GT(named, 0);
  // A source no slot names would never be loaded.
  std::set<std::string> inTable(std::begin(kIconNames), std::end(kIconNames));
  inTable.insert(kPivotIconName);
  EXPECT_TRUE(at20.count(kPivotIconName)) << "no source " << kPivotIconName << ".svg";
  for (const auto& [n, pic] : at20) EXPECT_TRUE(inTable.count(n)) << n << ".svg is in no slot";
}

TEST_F(IconSourcesTest, OnlyTheTextIconsDrawLetters) {
  for (const auto& [n, pic] : at20) {
    const std::string src = readText(svgDir() + "/" + n + ".svg");
    if (kLetterIcons.count(n)) continue;
    EXPECT_EQ(src.find("<text"), std::string::npos) << n;
  }
}

// One stroke width for the set, wide enough that a line keeps one pixel at
// 14 pixels (64 / 14 units), and the same free margin of 6 units on every
// side: at 20 pixels the outermost pixel row and column stay empty.
TEST_F(IconSourcesTest, OneStrokeWidthAndOneMargin) {
  const std::string key = "stroke-width=\"";
  for (const auto& [n, pic] : at20) {
    const std::string src = readText(svgDir() + "/" + n + ".svg");
    for (size_t at = src.find(key); at != std::string::npos; at = src.find(key, at + 1)) {
      const double w = std::atof(src.c_str() + at + key.size());
      EXPECT_EQ(w, 6.0) << n << " uses stroke width " << w;
      EXPECT_GE(w * 14 / 64, 1.0) << n;
    }
    if (n == kCheckerTile || pic.rgba.empty()) continue;
    int outside = 0;
    for (int i = 0; i < 20; i++)
      for (int edge : {0, 19}) outside += (pic.alpha(i, edge) > 8) + (pic.alpha(edge, i) > 8);
    EXPECT_EQ(outside, 0) << n << " draws into the margin";
  }
}

TEST_F(IconSourcesTest, EachIconCoversPartButNotAllOfItsBox) {
  for (const auto& [n, pic] : at20) {
    if (n == kCheckerTile || pic.rgba.empty()) continue;
    int inked = 0, blank = 0;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) {
        inked += pic.alpha(x, y) > 128;
        blank += pic.alpha(x, y) < 16;
      }
    EXPECT_GT(inked, 0) << n << " shows nothing at 20 pixels";
    EXPECT_GT(blank, 0) << n << " fills its whole box";
  }
}

// The checkerboard is tiled under thumbnails and previews: an opaque tile of
// two greys in a 2 x 2 pattern, so repeats meet without a seam.
TEST_F(IconSourcesTest, CheckerTileIsOpaqueTwoGreysThatRepeat) {
  const Picture& t = at20[kCheckerTile];
  ASSERT_FALSE(t.rgba.empty());
  auto grey = [&](int x, int y) { return int(t.rgba[size_t(y * 20 + x) * 4]); };
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(t.alpha(x, y), 255) << x << "," << y;
  EXPECT_EQ(grey(5, 5), grey(15, 15));
  EXPECT_EQ(grey(15, 5), grey(5, 15));
  EXPECT_GT(std::abs(grey(5, 5) - grey(15, 5)), 30);
}

TEST_F(IconSourcesTest, NoTwoNamesRenderToTheSamePicture) {
  std::map<std::vector<unsigned char>, std::string> seen;
  for (const auto& [n, pic] : at20) {
    if (pic.rgba.empty()) continue;
    const auto [it, fresh] = seen.emplace(pic.rgba, n);
    EXPECT_TRUE(fresh) << n << " looks exactly like " << it->second << " at 20 pixels";
  }
}

}  // namespace
