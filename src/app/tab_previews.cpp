#include "app/tab_previews.h"

#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

constexpr float kPreviewSize = 128;
constexpr int kFirstTab = 10;  // buttons 10..19 of the tab bar: documents 1..10
uint8_t curcdview = 0;

bool held() { return wacom && wacom->penDown; }

}  // namespace

void makeTabPreview(int i) {
  if (doc && doc[i].isOpen()) doc[i].menuPreview.makeTexture(kPreviewSize);
}

int hoveredDocumentTab(bool forDrawing) {
  if (!doc || !wnd || !irf) return -1;
  if (forDrawing && cd == 0) return -1;
  if (!opt.docPreviews) return -1;
  const bool dragging =
      (tool == kToolMoveLayer || tool == kToolLayersDrag || tool == kToolLayersToOtherDocument) && held();
  if (!dragging) {
    if (held() || tool != kToolInterface || irf->pointerCaptured) return -1;
    if (cd >= 0 && doc[cd].canvas.strokeActive.load()) return -1;
  }
  const _wnd& bar = wnd[kWndTopMenu];
  for (int k = 0; k < 10; ++k) {
    const size_t b = size_t(kFirstTab + k);
    if (b >= bar.buttons.size()) break;
    const _button& t = bar.buttons[b];
    if (irf->mouseInRect(t.x, t.y, t.w, t.h, kWndTopMenu) && doc[k + 1].isOpen()) return k + 1;
  }
  return -1;
}

void drawDocmenuprevs_onMouseMove() {
  const int i = hoveredDocumentTab(false);
  if (i < 0 || i != cd) {
    curcdview = 0;
    return;
  }
  if (!curcdview) makeTabPreview(i);
  curcdview = 1;
}

void drawDocmenuprevs() {
  const int i = hoveredDocumentTab(true);
  if (i < 0) return;
  const _docmenuprev& p = doc[i].menuPreview;
  if (p.glTexture == 0) return;
  const _wnd& bar = wnd[kWndTopMenu];
  const _button& t = bar.buttons[size_t(kFirstTab + i - 1)];
  const float x = std::trunc(t.w * 0.5f + t.x + bar.x) - std::trunc(float(p.width) / 2);
  const float y = std::trunc(t.h + t.y + bar.y);
  const int saved = irf->currentWnd;
  setCurrentWnd(kWndTopMenu);
  drawRectTexturedGlint(x, y, float(p.width), float(p.height), irf->themeColors[kThemeSELECTION], p.glTexture);
  setCurrentWnd(saved);
}
