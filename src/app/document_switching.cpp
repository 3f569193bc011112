// Switching the current document and making new ones. Only the current
// document keeps its canvas textures and paper texture; the others keep
// their layers, history and composite, and get their textures back when
// they become current again.
#include <atomic>
#include <cstring>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "app/documents.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/new_document.h"
#include "foundation/lab_tables.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

constexpr int kFirstUserDoc = 1, kLastUserDoc = 9;

bool isOpenSlot(int i) { return doc && i >= kFirstUserDoc && i <= kLastUserDoc && doc[i].isOpen(); }

// The whole canvas of the current document composited and sent to its
// textures now.
void uploadWhole(_DOCUMENT& d) {
  d.canvas.putx1 = 0;
  d.canvas.puty1 = 0;
  d.canvas.putx2 = d.canvas.width;
  d.canvas.puty2 = d.canvas.height;
  d.canvas.drawSubImage();
}

}  // namespace

void changeDocMem() {
  _trail trail("changeDocMem");
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen()) return;
  const int W = d.canvas.width, H = d.canvas.height;
  d.canvas.init(W, H);
  if (d.paperTexture.enabled) d.paperTexture.makeData(d.paperTexture.size);
  const size_t pixels = size_t(W) * size_t(H);
  if (!d.ldataf) {
    d.ldataf = newStrokeBuffer(pixels);
    d.strokeMask = newStrokeMask(pixels);
  }
  if (!d.renderdata || !d.underlayer) {
    d.refresh();
    d.rebuildPos = 0;
    d.rebuildRefresh = 1;
    d.rebuildUnder = 1;
    delete[] d.underlayer;
    d.underlayer = new uint8_t[pixels * 4];
    d.fillUnderlayerByBgc();
    delete[] d.renderdata;
    d.renderdata = new uint8_t[pixels * 4]();
  }
}

void changeDoc(int from, int to) {
  _trail trail("changeDoc");
  shinel.Cancel();  // its thread reads the document being left
  if (!doc || (script && script->deny()) || from == to) return;
  if (to < 0 || to >= kDocumentCount || !doc[to].isOpen()) return;
  const int oldMode = from >= 0 && from < kDocumentCount && doc[from].isOpen() ? doc[from].colorMode : 0;
  if (from >= 0 && from < kDocumentCount && doc[from].isOpen()) doc[from].deleteDocSwap();
  cd = to;
  _DOCUMENT& d = doc[cd];
  // The painting colours follow the new document's colour mode.
  _mlab::useMode(d.colorMode);
  _mlab::changeMaincolor(oldMode, d.colorMode);
  changeDocMem();
  for (int id : {8, 6, 9, 4, 18}) markWndDirty(id);
  shad.docInit();
  d.refresh();
  // The composite kept with the document goes to the new textures as it is.
  // A rebuild of the underlayer that was under way stays pending and ends
  // with an upload of its own: cutting it short would leave a half-built
  // background on screen and in flat exports.
  if (d.rebuildUnder) d.rebuildRefresh = 1;
  uploadWhole(d);
  if (d.refreshOnSwitch) {
    d.refresh();
    d.refreshOnSwitch = 0;
  }
}

int nextDocumentSlot(int current, bool next) {
  for (int k = 1; k <= 9; ++k) {
    int slot = next ? (current + k) % 10 : current - k;
    if (!next && slot < 1) slot += 9;
    if (slot == 0 || slot == current) continue;
    if (isOpenSlot(slot)) return slot;
  }
  return -1;
}

namespace {

void switchTo(bool next) {
  if (!doc || (script && script->deny())) return;
  const int slot = nextDocumentSlot(cd, next);
  if (slot > 0) changeDoc(cd, slot);
}

}  // namespace

void switchToNextDocument() { switchTo(true); }
void switchToPreviousDocument() { switchTo(false); }

bool newDocumentOfSize(int width, int height, const std::wstring& name) {
  if (!doc) return false;
  int freeSlot = -1;
  for (int i = kFirstUserDoc; i <= kLastUserDoc && freeSlot < 0; ++i)
    if (!doc[i].isOpen()) freeSlot = i;
  if (freeSlot < 0) {
    MessageBoxW(0, L"Nine documents are open: close one to make a new document.", L"", 0);
    return false;
  }
  const int from = cd;
  if (isOpenSlot(from)) doc[from].deleteDocSwap();
  if (newDoc(width, height, name) < 0) {
    cd = from;
    changeDocMem();
    uploadWhole(doc[cd]);
    return false;
  }
  _DOCUMENT& d = doc[cd];
  d.centerCanvas();
  uploadWhole(d);
  return true;
}

bool newDocumentFromDefaults() {
  _trail trail("newDocumentFromDefaults");
  if (!doc || (script && script->deny())) return false;
  const _canvaspresetslist preset = canvpres.getDefaultList();
  int W = 0, H = 0;
  canvpres.getDefaultWH(W, H);
  if (!newDocumentOfSize(W, H, preset.docName)) return false;
  doc[cd].dpi = preset.dpi;
  return true;
}
