// The start-up in six stages, one per turn of the event loop, so that the
// splash and its progress bar are drawn while forms, textures and the
// interface load. Stage 0 runs straight from main, before the loop.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>

#include "app/aids_slots.h"
#include "app/brush_tool.h"
#include "app/colour_correction_slots.h"
#include "app/geometry_slots.h"
#include "app/liquify_slots.h"
#include "app/app_globals.h"
#include "app/documents.h"
#include "app/canvas_slots.h"
#include "app/file_commands.h"
#include "app/colour_slots.h"
#include "app/fast_export_slots.h"
#include "app/frame_rendering.h"
#include "app/keyboard.h"
#include "app/recording_hooks.h"
#include "app/selection_command_slots.h"
#include "app/spine.h"
#include "app/window_kinds.h"
#include "app/workspace_files.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/usage_stats.h"
#include "document/anim_frames.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/recent_files.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/stopwatch.h"
#include "foundation/tablet_thread.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "library/gradient_library.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_table.h"
#include "brush/textures.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "platform/message_boxes.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/icon_names.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "platform/window_placement.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/clone_source.h"
#include "stroke/mshaders.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "script/script_hooks.h"
#include "app/commands.h"
#include "app/hook_check.h"
#include "app/keyboard_internal.h"
#include "app/menu_bar.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/splash.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

void (*spineExit)(int status) = std::exit;

namespace {

// What script playback runs of the interface.
void fillScriptHooks() {
  scripthooks.brushChange = cmd::brushChange;
  scripthooks.colorDop = [](int r, int g, int b) { colorDop(uint8_t(r), uint8_t(g), uint8_t(b)); };
  scripthooks.newDoc = [](int width, int height) { return newDocumentOfSize(width, height, L"Untitled"); };
  scripthooks.showCorrectionCurves = ccwin::loadCurveEditors;
  // After playback the pointer is the interface's, over the Script panel.
  scripthooks.afterPlayback = [] {
    tool = kToolInterface;
    if (irf) irf->activeWnd = kWndScript;
    keybint::showCursor(0);
  };
  scripthooks.dabToggle = [] { return brushAntialiasing != 0; };
  // The tool options bar shows the toggle.
  scripthooks.setDabToggle = [](bool on) {
    brushAntialiasing = on ? 1 : 0;
    if (wnd) wnd[kWndUp].dirty = 1;
  };
}

void completeFirstFrameItems();

// What the error handler repairs and saves with when a step fails.
void fillErrorRepairs() {
  // Failing windows would fail again every frame: none is drawn again.
  mtryslots.repairDrawWnds = [] {
    if (wnd)
      for (int i = 0; i < kWindowCount; i++) wnd[i].dirty = 0;
  };
  mtryslots.saveAsFile = saveAsForRescue;
  mtryslots.exitProcess = [](int status) { spineExit(status); };
}

constexpr int kBrushListSize = 10;
constexpr _rgbaf kStartColour{255, 90, 0, 255};

}  // namespace

void connectProgram() {
  fillScriptHooks();
  fillErrorRepairs();
  connectTooltips();
  connectColourSlots();
  connectCanvasSlots();
  connectFastExport();
  connectSelectionCommands();
  connectAidsSlots();
  connectDirectCanvas();
  connectColourCorrection();
  connectLiquify();
  connectWorkspace();
  connectRecording();
  connectRecentFiles();
  connectStroke();
  bgloader.hooks.firstFrame = completeFirstFrameItems;
  registerWindowKinds();
}

namespace {

void stage0() {
  std::srand(unsigned(std::time(nullptr)));
  MyTimer.start();
  GETProfilePath();
  createCorvendaleDefaults();
  createDefaultLanguageFile();
  // The library's pictures are decoded behind the first frame.
  bgloader.deferDecoding = 1;
  FPSherz = 0;
  aftcor = 0;
  maincolor = kStartColour;
  cd = 0;
  cm = 0;
  numberOfBrushes = 0;
  numberOfBrforms = 0;
  currentBrush = 0;
  tool = kToolBrush;
  getDisplayHerz();
  myGlInit();
  opt.loadOptions();
  // GPU painting follows the preference; the engine stays off when its
  // programs did not load, and on a renderer that draws in software.
  shad.checkRenderer();
  shad.init();
  shirf.init();
  if (opt.multiThread) mthr.startLiveThreads();
  mtry.addToStrLabel("Glut init OK");
  wacom = new _wacom;
  keyb = _keyboard();
  irf = new _INTERFACE;
  mtry.addToStrLabel("Creatwindow OK");
  loading.loadZastavka();
  mtry.addToStrLabel("Show window OK");
}

void stage1() {
  loadLoc();
  mtry.addToStrLabel("Load loc OK");
  prepareGroupicons();
  mtry.addToStrLabel("Prepare Groupicons OK");
  prepareBrforms();
}

void stage2() {
  prepareBfpacks();
  mtry.addToStrLabel("Prepare Brforms OK");
  prepareTextures();
  mtry.addToStrLabel("Prepare Textures OK");
  prepareGradients();
  mtry.addToStrLabel("Prepare Gradients OK");
}

void stage3() {
  // Exactly ten entries, whatever the library held: the entries beyond ten
  // release their buffers before they go.
  for (size_t i = kBrushListSize; i < brushf.size(); i++) brushf[i].destructor();
  brushf.resize(kBrushListSize);
  brush = &brushf[0];
  brush->init();
  brush->savePending = 1;
  mtry.addToStrLabel("Brush init OK");

  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; i++) doc[i].docIndex = i;
  mtry.addToStrLabel("Doc create OK");
  wnd = new _wnd[kWindowCount];
  for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i;
  mtry.addToStrLabel("wnds create OK");
  previewlayer = new _layer;
  script = new _script;

  cd = 1;
  if (!canvpres.loadPresetsList()) canvpres.savePresetsList();
  canvpres.selected = canvpres.defaultIndex;
  int width = 0, height = 0;
  canvpres.getDefaultWH(width, height);
  doc[1].init(width, height, 1);
  shad.docInit();
  doc[1].modified = 1;
  mtry.addToStrLabel("DOC init OK");
  doc[1].refresh();
  prepareBrprev();
  mtry.addToStrLabel("prepare Brprev OK");
  wacom->init();
  mtry.addToStrLabel("wacom init OK");
  keyb.init();
  connectProgram();
  mtry.addToStrLabel("keyb init OK");
  irf->init();
  mtry.addToStrLabel("irf init OK");
  mttool.init();  // the font catalogue
  mtry.addToStrLabel("text init OK");
  blendmode.store(0);  // sequentially consistent: the fence before any worker reads it
  for (double& t : timer) t = 0;
}

void stage4() {
  // The workspace begins with the brush library, then its layout and the
  // keyboard preset it names.
  loadBrushes();
  {
    // Until the workspace remembers the current brush, painting starts with
    // the first brush of the first category, as the brush panel shows them.
    const int group = brgroups.findIdByArrange(0);
    const int first = group >= 0 ? findBrushByArrange(0, group) : -1;
    if (group >= 0) currentGroup = group;
    pointCurrentBrushAt(first >= 0 ? first : 0);
  }
  // The clone source starts at the canvas centre; the workspace then gives
  // back the source kind the artist chose.
  myclone.reset();
  // The layout of the current workspace, and the key preset it names.
  {
    const int chosen = currentBrush;
    loadWorkSpace();
    if (currentBrush != chosen) pointCurrentBrushAt(currentBrush);
  }
  keyb.loadKeybPreset();
  // The colour library: the user's, else the installed default one.
  collib.load(0);
  loadQuickExportSettings();
  animsteps.Load();
  mtry.addToStrLabel("Load workspace OK");
  brform = size_t(brush->formIndex) < brformf.size() && brush->formIndex < numberOfBrforms
               ? &brformf[size_t(brush->formIndex)]
               : nullptr;
  setBrushColor(float(int(maincolor.r)), float(int(maincolor.g)), float(int(maincolor.b)));
  _DOCUMENT& d = doc[cd];
  if (d.layers) d.layers[d.currentLayer].makePreviewTexture();
  disableVsync();
  hwndplace.load();
  recentN.init();
  // The loaded placements may hold an old height for the menu bar; its own
  // layout sets the real one, which the canvas is centred below.
  wnd[kWndTopMenu].getWidthHeight();
  d.canvas.centerCanvas100();
}

// What the first frame shows of the library besides the current brush, made
// ready before the loader thread starts: the default new-document paper
// texture, the fill tool's texture, the tip forms of the open custom
// panels' brush buttons and the brush cells the Brushes panel shows (with
// their tip forms).
void completeFirstFrameItems() {
  // The paper texture a new document gets from the default preset.
  const _canvaspresetslist preset = canvpres.getDefaultList();
  if (preset.docset.tex.enabled)
    for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i)
      if (texturef[size_t(i)].name == preset.texName) {
        bgloader.completeTexture(i);
        break;
      }
  if (maintool == kToolFill && irf && irf->currentTexture >= 0 && irf->currentTexture < numberOfTextures)
    bgloader.completeTexture(irf->currentTexture);
  if (!wnd) return;
  // The tip forms of the brushes the open custom panels show as buttons.
  for (int id : kCustomPanels) {
    const _custompanel* c = customPanel(id);
    if (!c || !wnd[id].shown) continue;
    const size_t end = std::min(wnd[id].buttons.size(), size_t(kCustomButtonSlots + kCustomBrushButtons));
    for (size_t i = kCustomButtonSlots; i < end; ++i) {
      const int b = c->copySource[i];
      if (!wnd[id].buttons[i].visible || b < 0 || b >= numberOfBrushes || b >= int(brushf.size())) continue;
      if (brushf[size_t(b)].tipKind == 2) bgloader.completeBrform(brushf[size_t(b)].formIndex);
    }
  }
  if (!wnd[kWndBrushes].shown) return;
  const _wndrow& row = wndRow(kWndBrushes);
  if (!row.draw) return;
  // A pass that only places the cells gives each its place in the list.
  const bool saved = notRealDrawFl;
  notRealDrawFl = true;
  row.draw(wnd[kWndBrushes]);
  notRealDrawFl = saved;
  const _sheet& list = brushesPanelList();
  for (int k = 0; k < list.brushItemCount; ++k) {
    const _itembrush& it = list.brushItems[k];
    const int b = it.index;
    if (b < 0 || b >= numberOfBrushes || b >= int(brushf.size()) || brushf[size_t(b)].group != currentGroup) continue;
    if (it.y + it.height <= 0 || it.y >= list.height) continue;
    bgloader.completePreview(b);
    if (brushf[size_t(b)].tipKind == 2) bgloader.completeBrform(brushf[size_t(b)].formIndex);
  }
}

void stage5() {
  brush->genVors();
  brush->makeCircleFade();
  if (!brush->previewTexture) brush->makeBrushPreviewBlack(true);
  // Brushes that follow the global stabiliser take its settings as the
  // preferences left them.
  stabglob.confirmGlobStabilizerToAllBrushes();
  irf->marg_refreshAllMargs();
  for (int i = 0; i < int(std::size(kIconNames)); ++i)
    if (std::string_view(kIconNames[i]) == "loading") bgloader.spinnerIcon = i;
  bgloader.Start();
  mtry.addToStrLabel("MAIN OK");
  startDocset();
  startRecordingServices();
  globalstat.load();
  wacomThread.runThread(wacom && wacom->threadedInput, [] { wacom->getPackets_THREAD(); });
  // Every part is up: a hook still empty is a command that would do nothing.
  if (const char* empty = firstEmptyHook())
    std::fprintf(stderr, "Corvendale: %s is not connected to the program\n", empty);
}

// The work of each stage and the progress it adds; the bar is full at 7.
struct _stage {
  void (*run)();
  double progress;
};
constexpr _stage kStages[] = {
    {stage0, 1}, {stage1, 1}, {stage2, 2}, {stage3, 1}, {stage4, 2}, {stage5, 1},
};
constexpr int kStageCount = int(sizeof kStages / sizeof kStages[0]);

}  // namespace

// ---- Start-up timing ---------------------------------------------------------------

namespace {

bool timingAsked() {
  static const bool asked = [] {
    const char* v = std::getenv("CORVENDALE_TIMING");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return asked;
}

// Milliseconds since the process started: its start time in clock ticks
// since boot (field 22 of /proc/self/stat) against the boot clock, so the
// loader and the window's creation before main count too. -1 when unknown.
double processAgeMs() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char line[1024] = {};
  const size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // The command name in parentheses may hold spaces: fields count from its end.
  const char* p = std::strrchr(line, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  int field = 2;
  for (const char* q = p + 1; *q && field < 22; ++q)
    if (*q == ' ' && ++field == 22) start = std::strtoull(q + 1, nullptr, 10);
  if (field != 22) return -1;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = double(sysconf(_SC_CLK_TCK));
  return (double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6) - double(start) * 1e3 / ticks;
}

// Resident memory in MiB (the second field of /proc/self/statm, in pages).
double residentMiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  unsigned long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return got == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

}  // namespace

void startupTimingLine(const char* what, double tookMs) {
  if (!timingAsked()) return;
  if (tookMs >= 0)
    std::printf("Start-up %s: %.0f ms (at %.0f ms, resident %.0f MiB)\n", what, tookMs, processAgeMs(),
                residentMiB());
  else
    std::printf("Start-up %s: at %.0f ms, resident %.0f MiB\n", what, processAgeMs(), residentMiB());
  std::fflush(stdout);
}

void strokeTimingLine(int frames, double tookMs) {
  if (!timingAsked()) return;
  const double rate = tookMs > 0 ? frames * 1000.0 / tookMs : 0;
  std::printf("Stroke: %d frames in %.0f ms (%.1f frames a second)\n", frames, tookMs, rate);
  std::fflush(stdout);
}

void startDocset() {
  _trail trail("startDocset");
  const _canvaspresetslist p = canvpres.getDefaultList();
  _DOCUMENT& d = doc[cd];
  d.name = p.docName;
  d.dpi = p.dpi;
  // The built-in presets carry the document's own default settings, so
  // there is nothing to apply until presets with settings land.
}

bool runStartupStage(void (*work)()) {
  try {
    work();
  } catch (...) {
    mtry.myCatch("main");
    MessageBoxW(0, L"ERROR. See details in Documents/Corvendale Studio/Logs/", L"error", 0);
    // A half-built program cannot run: the failure is the exit status.
    spineExit(1);
    return false;
  }
  return true;
}

void myMainInit() {
  mtry.trail = "\nMAIN:";
  const int stage = loading.stage;
  if (stage < 0 || stage >= kStageCount) return;
  const auto began = std::chrono::steady_clock::now();
  if (!runStartupStage(kStages[stage].run)) return;
  if (timingAsked()) {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
    const std::string what = "stage " + std::to_string(stage);
    startupTimingLine(what.c_str(), took.count());
  }
  loading.stage = stage + 1;
  loading.progress += kStages[stage].progress;
  if (loading.stage == kStageCount) {
    loading.active = 0;
    loading.destroyZastavka();
  }
}
