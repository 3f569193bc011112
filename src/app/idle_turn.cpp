// The idle turn: once per turn of the event loop it advances the clocks,
// runs the periodic work, steps the two stroke engines (the double brush's
// partner first) and, when the frame pacing allows, draws and presents a
// frame. Painting is sampled once per turn, frames at most about refreshrate
// times a second, so strokes step far more often than frames are drawn.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "app/aids_slots.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/deferred_hotkeys.h"
#include "app/colour_correction_slots.h"
#include "app/documents.h"
#include "app/fast_export_slots.h"
#include "app/frame_rendering.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "app/selection_command_slots.h"
#include "app/spine.h"
#include "brush/brush_globals.h"
#include "deform/liquify.h"
#include "document/usage_stats.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/key_state.h"
#include "foundation/key_ids.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tablet_thread.h"
#include "foundation/trycatch.h"
#include "foundation/background_save.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/clone_source.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "library/background_loader.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "stroke/mshaders.h"
#include "stroke/single_dab.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/tooltips.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/ui_globals.h"
#include "ui/redraw.h"
#include "ui/splash.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"
#include "panels/mixer/mixing_pad.h"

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
  return std::max(0.0, 1.0 / kRestFrameRate - timer[0]);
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
  if (wnd)
    for (int i = 0; i < kWindowCount; ++i)
      if (wnd[i].shown && wnd[i].dirty) return false;
  return true;
}

namespace {

// The number of pen-down runs queued behind the one being drawn.
int runIndex(const _mazok& m) { return m.runs.empty() ? 0 : int(m.runs.size()) - 1; }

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

// The first pass of an after-correction stroke is done: the engines draw the
// same points again, now with the stroke's whole length known.
void afterCorrectionRestart() {
  _mazok& m = mazok[cm];
  m.strokeRange(-1);
  mazok[0].pointsDrawn = mazok[1].pointsDrawn = 0;
  m.mlayerToClayer();
  // The redraw starts with the dirt the first pass left, and clean otherwise.
  shad.getDirty(5);
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  shad.prepareBlur();
  shad.putDirty();
  seedDirectMixing();
  aftcor = 2;
}

// Ends the run the active engine has drawn. False when the turn must end
// without a frame.
bool endOfRun() {
  _mazok& m = mazok[cm];
  if (runIndex(mazok[0]) == 0) {
    wacom->setStopRequest(1);
    wacomThread.endStroke();  // later points read the document's own view
  }
  ifNothingDraw_cm0();
  if (aftcor == 1) {
    afterCorrectionRestart();
    return false;
  }
  script->addRecord(kActionStroke);
  for (_mazok& e : mazok) e.resetAfterStroke();
  _DOCUMENT& d = doc[cd];
  if (runIndex(mazok[0]) == 0) d.canvas.strokeActive.store(0);
  m.mlayerToClayer();
  // A dirty brush keeps the colour its GPU mixing ended with.
  shad.getDirty(2);
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  globalstat.doMazok(cd >= 0 && cd < kDocumentCount ? &doc[cd].stat : nullptr);
  // The next upload check uploads at once.
  d.canvas.strokeopt.skipCount = 10000;
  // A run queued behind this stroke starts its blur afresh.
  shad.prepareBlur();
  if (aftcor == 2) {
    aftcor = 1;
    render();
  }
  wacom->setStrokeWord(0);
  mazok_mazp_onEndMazok();
  if (aftcor == 1 && cd == 1) d.canvas.drawSubImage();
  if (m.pointsDrawn < m.pointsReady) m.startDraw();
  return true;
}

// Steps both engines; false when the turn must end without a frame.
bool stepStrokes() {
  _brush& current = brushf[size_t(currentBrush)];
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !(current.doubleOn && current.partner >= 0 &&
                    size_t(current.partner) < brushf.size()))
      continue;
    cm = v;
    brush = v == 1 ? &brushf[size_t(current.partner)] : &current;
    brform = brush->formIndex >= 0 && brush->formIndex < numberOfBrforms &&
                     size_t(brush->formIndex) < brformf.size()
                 ? &brformf[size_t(brush->formIndex)]
                 : nullptr;
    _mazok& e = mazok[v];
    if (e.penDown.load() && e.pointsDrawn >= 0 && (aftcor != 2 || runIndex(e) != 0)) {
      e.frameTime = FPSherz;
      e.mazp_beforeStab();
      e.stabilizer2(mousex, mousey, v == 1 ? current.partner : currentBrush);
      e.mazp_afterStab();
    }
    e.pointsReady = e.pointsPublished.load();

    const bool dot = ifNothingDraw_cm1();
    _mazok& m = mazok[cm];
    // A tap followed at once by the next pen-down still draws one dab.
    if (cm == 0 && runIndex(m) > 0 && !m.runs.empty() && m.runs[0].lastIndex <= 1) {
      _mazpoints& first = m.runs[0];
      if (first.points.size() < 3) first.points.resize(3);
      first.points[1] = first.points[2] = first.points[0];
      first.lastIndex = 2;
      m.publishRun0();
      m.pointsReady = m.pointsPublished.load();
    }
    const bool released = !m.penDown.load() || runIndex(m) > 0;
    const bool due = int32_t(m.pointsDrawn) >= int32_t(m.pointsReady) - 2 &&
                     (dot || (released && m.pointsDrawn != 0 && cm == 0));
    if (!due) {
      if (m.pointsDrawn < m.pointsReady) {
        try {
          m.startDraw();
        } catch (...) {
          mtry.myCatch("startDraw");
          return false;
        }
      }
      continue;
    }
    if (!endOfRun()) return false;
    // A time-lapse frame for each stroke, taken after the stroke's last dabs
    // reached the canvas textures (the upload would come later this turn).
    if (cd != 0) {
      _DOCUMENT& d = doc[cd];
      const int framesBefore = d.timelapse.frameCount;
      if (d.timelapse.recording && d.needUpload.load() && aftcor != 2) d.canvas.drawSubImage();
      if (d.timelapse.frameCount == framesBefore) d.timelapse.createImageAndSendToEncoder();
    }
  }
  return true;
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
    if (!stepStrokes()) return;
    // The mixing pad: its stroke's end, and its colour family.
    if (mixingpad::strokeEnded()) mixingpad::calcAutoUndo();
    if (mixingpad::mixer.onMixer) markWndDirty(kWndPalette);
    mixingpad::calcTimer(float(FPSherz));
    // Keys pressed while the last stroke was being finished.
    runDeferredHotkeys();
    brush = &brushf[size_t(currentBrush)];
    cm = 0;
    _DOCUMENT& d = doc[cd];
    d.ctrlz.deleteBufSlow();
    d.solo.calcOnChangeLayerIso(false);
    if (d.rebuildUnder) {
      d.needUpload.store(0);
      d.splitUnderLayer();
    }
    if (d.needUpload.load() && aftcor != 2 && d.canvas.strokeopt.needToDrawSubImage())
      d.canvas.drawSubImage();
    myclone.renderPreview();
  } catch (...) {
    mtry.myCatch("ERROR");
    return;
  }
  if (!frameDue(timer[0], refreshrate, doc[cd].canvas.zoomMotion, opt.swapThread,
                mthr.swapRequest.load()))
    return;
  restingNow = resting();
  if (!restFrameDue(restingNow, timer[0])) return;
  if (inputFirst(strokeSamplesEachMove() && dpy && XEventsQueued(dpy, QueuedAlready) > 0, timer[0]))
    return;
  drawFrame();
}
