// The layers panel (window 9) at (100, 100) over a document of the layer
// fixture, with its list; the pointer at a row and the list's messages.
#pragma once
#include <algorithm>
#include <string>

#include "../../document/layer_fixture.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"

// Drives the layer list directly, handing it messages without the interface's own routing. Rows
// get their positions from a draw, so a test calls layout() first, then at() to aim the pointer,
// then pressHere() or send(). The pointer, pen and tool are globals shared by these steps.
class LayerListTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    registerWindowKinds();
    irf = new _INTERFACE;
    // The window array is used but not allocated or freed here, so the base set-up has to run
    // first.
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    savedWacom = wacom;
    wacom = &pen;
    tool = maintool = 1;
    listState = _liststate();
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    _wnd& p = wnd[9];
    p.x = 100, p.y = 100, p.w = 200, p.h = 423, p.captionH = 23, p.shown = 1, p.zoom = 1;
    createObj_Layers(p);
    irf->activeWnd = 9;
    // Stays on for the whole test, so that layout() places the rows without really painting them.
    notRealDrawFl = true;
  }
  void TearDown() override {
    notRealDrawFl = false;
    setWndSheets(9, nullptr, 0);
    delete irf;
    irf = nullptr;
    wacom = savedWacom;
    mouseFlags.doubleClick = 0;
    LayerFixture::TearDown();
  }
  _sheet& list() { return layersPanelList(); }
  _itemlayer& row(const std::string& name) { return list().layerItems[S(name)]; }
  void layout() {
    d().rebuildUnder = 0;
    list().draw();
  }
  // The pointer at (dx, dy) of a row, in screen pixels.
  void at(const std::string& name, float dx, float dy) {
    mouseoldx = mousex, mouseoldy = mousey;
    // Panel origin 100 plus the row's place; y also adds the 23-unit caption, so row y 44 with dy
    // 10 gives 177.
    mousex = 100 + row(name).x + dx;
    mousey = 100 + 23 + row(name).y + dy;
  }
  void send(unsigned msg) {
    d().rebuildUnder = 0;
    list().getMessage(msg);
  }
  // The pen stays down afterwards; a test that releases must clear penDown itself.
  void pressHere() {
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    send(kMsgLeftDown);
  }
  _wacom pen;
  _wacom* savedWacom = nullptr;
};
