// The brush tool: a press appends a run to each active stroke engine (the
// double brush's partner first), a release finishes the run, and the idle
// turn draws the runs one after the other.
#include "app/brush_tool.h"

#include <atomic>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/liquify_slots.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tablet_thread.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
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
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

#include <GL/gl.h>

namespace {

constexpr float kPi = 3.14159265358979f;

// The engines a stroke uses: the partner (1) only with a double brush.
bool partnerActive() {
  return brush && brush->doubleOn && brush->partner >= 0 && size_t(brush->partner) < brushf.size();
}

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

bool denyAction() {
  const _layer* l = doc ? currentLayer() : nullptr;
  if (l && liquifyAllowsHiddenLayer()) return false;
  return !l || l->locked || !l->visible;
}

// ======== Press =====================================================================

int toolBrush_onMouseLeftDown(float x, float y) {
  _trail trail("toolBrush_onMouseLeftDown");
  _layer* l = currentLayer();
  if (!l || denyAction()) return 1;
  const float s = brush->stab.strength.val;
  const bool liquifying = liquifyAllowsHiddenLayer();
  if (pointerOverPanel() || (!liquifying && (l->isFolder || (l->visible && l->locked) || !l->visible))) return 1;
  if (!liquifying && mttool.denyStrong()) {
    wacom->penDown = 0;  // this press is dropped: the next one paints plain pixels
    return 1;
  }
  if (!liquifying && l->visible && doc[cd].bundle.slots.size() > 1) {
    wacom->penDown = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 1;
  }
  _canvas& c = doc[cd].canvas;
  if (c.zoomMotion) c.resetZoom();
  if (irf->brushResize) {
    irf->brushResize = 0;
    wnd[kWndBrush].dirty = 1;
  }
  brush->stab.followFactor = std::pow(1 - s, 1.5f);
  // After an undo, a canvas-mixing brush may hold a colour the script never recorded.
  if (script) script->colorAfterCtrlz();
  // The GPU brush's wet state starts clean, but for the dirt it keeps.
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  shad.putDirty();

  {
    // A tablet read on its own thread converts this stroke's points through
    // the view as it is now.
    const _DOCUMENT& d = doc[cd];
    const _tabletview now{d.canvas.scale, d.canvas.posx, d.canvas.posy, d.canvas.angle, d.mirrorView};
    if (wacomThread.doEnableNow(wacom && wacom->penInProximity, cd, script ? script->mode : 1, now))
      CalculateHerzWacom();
  }
  _point press = calPoint(x, y);
  // With the magnet the stroke starts on the ruler's anchor.
  const _ruler& ruler = doc[cd].ruler;
  if (ruler.active && doc[cd].guides.magnet) press.x = ruler.startx, press.y = ruler.starty;
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !partnerActive()) continue;
    cm = v;
    _mazok& m = mazok[v];
    m.penDown.store(1);
    m.resetStabTimers();
    doc[cd].canvas.strokeActive.store(1);
    m.mazp_onMouseDown();
    const int r = m.mazp_getMn();
    _mazpoints& run = m.runs[size_t(r)];
    if (run.points.empty()) run.points.resize(100);
    run.points[0] = press;
    run.points[0].seed = std::rand();
    run.lastIndex = 0;
    if (r == 0) {
      if (v == 0) {
        // The GPU blur textures start the stroke afresh, or with the dirt the
        // brush keeps.
        shad.prepareBlur();
        dilurfl = directMixing();
        seedDirectMixing();
      }
      m.publishRun0();
    }
  }
  cm = 0;
  return 0;
}

// ======== Release ===================================================================

int toolBrush_onMouseLeftUp(float x, float y) {
  _stabilizer& st = brush->stab;
  const float delay = st.releaseDelay.val;
  if (delay > 0 && delay / 5 > st.releaseTimer && mazok[0].penDown.load() && mazok[0].curRun == 0) {
    st.releasing = 1;
    wacom->penDown = 1;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 0;
  }
  st.releaseTimer = 0;
  st.releasing = 0;
  {
    // Where the Shift line of the next stroke starts.
    const _point end = calPoint(x, y);
    shiftd.lastx = float(end.x), shiftd.lasty = float(end.y);
  }
  wacom->penDown = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !partnerActive()) continue;
    _mazok& m = mazok[v];
    if (!m.penDown.load()) continue;
    const int index = v == 1 ? brush->partner : currentBrush;
    m.penDown.store(0);
    m.mazp_beforeStab();
    m.lastPoint(x, y, index);
    m.mazp_afterStab();
    if (!m.runs.empty()) m.runs[size_t(m.curRun)].peakPressure = wacom->strokeWord;
    wacom->setStrokeWord(0);
  }
  return 1;
}

// ======== Next run ==================================================================

void mazok_mazp_onEndMazok() {
  const bool queued = mazok[0].runs.size() > 1;
  mazok[0].mazp_onEndMazok();
  if (partnerActive() || mazok[1].runs.size() > 0) mazok[1].mazp_onEndMazok();
  if (!queued) return;
  // The merge cleared the stroke textures; the queued run mixes with the
  // layer as it is now.
  seedDirectMixing();
  doc[cd].canvas.strokeActive.store(1);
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
