// Stacks of named layers for the layer command tests: rows bottom to top
// with a kind and a parent, on slots that differ from the positions, and a
// compact text of the stack to compare against.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../common/layer_paint.h"
#include "../common/test_support.h"
#include "doc_fixture.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

// One row: kind 'l' layer, 'f' open folder, 'F' closed folder, 'm' mask,
// 'M' mask whose empty area hides, 'c' clipping layer; parent "" top level.
struct _stackrow {
  const char* name;
  char kind;
  const char* parent = "";
};

class LayerFixture : public DocTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    if (!script) {
      script = new _script;
      ownScript = true;
    }
  }
  void TearDown() override {
    DocTest::TearDown();
    delete[] wnd;
    wnd = nullptr;
    if (ownScript) {
      delete script;
      script = nullptr;
    }
  }


 public:
  using DocTest::d;
  // Document 1 with the rows; row i sits at position i in slot 3 + 2 i.
  // The top row is current.
  void build(const std::vector<_stackrow>& rows, int width = 256, int height = 256) {
    delete[] doc;  // a test may build several stacks
    doc = nullptr;
    openDocument(width, height, 0);
    placeRows(rows, width, height);
  }
  // The rows into the open document's unused slots.
  void placeRows(const std::vector<_stackrow>& rows, int width, int height) {
    slots.clear();
    _DOCUMENT& D = d();
    for (size_t i = 0; i < rows.size(); ++i) {
      const int slot = 3 + 2 * int(i);
      _layer& l = D.layers[slot];
      l.arrange = int(i);
      l.init(width, height, slot);
      l.name = std::wstring(rows[i].name, rows[i].name + std::strlen(rows[i].name));
      const char k = rows[i].kind;
      l.isFolder = k == 'f' || k == 'F';
      l.open = k != 'F';
      l.isMask = k == 'm' || k == 'M';
      l.maskBlack = k == 'M';
      l.clipping = k == 'c';
      slots[rows[i].name] = slot;
    }
    for (const _stackrow& r : rows)
      if (*r.parent) D.layers[slots[r.name]].parent = slots[r.parent];
    D.layersCount = int(rows.size());
    D.currentLayer = rows.empty() ? 0 : slots[rows.back().name];
    D.bundle.slots.assign(1, D.currentLayer);
    D.refLayer = D.currentLayer;
    D.rebuildUnder = 0;
    D.needUpload.store(0);
  }

  int S(const std::string& name) { return slots.at(name); }
  _layer& L(const std::string& name) { return d().layers[S(name)]; }
  std::string nameOf(int slot) {
    if (slot < 0 || slot >= kLayerSlots) return "?";
    const std::wstring& w = d().layers[slot].name;
    return std::string(w.begin(), w.end());
  }
  // The stack bottom to top: "name" or "name<parent", space-separated.
  std::string stack() {
    std::string out;
    _DOCUMENT& D = d();
    for (int a = 0; a < D.layersCount; ++a) {
      const int s = D.findId(a);
      if (!out.empty()) out += ' ';
      out += nameOf(s);
      if (s >= 0 && D.layers[s].parent >= 0) out += "<" + nameOf(D.layers[s].parent);
    }
    return out;
  }
  std::string current() { return nameOf(d().currentLayer); }
  std::string bundle() {
    std::string out;
    for (int s : d().bundle.slots) out += (out.empty() ? "" : " ") + nameOf(s);
    return out;
  }

  std::map<std::string, int> slots;
  bool ownScript = false;
};
