// The layers panel's list, its pending requests and the rename commit.
#include "panels/layers/layers_panel.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace {

_sheet gList;
// The requests of the list, and whether the panel has shown them once.
int gShownChange = -1, gShownVis = -1;
uint8_t gVisFlipped = 0;

void fitList(_wnd& w) {
  gList.x = 0;
  gList.y = w.captionH;
  gList.width = w.w;
  gList.height = std::max(0.0f, w.h - w.captionH);
}

// The rename field's text becomes the current layer's name.
void commitRename(_edit& field) {
  _DOCUMENT* d = layerListDoc();
  if (!d) return;
  _layer& L = d->layers[d->currentLayer];
  if (L.name == field.text || field.text.empty()) return;
  L.name = field.text;
  d->modified = 2;
  if (wnd) wnd[9].dirty = 1;
}

}  // namespace

_sheet& layersPanelList() { return gList; }

void createObj_Layers(_wnd& w) {
  gList.owner = w.id;
  gList.listIndex = 0;
  fitList(w);
  gList.init();
  _itemlayer* rows = new _itemlayer[300];
  for (int i = 0; i < 300; i++) rows[i].slot = i, rows[i].owner = w.id;
  gList.setLayerItems(rows);
  setWndSheets(w.id, &gList, 1);
  w.edits.resize(1);
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
  w.edits[0].y = -10000;
  setEditApply(w.id, commitRename);
}

void applyLayerRequests() {
  _DOCUMENT* d = layerListDoc();
  if (!irf) return;
  if (!d) {
    irf->layerChangeRequest = irf->layerVisRequest = -1;
    gShownChange = gShownVis = -1;
    return;
  }
  // Current layer: the row already shows it; now the document follows.
  const int c = irf->layerChangeRequest;
  if (c >= 0 && c == gShownChange) {
    if (c < kLayerSlots && d->layers[c].arrange >= 0 && c != d->currentLayer) {
      d->ctrlz.changeLayer(c);
      d->changeLayer(c);
      d->bundle.reset();
    }
    irf->layerChangeRequest = -1;
    gShownChange = -1;
  } else if (c >= 0) {
    gShownChange = c;
    if (wnd) wnd[9].dirty = 1, wnd[9].keepDirtyOnce = 1;
  }
  const int v = irf->layerVisRequest;
  if (v >= 0 && v == gShownVis) {
    if (v < kLayerSlots && d->layers[v].arrange >= 0) {
      _layer& L = d->layers[v];
      if (gVisFlipped) L.visible = !L.visible;
      L.visible = !L.visible;
      d->layerVisible(v, L.visible != 0);
    }
    irf->layerVisRequest = -1;
    gShownVis = -1;
    gVisFlipped = 0;
  } else if (v >= 0) {
    // Shown flipped for one frame, for display only.
    if (v < kLayerSlots && d->layers[v].arrange >= 0) {
      d->layers[v].visible = !d->layers[v].visible;
      gVisFlipped = 1;
    }
    gShownVis = v;
    if (wnd) wnd[9].dirty = 1, wnd[9].keepDirtyOnce = 1;
  }
}

void drawObjects_Layers(_wnd& w) {
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  fitList(w);
  // The rename field shows only while it takes text.
  if (!w.edits.empty() && !w.edits[0].active()) w.edits[0].y = -10000;
  if (!w.layoutOnly) applyLayerRequests();
  gList.draw();
  w.drawWidgets();
}

void getMessage_Layers(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  w.getWidgetMessages(msg);
  if (tool == 18) return;
  gList.getMessage(msg);
}
