// The idle turn: once per turn of the event loop it advances the clocks,
// runs the periodic work, steps the two stroke engines (the double brush's
// partner first) and, when the frame pacing allows, draws and presents a
// frame. Painting is sampled once per turn, frames at most about refreshrate
// times a second, so strokes step far more often than frames are drawn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "app/aids_slots.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/colour_correction_slots.h"
#include "app/deferred_hotkeys.h"
#include "app/documents.h"
#include "app/fast_export_slots.h"
#include "app/frame_rendering.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "app/recording_hooks.h"
#include "app/selection_command_slots.h"
#include "app/spine.h"
#include "app/test_faults.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "deform/liquify.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/usage_stats.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/options.h"
#include "foundation/tablet_thread.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "library/background_loader.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "panels/mixer/mixing_pad.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/clone_source.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/single_dab.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_life.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/recent_brush_strip.h"
#include "ui/redraw.h"
#include "ui/splash.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

bool frameDue(double frameClock, float refreshRate, int zoomMotion, bool swapThread,
              int swapRequest) {
  // The swap thread has not presented the previous frame yet.
  if (swapThread && swapRequest) return false;
  if (zoomMotion != 0) return true;
  return refreshRate > 0 && frameClock > 1.002 / double(refreshRate);
}

namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double lastInputAt = secondsNow();
bool restingNow = false;
bool restAnimates = true;
bool tipShownInFrame = false;  // whether the last frame drew a tip
// The canvas's textures took a change that no frame has shown yet. The
// upload clears the document's flag, and a slow upload can outlast the
// pause after which the program rests: a hot key that switches the
// display, or a merge that ends after the input went quiet, would wait for
// the next input to be seen.
bool canvasOwed = false;

}  // namespace

void noteInput() {
  lastInputAt = secondsNow();
  restingNow = false;
}

bool restFrameDue(bool rest, double frameClock) {
  return !rest || frameClock >= 1.0 / kRestFrameRate;
}

double restWaitSeconds() {
  if (!restingNow) return 0;
  if (!restAnimates) return std::min(kRestTurnSeconds, tooltips.secondsToNextChange());
  return std::max(0.0, 1.0 / kRestFrameRate - timer[0]);
}

namespace {

// The menu bar is marked for redrawing once a second. At rest it is drawn
// into its texture only; a frame follows when what it shows changed (owed
// until one is drawn).
std::vector<uint8_t> menuBarSeen;
bool menuBarOwed = false;

bool menuBarChangedAtRest() {
  _wnd& bar = wnd[kWndTopMenu];
  if (!bar.shown || !bar.dirty) return menuBarOwed;
  bar.draw();
  const uint32_t tex = bar.targetTexture();
  if (!tex || bar.texW <= 0 || bar.texH <= 0) return true;
  std::vector<uint8_t> now(size_t(bar.texW) * size_t(bar.texH) * 4);
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, now.data());
  if (now != menuBarSeen) menuBarOwed = true;
  menuBarSeen.swap(now);
  return menuBarOwed;
}

}  // namespace

bool restAnimationRuns() {
  if (selectionOutlineShown()) return true;
  for (const _glowslot& g : glow.slots) {
    if (!g.active) continue;
    const bool over = mousex > g.x && mousex < g.x + g.w && mousey > g.y && mousey < g.y + g.h;
    if (!over || g.alpha < g.peak) return true;  // fading out, or still in
  }
  if (wnd)
    for (int i = 0; i < kWindowCount; ++i)
      if (wnd[i].shown && wnd[i].animating) return true;
  // A tip shows once the pointer has rested on its widget a while, and hides
  // after a while more.
  if (tooltips.showing() != tipShownInFrame) return true;
  if (irf && (irf->waitpress.armed || irf->waitpress.indicator)) return true;
  if (doc && cd >= 0 && cd < kDocumentCount) {
    const _DOCUMENT& d = doc[cd];
    if (d.layers && d.currentLayer >= 0 && d.currentLayer < kLayerSlots && d.layers[d.currentLayer].isText &&
        d.layers[d.currentLayer].text.editing)
      return true;
  }
  if (mthr.saver.busy.load()) return true;
  return autosave.callCount <= _autosave::kRecoveryFrame;
}

bool strokeSamplesEachMove() { return mazok[0].penDown.load() && !liq.active; }

bool inputFirst(bool movesWait, double frameClock) {
  return movesWait && frameClock < kInputFirstSeconds;
}

bool resting() {
  if (secondsNow() - lastInputAt < kRestAfterSeconds) return false;
  if (loading.active || closealldocs.active) return false;
  if ((wacom && wacom->penDown) || keyb.anyKeyHeld()) return false;
  for (const _mazok& m : mazok)
    if (m.penDown.load() || m.pointsDrawn < m.pointsReady) return false;
  if (!doc) return false;
  const _DOCUMENT& d = doc[cd];
  if (d.canvas.strokeActive.load() || d.canvas.zoomMotion != 0) return false;
  // Work that goes on over several turns: the underlayer's rebuild, the
  // canvas upload, keys kept for a stroke's end, a playing script, the
  // library's loader.
  if (d.rebuildUnder || d.needUpload.load() || deferredHotkeyCount() > 0) return false;
  if (script && script->mode == 0) return false;
  if (bgloader.running.load()) return false;
  // A window that changed since the last frame is drawn at the full pace.
  // (The menu bar's once-a-second redraw is looked at by the turn itself.)
  if (wnd)
    for (int i = 0; i < kWindowCount; ++i)
      if (i != kWndTopMenu && wnd[i].shown && wnd[i].dirty) return false;
  return true;
}

namespace {

// The usage counters advance; the statistics window shows the new times
// once a second.
void usageStatisticsTurn() {
  _docstat* open[kDocumentCount] = {};
  for (int i = 0; i < kDocumentCount; i++)
    if (doc[i].isOpen()) open[i] = &doc[i].stat;
  _docstat* working = cd >= 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd].stat : nullptr;
  if (globalstat.calcTimer(FPSherz, open, kDocumentCount, working)) wnd[kWndStatistic].dirty = 1;
}

}  // namespace

float brushResizeStep(double seconds) {
  const double v = opt.viewSmooth.val;
  return float(1 + seconds * ((v * v * 2 - 0.5) * 4 + 3));
}

namespace {

void periodicWork() {
  bgloader.makeTexturesGl();
  bgloader.loadingTime += float(FPSherz);
  for (int i = 0; i < kWindowCount; i++) wnd[i].animClock += float(100 * FPSherz);
  irf->waitpress.held += float(2 * FPSherz);
  irf->smartmove.move(0);
  if (brush->calcReleaseDelay()) onMouseLeftUp(mousex, mousey);
  irf->calcCursorAnimTimer();
  holdkeys.calculate();
  calcSheetsBtns();
  calcAutoFoldsColors();
  cobton.convertOldBrushToNew();
  // A reset of many brushes takes one brush a turn; Escape held stops it.
  if (brtool.resetStep != -1 && keystate.keys[kKeyEsc]) brtool.resetAllBr_onEsc();
  brtool.calcResetAllBrushes();
  _DOCUMENT& d = doc[cd];
  const double z = opt.zoomSmooth.val;
  d.canvas.zoomStep = float(1 + FPSherz * ((z - 0.5) * 4 + 2.5));
  d.canvas.resizeStep = brushResizeStep(FPSherz);
  if (tool == kToolSliderStepDown) {
    keyb.polzunProp_minus();
    if (tool == kToolSliderStepUp) keyb.polzunProp_plus();
  } else if (tool == kToolSliderStepUp) {
    keyb.polzunProp_plus();
  }
  if (d.canvas.zoomMotion == 1) d.canvas.canvasZoomIn(true);
  if (d.canvas.zoomMotion == 2) d.canvas.canvasZoomOut(true);
  static int32_t resizeBefore = 0;
  const bool held = resizeBefore != 0;
  resizeBefore = irf->brushResize;
  if (held && irf->brushResize == 1) brush->sizeChange(d.canvas.resizeStep, false);
  if (held && irf->brushResize == 2) brush->sizeChange(2 - d.canvas.resizeStep, false);
  selectionToolsIdle(FPSherz);
  usageStatisticsTurn();
  if (d.layers && d.currentLayer >= 0 && d.currentLayer < kLayerSlots)
    d.layers[d.currentLayer].text.calculateTimer(FPSherz);
  colourCorrectionTick();
}

void drawFrame() {
  try {
    render();
  } catch (...) {
    mtry.myCatch("render");
  }
  if (tool != kToolQuickOverview) {
    try {
      irf->drawWnds();
    } catch (...) {
      mtry.myCatch("drawWnds");
    }
  }
  try {
    renderAfter();
  } catch (...) {
    mtry.myCatch("render");
  }
  timer[0] = 0;
  tipShownInFrame = tooltips.showing();
  menuBarOwed = false;
  canvasOwed = false;
  CalculateFrameRate();
  framesDrawn++;
  if (opt.swapThread) {
    glFinish();
    mthr.swapRequest.store(1);  // sequentially consistent: a full fence
  } else {
    mySwapBuffers();
  }
  if (framesDrawn == 1) startupTimingLine("first frame");
}

}  // namespace

void MyIdle() {
  mtry.trail = "\n Idle:";
  try {
    CalculateHerz();
    timer[0] += FPSherz;
    timer[3] += FPSherz;
    timer[7] += FPSherz;
    tooltips.calculateTimer();
    periodicWork();
    raiseRequestedFault();
    quickExportIdle();
    // A background save that finished hands its outcome over here.
    mthr.saver.poll();
    closealldocs.calculate();
    globvideo.calcJoinThreadEnd();
    if (!doc) return;  // the last document closed and the program ended
    aidsIdleTurn();
    shad.cheackSupportFunc();
    // A playing script hands over one action per turn.
    if (script && script->mode == 0) script->play();
    {
      // The strokes take the pointer's sample of this turn and draw.
      const _strokeparts stroke = strokeParts(&brushf[size_t(currentBrush)], currentBrush);
      strokePoint(stroke, tabletSample(mousex, mousey, FPSherz));
      if (!strokeTurn(stroke)) return;
    }
    // The mixing pad: its stroke's end, and its colour family.
    if (mixingpad::strokeEnded()) mixingpad::calcAutoUndo();
    if (mixingpad::mixer.onMixer) markWndDirty(kWndPalette);
    mixingpad::calcTimer(float(FPSherz));
    // Keys pressed while the last stroke was being finished.
    runDeferredHotkeys();
    // The main brush paints again; the tip form stays as the turn left it.
    selectEngine(0, &brushf[size_t(currentBrush)], brform);
    _DOCUMENT& d = doc[cd];
    d.ctrlz.deleteBufSlow();
    d.solo.calcOnChangeLayerIso(false);
    if (d.rebuildUnder) {
      d.needUpload.store(0);
      d.splitUnderLayer();
    }
    if (d.needUpload.load() && aftcor != 2 && d.canvas.strokeopt.needToDrawSubImage()) {
      d.canvas.drawSubImage();
      canvasOwed = true;
    }
    myclone.renderPreview();
  } catch (...) {
    mtry.myCatch("ERROR");
    return;
  }
  if (!frameDue(timer[0], refreshrate, doc[cd].canvas.zoomMotion, opt.swapThread,
                mthr.swapRequest.load()))
    return;
  // A stroke's brush joins the recent strip when the stroke is merged, often
  // after the input has gone quiet: the panel is marked before the turn asks
  // whether it rests, since at rest no frame would come to notice it.
  recentStrip.markIfChanged();
  restingNow = resting();
  restAnimates = !restingNow || restAnimationRuns();
  if (restingNow && wnd && menuBarChangedAtRest()) restAnimates = true;
  if (canvasOwed) restAnimates = true;
  if (!restAnimates) {
    // Nothing to show: the turn's clocks run on without a frame.
    autosave.calculate(autosaveIdle());
    return;
  }
  if (!restFrameDue(restingNow, timer[0])) return;
  if (inputFirst(strokeSamplesEachMove() && dpy && XEventsQueued(dpy, QueuedAlready) > 0, timer[0]))
    return;
  drawFrame();
}
