// Shared set-up of the tests of the text tool's controls: the interface of
// ui_fixture.h with the tool options bar and the font list built, the font
// catalogue of the installed fonts, document 1 with two layer slots, and
// pointer helpers for the bar's controls and the list's rows.
#pragma once
#include <string>
#include <vector>

#include "../text/text_fixture.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "history/undo_records.h"
#include "ui/messages.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui_fixture.h"

class TextUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    CV_REQUIRE_GL();
    installedCatalogue();
    if (mttool.families.size() < 4) GTEST_SKIP() << "fewer than four font families installed";
    mttool.destroyFonts();
    mttool.fontSize = 40;
    mttool.align = 0;
    mttool.textColor = _rgbaf{0, 0, 0, 1};
    mttool.getCurIdsByFamilyAndStyleNames(mttool.defaultFont().first, mttool.defaultFont().second);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(400, 300, 2);
    doc[1].layersCount = 2;
    _wnd& bar = panel(kWndUp, 300, 100, 1200, 43);
    bar.captionH = 14;
    wndRow(kWndUp).create(bar);
    irf->barDockedTop = 0;
    wndRow(kWndFontslist).create(wnd[kWndFontslist]);
    tool = maintool = kToolText;
  }
  void TearDown() override {
    mttool.destroyFonts();
    delete[] doc;
    doc = nullptr;
    cd = 1;
    tool = maintool = 1;
    UiTest::TearDown();
  }

  _DOCUMENT& d() { return doc[1]; }
  _layer& layer(int slot) { return doc[1].layers[slot]; }
  // Makes `slot` a text layer of the letters, `size` points each, drawn.
  _mtext& makeText(int slot, const std::wstring& letters, std::vector<float> sizes = {40}) {
    _layer& l = layer(slot);
    l.isText = 1;
    _mstrings line;
    line.size = sizes[0];
    line.family = mttool.curFamilyName(), line.style = mttool.curStyleName();
    for (size_t i = 0; i < letters.size(); ++i) {
      _msubstr r;
      r.size = sizes[std::min(i, sizes.size() - 1)];
      r.family = line.family, r.style = line.style;
      r.text = std::wstring(1, letters[i]);
      line.runs.push_back(r);
    }
    l.text.lines = {line};
    l.text.posX = 40 + 150 * slot, l.text.posY = 120;
    l.text.layoutOffX = int32_t(l.offsetX), l.text.layoutOffY = int32_t(l.offsetY);
    const int kept = d().currentLayer;
    d().currentLayer = slot;
    l.text.renderTextToLayer();
    d().currentLayer = kept;
    return l.text;
  }
  // The families of a text's letters, in order.
  static std::vector<std::wstring> families(const _mtext& t) {
    std::vector<std::wstring> out;
    for (const _mstrings& l : t.lines)
      for (const _msubstr& r : l.runs) out.push_back(r.family);
    return out;
  }
  // Every pixel of a layer over the canvas.
  std::vector<uint8_t> pixels(const _layer& l) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        const uint8_t* t =
            l.tiles[(gx >> tilegrid::tileShift) + ((gy >> tilegrid::tileShift) << tilegrid::gridShift)].pixels;
        const uint8_t* p = t ? t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4
                             : nullptr;
        for (int c = 0; c < 4; ++c) out.push_back(p ? p[c] : 0);
      }
    return out;
  }

  void layoutBar() {
    _wnd& b = wnd[kWndUp];
    b.layoutOnly = 1;
    wndRow(kWndUp).draw(b);
    b.layoutOnly = 0;
  }
  void clickAt(float x, float y) {
    moveTo(x, y);
    press(x, y);
    release();
  }
  void clickButton(int i) {
    layoutBar();
    const _button& b = wnd[kWndUp].buttons[size_t(i)];
    clickAt(wnd[kWndUp].x + b.x + b.w / 2, wnd[kWndUp].y + b.y + b.h / 2);
  }
  void clickItem(int i) {
    layoutBar();
    const _cheack& c = wnd[kWndUp].items[size_t(i)];
    clickAt(wnd[kWndUp].x + c.x + c.w / 2, wnd[kWndUp].y + c.y + c.h / 2);
  }
  // The list's rows placed as drawing them would place them.
  _sheet& placedList() {
    _wnd& w = wnd[kWndFontslist];
    notRealDrawFl = 1;
    wndRow(kWndFontslist).draw(w);
    notRealDrawFl = 0;
    return *sheetOf(kWndFontslist, 0);
  }
  // The pointer over row i of the open font list, `dx` into the row.
  void hoverRow(int i, float dx = 40) {
    _sheet& l = placedList();
    const _item& it = l.items[i];
    const float s = Scale(kWndFontslist);
    moveTo(wnd[kWndFontslist].x + s * (l.x + it.x + dx), wnd[kWndFontslist].y + s * (l.y + it.y + it.height / 2));
  }
};
