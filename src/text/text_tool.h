// The text tool `mttool`: the font catalogue of the installed fonts, the
// glyph cache the text layers are laid out and rasterised with, the settings
// new text receives, the styled clipboard and the tool's profile.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/types.h"
#include "text/mtext.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The family new text starts with when it is installed, and the one a text
// naming a missing font is given.
inline constexpr const wchar_t* kTextDefaultFamily = L"Arial";
inline constexpr const wchar_t* kTextDefaultStyle = L"Regular";
// What stands in for it when it is not installed.
inline constexpr const wchar_t* kTextFallbackFamily = L"DejaVu Sans";
inline constexpr const wchar_t* kTextFallbackStyle = L"Book";

// Sizes any text keeps, in points: FreeType takes them in 26.6 and the
// glyphs must fit the rasterising target.
inline constexpr float kTextMinSize = 0.1f;
inline constexpr float kTextMaxSize = 4000.0f;
// The tool's own limits for what it gives text: below one point a size is
// no size an artist picks, and the size field clamps what is typed.
inline constexpr float kTextToolMinSize = 1.0f;
inline constexpr float kTextToolMaxSize = 1000.0f;
// The font list's picture of a family's name, one coverage byte a pixel.
inline constexpr int kFontPreviewW = 256, kFontPreviewH = 32;
// A finite size within the limits; a size that is not a number becomes `fallback`.
float clampTextSize(float size, float fallback = 40.0f);

// One style of a family: the file that provides it.
struct _msysfont {
  std::wstring path;
  std::wstring style;
};

struct _mfontfamily {
  std::vector<_msysfont> styles;  // in the order found
  std::wstring name;
  uint32_t previewTexture = 0;
};

// One glyph at one size: metrics in pixels and its 8-bit coverage, rows top
// to bottom.
struct _MFTGlyph {
  int32_t code = 0;
  float advance = 0;
  float width = 0, height = 0;
  float bearingX = 0, bearingY = 0;
  int64_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<uint8_t> coverage;  // width x height bytes
};

// A FreeType face at one size with the glyphs asked of it.
class _MFTFont {
 public:
  std::vector<_MFTGlyph> glyphs;
  float ascender = 0;
  float descender = 0;
  float size = 0;
  float lineHeight = 0;
  FT_LibraryRec_* library = nullptr;
  FT_FaceRec_* face = nullptr;

  // Opens face 0 of the file at `size` points and 300 dots per inch; false
  // (and no face kept) when that fails.
  bool initFont(const std::wstring& path, float size);
  bool usable() const { return face != nullptr; }
  // Index of the glyph in `glyphs`, added when missing; -1 when neither the
  // character nor the blank could be loaded.
  int32_t getGlyphIdx(int32_t ch);
  bool addNewGlyph(int32_t ch);
  // Closes the face and the library.
  void release();
};

// One entry of the font cache.
struct _mfont {
  float size = 0;
  std::wstring family;
  std::wstring style;
  _MFTFont ftfont;

  float getAscend() const { return ftfont.ascender; }
  float getDescend() const { return ftfont.descender; }
  float getLineHeight() const { return ftfont.lineHeight; }
  // The advance of the first character of `text`; 0 when it has no glyph.
  float getAdvance(const std::wstring& text);
  // The glyph of the first character of `text`, or null.
  const _MFTGlyph* glyphOf(const std::wstring& text);
};

class _mtexttool {
 public:
  std::vector<_mfont> fonts;       // the font cache; a run's fontId indexes it
  int32_t align = 0;
  float fontSize = 40;
  int32_t curFamily = 0;
  int32_t curStyle = 0;
  _rgbaf textColor{0, 0, 0, 1};
  std::vector<_mfontfamily> families;
  int32_t fontsLayer = -1;
  int32_t fontsDoc = -1;
  uint32_t renderTexture = 0;
  int32_t renderWidth = 0;         // the rasterising target's allocated size
  int32_t renderHeight = 0;
  bool hasStyledClipboard = false;
  std::vector<_mstrings> clipboardLines;
  std::vector<uint8_t> renderBuffer;  // the rasterising target, renderWidth x renderHeight

  // ---- Catalogue and cache (font_catalogue.cpp) ----
  // Scans "opentype" and "truetype" of the system font folder. The overload
  // with a root is for tests.
  void init();
  void init(const std::wstring& root);
  int32_t findFontIdByFontsizeAndName(float size, const std::wstring& family, const std::wstring& style);
  int32_t getCurrentGlobalFontId();
  // Binds the runs of the current layer of the current document.
  void recalcFonts();
  // Binds the runs of `text`, held by slot `layer` of document `docIndex`.
  void recalcFontsFor(_mtext& text, int32_t docIndex, int32_t layer);
  void destroyFonts();
  void getCurIdsByFamilyAndStyleNames(const std::wstring& family, const std::wstring& style);
  int32_t isFontNeNayden();
  // Replaces the fonts of `text` the catalogue lacks.
  void replaceMissingFonts(_mtext& text);
  // The cache entry, or null for an index outside the cache.
  _mfont* font(int32_t id);
  // Whether the catalogue has that family with that style.
  bool hasFont(const std::wstring& family, const std::wstring& style) const;
  // The file of that family and style, or empty.
  std::wstring pathOf(const std::wstring& family, const std::wstring& style) const;
  // The family and style new text starts with and missing fonts are given.
  std::pair<std::wstring, std::wstring> defaultFont() const;
  std::wstring curFamilyName() const;
  std::wstring curStyleName() const;
  // The font list's picture of family `family`: its name in its own first
  // style, 16 pixels a em, the baseline 16 rows down and the name 10 columns
  // in; kFontPreviewW x kFontPreviewH bytes, rows top to bottom. Empty when
  // the family has no style, its file cannot be opened or it lacks a letter
  // of its name.
  std::vector<uint8_t> previewPicture(int family) const;

  // ---- Rasterising target (text_raster.cpp) ----
  // Grows the target to hold w x h (steps of 256, at most 16384 a side);
  // false when it cannot be had.
  bool growRenderTarget(int64_t w, int64_t h);

  // ---- The tool (text_tool_input.cpp) ----
  void onChooseTexttool();
  // `kMsgMove`, `kMsgLeftDown` and `kMsgLeftUp`, whatever the tool.
  void getMessage(unsigned msg);
  // The tool's alignment, size, style or the main colour to the edited
  // text, or to every text layer of the selection of layers.
  void onChangeAlign();
  void onChangeFontSize();
  void onChangeFontStyle();
  void onChangeColor();
  void onChooseFont(int family);
  // kind -1 alignment, 0 size, 2 style, 3 colour.
  void applyToBundle(int kind);

  // ---- Styled clipboard (text_clipboard.cpp), on the edited text ----
  void copy();
  void paste();

  // ---- Rasterising for good and the guards (text_guards.cpp) ----
  // Every text layer of the current document's layer selection becomes a
  // plain layer, one undo step.
  void rasterize();
  bool lbundleHaveText();
  bool textInBundle() { return lbundleHaveText(); }
  // True when the command must not run: text in the selection of layers
  // and the user declines to rasterise it.
  bool deny();
  // True whenever the selection of layers held text (rasterised on Yes).
  bool denyStrong();
  // True, with a notice, when a selection exists over text layers.
  bool denySelection();
  // True when the one selected folder holds text layers the user keeps.
  bool denyFolderWithText();

  // ---- Profile (text_profile.cpp) ----
  // "Data/texttool.dat" in the user data folder.
  bool save() const;
  void load();
  bool saveTo(const std::wstring& path) const;
  void loadFrom(const std::wstring& path);
};
