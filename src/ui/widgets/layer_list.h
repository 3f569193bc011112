// The layers panel's list: one row per layer and folder of the current
// document from the top of the stack down, masks drawn on their owners'
// rows. The list owns no layer data: a row is a view of a layer slot, and
// every change goes through the document, its history and the script.
//
// The list never changes the current layer or a layer's visibility at once:
// it sets the interface's pending current layer (`layerChangeRequest`) or
// pending visibility toggle (`layerVisRequest`); the panel shows the change
// on its next draw and carries it out on the draw after.
#pragma once
#include <cstdint>

class _sheet;
class _DOCUMENT;

class _itemlayer {
 public:
  float x = 0, y = -10000, width = 1, height = 1;  // y -10000: hidden
  uint8_t hovered = 0;
  int32_t slot = 0;
  int32_t owner = 0;
  int32_t indent = 0;        // (R / 3) x folder depth
  int32_t listIndex = 0;
  float thumbX = 0, thumbY = 0, thumbRight = 0, thumbBottom = 0, thumbW = 0, thumbH = 0;
  float chainSize = 0;
  float gap = 0;
  float chainX = 0, chainY = 0, chainRight = 0, chainBottom = 0;
  float textX = 0;

  // Thumbnail, chain and text geometry from the row rectangle.
  void getMetrics();
  void draw();
  // True for a left release or long press taken as a selection click.
  bool getMessage(unsigned msg);
  bool getMessage_forQmask(unsigned msg);
};

// The document the layer list shows, or null.
_DOCUMENT* layerListDoc();
// The row list of window 9's list 0 (300 rows, row i showing slot i).
_itemlayer* layerRows();

// The drop target the drag feedback found; what the release applies.
struct _layerdrop {
  int32_t position = -1;    // arrange, -1 none
  int32_t parent = -2;      // folder slot, -1 top level, -2 unchanged
  float markerY = -10000;   // the insertion marker, list units (-10000 none)
  float markerX = 0;
  int32_t highlight = -1;   // a closed folder taking the drop
};
// Searches the drop target for the grabbed layer g whose dragged row top is
// at yTop (list units); writes the list's drop position and drop parent. A
// row top below the last row counts as the lowest place on that row.
_layerdrop findLayerDrop(_sheet& list, int g, float yTop);
// Applies the list's drop; false when nothing moved (none, or refused).
bool applyLayerDrop(_sheet& list);

// The drag feedback: the dragged row, the drop search and its marker.
void drawLayerDragFeedback(_sheet& list, float barWidth);

// The hierarchy guides beside one layer row.
void drawHierarchyGuides(float x, float y, float width, float height, int layer);
// Distinct colours for the current document's folders, every 0.1 s.
void calcAutoFoldsColors();
// A random folder colour.
struct _rgba;
_rgba setFolderColorForAuto();
