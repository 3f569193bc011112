// Every character of each language's texts and tips has a glyph in the font
// that language draws with, so the interface never shows a box in its place.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../common/test_support.h"
#include "foundation/localisation.h"
#include "gldraw/text_drawing.h"

namespace fs = std::filesystem;

namespace {

const char* const kLanguages[] = {"English", "Russian", "Polish",  "Japanese",   "Spanish", "Italian",
                                  "German",  "Chinese", "French",  "Portuguese", "Korean"};

// A failed read is recorded with EXPECT_TRUE because the fatal ASSERT macros only work in
// functions returning void, so the caller still gets a string back.
std::wstring readUtf8Text(const fs::path& p) {
  std::wstring text;
  EXPECT_TRUE(readUtf8File(p.wstring(), text)) << p;
  return text;
}

TEST(LanguageGlyphs, TheFontOfEachLanguageHasEveryCharacterOfItsFiles) {
  FT_Library ft;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  const fs::path data = cvtest::dataDir();
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const _language* lang = findLanguage(name);
    ASSERT_NE(lang, nullptr);
    const _fontchoice font = fontForScript(lang->yaHei);
    // Joining a rooted path with / would discard the data folder, so relative_path() drops any
    // leading slash first.
    const fs::path fontFile = data / fs::path(font.file).relative_path();
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft, fontFile.c_str(), 0, &face), 0) << fontFile;
    // A set, so a character used many times is looked up, and reported if missing, once per
    // language.
    std::set<wchar_t> chars;
    for (const wchar_t* file : {lang->file, lang->tipFile})
      for (wchar_t c : readUtf8Text(data / fs::path(file).relative_path())) chars.insert(c);
    // Empty or nearly empty files would otherwise pass the glyph loop with nothing checked.
    EXPECT_GT(chars.size(), 20u);
    for (wchar_t c : chars) {
      if (c == L'\n' || c == L'\r') continue;
      // FreeType returns index 0 for a character the face's character map lacks.
      EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(c)), 0u)
          << "no glyph for U+" << std::hex << unsigned(c) << " in " << fontFile;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(ft);
}

}  // namespace
