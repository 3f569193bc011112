// A drawing script over the stroke harness: document 1 of 300 x 300 with
// the plain round brush, a fresh recorder, and helpers that draw strokes
// through the real engines and play a script back turn by turn.
#pragma once
#include <string>
#include <vector>

#include "../stroke/stroke_harness.h"
#include "document/layer_actions.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"

class ScriptTest : public StrokeTest {
 protected:
  // The documents and windows stay open across the tests of a suite; each
  // test starts from fresh brushes, engines, document 1 and recorder.
  void SetUp() override {
    if (!doc) {
      StrokeTest::SetUp();
      if (HasFatalFailure() || IsSkipped()) return;
    } else {
      brushf.assign(2, _brush());
      numberOfBrushes = 2;
      currentBrush = 0;
      cm = 0;
      brush = &brushf[0];
      plainBrush(brushf[0]);
      plainBrush(brushf[1]);
      maincolor = {255, 0, 0, 255};
      for (_mazok& e : mazok) idle(e);
      aftcor = 0;
      dilurfl = 0;
    }
    for (_mazok& e : mazok) e.dabLog = &dabs;
    for (int i = 2; i < kDocumentCount; ++i)
      if (doc[i].isOpen()) doc[i].deleteDoc();
    openDoc(1, 300, 300);
    script = new _script;
    pen = new _wacom;
    wacom = pen;
    messages.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      messages.push_back(text);
      return 1;
    };
  }
  void TearDown() override {
    delete script;
    script = nullptr;
    wacom = nullptr;
    delete pen;
    pen = nullptr;
    messageBoxHook = nullptr;
    for (_brush& b : brushf) b.destructor();
    for (_mazok& e : mazok) {
      idle(e);
      e.dabLog = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete[] doc;
    doc = nullptr;
    cd = 1;
    delete[] wnd;
    wnd = nullptr;
    brush = nullptr;
    brform = nullptr;
    brushf.clear();
    numberOfBrushes = 0;
  }

  static void openDoc(int index, int w, int h) {
    if (doc[index].isOpen()) doc[index].deleteDoc();
    doc[index].init(w, h, 1);
    doc[index].clearLdataf();
    _canvas& c = doc[index].canvas;
    c.scale = 1;
    c.posx = c.posy = 0;
    c.angle = 0;
    cd = index;
  }

  // A stroke from (x0, y0) to (x1, y1) in steps of 12 pixels, merged and
  // recorded as the main loop does.
  void stroke(float x0, float y0, float x1, float y1) {
    penDown(x0, y0);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) turn(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    penUp(x1, y1);
    finish(x1, y1);
    d().canvas.strokeActive.store(0);
  }

  // Plays until the player stops, drawing each handed-over stroke through the
  // engines; false when it did not end in `limit` turns.
  bool playAll(int limit = 20000) {
    script->mode = 0;
    for (int i = 0; i < limit; ++i) {
      if (script->mode != 0) return true;
      script->play();
      if (mazok[0].pointsPublished.load() != 0) {
        finish(0, 0, 2000);
        d().canvas.strokeActive.store(0);
      }
      d().rebuildUnder = 0;
    }
    return false;
  }

  std::vector<int> kinds(int from = 0) const {
    std::vector<int> k;
    for (int i = from; i < script->count; ++i) k.push_back(script->actions[size_t(i)].type);
    return k;
  }
  std::vector<int> subtypesOf(int type) const {
    std::vector<int> k;
    for (int i = 0; i < script->count; ++i)
      if (script->actions[size_t(i)].type == type) k.push_back(script->actions[size_t(i)].subtype);
    return k;
  }

 public:
  // Appends an action built by hand, as a loaded file could bring it.
  _action& push(int type) {
    script->actions.resize(size_t(script->count) + 1);
    _action& a = script->actions[size_t(script->count)];
    a.type = type;
    ++script->count;
    script->present = true;
    return a;
  }

  _wacom* pen = nullptr;
  static inline std::vector<std::wstring> messages;
};
