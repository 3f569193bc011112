// The font catalogue of the installed fonts and the glyph cache the text
// layers are measured and rasterised with. Glyphs keep their metrics and
// coverage in memory, so layout and rasterising need no OpenGL.
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "platform/file_records.h"
#include "platform/user_folders.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_tool.h"

namespace {

// A size of p points opens at p * 300 / 72 pixels per em, so 12 points gives 50 pixels.
constexpr int kDpi = 300;

// The files of the subfolders of one font folder: subfolders in listing
// order, their files alphabetically. Files lying in the folder itself are
// not taken.
void collectFolder(const std::wstring& folder, std::vector<std::wstring>& out) {
  std::string narrow;
  if (!wideToLocale(folder, 4096, narrow)) return;
  DIR* d = opendir(narrow.c_str());
  if (!d) return;
  std::vector<std::wstring> subfolders;
  while (dirent* e = readdir(d)) {
    // This also drops "." and "..": without it the folder itself and its parent would be taken as
    // subfolders.
    if (e->d_name[0] == '.') continue;
    std::wstring name;
    if (!localeToWide(e->d_name, name)) continue;
    const std::wstring path = folder + L"/" + name;
    std::string p;
    // Opening the entry is the test for a folder: a plain file fails here and is left out. The
    // handle is closed at once, since the files are listed later through createFileList.
    DIR* sub = wideToLocale(path, 4096, p) ? opendir(p.c_str()) : nullptr;
    if (!sub) continue;
    closedir(sub);
    subfolders.push_back(path);
  }
  closedir(d);
  for (const std::wstring& sub : subfolders) {
    const std::wstring pattern = sub + L"/";
    const int32_t n = countupFilesInFolder(pattern);
    if (n <= 0) continue;
    std::vector<std::wstring> names(static_cast<size_t>(n));
    _filelist list{names.data()};
    // The names array is sized by the count taken before; only the first got entries are read
    // back.
    const int32_t got = createFileList(pattern, &list, n);
    for (int32_t i = 0; i < got; ++i) out.push_back(sub + L"/" + names[size_t(i)]);
  }
}

// FreeType measures in 26.6 fixed point, 64 units to the pixel: 800 becomes 12.5.
float toPixels(FT_Pos v) { return float(v) / 64.0f; }

}  // namespace

// NaN compares false with both bounds and would pass through std::clamp, so a size that is not
// finite is swapped for the fallback first. The fallback is clamped too, but it has to be a number
// itself.
float clampTextSize(float size, float fallback) {
  if (!std::isfinite(size)) size = fallback;
  return std::clamp(size, kTextMinSize, kTextMaxSize);
}

// Each wchar_t is taken as one whole code point. Surrogates and values above 0x10FFFF have no
// UTF-8 form and become U+FFFD. The euro sign, 0x20AC, takes the three-byte branch and comes out
// as E2 82 AC.
std::string textint::toUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    uint32_t c = uint32_t(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Gives null unless cd names a slot whose layers exist; layerOf and the font methods rely on this
// test before they index into the layers.
_DOCUMENT* textint::currentDoc() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].layers) return nullptr;
  return &doc[cd];
}

_layer* textint::layerOf(const _mtext& text) {
  _DOCUMENT* d = currentDoc();
  if (!d || text.layerIndex < 0 || text.layerIndex >= kLayerSlots) return nullptr;
  return &d->layers[text.layerIndex];
}

// ---- The catalogue -------------------------------------------------------------

void _mtexttool::init() { init(getFontsDir()); }

// Rebuilds the catalogue from the files on disk. The opentype folder is collected before truetype,
// and the first file seen for a family and style is kept, so an OpenType file wins over a TrueType
// one with the same names.
void _mtexttool::init(const std::wstring& root) {
  _trail trail("init");
  std::wstring base = root;
  if (!base.empty() && base.back() == L'/') base.pop_back();
  std::vector<std::wstring> candidates;
  collectFolder(base + L"/opentype", candidates);
  collectFolder(base + L"/truetype", candidates);

  // Cached faces were chosen through the old families, so they go before the list is rebuilt. This
  // also marks no layer as cached, so the next recalcFontsFor gives its runs new ids.
  destroyFonts();
  families.clear();
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) {
    for (const std::wstring& path : candidates) {
      if (path.find(L".fon") != std::wstring::npos) continue;
      if (!FileExistsWchar(path)) continue;
      FT_Face face = nullptr;
      if (FT_New_Face(lib, textint::toUtf8(path).c_str(), 0, &face) != 0) continue;
      // A face is listed only if it can be set to 6 points (25 pixels here) and carries both
      // names; either name may be null in a FreeType face.
      if (FT_Set_Char_Size(face, 0, 6 * 64, kDpi, kDpi) != 0 || !face->family_name || !face->style_name) {
        FT_Done_Face(face);
        continue;
      }
      // Both names are copied before FT_Done_Face, which frees the strings they come from.
      const std::wstring family = stringToWstringMy(face->family_name);
      const std::wstring style = stringToWstringMy(face->style_name);
      FT_Done_Face(face);
      if (family.empty() || style.empty()) continue;
      auto f = std::find_if(families.begin(), families.end(), [&](const _mfontfamily& x) { return x.name == family; });
      if (f == families.end()) {
        families.emplace_back();
        // Adding a family may move the vector's storage, so the iterator is taken afresh.
        f = families.end() - 1;
        f->name = family;
      }
      const bool known = std::any_of(f->styles.begin(), f->styles.end(),
                                     [&](const _msysfont& s) { return s.style == style; });
      if (!known) f->styles.push_back(_msysfont{path, style});
    }
    FT_Done_FreeType(lib);
  }
  // The old indexes belonged to the old list. They stay 0 if the lookup of the default font below
  // finds no family.
  curFamily = 0;
  curStyle = 0;
  textColor = _rgbaf{0, 0, 0, 1};
  // New text starts with the default family, or with its stand-in.
  getCurIdsByFamilyAndStyleNames(defaultFont().first, defaultFont().second);
  if (families.empty()) std::printf("No fonts found under %ls: text layers cannot place text\n", base.c_str());
}

bool _mtexttool::hasFont(const std::wstring& family, const std::wstring& style) const {
  return !pathOf(family, style).empty();
}

// init keeps one entry per family name, so the search ends at the first match. An empty path means
// the font is not in the catalogue, which is what hasFont tests.
std::wstring _mtexttool::pathOf(const std::wstring& family, const std::wstring& style) const {
  for (const _mfontfamily& f : families) {
    if (f.name != family) continue;
    for (const _msysfont& s : f.styles)
      if (s.style == style) return s.path;
    return L"";
  }
  return L"";
}

// Tries the default, then the fallback, then the first style of the first family found. Both names
// are empty when the catalogue is, and pathOf then gives an empty path.
std::pair<std::wstring, std::wstring> _mtexttool::defaultFont() const {
  if (hasFont(kTextDefaultFamily, kTextDefaultStyle)) return {kTextDefaultFamily, kTextDefaultStyle};
  if (hasFont(kTextFallbackFamily, kTextFallbackStyle)) return {kTextFallbackFamily, kTextFallbackStyle};
  if (families.empty() || families[0].styles.empty()) return {L"", L""};
  return {families[0].name, families[0].styles[0].style};
}

std::wstring _mtexttool::curFamilyName() const {
  if (curFamily < 0 || size_t(curFamily) >= families.size()) return L"";
  return families[size_t(curFamily)].name;
}

// Draws the family's name in its first style as one byte of coverage per pixel, rows from the top.
// It opens a face of its own, so the cache and its ids stay untouched, and releases it on every
// way out. An empty result means there is no picture to show.
std::vector<uint8_t> _mtexttool::previewPicture(int family) const {
  if (family < 0 || size_t(family) >= families.size() || families[size_t(family)].styles.empty()) return {};
  const _mfontfamily& fam = families[size_t(family)];
  _MFTFont f;
  // The faces open at 300 dots per inch: 16 pixels is this many points.
  if (!f.initFont(fam.styles[0].path, 16.0f * 72.0f / float(kDpi))) {
    f.release();
    return {};
  }
  // A face without letters for its own name (a script or symbol font) would
  // show boxes: its row names it in the interface's font instead.
  for (wchar_t ch : fam.name)
    if (ch != L' ' && FT_Get_Char_Index(f.face, FT_ULong(uint32_t(ch))) == 0) {
      f.release();
      return {};
    }
  constexpr int W = kFontPreviewW, H = kFontPreviewH, kBaseline = 16;
  std::vector<uint8_t> out(size_t(W) * H, 0);
  float pen = 10;
  for (wchar_t ch : fam.name) {
    if (pen >= W) break;
    const int32_t gi = f.getGlyphIdx(int32_t(ch));
    if (gi < 0) continue;
    const _MFTGlyph& g = f.glyphs[size_t(gi)];
    const int gw = int(g.width), gh = int(g.height);
    if (g.coverage.size() < size_t(gw) * size_t(gh)) continue;
    // Rows run downwards while bearingY is measured up from the baseline, hence the subtraction: a
    // bearing of 12 puts the glyph's top at row 16 - 12 = 4.
    const int x0 = int(std::lround(pen + g.bearingX)), y0 = kBaseline - int(std::lround(g.bearingY));
    // The glyph is clipped to the picture: with y0 at -3 the first three glyph rows are skipped
    // and glyph row 3 lands on picture row 0.
    for (int y = std::max(0, -y0); y < gh && y0 + y < H; ++y) {
      const uint8_t* src = g.coverage.data() + size_t(y) * size_t(gw);
      uint8_t* row = out.data() + size_t(y0 + y) * W;
      // The larger coverage is kept, so the blank edge of one glyph's box does not wipe out a
      // neighbour it overlaps.
      for (int x = std::max(0, -x0); x < gw && x0 + x < W; ++x) row[x0 + x] = std::max(row[x0 + x], src[x]);
    }
    pen += g.advance;
  }
  f.release();
  return out;
}

std::wstring _mtexttool::curStyleName() const {
  if (curFamily < 0 || size_t(curFamily) >= families.size()) return L"";
  const _mfontfamily& f = families[size_t(curFamily)];
  if (curStyle < 0 || size_t(curStyle) >= f.styles.size()) return L"";
  return f.styles[size_t(curStyle)].style;
}

// An unknown family changes nothing. If the family lacks the style, the previous style index stays
// while it fits: index 3 is kept in a family of five styles but becomes 0 in one of two.
void _mtexttool::getCurIdsByFamilyAndStyleNames(const std::wstring& family, const std::wstring& style) {
  for (size_t i = 0; i < families.size(); ++i) {
    if (families[i].name != family) continue;
    curFamily = int32_t(i);
    for (size_t k = 0; k < families[i].styles.size(); ++k)
      if (families[i].styles[k].style == style) curStyle = int32_t(k);
    if (size_t(curStyle) >= families[i].styles.size()) curStyle = 0;
    return;
  }
}

// ---- The cache -----------------------------------------------------------------

_mfont* _mtexttool::font(int32_t id) {
  if (id < 0 || size_t(id) >= fonts.size()) return nullptr;
  return &fonts[size_t(id)];
}

// The id is the entry's index. Entries are only appended until destroyFonts empties the list, so
// an id held by a run stays good until then. An entry is added even if no face opens; its glyph
// lookups then fail and its advances are 0.
int32_t _mtexttool::findFontIdByFontsizeAndName(float size, const std::wstring& family, const std::wstring& style) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].family == family && fonts[i].style == style && fonts[i].size == size) return int32_t(i);
  fonts.emplace_back();
  _mfont& f = fonts.back();
  // The size is stored as asked for, though the face opens at the clamped one. Storing the clamped
  // size would make the next lookup with the same out-of-range size miss and add another entry.
  f.size = size;
  f.family = family;
  f.style = style;
  std::wstring path = pathOf(family, style);
  if (path.empty()) {
    const auto [fam, sty] = defaultFont();
    f.family = fam;
    f.style = sty;
    path = pathOf(fam, sty);
  }
  // A face that does not open keeps no handle: the default font stands in,
  // so no entry is ever used without a face while one can be had.
  const float opened = clampTextSize(size);
  if (!path.empty() && !f.ftfont.initFont(path, opened)) {
    const auto [fam, sty] = defaultFont();
    const std::wstring fallback = pathOf(fam, sty);
    // The default is not tried again when it is the very file that has just failed.
    if (!fallback.empty() && fallback != path) f.ftfont.initFont(fallback, opened);
  }
  return int32_t(fonts.size() - 1);
}

int32_t _mtexttool::getCurrentGlobalFontId() {
  return findFontIdByFontsizeAndName(fontSize, curFamilyName(), curStyleName());
}

void _mtexttool::recalcFonts() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d || d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return;
  recalcFontsFor(d->layers[d->currentLayer].text, cd, d->currentLayer);
}

void _mtexttool::recalcFontsFor(_mtext& text, int32_t docIndex, int32_t layer) {
  // The cache serves one layer of one document at a time. A repeated call for that layer does
  // nothing, so code that changes a run's font must set fontsLayer to -1 to have the ids worked
  // out again.
  if (fontsDoc == docIndex && fontsLayer == layer) return;
  destroyFonts();
  for (_mstrings& line : text.lines)
    for (_msubstr& run : line.runs) run.fontId = findFontIdByFontsizeAndName(run.size, run.family, run.style);
  // Set only after destroyFonts, which resets fontsLayer.
  fontsDoc = docIndex;
  fontsLayer = layer;
}

void _mtexttool::destroyFonts() {
  for (_mfont& f : fonts) f.ftfont.release();
  fonts.clear();
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(renderBuffer);
  renderWidth = renderHeight = 0;
  fontsLayer = -1;
}

void _mtexttool::replaceMissingFonts(_mtext& text) {
  const auto [fam, sty] = defaultFont();
  bool changed = false;
  for (_mstrings& line : text.lines) {
    for (_msubstr& run : line.runs)
      if (!hasFont(run.family, run.style)) run.family = fam, run.style = sty, changed = true;
    if (!hasFont(line.family, line.style)) line.family = fam, line.style = sty, changed = true;
  }
  // The runs still hold ids of entries found under their old names; dropping the layer mark makes
  // the next recalcFontsFor replace them.
  if (changed) {
    text.fontMissing = false;
    fontsLayer = -1;
  }
}

// The result is always 0; the work is the replacement of missing fonts in the current layer's
// text.
int32_t _mtexttool::isFontNeNayden() {
  _DOCUMENT* d = textint::currentDoc();
  if (d && d->currentLayer >= 0 && d->currentLayer < kLayerSlots) replaceMissingFonts(d->layers[d->currentLayer].text);
  return 0;
}

// ---- One face --------------------------------------------------------------------

bool _MFTFont::initFont(const std::wstring& path, float pointSize) {
  // An open face is closed first, and its glyphs are dropped because they were rendered at the
  // former face and size.
  release();
  glyphs.clear();
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face f = nullptr;
  if (FT_New_Face(lib, textint::toUtf8(path).c_str(), 0, &f) != 0) {
    std::printf("init error\n");
    FT_Done_FreeType(lib);
    return false;
  }
  // The size is rounded to 1/64 point: the preview's 3.84 points become 246 units, about 16.02
  // pixels.
  if (FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(double(pointSize) * 64.0)), kDpi, kDpi) != 0) {
    std::printf("init error face\n");
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
    return false;
  }
  // The members are set only once every step has succeeded, so a failed call leaves both handles
  // null and addNewGlyph refuses to load.
  library = lib;
  face = f;
  size = pointSize;
  ascender = toPixels(f->size->metrics.ascender);
  descender = toPixels(f->size->metrics.descender);
  // The height of the face's bounding box, scaled from font units to pixels: 50 pixels per em,
  // 1000 units per em and a box 1200 units high give 60. A face without an em size uses FreeType's
  // own line height.
  lineHeight = f->units_per_EM ? float(f->size->metrics.y_ppem) / float(f->units_per_EM) *
                                     float(f->bbox.yMax - f->bbox.yMin)
                               : toPixels(f->size->metrics.height);
  return true;
}

void _MFTFont::release() {
  // The face goes first: FT_Done_FreeType also destroys the faces of its library, and closing one
  // after that would touch freed memory. The null handles make a second call harmless.
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
  face = nullptr;
  library = nullptr;
}

bool _MFTFont::addNewGlyph(int32_t ch) {
  if (!face) return false;
  // If the character fails to load, a space is loaded and stored under the character's code, so
  // later lookups find it without another attempt.
  if (FT_Load_Char(face, FT_ULong(uint32_t(ch)), FT_LOAD_RENDER) != 0 &&
      FT_Load_Char(face, 32, FT_LOAD_RENDER) != 0) {
    std::printf("error load char\n");
    return false;
  }
  // The slot belongs to the face and the next load overwrites it, so metrics and coverage are
  // copied out.
  const FT_GlyphSlot g = face->glyph;
  _MFTGlyph out;
  out.code = ch;
  out.advance = toPixels(g->advance.x);
  out.width = float(g->bitmap.width);
  out.height = float(g->bitmap.rows);
  out.bearingX = toPixels(g->metrics.horiBearingX);
  out.bearingY = toPixels(g->metrics.horiBearingY);
  FT_BBox box{};
  if (g->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Get_CBox(&g->outline, &box);
  out.xMin = box.xMin / 64, out.yMin = box.yMin / 64, out.xMax = box.xMax / 64, out.yMax = box.yMax / 64;
  const size_t w = g->bitmap.width, h = g->bitmap.rows;
  // resize fills with zeros, so a bitmap that is not 8-bit grey leaves a blank glyph that still
  // has its metrics.
  out.coverage.resize(w * h);
  // Rows in FreeType's bitmap lie pitch bytes apart, which can be more than the width; copying
  // them one by one packs them to w bytes each.
  const int pitch = g->bitmap.pitch;
  for (size_t y = 0; y < h && g->bitmap.buffer && g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY; ++y)
    std::memcpy(out.coverage.data() + y * w, g->bitmap.buffer + std::ptrdiff_t(y) * pitch, w);
  glyphs.push_back(std::move(out));
  return true;
}

// Loads a character on first use and finds it in the list afterwards. An index is returned because
// adding a glyph may move the others.
int32_t _MFTFont::getGlyphIdx(int32_t ch) {
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].code == ch) return int32_t(i);
  if (!addNewGlyph(ch)) return -1;
  return int32_t(glyphs.size() - 1);
}

// Only the first character counts. The pointer is good until another glyph is added or the face is
// opened anew.
const _MFTGlyph* _mfont::glyphOf(const std::wstring& text) {
  if (text.empty()) return nullptr;
  const int32_t i = ftfont.getGlyphIdx(int32_t(text[0]));
  return i < 0 ? nullptr : &ftfont.glyphs[size_t(i)];
}

// A missing glyph counts as zero width, so measuring goes on without it.
float _mfont::getAdvance(const std::wstring& text) {
  const _MFTGlyph* g = glyphOf(text);
  return g ? g->advance : 0.0f;
}
