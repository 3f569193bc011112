// The layers panel (window 9): the blend-mode item and the opacity slider
// at the top, a row of toggles and layer commands under them, the list of
// the current document's layers, and the row of editing buttons at the
// bottom. The panel only decides which layer command a control runs, when
// it refuses, and where its popups open.
#pragma once
#include <cstdint>

class _wnd;
class _sheet;
class _DOCUMENT;

void createObj_Layers(_wnd& w);
void drawObjects_Layers(_wnd& w);
void getMessage_Layers(_wnd& w, unsigned msg);
// The panel's list.
_sheet& layersPanelList();
// The frame work of the pending current layer and visibility toggle: shown
// on the first draw after the list set them, carried out on the second.
void applyLayerRequests();

namespace layerspanel {

// Buttons of the panel (0 to 2 are the caption buttons).
enum : int {
  kNewLayer = 3, kNewFolder = 4, kNewMask = 5, kDelete = 6, kPreserveOpacity = 7, kMerge = 8,
  kDuplicate = 9, kClipping = 10, kLock = 11, kMenu = 12, kMoveUp = 13, kMoveDown = 14,
  kClear = 15, kDropDown = 16, kLeaveSolo = 17, kLeaveIsolate = 18, kButtons = 19
};

// What the merge and duplicate buttons (and the context menu's duplicate
// item) run for the current selection.
enum class _layercmd { mergeGroup, collapseLayer, duplicateFolder, duplicateBundle, duplicateLayer };
_layercmd mergeChoice(_DOCUMENT& d);
_layercmd duplicateChoice(_DOCUMENT& d);
// Runs the command.
void runLayerCommand(_DOCUMENT& d, _layercmd c);

// The text of the chooser's button for blend mode 0..26.
const wchar_t* blendModeText(int mode);

// The controls' clicks as the message handling asks for them, in its order;
// the panel feeds its widgets, tests hand in their own answers.
struct _layerinput {
  bool (*button)(_wnd& w, int index, unsigned msg) = nullptr;
  bool (*blendItem)(_wnd& w, unsigned msg) = nullptr;
  void (*slider)(_wnd& w, unsigned msg) = nullptr;
  bool (*onNewLayerButton)(_wnd& w) = nullptr;  // the pointer rests on button 3
  void (*rest)(_wnd& w, unsigned msg) = nullptr;  // caption buttons and the list
};
// The routines the panel feeds its widgets with.
_layerinput widgetInput();
// One message through the panel's rules with the given input.
void handleMessage(_wnd& w, unsigned msg, const _layerinput& in);

// The opacity slider's value (parameter 130): live on the selected layers
// while it moves, one undo step when the change ends.
void opacityLive(float value);
void opacityEnd();
// The opacity the slider shows: of the hovered row, else of the current layer.
float shownOpacity(_DOCUMENT& d);

// Opens the blend-mode chooser from the panel's item.
void openBlendChooser(_wnd& w);

}  // namespace layerspanel
