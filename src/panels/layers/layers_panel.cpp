// The layers panel.
//
//   Shared state and command choice
//   Opacity slider
//   Creation
//   Pending requests of the list and the rename commit
//   Layout and drawing
//   Message handling
#include "panels/layers/layers_panel.h"

#include <algorithm>
#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_actions.h"
#include "document/layer_merge.h"
#include "files/files_globals.h"
#include "files/timelapse.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/blend_chooser/blend_chooser.h"
#include "panels/layers/layer_panel_state.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/quick_windows.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

// Lays out, draws and drives the layers panel: its list, opacity slider, blend item and command
// buttons. A draw places the controls, advances the list's pending requests, refreshes the
// slider's value and then draws; a message goes through handleMessage(), which offers it to the
// name field, the buttons and the slider in a fixed order before the list gets it. Slider movement
// is applied live, and the history step is written when the change ends. This object carries the
// hovered row and the blend chooser's data to the popups.
_layerpanelstate layerpanel;

namespace layerspanel {

// ============================================================================
// Shared state and command choice
// ============================================================================

namespace {

_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

bool oneFolderSelected(_DOCUMENT& d) {
  return d.bundle.cnum() == 1 && d.layers[d.currentLayer].isFolder;
}

}  // namespace

// One selected folder merges as a group; several selected layers go to collapseLayer, even when
// folders are among them.
_layercmd mergeChoice(_DOCUMENT& d) {
  return oneFolderSelected(d) ? _layercmd::mergeGroup : _layercmd::collapseLayer;
}

// A mask stands directly above its layer: with the layer at arrange 4 and a mask at 5, the bundle
// command is chosen although one layer is selected. The folder test comes first, and kNoLayer
// means nothing stands above.
_layercmd duplicateChoice(_DOCUMENT& d) {
  if (oneFolderSelected(d)) return _layercmd::duplicateFolder;
  const int above = d.findId(d.layers[d.currentLayer].arrange + 1);
  const bool maskAbove = above != kNoLayer && d.layers[above].isMask;
  if (d.bundle.cnum() > 1 || maskAbove) return _layercmd::duplicateBundle;
  return _layercmd::duplicateLayer;
}

void runLayerCommand(_DOCUMENT& d, _layercmd c) {
  switch (c) {
    case _layercmd::mergeGroup: mergeGroup(d); break;
    case _layercmd::collapseLayer: collapseLayer(d); break;
    case _layercmd::duplicateFolder: duplicateFolder(d); break;
    case _layercmd::duplicateBundle: duplicateBundle(d); break;
    case _layercmd::duplicateLayer: duplicateLayer(d); break;
  }
}

// Mode n takes text 51 + n, so mode 26 takes 77; other modes give an empty string.
const wchar_t* blendModeText(int mode) {
  if (!loc) return L"";
  switch (mode) {
    case 0: return locText(51);
    case 1: return locText(52);
    case 2: return locText(53);
    case 3: return locText(54);
    case 4: return locText(55);
    case 5: return locText(56);
    case 6: return locText(57);
    case 7: return locText(58);
    case 8: return locText(59);
    case 9: return locText(60);
    case 10: return locText(61);
    case 11: return locText(62);
    case 12: return locText(63);
    case 13: return locText(64);
    case 14: return locText(65);
    case 15: return locText(66);
    case 16: return locText(67);
    case 17: return locText(68);
    case 18: return locText(69);
    case 19: return locText(70);
    case 20: return locText(71);
    case 21: return locText(72);
    case 22: return locText(73);
    case 23: return locText(74);
    case 24: return locText(75);
    case 25: return locText(76);
    case 26: return locText(77);
    default: return L"";
  }
}

// ============================================================================
// Opacity slider
// ============================================================================

namespace {

// The interface's layer-opacity value: value, second value, bounds.
_property gOpacity{1.0f, 0.1f, 0.0f, 1.0f};
// The selected layers' opacities before a change began; empty while none runs.
std::vector<std::pair<int32_t, float>> gOpacityBefore;
// The document index the saved opacities belong to. When it differs from the current one, the
// saved values are dropped rather than applied to another document's layers.
int gOpacityDoc = -1;

bool readOpacity(_property& out) {
  out = gOpacity;
  return true;
}

}  // namespace

// A hovered row takes precedence over the current layer; the arrange test skips a slot that no
// longer holds a layer.
float shownOpacity(_DOCUMENT& d) {
  const int h = layerpanel.hoverLayer;
  if (h >= 0 && h < kLayerSlots && d.layers[h].arrange >= 0) return d.layers[h].opacity;
  return d.layers[d.currentLayer].opacity;
}

// Runs repeatedly during a slider change. The value is stored even without a document or in quick
// mask, but the layers are left alone then.
void opacityLive(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  gOpacity.val = gOpacity.val2 = value;
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on) return;
  // The first call of a change saves the starting opacities; later calls find the list filled and
  // skip this, or they would save values already altered by the change.
  if (gOpacityBefore.empty() || gOpacityDoc != cd) {
    gOpacityBefore.clear();
    d->bundle.cnum();
    for (int s : d->bundle.slots) gOpacityBefore.push_back({s, d->layers[s].opacity});
    gOpacityDoc = cd;
  }
  d->onChangeOpacityLive(value);
}

// Turns a finished live change into history. Without saved values, or after a switch to another
// document, it just clears the list.
void opacityEnd() {
  _DOCUMENT* d = current();
  if (!d || gOpacityBefore.empty() || gOpacityDoc != cd) {
    gOpacityBefore.clear();
    return;
  }
  // Read before the layers are put back, because it is the sole record of the chosen value from
  // here on.
  const float value = gOpacity.val;
  // The history records the change from the opacities the layers had.
  for (auto [s, o] : gOpacityBefore)
    if (s >= 0 && s < kLayerSlots) d->layers[s].opacity = o;
  const size_t n = gOpacityBefore.size();
  gOpacityBefore.clear();
  // Dragging one layer from 1.0 to 0.4 puts it back to 1.0, records the change to 0.4 and applies
  // it again. A drag that ends where it began adds no history step. Several layers go through the
  // bundle call with one common value.
  if (n == 1) {
    _layer& L = d->layers[d->currentLayer];
    if (L.opacity != value) {
      d->ctrlz.changeLayerOpacity(value);
      d->onChangeOpacityLive(value);
    }
  } else {
    d->changeBundle_Params(0, value);
  }
  d->timelapse.needToMakeNow();
}

}  // namespace layerspanel

using namespace layerspanel;

// ============================================================================
// Creation
// ============================================================================

namespace {

_sheet gList;
// The requests of the list, and whether the panel has shown them once.
int gShownChange = -1, gShownVis = -1;
// Set while the requested layer's visible flag is inverted for display, so that
// applyLayerRequests() can undo that before the real change.
uint8_t gVisFlipped = 0;
const std::wstring kOpacityName = L"";

// The theme's margins: the body's side margin, the controls' inner left
// margin, the bottom margin and the list's inset.
constexpr float kM1 = 2, kM2 = 4, kM3 = 2, kM4 = 2;
constexpr float kLeft = kM1 + kM2;
// The opacity slider's width that its name cannot use: the number's 30
// units at the right, at most 8 before the track, and the track's last 20,
// where a longer name is cut short.
constexpr float kSliderNameMargin = 30 + 8 + 20;
// The height of the slider's own row, when it needs one.
constexpr float kSliderRow = 24;

struct _buttonrow {
  int icon;
  uint8_t toggle;
  int hotkey;  // the hot-key entry its tooltip shows, -1 none
};
// The position is the button number. createObj_Layers() copies from row 3 on, since buttons 0 to 2
// keep their caption settings; hotkey goes into the button's command.
constexpr _buttonrow kButtonRows[kButtons] = {
    {0, 0, -1},    {15, 1, -1},  {14, 0, -1},  {32, 0, 51},  {12, 0, -1},  {31, 0, -1},  {4, 0, 52},
    {45, 1, 70},   {43, 0, 16},  {44, 0, 50},  {81, 1, 71},  {89, 1, -1},  {14, 0, -1},  {102, 0, 86},
    {103, 0, 87},  {127, 0, 85}, {130, 0, 116}, {59, 0, -1}, {177, 0, -1},
};

// The rename field's text becomes the current layer's name.
void commitRename(_edit& field) {
  _DOCUMENT* d = layerListDoc();
  if (!d) return;
  _layer& L = d->layers[d->currentLayer];
  // An unchanged or empty text keeps the old name, and neither marks the document modified nor
  // records a script step.
  if (L.name == field.text || field.text.empty()) return;
  L.name = field.text;
  if (L.isText) L.text.nameKept = true;  // no longer named after its text
  d->modified = 2;
  if (script) {
    script->iargs.assign(10, 0);
    script->iargs[0] = kLayerOpRename;
    script->addRecord(kActionLayer);
  }
  if (wnd) wnd[kWndLayers].dirty = 1;
}

// While one of these tools is active, drawing leaves the slider's value and the hovered row alone.
bool sliderChanging() {
  return tool == kToolSliderDrag || tool == kToolSliderStepDown || tool == kToolSliderStepUp;
}

}  // namespace

_sheet& layersPanelList() { return gList; }

// Builds the controls once; layout() gives them their real places at each draw. The three caption
// buttons are copied out first because assign() replaces the whole button list.
void createObj_Layers(_wnd& w) {
  if (w.buttons.size() < 3) w.createStandart(3);
  std::vector<_button> caption(w.buttons.begin(), w.buttons.begin() + 3);
  w.buttons.assign(kButtons, _button());
  for (int i = 0; i < 3; ++i) w.buttons[size_t(i)] = caption[size_t(i)];
  for (int i = 3; i < kButtons; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = kButtonRows[i].icon;
    b.toggle = kButtonRows[i].toggle;
    b.command = kButtonRows[i].hotkey;
    b.w = b.h = 16;
    b.noFrame = 1;
    if (irf) b.iconColor = irf->themeColors[kThemeBLACK];
  }
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.x = 0, gList.y = w.captionH, gList.width = w.w, gList.height = std::max(0.0f, w.h - w.captionH);
  gList.init();
  _itemlayer* rows = new _itemlayer[300];
  // Row i stands for slot i, which lets other code index the rows by slot, as scrolling to the
  // current layer does.
  for (int i = 0; i < 300; i++) rows[i].slot = i, rows[i].owner = w.id;
  gList.setLayerItems(rows);
  setWndSheets(w.id, &gList, 1);
  w.edits.resize(1);
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
  w.edits[0].text = L"Untitled";
  // -10000 parks the rename field. The draw returns it there when it is inactive, and
  // handleMessage() uses the value to tell whether it is in place.
  w.edits[0].y = -10000;
  setEditApply(w.id, commitRename);

  w.items.assign(1, _cheack());
  _cheack& item = w.items[0];
  item.owner = w.id;
  item.index = 0;
  item.icon = 33;
  item.checkable = 0;
  item.framed = 1;
  item.text = loc ? std::wstring(locText(115)) : std::wstring();

  w.polzuns.assign(1, _polzun());
  _polzun& s = w.polzuns[0];
  s.window = int16_t(w.id);
  s.paramId = 130;
  s.index = 0;
  // Static because the slider keeps a pointer to the string, which must outlive this function.
  static std::wstring name;
  name = loc ? std::wstring(locText(116)) : std::wstring();
  s.name = &name;
  gOpacity = {1.0f, 0.1f, 0.0f, 1.0f};
  // Connects parameter 130 to the three steps of a change: read the value, apply it live, finish
  // it.
  setSliderHook(130, {readOpacity, opacityLive, opacityEnd});
}

// ============================================================================
// Pending requests of the list
// ============================================================================

void applyLayerRequests() {
  // Carries out the list's clicks over two draws: the first shows the result and marks the panel
  // dirty again, the second changes the document. A request replaced by another slot in between
  // starts over with its own display step. Without a document, pending requests are dropped.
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
    // The slot is checked again here because the layer may have gone since the request was shown.
    if (c < kLayerSlots && d->layers[c].arrange >= 0 && c != d->currentLayer) {
      d->ctrlz.changeLayer(c);
      d->changeLayer(c);
      d->bundle.reset();
    }
    irf->layerChangeRequest = -1;
    gShownChange = -1;
  } else if (c >= 0) {
    gShownChange = c;
    if (wnd) wnd[kWndLayers].dirty = 1, wnd[kWndLayers].keepDirtyOnce = 1;
  }
  const int v = irf->layerVisRequest;
  if (v >= 0 && v == gShownVis) {
    if (v < kLayerSlots && d->layers[v].arrange >= 0) {
      _layer& L = d->layers[v];
      // Undoes the display flip before the real one. A visible layer goes 1 to 0 in the first
      // draw, then back to 1 and on to 0 here, and layerVisible() is told false. Without this line
      // the two flips would cancel out.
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
    if (wnd) wnd[kWndLayers].dirty = 1, wnd[kWndLayers].keepDirtyOnce = 1;
  }
}

// ============================================================================
// Layout and drawing
// ============================================================================

namespace {

void place(_button& b, float x, float y) { b.x = x, b.y = y; }

// Every control's place for the window's size and the document's state.
void layout(_wnd& w, _DOCUMENT* d) {
  const float W = w.w, H = w.h, T = w.captionH;
  // The opacity slider stands beside the blend item, as wide as the row
  // leaves it up to 160. Where its name would be cut short there (a narrow
  // panel, a long word), it takes a row of its own under the item, the
  // body's whole width, and the rows below move down by that row.
  _polzun& s = w.polzuns[0];
  // A panel 260 wide leaves 260 - 118 = 142 for the slider; one 300 wide would leave 182 and is
  // held to 160.
  s.w = std::clamp(W - (2 * kLeft + 100 + 6), 40.0f, 160.0f);
  s.h = 20;
  // At a width of 142 the name may take 142 - 58 = 84 units; a longer one moves the slider to its
  // own row, and down shifts what lies below by 24.
  const bool ownRow = irf && s.name && getTextLengthW(*s.name) > s.w - kSliderNameMargin;
  const float down = ownRow ? kSliderRow : 0;
  if (ownRow) {
    s.w = W - 2 * kLeft + 2;
    s.x = kLeft;
  } else {
    s.x = W - s.w - kLeft + 2;
  }
  s.y = T + 10 + down;

  gList.x = kM1 + kM4;
  gList.width = W - 2 * kM1 - 2 * kM4 + 1;
  // The button row starts at T + 36 and is 16 high, so the list begins 10 below it.
  gList.y = T + 62 + down;
  // Ends the list 8 above the bottom buttons; a panel too low for it gets height 0 rather than a
  // negative one.
  gList.height = std::max(0.0f, H - (gList.y + 32 + kM3));

  std::vector<_button>& b = w.buttons;
  const float bottom = H - 24 - kM3;
  // Places run on from the previous button: 6, 26, 46 and 66, then a double step to 106, 126 and
  // 146. Moving one moves those after it.
  place(b[kNewLayer], kLeft, bottom);
  place(b[kNewFolder], b[kNewLayer].x + 20, bottom);
  place(b[kNewMask], b[kNewFolder].x + 20, bottom);
  place(b[kDelete], b[kNewMask].x + 20, bottom);
  place(b[kMoveUp], b[kDelete].x + 40, bottom);
  place(b[kMoveDown], b[kMoveUp].x + 20, bottom);
  place(b[kClear], b[kMoveDown].x + 20, bottom);
  place(b[kMenu], W - 16 - kLeft + 2, bottom);

  _cheack& item = w.items[0];
  item.x = kLeft, item.y = T + 8, item.w = 100, item.h = 18;
  if (d) item.text = blendModeText(d->layers[d->currentLayer].blendmode);

  const float row = item.y + item.h + 10 + down;
  place(b[kPreserveOpacity], kLeft, row);
  place(b[kLock], kLeft + 16 + 6, row);
  const bool solo = d && d->solo.soloOn, isolate = d && d->solo.isolateOn;
  // Lock is at 28, so solo takes 50, and isolate takes 72 beside it or 50 when solo is off. An
  // inactive one is moved to -2000 and made invisible.
  place(b[kLeaveSolo], solo ? b[kLock].x + 22 : -2000, row);
  place(b[kLeaveIsolate], isolate ? (solo ? b[kLeaveSolo].x : b[kLock].x) + 22 : -2000, row);
  place(b[kClipping], W - 16 - kLeft, row);
  place(b[kDuplicate], b[kClipping].x - 22, row);
  place(b[kMerge], b[kDuplicate].x - 22, row);
  place(b[kDropDown], b[kMerge].x - 22, row);
  b[kLeaveSolo].visible = solo;
  b[kLeaveIsolate].visible = isolate;
  b[kLeaveSolo].pressed = b[kLeaveIsolate].pressed = 0;

  if (!d) return;
  _layer& L = d->layers[d->currentLayer];
  uint8_t preserve = L.preserveopacity;
  // A single selected mask shows the preserve-opacity state of the layer directly below it instead
  // of its own flag.
  if (L.isMask && d->bundle.cnum() == 1) {
    const int owner = d->findId(L.arrange - 1);
    if (owner != kNoLayer) preserve = d->layers[owner].preserveopacity;
  }
  b[kPreserveOpacity].pressed = preserve;
  b[kLock].pressed = L.locked;
  b[kClipping].pressed = L.clipping;
}

// The row under the pointer when it is not the current layer.
void findHoverLayer(_DOCUMENT* d) {
  // Reset first, so the value stays -1 when the pointer is over no row, over the current layer or
  // over an unused slot.
  layerpanel.hoverLayer = -1;
  if (!d || !gList.layerItems) return;
  for (int i = 0; i < kLayerSlots; ++i) {
    const _itemlayer& r = gList.layerItems[i];
    if (r.hovered && r.slot != d->currentLayer && d->layers[r.slot].arrange >= 0) {
      layerpanel.hoverLayer = r.slot;
      return;
    }
  }
}

}  // namespace

void drawObjects_Layers(_wnd& w) {
  if (w.buttons.size() < size_t(kButtons) || w.items.empty() || w.polzuns.empty()) return;
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  // A collapsed panel stops after its caption unless it is open as a quick window.
  if (w.collapsed && !fastwnd.isEnableIdw(w.id)) return;
  _DOCUMENT* d = layerListDoc();
  if (!notRealDrawFl && !w.layoutOnly && irf)
    drawRect(kM1, w.captionH, w.w - 2 * kM1, w.h - w.captionH - kM3, w.bodyColor);
  layout(w, d);
  // The rename field shows only while it takes text.
  if (!w.edits.empty() && !w.edits[0].active()) w.edits[0].y = -10000;
  // A layout-only pass must not advance the requests, or their display step would be used up
  // without being seen.
  if (!w.layoutOnly) applyLayerRequests();
  // During a slider change this is skipped; otherwise the value would jump back to a layer's
  // stored opacity or to that of a row passed by the pointer.
  if (d && !sliderChanging()) {
    findHoverLayer(d);
    gOpacity.val = gOpacity.val2 = shownOpacity(*d);
  }
  const bool savedLayout = notRealDrawFl;
  // Raised so that the list's draw() counts as layout alone, and put back below so that other
  // windows' drawing is unaffected.
  if (w.layoutOnly) notRealDrawFl = 1;
  gList.draw();
  if (!notRealDrawFl) {
    for (int i = 3; i < kButtons; ++i)
      if (w.buttons[size_t(i)].visible) w.buttons[size_t(i)].draw();
    w.items[0].draw();
  }
  notRealDrawFl = savedLayout;
  w.drawWidgets();
}

// ============================================================================
// Message handling
// ============================================================================

namespace layerspanel {

namespace {

bool feedButton(_wnd& w, int i, unsigned msg) { return w.buttons[size_t(i)].getMessage(msg); }
bool feedItem(_wnd& w, unsigned msg) { return w.items[0].getMessage(msg); }
void feedSlider(_wnd& w, unsigned msg) {
  w.polzuns[0].getMessage(msg);
  // The owner is set before the value editor gets the message, and the editor is fed just while it
  // is active.
  w.sliderEditor.owner = w.id;
  if (w.sliderEditor.active()) w.sliderEditor.getMessage(msg);
}
// Tests the pointer's position alone, whatever the message is.
bool onButton3(_wnd& w) {
  const _button& b = w.buttons[kNewLayer];
  return irf && irf->mouseInRect(b.x, b.y, b.w, b.h, w.id);
}
void feedRest(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  gList.getMessage(msg);
  if (irf) irf->hitOriginX = irf->hitOriginY = 0;
}

}  // namespace

// handleMessage() reaches the buttons, slider and blend item through this table, so a caller can
// supply functions that feed other copies of the controls. The order must match the fields of
// _layerinput.
_layerinput widgetInput() { return {feedButton, feedItem, feedSlider, onButton3, feedRest}; }

void openBlendChooser(_wnd& w) {
  _DOCUMENT* d = current();
  if (!d || !wnd || !irf) return;
  const _cheack& item = w.items[0];
  const float s = Scale(w.id);
  int x = int(item.x + w.x), y = int(w.y + s * (item.y + item.h));
  // When the message came through a custom panel, the chooser opens at that panel's corner instead
  // of under this panel's blend item.
  const int relay = layerpanel.relayCustomWnd;
  if (relay >= 0 && relay < kWindowCount) x = int(wnd[relay].x), y = int(wnd[relay].y);
  showMenuWnd(10, x, y);
  blendChooserMark(d->layers[d->currentLayer].blendmode);
  layerpanel.blendOpener = 1;
  // Runs before slots is read; the modes are then saved in that order, after the list left by an
  // earlier opening has been cleared.
  d->bundle.cnum();
  layerpanel.savedBlendModes.clear();
  for (int sl : d->bundle.slots) layerpanel.savedBlendModes.push_back(d->layers[sl].blendmode);
}

// Offers the message to the controls in turn. Commands followed by a return keep it from the
// controls and the list after them; the others let it travel on.
void handleMessage(_wnd& w, unsigned msg, const _layerinput& in) {
  _DOCUMENT* d = current();
  // During a stroke or a rebuild the panel ignores messages entirely, the name field included.
  if (d && (d->canvas.strokeActive.load() || d->rebuildUnder)) return;
  // The name field first; while it takes text nothing else gets the message.
  for (_edit& e : w.edits) e.getMessage(msg);
  if (tool == kToolEditField && !w.edits.empty() && w.edits[0].x != -2000 && w.edits[0].y > -10000) return;
  if (!d) {
    in.rest(w, msg);
    return;
  }
  // Zero on entry, but read anew at each test because a command run earlier in the same pass may
  // have started a rebuild.
  auto rebuilding = [&] { return d->rebuildUnder != 0; };

  // The button is fed just while solo is on, matching the layout that parks it otherwise.
  if (d->solo.soloOn && in.button(w, kLeaveSolo, msg)) d->solo.exitFromSolo();
  if (d->solo.isolateOn && in.button(w, kLeaveIsolate, msg)) d->solo.exitFromIsolate();
  if (in.button(w, kDropDown, msg)) dropToDownLayer(*d);
  if (in.button(w, kClear, msg)) clearCurrentLayerContent();
  if (in.button(w, kMoveUp, msg)) {
    moveLayerAbove();
    return;
  }
  if (in.button(w, kMoveDown, msg)) {
    moveLayerBelow();
    return;
  }
  // In quick mask the slider gets no messages, in line with opacityLive(), which leaves the layers
  // alone then.
  if (!d->quickMask.on) in.slider(w, msg);
  // The button sees each message that gets this far, but the command waits for the left button's
  // release.
  const bool preserve = in.button(w, kPreserveOpacity, msg);
  if (preserve && msg == kMsgLeftUp) preserveLayerOpacityOnOff();
  const bool lock = in.button(w, kLock, msg);
  if (lock && msg == kMsgLeftUp) layersLockOnOff();

  // The button is fed before the rebuild test, so it still gets the message when the command is
  // refused.
  if (in.button(w, kMerge, msg) && !rebuilding()) runLayerCommand(*d, mergeChoice(*d));
  if (in.button(w, kDuplicate, msg) && !rebuilding()) runLayerCommand(*d, duplicateChoice(*d));
  if (in.button(w, kClipping, msg) && !rebuilding()) clippingLayerOnOff();
  if (in.button(w, kNewLayer, msg) && !rebuilding()) {
    newLayer();
    w.dirty = 1;
    return;
  }
  // While the pointer is over the new-layer button, nothing below is offered the message, even if
  // it was no click.
  if (in.onNewLayerButton(w)) return;
  if (in.button(w, kNewFolder, msg) && !rebuilding()) {
    // With several layers selected the button gathers them in a folder instead of adding an empty
    // one.
    if (d->bundle.cnum() > 1) d->groupLayersToFolder();
    else newFolder();
    w.dirty = 1;
    return;
  }
  if (in.button(w, kNewMask, msg) && !d->layers[d->currentLayer].isMask && !rebuilding()) {
    newMaskLayer();
    return;
  }
  if (in.button(w, kDelete, msg) && !rebuilding()) {
    deleteLayer();
    return;
  }
  if (in.button(w, kMenu, msg) && !rebuilding() && wnd) {
    _wnd& m = wnd[kWndRclickLayer];
    // The layout-only draw gives the menu its size for the present selection before it is placed.
    // At scale 1 a menu of 230 by 592 opens 115 left of and 296 above the pointer, so it is
    // centred there.
    m.layoutOnly = 1;
    m.drawObjects();
    m.layoutOnly = 0;
    const float s = Scale(47);
    showMenuWnd(47, int(mouseoldx - m.w * s / 2), int(mouseoldy - m.h * s / 2));
    m.dirty = 1;
  }
  if (in.blendItem(w, msg) && !rebuilding()) openBlendChooser(w);
  in.rest(w, msg);
}

}  // namespace layerspanel

void getMessage_Layers(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtons) || w.items.empty() || w.polzuns.empty()) {
    // Without its controls the panel is a plain one.
    w.getMessageStandart(msg);
    w.getWidgetMessages(msg);
    return;
  }
  handleMessage(w, msg, widgetInput());
}
