// The font catalogue of the installed fonts and of fixture font folders, and
// the glyph cache over it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "text_fixture.h"

namespace fs = std::filesystem;

namespace {

// What fc-list says of every installed file: "family,family|style,style"
// lines per face, by file.
std::map<std::string, std::string> fcList() {
  std::map<std::string, std::string> out;
  if (FILE* p = popen("fc-list --format='%{file}|%{family}|%{style}\\n' 2>/dev/null", "r")) {
    char buf[2048];
    while (fgets(buf, sizeof buf, p)) {
      const std::string line(buf);
      const size_t bar = line.find('|');
      if (bar != std::string::npos) out[line.substr(0, bar)] += line.substr(bar + 1);
    }
    pclose(p);
  }
  return out;
}

bool listedBy(const std::string& fc, const std::string& family, const std::string& style) {
  std::istringstream lines(fc);
  std::string line;
  auto has = [](const std::string& list, const std::string& name) {
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ','))
      if (item == name) return true;
    return false;
  };
  while (std::getline(lines, line)) {
    const size_t bar = line.find('|');
    if (bar != std::string::npos && has(line.substr(0, bar), family) && has(line.substr(bar + 1), style)) return true;
  }
  return false;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

class FontFolders : public ::testing::Test {
 protected:
  void TearDown() override {
    mttool.destroyFonts();
    mttool.families.clear();
  }
  // A fixture root under HOME with the given files (path under the root,
  // font it links to; an empty font writes a corrupt file).
  std::string root(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string r = cvtest::freshFolder(name);
    for (const auto& [at, font] : files) {
      const fs::path p = fs::path(r) / at;
      fs::create_directories(p.parent_path());
      if (font.empty()) std::ofstream(p) << "not a font at all";
      else fs::create_symlink(kDejaVu + font, p);
    }
    return r;
  }
};

}  // namespace

TEST(FontCatalogue, EveryInstalledFamilyAndStyleIsOneFcListGivesForItsFile) {
  mttool.init();
  ASSERT_FALSE(mttool.families.empty());
  const std::map<std::string, std::string> fc = fcList();
  ASSERT_FALSE(fc.empty());
  for (const _mfontfamily& f : mttool.families) {
    ASSERT_FALSE(f.styles.empty()) << narrow(f.name);
    std::set<std::wstring> styles;
    for (const _msysfont& s : f.styles) {
      EXPECT_TRUE(styles.insert(s.style).second) << narrow(f.name) << " " << narrow(s.style);
      const auto file = fc.find(narrow(s.path));
      EXPECT_TRUE(file != fc.end() && listedBy(file->second, narrow(f.name), narrow(s.style)))
          << narrow(s.path) << ": " << narrow(f.name) << " / " << narrow(s.style);
    }
  }
  // Without the default family the tool starts with its stand-in.
  if (!mttool.hasFont(kTextDefaultFamily, kTextDefaultStyle)) {
    EXPECT_EQ(mttool.curFamilyName(), kTextFallbackFamily);
    EXPECT_EQ(mttool.curStyleName(), kTextFallbackStyle);
  }
  mttool.families.clear();
}

TEST_F(FontFolders, FirstFileOfAFamilyAndStyleWinsAndOddEntriesAreLeftOut) {
  const std::string r = root("fonts", {
      {"opentype/a/Sans.ttf", "DejaVuSans.ttf"},
      {"truetype/b/Sans.ttf", "DejaVuSans.ttf"},           // the same family and style again
      {"truetype/b/SansBold.ttf", "DejaVuSans-Bold.ttf"},  // a new style of it
      {"truetype/b/broken.ttf", ""},                       // corrupt
      {"truetype/c.fonts/Serif.ttf", "DejaVuSerif.ttf"},   // ".fon" in the path
      {"truetype/Mono.ttf", "DejaVuSansMono.ttf"},         // directly in "truetype"
      {"truetype/d/e/Condensed.ttf", "DejaVuSansCondensed.ttf"},  // deeper than one folder
  });
  mttool.init(std::wstring(r.begin(), r.end()));
  ASSERT_EQ(mttool.families.size(), 1u);
  const _mfontfamily& f = mttool.families[0];
  EXPECT_EQ(f.name, L"DejaVu Sans");
  ASSERT_EQ(f.styles.size(), 2u);
  EXPECT_EQ(f.styles[0].style, L"Book");
  EXPECT_EQ(narrow(f.styles[0].path), r + "/opentype/a/Sans.ttf");
  EXPECT_EQ(f.styles[1].style, L"Bold");
  // No default family: its stand-in, not merely the first family found.
  EXPECT_EQ(mttool.curFamilyName(), L"DejaVu Sans");
  EXPECT_EQ(mttool.curStyleName(), L"Book");
}

TEST_F(FontFolders, AnEmptyRootPlacesNoText) {
  const std::string r = root("nofonts", {});
  mttool.init(std::wstring(r.begin(), r.end()));
  EXPECT_TRUE(mttool.families.empty());
  EXPECT_EQ(mttool.curFamilyName(), L"");
  // The cache still answers, with an entry that has no face, and measuring
  // with it gives nothing instead of failing.
  const int32_t id = mttool.findFontIdByFontsizeAndName(40, L"DejaVu Sans", L"Book");
  ASSERT_NE(mttool.font(id), nullptr);
  EXPECT_FALSE(mttool.font(id)->ftfont.usable());
  EXPECT_EQ(mttool.font(id)->getAdvance(L"A"), 0);
}

TEST_F(FontFolders, AFaceThatNoLongerOpensFallsBackToTheDefaultFont) {
  const std::string r = root("vanishing", {{"truetype/a/Sans.ttf", "DejaVuSans.ttf"},
                                           {"truetype/a/Serif.ttf", "DejaVuSerif.ttf"}});
  mttool.init(std::wstring(r.begin(), r.end()));
  ASSERT_EQ(mttool.families.size(), 2u);
  // The file went bad after the scan.
  fs::remove(r + "/truetype/a/Serif.ttf");
  std::ofstream(r + "/truetype/a/Serif.ttf") << "gone bad";
  const int32_t id = mttool.findFontIdByFontsizeAndName(40, L"DejaVu Serif", L"Book");
  _mfont* f = mttool.font(id);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->ftfont.usable());
  EXPECT_GT(f->getAdvance(L"A"), 0);
}

TEST_F(TextTest, TheCacheHandsOutOneEntryPerFontAndSizeWithFreeTypesMetrics) {
  const auto [family, style] = mttool.defaultFont();
  const int32_t a = mttool.findFontIdByFontsizeAndName(40, family, style);
  EXPECT_EQ(mttool.findFontIdByFontsizeAndName(40, family, style), a);
  EXPECT_NE(mttool.findFontIdByFontsizeAndName(40.01f, family, style), a);
  // A family that is not installed gets the default font.
  const int32_t missing = mttool.findFontIdByFontsizeAndName(40, L"No Such Family", L"Regular");
  EXPECT_EQ(mttool.font(missing)->family, family);
  EXPECT_TRUE(mttool.font(missing)->ftfont.usable());

  // The metrics are FreeType's at 300 dots per inch.
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, narrow(mttool.pathOf(family, style)).c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Char_Size(face, 0, 40 * 64, 300, 300), 0);
  ASSERT_EQ(FT_Load_Char(face, 'W', FT_LOAD_RENDER), 0);
  _mfont& f = *mttool.font(a);
  EXPECT_FLOAT_EQ(f.getAscend(), face->size->metrics.ascender / 64.0f);
  EXPECT_FLOAT_EQ(f.getDescend(), face->size->metrics.descender / 64.0f);
  const _MFTGlyph* g = f.glyphOf(L"W");
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->advance, face->glyph->advance.x / 64.0f);
  EXPECT_EQ(g->width, float(face->glyph->bitmap.width));
  EXPECT_EQ(g->height, float(face->glyph->bitmap.rows));
  EXPECT_EQ(g->coverage.size(), size_t(face->glyph->bitmap.width) * face->glyph->bitmap.rows);
  const size_t glyphs = f.ftfont.glyphs.size();
  f.glyphOf(L"W");
  EXPECT_EQ(f.ftfont.glyphs.size(), glyphs);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// The font list's picture of a family: its name in its own face from column
// 10 on, nothing for a family that cannot name itself.
TEST(FontCatalogue, APreviewPictureShowsTheNameOnItsBaselineOrNothing) {
  installedCatalogue();
  const auto [family, style] = mttool.defaultFont();
  int index = -1;
  for (size_t i = 0; i < mttool.families.size(); ++i)
    if (mttool.families[i].name == family) index = int(i);
  ASSERT_GE(index, 0);
  const std::vector<uint8_t> px = mttool.previewPicture(index);
  ASSERT_EQ(px.size(), size_t(kFontPreviewW) * kFontPreviewH);
  int left = kFontPreviewW, top = kFontPreviewH, bottom = -1;
  for (int y = 0; y < kFontPreviewH; ++y)
    for (int x = 0; x < kFontPreviewW; ++x)
      if (px[size_t(y) * kFontPreviewW + x] > 128) left = std::min(left, x), top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(left, 9);
  EXPECT_LE(left, 14);
  EXPECT_GE(top, 2);     // capitals about 12 px tall over the baseline at 16
  EXPECT_LE(bottom, 20);  // descenders a few px under it
  EXPECT_GE(bottom, 15);

  _mtexttool odd;
  odd.families = {mttool.families[size_t(index)], mttool.families[size_t(index)]};
  odd.families[0].name = L"\u4e00\u4e01";  // letters the face lacks
  odd.families[1].styles[0].path = L"/nonexistent/font.ttf";
  EXPECT_TRUE(odd.previewPicture(0).empty());
  EXPECT_TRUE(odd.previewPicture(1).empty());
  EXPECT_TRUE(odd.previewPicture(2).empty());
  EXPECT_TRUE(odd.previewPicture(-1).empty());
}
