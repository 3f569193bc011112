// The curve popup: the curve slots, the editor and the list, and storing the
// edited curve into its target.
#include "panels/curve_popup/curve_popup.h"

#include <algorithm>
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/curve_records.h"
#include "brush/input_curve.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/brush_dynamics/dynamics_popup.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace curvepopup {

_curvelink lgraph;

namespace {

_graph gEditor;        // window 3's
_graph gWindowEditor;  // the curve window's (window 1)
_sheet gList;
int gSlot = 0, gTarget = 0;
// The icon of the global pen-pressure curve shown by the preferences dialog.
_graphmini gPressureIcon;

void remakePressureIcon() {
  static_cast<_graphminibase&>(gPressureIcon) = globalPressureCurve;
  if (gPressureIcon.iconTexture) gPressureIcon.makeGraphTexture();
}

// A dynamics target: the control curve it names and the source item of the
// dynamics popup that feeds it; graph -1 for other targets.
struct _targetcurve {
  int target, graph, item;
};
constexpr _targetcurve kTargets[7] = {
    {0, kPressureGraph, 0}, {1, kSpeedGraph, 2},  {2, kTiltGraph, 4},
    {3, kFadeGraph, 6},     {5, kAfterCorrectionGraph, 7}, {13, kRandomGraph, 5},
    {14, kPerspectiveGraph, 9}};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

const _targetcurve* dynamicsTarget(int t) {
  for (const _targetcurve& c : kTargets)
    if (c.target == t) return &c;
  return nullptr;
}

}  // namespace

namespace {
void loadEditors(int slot);
}  // namespace

bool loadSlots() {
  _graphminibase read[kSlots];
  _graphminibase pressure;
  const bool ok = appPath(L"Data/graph.dat") && readGraphFile(strPath, read, kSlots, &pressure);
  // A missing or damaged file keeps the curves as they are (the defaults at
  // the start).
  if (graphminis.size() < size_t(kSlots)) graphminis.resize(kSlots);
  if (!ok) return false;
  globalPressureCurve = pressure;
  remakePressureIcon();
  for (int i = 0; i < kSlots; i++) {
    _graphmini& g = graphminis[size_t(i)];
    static_cast<_graphminibase&>(g) = read[i];
    if (g.iconTexture) g.makeGraphTexture();
  }
  // The curve window shows the working copy as it was left.
  loadEditors(gSlot);
  return true;
}

bool saveSlots() {
  if (graphminis.size() < size_t(kSlots) || !appPath(L"Data/graph.dat")) return true;
  const std::wstring path = strPath;
  _graphminibase presets[kSlots];
  for (int i = 0; i < kSlots; ++i) presets[i] = graphminis[size_t(i)];
  return writeGraphFile(path.c_str(), presets, kSlots, &globalPressureCurve);
}

void ensureSlots() {
  if (graphminis.size() < size_t(kSlots)) loadSlots();
}

void reloadSlots() { loadSlots(); }

namespace {

void storeEditorInSlot(const _graph& from = gEditor) {
  ensureSlots();
  if (gSlot < 0 || gSlot >= kSlots) return;
  from.copyToGraphminibase(graphminis[size_t(gSlot)]);
  if (graphminis[size_t(gSlot)].iconTexture) graphminis[size_t(gSlot)].makeGraphTexture();
}

// Both editors show slot `slot`.
void loadEditors(int slot) {
  if (slot < 0 || size_t(slot) >= graphminis.size()) return;
  gEditor.copyFromGraphminibase(graphminis[size_t(slot)]);
  gWindowEditor.copyFromGraphminibase(graphminis[size_t(slot)]);
  gEditor.selected = gWindowEditor.selected = -1;
}

// The curve window writes slot 0 into the dynamics curve it is linked to,
// while that curve's brush is still the current one.
void writeLinkedCurve() {
  if (!lgraph.on || gSlot != 0) return;
  if (lgraph.brush != currentBrush) {
    lgraph = {};
    return;
  }
  _graphminibase* live = liveCurve(lgraph.target, lgraph.brush, lgraph.control);
  const _targetcurve* c = dynamicsTarget(lgraph.target);
  if (!live || !c) return;
  *live = graphminis[0];
  brushf[size_t(lgraph.brush)].ctrl[lgraph.control].graphEdited[c->graph] = 1;
  brushf[size_t(lgraph.brush)].savePending = 1;
  if (_control* ctl = dynamics::editedControl(); ctl && wnd && wnd[kWndMenuControls].shown) makeTexturesForBrushGraphs(ctl->graph);
}

void placeEditor(const _wnd& w) {
  const float top = gTarget == kTargetHardness ? 38 : 15;
  const float H = gEditor.barY;
  gEditor.owner = w.id;
  gEditor.rectX = 10, gEditor.rectY = top;
  gEditor.rectW = w.w - 20;
  gEditor.rectH = std::max(10.0f, H - top - std::max(25.0f, std::min(35.0f, H / 6)));
}

}  // namespace

_graph& editor() { return gEditor; }
_graph& windowEditor() { return gWindowEditor; }
int currentSlot() { return gSlot; }
int target() { return gTarget; }

_graphminibase* liveCurve(int t, int brushIndex, int control) {
  if (brushIndex < 0 || brushIndex >= int(brushf.size())) return nullptr;
  _brush& b = brushf[size_t(brushIndex)];
  if (t == kTargetHardness) return &b.hardnessCurve;
  const _targetcurve* c = dynamicsTarget(t);
  if (!c || control < 0 || control >= kControls) return nullptr;
  return &b.ctrl[control].graph[c->graph];
}

void open(int t, int x, int y) {
  ensureSlots();
  gTarget = t;
  gSlot = 0;
  graphminiCurrent = 0;
  listState.graphPreset = 0;
  loadEditors(0);
  if (wnd) wnd[kWndGraph].dirty = 1;
  if (t == kTargetHardness) gEditor.barY = std::max(gEditor.barY, 150.0f);
  if (wnd) showMenuWnd(3, x, y);
}

void openGlobalPressure(int x, int y) {
  ensureSlots();
  _graphmini& work = graphminis[0];
  static_cast<_graphminibase&>(work) = globalPressureCurve;
  if (work.iconTexture) work.makeGraphTexture();
  if (wnd) wnd[kWndSettings].shown = 0;
  open(kTargetPressure, x, y);
}

void openColourToAlpha(int x, int y) {
  ensureSlots();
  _graphmini& work = graphminis[0];
  static_cast<_graphminibase&>(work) = colortoalpha.curve;
  if (work.iconTexture) work.makeGraphTexture();
  open(kTargetColourToAlpha, x, y);
}

bool editedCurve(int t, _graphminibase& out) {
  if (!wnd || !wnd[kWndMenuGraph].shown || gTarget != t) return false;
  gEditor.copyToGraphminibase(out);
  return true;
}

uint32_t pressureIconTexture() {
  if (!gPressureIcon.iconTexture) {
    gPressureIcon.initTexture();
    remakePressureIcon();
  }
  return gPressureIcon.iconTexture;
}

void chooseSlot(int slot, int owner) {
  if (slot < 0 || slot >= kSlots) return;
  _graph& from = owner == kWndGraph ? gWindowEditor : gEditor;
  storeEditorInSlot(from);
  // A finished edit keeps its point selected for the keys and kind buttons.
  const int keep = slot == gSlot ? from.selected : -1;
  gSlot = slot;
  graphminiCurrent = slot;
  listState.graphPreset = slot;
  loadEditors(slot);
  from.selected = keep;
  if (owner == kWndGraph) writeLinkedCurve();
  if (wnd) wnd[kWndGraph].dirty = 1, wnd[kWndMenuGraph].dirty = 1;
}

void chooseHardnessMode(_wnd& w, int index) {
  if (index != 0 || !brush || gTarget != kTargetHardness) return;
  if (wnd) showMenuWnd(66, int(mousex) - 100, int(mousey) - 20);
  w.shown = 0;
  brush->hardnessCurveOn = 0;
  brush->makeCircleFade();
  if (brush->isBristle) brush->genVors();
  brush->makeBrushPreviewBlack(true);
  if (wnd) wnd[kWndBrush].dirty = 1;
}

bool editorKey(int window, int key) {
  if (!wnd || (window != kWndGraph && window != kWndMenuGraph) || !wnd[window].shown) return false;
  if (window == kWndGraph && wnd[kWndGraph].collapsed) return false;
  _graph& e = window == kWndGraph ? gWindowEditor : gEditor;
  int code = 0;
  if (key >= kKeyDigit1 && key <= kKeyDigit4) code = '1' + (key - kKeyDigit1);
  else if (key == kKeyDel) code = kGraphKeyDelete;
  if (!code || !e.editShown) return false;
  e.on1234keys(code);
  // The edit is finished at once, as a release of the button finishes a drag.
  chooseSlot(gSlot, window);
  return true;
}

void store(_wnd& w) {
  storeEditorInSlot();
  if (wnd) wnd[kWndGraph].dirty = 1;
  const _graphminibase& slot = graphminis[size_t(gSlot)];
  if (gTarget == kTargetHardness) {
    if (brush) {
      brush->hardnessCurve = slot;
      brush->savePending = 1;  // the edited curve is written with the library
      brush->makeCircleFade();
      if (brush->isBristle) brush->genVors();
      brush->makeBrushPreviewBlack(true);
    }
    if (irf) irf->modalOpen = 0, irf->activeWnd = 0;
    if (wnd) wnd[kWndBrush].dirty = 1, wnd[kWndMenuControls].shown = 0;
    w.shown = 0;
    return;
  }
  if (gTarget == kTargetPressure) {
    globalPressureCurve = slot;
    remakePressureIcon();
    w.shown = 0;
    if (wnd) {
      const _wnd& settings = wnd[kWndSettings];
      showMenuWnd(kWndSettings, int(settings.x), int(settings.y));
    }
    return;
  }
  if (gTarget == kTargetColourToAlpha) {
    colortoalpha.curve = slot;
    w.shown = 0;
    if (wnd) {
      const _wnd& dialog = wnd[kWndColorToAlpha];
      if (dialog.shown) showMenuWnd(kWndColorToAlpha, int(dialog.x), int(dialog.y));
    }
    return;
  }
  const _targetcurve* c = dynamicsTarget(gTarget);
  if (c) {
    if (_control* ctl = dynamics::editedControl()) {
      ctl->graph[c->graph] = slot;
      ctl->graphEdited[c->graph] = 1;
      if (currentBrush >= 0 && currentBrush < int(brushf.size())) brushf[size_t(currentBrush)].savePending = 1;
    }
    if (wnd && wnd[kWndMenuControls].items.size() > size_t(c->item)) wnd[kWndMenuControls].items[size_t(c->item)].checked = 1;
  }
  if (gSlot != 0) {
    static_cast<_graphminibase&>(graphminis[0]) = slot;
    if (graphminis[0].iconTexture) graphminis[0].makeGraphTexture();
    gSlot = 0;
    graphminiCurrent = 0;
    listState.graphPreset = 0;
  }
  gWindowEditor.copyFromGraphminibase(graphminis[0]);
  if (c) lgraph = {1, gTarget, currentBrush, dynamics::editedIndex()};
  w.shown = 0;
  if (wnd && c) {
    showMenuWnd(2, int(wnd[kWndMenuControls].x), int(wnd[kWndMenuControls].y));
    if (_control* ctl = dynamics::editedControl()) makeTexturesForBrushGraphs(ctl->graph);
  }
}

}  // namespace curvepopup

using namespace curvepopup;

void createObj_Menu_Graph(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.x += 800;
  w.w = 180, w.h = 340, w.captionH = 12;
  w.buttons.assign(1, _button());
  _button& ok = w.buttons[0];
  ok.owner = w.id, ok.w = 60, ok.h = 15, ok.icon = -1, ok.hasText = 1, ok.text = L"OK";
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  gList.initForGraph(kSlots);
  gEditor.init();
  gEditor.owner = w.id;
  gEditor.barY = 100;
  w.items.assign(1, _cheack());
  w.items[0].owner = w.id, w.items[0].icon = 33;
  // A finished edit keeps the curve in its slot and shows it in the other
  // editor; from the curve window it also goes to the linked curve.
  graphTakeResult = [](int owner) {
    if (owner == kWndMenuGraph || owner == kWndGraph) chooseSlot(gSlot, owner);
  };
}

void drawObjects_Menu_Graph(_wnd& w) {
  if (w.buttons.empty()) return;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const uint8_t saved = notRealDrawFl;
  if (!draw) notRealDrawFl = 1;
  if (draw && irf) drawRectSimple(0, 0, w.w, w.h, irf->themeColors[kThemeLIGHTGRAY]);
  _cheack& mode = w.items[0];
  mode.y = -10000;
  if (gTarget == kTargetHardness) {
    const std::wstring label = text(618);
    if (draw && irf) drawText(15, 10 + 13, 1, irf->themeColors[kThemeBLACK], label);
    mode.x = getTextLengthW(label) + 25, mode.y = 10, mode.w = w.w - 10 - mode.x, mode.h = 18;
    mode.checked = 0;
    mode.text = text(brush && brush->hardnessCurveOn ? 117 : 619);
    mode.draw();
  }
  placeEditor(w);
  gEditor.draw();
  gList.x = 10, gList.y = gEditor.barY + 10, gList.width = w.w - 20;
  gList.height = std::max(10.0f, w.h - 25 - gList.y);
  gList.draw();
  _button& ok = w.buttons[0];
  ok.x = w.w / 2 - ok.w / 2, ok.y = w.h - 6 - ok.h;
  ok.draw();
  notRealDrawFl = saved;
}

void getMessage_Menu_Graph(_wnd& w, unsigned msg) {
  if (w.buttons.empty() || w.items.empty()) return;
  if (msg == kMsgCancel || w.buttons[0].getMessage(msg)) {
    store(w);
    return;
  }
  if (gTarget == kTargetHardness && irf) {
    if (msg == kMsgComboChosen && irf->combobox.owner == w.id) {
      chooseHardnessMode(w, irf->combobox.result);
      return;
    }
    if (w.items[0].getMessage(msg)) {
      _combobox& combo = irf->combobox;
      combo.Set(w.id, 150, 0, int(mousex) - 50, int(mousey));
      combo.addItem(text(619));
      combo.addItem(text(117));
      return;
    }
  }
  placeEditor(w);
  gEditor.getMessage(msg);
  const int before = listState.graphPreset;
  gList.getMessage(msg);
  if (listState.graphPreset != before) {
    const int chosen = listState.graphPreset;
    listState.graphPreset = before;
    chooseSlot(chosen, w.id);
  }
}
