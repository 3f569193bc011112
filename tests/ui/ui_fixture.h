// Shared set-up of the interface tests: the window kinds' members, a fresh
// interface object, the 80 windows and the pointer, with a 1920 x 1080
// program window.
#pragma once
#include <gtest/gtest.h>

#include "../common/test_support.h"
#include "app/app_globals.h"
#include "app/window_kinds.h"
#include "document/document_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWindowKinds();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    savedWacom = wacom;
    wacom = &pen;
    WindowWidth = DisplayWidth = 1920;
    WindowHeight = DisplayHeight = 1080;
    tool = maintool = 1;
    messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  }
  void TearDown() override {
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    viewset = _viewsettings{};
    wacom = savedWacom;
    messageBoxHook = nullptr;
  }
  // Moves the pointer and sends the matching messages.
  void moveTo(float x, float y) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = x, mousey = y;
    irf->sendMessage(512);
  }
  void press(float x, float y) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = mousestartx = x, mousey = mousestarty = y;
    pen.penDown = 1;
    irf->sendMessage(513);
  }
  void release() {
    pen.penDown = 0;
    irf->sendMessage(514);
  }
  // A floating panel with caption buttons at (x, y).
  _wnd& panel(int id, float x, float y, float w, float h) {
    _wnd& p = wnd[id];
    p.x = x, p.y = y, p.w = w, p.h = h, p.shown = 1, p.popup = 0, p.captionH = 23;
    p.createStandart(3);
    return p;
  }

  _wacom pen;
  _wacom* savedWacom = nullptr;
};
