// The brush tool: a press starts a stroke (stroke/stroke_life.h) unless the
// current layer or the pointer refuses it, a release ends it, and what a
// stroke tells the rest of the program is connected here.
#include "app/brush_tool.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/frame_rendering.h"
#include "app/keyboard.h"
#include "app/liquify_slots.h"
#include "app/spine.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/usage_stats.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tablet_thread.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/primitives.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_life.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

#include <GL/gl.h>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kIconDeny = 148;  // "deny": the refusal mark

_layer* currentLayer() {
  _DOCUMENT& d = doc[cd];
  if (!d.layers || d.currentLayer < 0) return nullptr;
  return &d.layers[d.currentLayer];
}

}  // namespace

bool pointerOverPanel() { return irf && irf->activeWnd >= 0; }

void startBrushResizeDrag() {
  if (pointerOverPanel() || !brush) return;
  brush->dragResizeStart();
  if (irf) setMyCursor(int32_t(irf->cursorTex[0]));
}

// The painting tools, and the move tool: only they are ever refused.
bool denyAction() {
  if (liquifyAllowsHiddenLayer()) return false;
  const bool painting = tool == kToolBrush || tool == kToolFill || tool == kToolGradient;
  if (!painting && tool != kToolMoveLayer) return false;
  if (!doc || !currentLayer()) return true;
  _DOCUMENT& d = doc[cd];
  const int slot = d.currentLayer;
  const _layer& l = d.layers[slot];
  const int selected = d.bundle.cnum();
  // Paint goes into one plain layer, and never into a locked one.
  if (painting && (selected > 1 || l.isFolder || l.locked)) return true;
  if (selected == 1 && !l.visible) return true;
  bool anyVisible = false;
  for (int s : d.bundle.slots) anyVisible = anyVisible || (s >= 0 && s < kLayerSlots && d.layers[s].visible);
  if (!anyVisible) return true;
  // What the artist could not see happen.
  if (d.isLayerInInvisibleFolder(slot)) return true;
  if (l.isMask) {
    const int below = d.findId(l.arrange - 1);
    if (below != kNoLayer && !d.layers[below].visible) return true;
  }
  if (l.clipping) {
    const int base = d.clipFind(slot);
    if (base >= 0 && base < kLayerSlots && !d.layers[base].visible) return true;
  }
  return false;
}

void drawDenyCursor() {
  if (!irf || irf->activeWnd >= 0 || !irf->iconTex || !denyAction()) return;
  const _DOCUMENT& d = doc[cd];
  const _rgba under = d.canvas.pickColorRgba(mousex, mousey);
  const float light = d.isColorModeLAB() ? float(under.r)
                                         : 0.299f * float(under.r) + 0.587f * float(under.g) + 0.114f * float(under.b);
  const float k = light <= 127 ? 1.0f : 0.0f;
  const float size = 20 * irf->uiScale;
  drawRectTexturedGlintUnscale(mousex - size / 2, mousey - size / 2, size, size, _rgbaf{k, k, k, 0.8f},
                               irf->iconTex[kIconDeny]);
}

// ======== Press =====================================================================

namespace {

// The frames and the time from the last press to its stroke's merge.
int framesAtPress = 0;
std::chrono::steady_clock::time_point pressedAt;

}  // namespace

int toolBrush_onMouseLeftDown(float x, float y) {
  _trail trail("toolBrush_onMouseLeftDown");
  _layer* l = currentLayer();
  if (!l || pointerOverPanel()) return 1;
  const bool liquifying = liquifyAllowsHiddenLayer();
  // Several layers selected: the press is dropped with the pen.
  if (!liquifying && l->visible && !l->isFolder && !l->locked && doc[cd].bundle.slots.size() > 1) {
    wacom->penDown = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 1;
  }
  if (denyAction()) return 1;
  if (!liquifying && (l->isFolder || (l->visible && l->locked) || !l->visible)) return 1;
  if (!liquifying && mttool.denyStrong()) {
    wacom->penDown = 0;  // this press is dropped: the next one paints plain pixels
    return 1;
  }
  _canvas& c = doc[cd].canvas;
  if (c.zoomMotion) c.resetZoom();
  if (irf->brushResize) {
    irf->brushResize = 0;
    wnd[kWndBrush].dirty = 1;
  }
  framesAtPress = framesDrawn;
  pressedAt = std::chrono::steady_clock::now();
  strokePenDown(strokeParts(brush, currentBrush), tabletSample(x, y, 0));
  return 0;
}

// ======== Release ===================================================================

int toolBrush_onMouseLeftUp(float x, float y) {
  if (!strokePenUp(strokeParts(brush, currentBrush), x, y)) return 0;
  // Where the Shift line of the next stroke starts.
  const _point end = calPoint(x, y);
  shiftd.lastx = float(end.x), shiftd.lasty = float(end.y);
  return 1;
}

// ======== What a stroke tells ========================================================

namespace {

// A time-lapse frame for each stroke, taken after the stroke's last dabs
// reached the canvas textures (the upload would come later this turn).
void timelapseFrameAfterStroke(_DOCUMENT& d) {
  if (cd == 0) return;
  const int framesBefore = d.timelapse.frameCount;
  if (d.timelapse.recording && d.needUpload.load() && aftcor != 2) d.canvas.drawSubImage();
  if (d.timelapse.frameCount == framesBefore) d.timelapse.createImageAndSendToEncoder();
}

}  // namespace

void connectStroke() {
  // After an undo, a canvas-mixing brush may hold a colour the script never
  // recorded; a brush new to the script is kept as it starts the stroke.
  strokehooks.colourBeforeStroke = [] {
    if (!script) return;
    script->colorAfterCtrlz();
    script->keepBrushesAtPress();
  };
  strokehooks.holdTabletView = [](const _DOCUMENT& d) {
    const _tabletview now{d.canvas.scale, d.canvas.posx, d.canvas.posy, d.canvas.angle, d.mirrorView};
    if (wacomThread.doEnableNow(wacom && wacom->penInProximity, cd, script ? script->mode : 1, now))
      CalculateHerzWacom();
  };
  strokehooks.releaseTabletView = [] { wacomThread.endStroke(); };
  strokehooks.countStroke = [](_DOCUMENT& d) {
    globalstat.doMazok(&d.stat);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - pressedAt;
    strokeTimingLine(framesDrawn - framesAtPress, took.count());
  };
  strokehooks.timelapseFrame = timelapseFrameAfterStroke;
  strokehooks.showCanvas = render;
}

// ======== Outline ===================================================================

float outlineBrightness(float x, float y, float r) {
  const _DOCUMENT& d = doc[cd];
  double sum[3] = {};
  for (int k = 0; k < 36; k++) {
    const float a = float(k) * 10 * kPi / 180;
    const _rgba c = d.canvas.pickColorRgba(x + r * std::cos(a), y + r * std::sin(a));
    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
  }
  for (double& v : sum) v /= 36;
  if (d.isColorModeLAB()) return float(sum[0]);
  return float(0.299 * sum[0] + 0.587 * sum[1] + 0.114 * sum[2]);
}

void drawBrushOutline(float x, float y) {
  if (!brush || !wacom) return;
  const bool resizing = irf->brushResize != 0;
  if (wacom->penDown && tool != kToolSliderDrag && pointerOverPanel() && !opt.cursorFlag3 &&
      tool != kToolBrushResize && !resizing)
    return;
  if (denyAction() && tool != kToolBrushResize && tool != kToolSliderDrag && !resizing &&
      pointerOverPanel())
    return;
  if (tool != kToolBrush && tool != kToolBrushResize && tool != kToolSliderStepDown &&
      tool != kToolSliderStepUp && tool != kToolSliderDrag)
    return;
  if (cd == 0) return;
  const float z = doc[cd].canvas.scale;
  float r = z * brush->size.val * 0.5f;
  if (brush->tipKind == 2) r *= 0.707f;
  const bool dark = outlineBrightness(x, y, r) < 127;
  const float alpha = dark ? opt.outlineOpacity.val : 0.8f * opt.outlineOpacity.val;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glLineWidth(1);
  const float k = dark ? 1.0f : 0.0f;
  glColor4f(k, k, k, alpha);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < 100; i++) {
    const float a = float(i) * 2 * kPi / 100;
    glVertex2f(x + r * std::cos(a), y + r * std::sin(a));
  }
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_LINE_SMOOTH);
}

void drawBrushCircle(float x, float y) {
  drawBrushOutline(x, y);
}
