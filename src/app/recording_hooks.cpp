// The program's side of autosave and time-lapse recording: the idle test of
// the autosave clock, the off-screen capture of a time-lapse frame, and the
// start-up of both.
#include "app/recording_hooks.h"

#include "app/app_globals.h"
#include "app/frame_rendering.h"
#include "app/workspace_files.h"
#include "app/commands.h"
#include "colourcorrection/fraw.h"
#include "deform/liquify_seam.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "files/timelapse.h"
#include "filters/filter_activity.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "platform/gl_utils.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/window_placement.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "script/script_hooks.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/panels/timelapse/timelapse_panel.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

#include <GL/glew.h>

namespace {

// Supplies the callbacks that autosave, time-lapse video and script recording call back into the
// program with, and starts and stops those services. connectRecording installs the functions above
// it as hooks; from then on the services decide when a frame is captured, a document is restored
// or a script is saved. A capture draws the current document through the normal canvas pass into a
// texture, then reads the pixels into the recording's buffer. captureSide remembers the side of
// that texture between frames, so it is rebuilt only when the needed size changes.
uint32_t captureSide = 0;

// Borrows the live view, window size and GL state, and must put them back before returning, since
// the screen is drawn from the same variables. The caller's frameBuffer must already hold fw * fh
// * 3 bytes. Without a document, interface or canvas textures it returns and leaves the buffer as
// it was.
void captureCanvas(_timelapsevideo& r) {
  if (!doc || !irf || !doc[cd].canvas.textures) return;
  const int fw = r.frameWidth, fh = r.frameHeight;
  // The square texture has a side of 2048 for frames up to that size, else the next multiple of 4
  // above the longer side: 3001 gives 3000 + 4 = 3004, and 3000 also gives 3004.
  const uint32_t need = std::max(fw, fh) <= 2048 ? 2048 : uint32_t((std::max(fw, fh) & ~3) + 4);
  if (globvideo.captureTexture == 0 || captureSide != need) {
    myDeleteTexture(globvideo.captureTexture);
    glGenTextures(1, &globvideo.captureTexture);
    glBindTexture(GL_TEXTURE_2D, globvideo.captureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(need), GLsizei(need), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    captureSide = need;
  }
  glViewport(0, 0, fw, fh);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, fw, 0, fh, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho_ForRenderToTexture(0, 0, float(fw), float(fh));
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, globvideo.captureTexture, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // This colour also fills the bars beside a document whose shape differs from the frame.
  const _rgbaf bg = irf->themeColors[kThemeBGROUND];
  glClearColor(bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  _DOCUMENT& d = doc[cd];
  _canvas& c = d.canvas;
  // Saved because the frame must show the whole document upright and unmirrored, whatever the
  // user's pan, zoom and rotation.
  const float px = c.posx, py = c.posy, scale = c.scale, angle = c.angle;
  const uint8_t mirrored = d.mirrorView;
  c.posx = c.posy = 0;
  c.angle = 0;
  d.mirrorView = 0;
  const int W = c.width, H = c.height;
  // Fits the document inside the frame by the smaller ratio and centres it. A 1000 x 1000 document
  // in a 1920 x 1080 frame has ratios 1.92 and 1.08, so the scale is 1.08 and posx is 960 - 540 =
  // 420.
  if (globvideo.fixedSize || W != r.docWidth || H != r.docHeight) {
    const float sx = float(fw) / float(W), sy = float(fh) / float(H);
    if (sy > sx) {
      c.scale = sx;
      c.posy = float(fh) * 0.5f - float(H) * sx * 0.5f;
    } else {
      c.scale = sy;
      c.posx = float(fw) * 0.5f - float(W) * sy * 0.5f;
    }
  } else {
    // The document still has the size the recording was set up for, so the width ratio alone is
    // enough and both offsets stay 0.
    c.scale = float(fw) / float(r.docWidth);
  }
  // The canvas pass paints its surround over the window's size.
  const int ww = WindowWidth, wh = WindowHeight;
  WindowWidth = fw, WindowHeight = fh;
  renderCanvas();
  WindowWidth = ww, WindowHeight = wh;
  c.posx = px, c.posy = py, c.scale = scale, c.angle = angle;
  d.mirrorView = mirrored;

  // GL pads rows to 4 bytes by default. A width of 1922 needs 5766 bytes a row and would be padded
  // to 5768, slanting the image; widths divisible by 4 need no padding.
  if (fw % 4 != 0) glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, fw, fh, GL_RGB, GL_UNSIGNED_BYTE, r.frameBuffer.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 0);
  // Needs the real window size, so it comes after WindowWidth and WindowHeight are restored.
  glViewport(0, 0, WindowWidth, WindowHeight);
}

// Brings the screen in line with a document just restored: the current layer goes to its textures,
// an upload is requested, the dependent windows redraw and the File menu closes.
void restoredDocument() {
  _DOCUMENT& d = doc[cd];
  shad.copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
  d.needUpload.store(1);
  for (int w : {6, 9, 8, 37}) wnd[w].dirty = 1;
  wnd[kWndMenuFile].shown = 0;
}

// A script that a crash left in its autosave file: loaded, counted as not
// saved so that the Script panel asks before it is replaced, and shown in
// the panel.
bool recoverScript(const std::wstring& path) {
  // A failed load returns before the panel is touched.
  if (!script || !script->load(path)) return false;
  script->saved = false;
  // wndEnableDisable toggles, so calling it on a panel already shown would hide it.
  if (wnd && !wnd[kWndScript].shown) wndEnableDisable(kWndScript);
  if (wnd) wnd[kWndScript].dirty = 1;
  return true;
}

// Acts only for documents from 1 up to kDocumentCount - 1; index 0 is ignored. The document's
// recording flag chooses between stop and start.
void timelapseToggle() {
  if (!doc || cd <= 0 || cd >= kDocumentCount) return;
  if (doc[cd].timelapse.recording) _timelapsevideo::onStopButtonPress();
  else _timelapsevideo::onStartButtonPress();
}

void showJoinProgress() {
  _wnd& w = wnd[kWndJoinvideos];
  // A layout-only pass comes first, so that the window is laid out before its position is used to
  // show it. The flag must be cleared again or later draws would stay layout-only.
  w.layoutOnly = 1;
  drawObjects_Joinvideos(w);
  w.layoutOnly = 0;
  showMenuWnd(kWndJoinvideos, int(w.x), int(w.y));
}

void joinFinished() {
  wnd[kWndJoinvideos].shown = 0;
  wnd[kWndVideo].dirty = 1;
  // The video panel becomes active only if it is visible.
  if (irf && wnd[kWndVideo].shown) irf->activeWnd = kWndVideo;
}

}  // namespace

// Each condition is a veto, including a tool that differs from maintool and a pen that is down.
// Missing globals count as busy.
bool autosaveIdle() {
  if (!doc || !irf || !wacom) return false;
  const _DOCUMENT& d = doc[cd];
  // Liquify hides the panels and the layers and lends the brush: nothing
  // is saved while it runs.
  return !d.canvas.strokeActive.load() && !d.rebuildUnder && !irf->pointerCaptured && tool == maintool &&
         !d.cut.active && !wacom->penDown && !filterPreviewOpen() && !liquifyActive() &&
         !(fraw && fraw->running) && !cmd::textEditing();
}

void connectRecording() {
  globvideo.captureHook = captureCanvas;
  globvideo.showJoinProgress = showJoinProgress;
  globvideo.joinFinished = joinFinished;
  autosave.hooks.restored = restoredDocument;
  // Every five minutes: the window placement, then the workspace.
  autosave.hooks.saveWorkspace = [] {
    hwndplace.save();
    saveWorkSpace();
  };
  // The script hooks test the pointer when called, so script may still be null when they are
  // connected.
  autosave.hooks.scriptRecording = [] { return script && script->mode == 3; };
  autosave.hooks.saveScript = [](const std::wstring& path) { return script && script->save(path); };
  autosave.hooks.loadScript = recoverScript;
  // A finished recording is kept until the next one.
  scripthooks.autosave = [] { autosave.saveScriptFile(); };
}

// Options are loaded before automatic recording starts.
void startRecordingServices() {
  globvideo.loadVideoOpt();
  if (doc) doc[cd].timelapse.startAutorec();
}

// Every document slot is stopped before the encoder they share.
void stopRecordingServices() {
  if (doc)
    for (int i = 0; i < kDocumentCount; i++) doc[i].timelapse.Stop();
  globvideo.stopEncoder();
}

// ---- Commands ----

void cmd::timelapseToggle() { ::timelapseToggle(); }
