// Shared set-up of the text tests: the documents with document 1 open and
// current, the font catalogue of the installed fonts, made-up fonts of known
// metrics for the layout, and reading the layers' pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "text/mtext.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

// A font path or name of ASCII characters as a narrow string.
inline std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The installed catalogue, scanned once per process.
inline void installedCatalogue() {
  static bool scanned = false;
  if (!scanned || mttool.families.empty()) mttool.init();
  scanned = true;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();  // layer slots make their thumbnail textures
    wnd = new _wnd[kWindowCount];
    installedCatalogue();
    mttool.destroyFonts();
    mttool.fontSize = 40;
    mttool.align = 0;
    mttool.textColor = _rgbaf{0, 0, 0, 1};
    mttool.getCurIdsByFamilyAndStyleNames(mttool.defaultFont().first, mttool.defaultFont().second);
  }
  void TearDown() override {
    mttool.destroyFonts();
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
  }

  _DOCUMENT& open(int width, int height, int count) {
    delete[] doc;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, count);
    return doc[1];
  }
  _DOCUMENT& d() { return doc[cd]; }
  _layer& layer(int slot) { return doc[cd].layers[slot]; }

  // A letter of the tool's default font.
  static _msubstr letter(wchar_t ch, float size = 40, _rgbaf colour = {0, 0, 0, 1}) {
    _msubstr r;
    r.size = size;
    r.color = colour;
    r.family = mttool.defaultFont().first;
    r.style = mttool.defaultFont().second;
    r.text = std::wstring(1, ch);
    return r;
  }
  static _mstrings lineOf(const std::wstring& letters, int align = 0, float size = 40, _rgbaf colour = {0, 0, 0, 1}) {
    _mstrings l;
    l.align = align;
    l.size = size;
    l.family = mttool.defaultFont().first;
    l.style = mttool.defaultFont().second;
    l.color = colour;
    for (wchar_t ch : letters) l.runs.push_back(letter(ch, size, colour));
    return l;
  }
  // Makes `slot` a text layer holding `lines` with its anchor at (x, y).
  _mtext& makeText(int slot, std::vector<_mstrings> lines, int x, int y) {
    _layer& l = layer(slot);
    l.isText = 1;
    l.text.lines = std::move(lines);
    l.text.posX = x;
    l.text.posY = y;
    l.text.layoutOffX = int32_t(l.offsetX);
    l.text.layoutOffY = int32_t(l.offsetY);
    return l.text;
  }

  static const uint8_t* pixel(const _layer& l, int x, int y) {
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    const uint8_t* t = l.tiles[(gx >> tilegrid::tileShift) + ((gy >> tilegrid::tileShift) << tilegrid::gridShift)].pixels;
    static const uint8_t none[4] = {0, 0, 0, 0};
    if (!t) return none;
    return t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
  }
  // The box of pixels with alpha in canvas (0, 0)..(w, h): x1, y1, x2, y2
  // exclusive; x1 > x2 when there is none.
  static std::vector<int> alphaBox(const _layer& l, int w, int h) {
    std::vector<int> b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixel(l, x, y)[3]) b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x + 1), b[3] = std::max(b[3], y + 1);
    return b;
  }
};

// A made-up font in the cache: letters whose advances are given, for layout
// cases with round numbers. Returns its index.
inline int32_t madeUpFont(float size, const std::vector<std::pair<wchar_t, float>>& advances, float ascender = 30,
                          float descender = -8.5f, float lineHeight = 45) {
  _mfont f;
  f.size = size;
  f.family = L"Made Up";
  f.style = L"Plain";
  f.ftfont.ascender = ascender;
  f.ftfont.descender = descender;
  f.ftfont.lineHeight = lineHeight;
  f.ftfont.size = size;
  for (auto [ch, adv] : advances) {
    _MFTGlyph g;
    g.code = ch;
    g.advance = adv;
    g.xMin = 0;
    g.xMax = int64_t(adv);
    f.ftfont.glyphs.push_back(g);
  }
  mttool.fonts.push_back(std::move(f));
  return int32_t(mttool.fonts.size() - 1);
}

inline _mstrings madeUpLine(int32_t font, const std::wstring& letters, int align) {
  _mstrings l;
  l.align = align;
  l.size = mttool.fonts[size_t(font)].size;
  l.family = L"Made Up";
  l.style = L"Plain";
  for (wchar_t ch : letters) {
    _msubstr r;
    r.size = l.size;
    r.family = l.family;
    r.style = l.style;
    r.text = std::wstring(1, ch);
    r.fontId = font;
    l.runs.push_back(r);
  }
  return l;
}
