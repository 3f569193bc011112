// Copying layers into another open document by dragging them onto its tab:
// while the move tool or the Layers panel drags layers, resting the pointer
// on another document's tab switches to it (tool 93); releasing there copies
// the dragged layers in as new layers with one undo step, and the source
// document keeps its layers where they were before the drag. One instance
// `lmio`, main thread only.
#pragma once
#include <cstdint>
#include <vector>

class _DOCUMENT;

// Set by the program: the open document (1 to 10) whose tab in the menu bar
// holds the pointer, or -1; the document switch; the interface's pointer
// capture.
inline int (*lmioTabUnderPointer)() = nullptr;
inline void (*lmioChangeDoc)(int from, int to) = nullptr;
inline void (*lmioCapture)(bool on) = nullptr;

class _layersMoveToOtherDocs {
 public:
  int32_t srcDoc = 0;    // the document the drag started in
  float dwell = 0;       // seconds toward the next tab check
  int32_t srcTool = 14;  // the drag's tool when it left: 14 move tool, 20 Layers panel
  float moldx = -1e9f, moldy = -1e9f;  // the pointer at the previous check

  // Every idle turn: after the pointer rested within 4 pixels for 0.3 s
  // over another document's tab, the drag goes there.
  void calcTimer(float seconds);
  void onLayersMove();
  void onBackTocurcd();
  // The release over the target T (the current document): the copy.
  // False when nothing was copied.
  bool make(_DOCUMENT& T, _DOCUMENT& S);
  // The source's pending move is taken back and its record dropped.
  void cancelLayerMoveInCurcd(_DOCUMENT& S);
  // The layers the drop copies from S, in stacking order.
  static std::vector<int> sourceLayers(_DOCUMENT& S);
};

extern _layersMoveToOtherDocs lmio;
