// The font list: its rows (one per family of the text tool's catalogue, each
// showing the family's name in its own font), the live previews and their
// undo step.
#include "panels/font_list/font_list.h"

#include <GL/glew.h>

#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "history/ctrlz.h"
#include "platform/platform_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

_sheet gList;
int gLastPreviewed = 0;
// The undo step the opening recorded, -1 none; the tool's family and style
// at the opening, given back with the texts by Escape.
int gStep = -1;
int gFamilyBefore = 0, gStyleBefore = 0;
// Families whose preview picture could not be made: their names are drawn
// in the interface's font instead.
std::vector<bool> gNoPicture;

_DOCUMENT* current() {
  return doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd] : nullptr;
}

bool editingNow(const _DOCUMENT& d) {
  if (d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return false;
  const _layer& l = d.layers[d.currentLayer];
  return l.isText && l.text.editing;
}

// The step of the opening is still the latest one of the current document.
bool stepOpen(const _DOCUMENT& d) { return gStep >= 0 && gStep == d.ctrlz.pos - 1; }

void syncItems() {
  const int n = int(mttool.families.size());
  if (gList.itemCount == n && (n == 0 || gList.items)) return;
  _item* items = n > 0 ? new _item[size_t(n)] : nullptr;
  for (int i = 0; i < n; ++i) items[i].owner = kWndFontslist;
  gList.setItems(items, n);
  gNoPicture.assign(size_t(n), false);
}

// The list shows its scroll buttons in this window whatever the preference.
template <class F>
void withScrollButtons(F f) {
  const int32_t saved = listState.barMode;
  listState.barMode = 1;
  f();
  listState.barMode = saved;
}

void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  gStep = -1;
  markWndDirty(kWndUp);
}

// A family's picture, made the first time its row comes in sight: an alpha
// texture, so the row's text colour shows through the letters only.
uint32_t picture(int i) {
  if (i < 0 || size_t(i) >= mttool.families.size() || notRealDrawFl) return 0;
  _mfontfamily& f = mttool.families[size_t(i)];
  if (f.previewTexture || size_t(i) >= gNoPicture.size() || gNoPicture[size_t(i)]) return f.previewTexture;
  const std::vector<uint8_t> px = mttool.previewPicture(i);
  if (px.empty()) {
    gNoPicture[size_t(i)] = true;
    return 0;
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kFontPreviewW, kFontPreviewH, 0, GL_ALPHA, GL_UNSIGNED_BYTE, px.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  f.previewTexture = t;
  return t;
}

// Choosing a family keeps it: the step of the opening takes the texts as
// they are now.
void choose(int i) {
  mttool.onChooseFont(i);
  if (_DOCUMENT* d = current(); d && !editingNow(*d) && stepOpen(*d)) d->ctrlz.addBufBundle_text(false);
  if (wnd) close(wnd[kWndFontslist]);
}

}  // namespace

namespace fontlist {

int lastPreviewed() { return gLastPreviewed; }

void open(int x, int y) {
  if (!wnd || !irf) return;
  gStep = -1;
  gFamilyBefore = mttool.curFamily, gStyleBefore = mttool.curStyle;
  if (_DOCUMENT* d = current(); d && !editingNow(*d) && mttool.lbundleHaveText()) {
    std::vector<int32_t> slots = d->bundle.slots;
    if (slots.empty()) slots.push_back(d->currentLayer);
    d->ctrlz.makeBufBundle(0, 0, d->canvas.width, d->canvas.height, kUndoTextStyle, slots);
    d->ctrlz.addBufBundle_text(true);
    // Complete from the start: whatever closes the list, a redo of the step
    // never gives back texts it did not see.
    d->ctrlz.addBufBundle_text(false);
    gStep = d->ctrlz.pos - 1;
  }
  syncItems();
  showMenuWnd(kWndFontslist, x, y);
}

}  // namespace fontlist

void createObj_Fontslist(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  w.captionH = 0;
  w.x = float(WindowWidth) / 2 - 128, w.y = 200;
  w.w = 256, w.h = 500;
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.scroll = 0;
  gList.init();
  setWndSheets(w.id, &gList, 1);
  fontRows.count = [] { return int(mttool.families.size()); };
  fontRows.text = [](int i) {
    return i >= 0 && size_t(i) < mttool.families.size() ? mttool.families[size_t(i)].name : std::wstring();
  };
  fontRows.current = &mttool.curFamily;
  fontRows.picture = picture;
  fontRows.pictureW = kFontPreviewW, fontRows.pictureH = kFontPreviewH;
  fontRows.chosen = choose;
  syncItems();
}

void drawObjects_Fontslist(_wnd& w) {
  const float s = Scale(w.id) > 0 ? Scale(w.id) : 1;
  w.w = fontlist::kWidth;
  w.h = fontlist::kHeightShare * float(WindowHeight) / s;
  if (w.layoutOnly) return;
  syncItems();
  gList.x = 0, gList.y = 10, gList.width = fontlist::kWidth, gList.height = w.h - 20;
  withScrollButtons([] { gList.draw(); });
}

void getMessage_Fontslist(_wnd& w, unsigned msg) {
  syncItems();
  withScrollButtons([msg] { gList.getMessage(msg); });
  if (!w.shown) return;  // a family was chosen
  _DOCUMENT* d = current();
  if (mttool.lbundleHaveText())
    for (int i = 0; i < gList.itemCount; ++i) {
      if (!gList.items[i].hover || i == gLastPreviewed) continue;
      gLastPreviewed = i;
      mttool.onChooseFont(i);
      if (d && !editingNow(*d) && stepOpen(*d)) d->ctrlz.addBufBundle_text(false);
      markWndDirty(kWndUp);
    }
  if (msg != kMsgCancel) return;
  if (d && !editingNow(*d) && mttool.lbundleHaveText() && stepOpen(*d)) {
    // One undo takes every preview back; the step cannot be redone.
    d->ctrlz.undo(gStep, true);
    if (d->ctrlz.top >= d->ctrlz.pos) d->ctrlz.top = d->ctrlz.pos - 1;
    mttool.curFamily = gFamilyBefore, mttool.curStyle = gStyleBefore;
    mttool.fontsLayer = -1;
  }
  close(w);
}
