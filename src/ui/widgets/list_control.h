// The one scrollable list and grid control of the interface. A list never
// decides by itself what it shows: its owner window (and, where a window
// holds several lists, its index there) picks the item arrays it fills, the
// routine that lays them out and draws them, the handler of their input and
// what choosing an item does.
//
// Scroll is the content's vertical offset in list units, always in
// [height - content height, 0] after a draw, a message or an idle step; a
// list whose content is shorter than itself sits at 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "ui/buttons.h"

class _item;
class _folder;
class _itemlayer;
class _itemdefkey;
class _itembrush;
class _itemcollib;

// What the lists read of the keyboard and the pointer history; the input
// layer above fills it in when the window kinds are registered.
struct _listinput {
  bool (*keyHeld)(int key) = nullptr;      // the key is down
  bool (*onlyKeyHeld)(int key) = nullptr;  // the key is the only key down
  // The pointer before its last move and at the last press, window pixels.
  void (*pointerHistory)(float* oldX, float* oldY, float* pressX, float* pressY) = nullptr;
  // Makes r, g, b (document bytes) the main colour.
  void (*setMainColour)(uint8_t r, uint8_t g, uint8_t b) = nullptr;
  // The hot-key entries the shortcut rows show: an entry's group (-1 none),
  // its description, its keys as text; whether a search is on and the
  // entries of a group it matched.
  int (*hotkeyGroup)(int entry) = nullptr;
  std::wstring (*hotkeyDescription)(int entry) = nullptr;
  std::wstring (*hotkeyKeys)(int entry) = nullptr;
  bool (*hotkeySearching)() = nullptr;
  void (*hotkeyMatches)(int group, std::vector<int32_t>& out) = nullptr;
};
extern _listinput listInput;

// 0 the arrow, 1 the hand, 2 the layer-drag cursor.
void listSetCursor(int which);
bool listKeyHeld(int key);
bool listOnlyKeyHeld(int key);
float listOldPointerY();
float listPressX();
float listPressY();

// The interface state every list shares.
struct _liststate {
  int32_t barMode = 1;            // 0 no scroll buttons, 1 shown, 2 shown and no drag-scrolling
  uint8_t buttonsShown = 1;       // the scroll buttons are drawn and react
  // The capture flag itself is the interface's pointer capture.
  int32_t captureOwner = -1;      // the captured list's window (the entry while a hot key is captured)
  int32_t captureList = 0;        // its index in that window
  int32_t heldPart = 0;           // 0 up button, 1 bar page area, 2 down button
  float pageTimer = 0;            // seconds since the last page step
  int32_t currentFolder = 0;      // the folder row last clicked or of the item last chosen
  float dragScrollStartY = 0;     // the pointer y at the last left press in a list
  int32_t layerRowHeight = 40;    // R of the layer list: 20 + 40 x the row-size slider
  uint8_t hierarchyGuides = 0;    // guide lines beside the layer rows
  uint8_t autoFolderColours = 0;  // layer folders get distinct colours
  float autoColourTimer = 0;
  int32_t graphPreset = 0;        // the current curve preset
  int32_t gradientPreset = 0;     // the current gradient preset
};
extern _liststate listState;

class _sheet {
 public:
  uint8_t pressed = 0;
  float x = 0, y = 0, width = 100, height = 100;
  int32_t owner = 0;
  float scroll = 0;
  float contentHeight = 100;
  float pressX = 0, pressY = 0;
  int32_t dropPos = 0;     // drop position of a drag, -1 none
  int32_t dragItem = -1;   // the dragged item, drop folder or drop parent of a drag
  uint8_t grid = 0;        // the brush list lays out as a grid
  _rgbaf background;
  int32_t listIndex = 0;

  _item* items = nullptr;
  int32_t itemCount = 0;
  _folder* folders = nullptr;
  int32_t folderCount = 0;
  _itemlayer* layerItems = nullptr;  // one per layer slot
  _itemdefkey* defkeyItems = nullptr;
  int32_t defkeyCount = 0;
  _itembrush* brushItems = nullptr;
  int32_t brushItemCount = 0;
  _itemcollib* collibItems = nullptr;
  int32_t collibCount = 0;

  _button up, thumb, down;

  _sheet();
  ~_sheet();
  _sheet(const _sheet&) = delete;
  _sheet& operator=(const _sheet&) = delete;
  _sheet(_sheet&& o) noexcept;
  _sheet& operator=(_sheet&& o) noexcept;

  void init();
  void draw();
  void getMessage(unsigned msg);
  void takeResult(int index, unsigned msg);
  void calcSdvigOnSwap(float itemTop, float topZone, float itemHeight);

  // Keeps scroll in [height - content height, 0]; a list of height 0 or
  // less keeps 0.
  void clampScroll();
  // The bar's width m: width / 20 in 10..16.
  float barWidth() const;
  // The thumb's rectangle in list units (with the scroll buttons shown).
  void thumbRect(float& tx, float& ty, float& tw, float& th) const;
  // The item arrays of a kind, replaced by its builder.
  void setItems(_item* a, int n);
  void setFolders(_folder* a, int n);
  void setLayerItems(_itemlayer* a);
  void setDefkeyItems(_itemdefkey* a, int n);
  void setBrushItems(_itembrush* a, int n);
  void setCollibItems(_itemcollib* a, int n);

  // ---- Item arrays of the kinds (list_items.cpp) ----
  void initForSwatches();
  void initForGraph(int n);
  void initForBrushes();
  void initForBrforms(bool keepFolders);
  void initForTextures();
  void initForBfpacks();
  void initForBrprevs();

  // ---- Layout and drawing of the kinds: each returns the content height ----
  float drawItemsForLayers(float barWidth);       // layer_list.cpp
  float drawItemsForCollib(float barWidth);       // colour_library_list.cpp
  float drawItemsForSwatches(float barWidth);     // list_kinds.cpp
  float drawItemsForDefkey(float barWidth);
  float drawItemsForGraph(float barWidth);
  float drawItemsForGradient(float barWidth);
  float drawItemsForSettings(float barWidth);
  float drawItemsForFontslist(float barWidth);
  float drawItemsForStabPresets(float barWidth);
  float drawItemsForFrawPresets(float barWidth);
  // The library panels' kinds are filled in with those panels.
  float drawItemsForBrushes(float barWidth);
  float drawItemsForBrforms(float barWidth);
  float drawItemsForBrformsPack(float barWidth);
  float drawItemsForBrformsPack2(float barWidth);
  float drawItemsForTextures(float barWidth);
  float drawItemsForTextures_pack(float barWidth);
  float drawItemsForBrprev(float barWidth);
  float drawItemsForBrushgroupicons(float barWidth);
  float drawItemsForBrushPresets(float barWidth);

  // ---- Kind handlers ----
  void getMessage_forLayers(unsigned msg);        // layer_list_drag.cpp
  void getMessage_forBrushes(unsigned msg);
  void getMessage_forBrforms(unsigned msg);
  void getMessage_forTextures(unsigned msg);

  void drawSwapPreviewOpacity_forLayers(float x, float y, int slot);
  void drawSwapPreviewOpacity_forCollib(float x, float y, int entry);
  void drawSwapPreviewOpacity_forBrushes(float x, float y, int i);

 private:
  void releaseArrays();
  float drawKindItems(float barWidth);
  void routeItemsAndFolders(unsigned msg);
  void routeDefkeys(unsigned msg);
};

// The list index of owner window id's lists (its `_wnd` array), or null.
_sheet* sheetOf(int window, int list);
// Scrolls window's first list so that entry stands in its middle, as far as
// the list's ends allow; an entry in a closed folder leaves it.
void centreListOn(int window, int entry);
// A panel's lists: window id's array is set by its create function.
void setWndSheets(int window, _sheet* sheets, int count);
int wndSheetCount(int window);

// Each main-loop turn: held scroll arrows and page area.
void calcSheetsBtns();

// Colour library: the kind's own list input; true when it took the message.
using _collibmessagefn = bool (*)(unsigned msg);
extern _collibmessagefn collibSheetMessage;
