// What changed in the model, told once by the code that changed it. The
// listeners (the painting engine's copy of the layers, the script recorder,
// the time-lapse) register where they are defined, take the notices that
// concern them and ignore the rest: the model names none of them. Notices
// are told on the thread that made the change, and listeners are registered
// before the worker threads start. Windows are asked for a redraw through
// markWndDirty (ui/redraw.h).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/layer_operations.h"

enum class _changekind : uint8_t {
  layerPixels,    // pixels of layer `layer` changed inside `rect` (x1 == -1: the whole layer)
  underlayer,     // the composite below the current layer changed inside `rect`
  documentReset,  // the document's pixels were replaced or resized: every copy starts again
  commandDone,    // a command that changed the picture or its layers finished
  layerCommand,   // a layer command was done: `values` are its code and arguments
  fillCommand,    // a fill or a filter was done on the current layer: `values` as above
  areaPicked,     // the colour under the pick area at `point` was taken
  strokeEnded,    // a stroke was drawn and merged into the current layer
  undone,         // the artist took an undo step
  redone,         // the artist took a redo step
};

struct _change {
  _changekind kind = _changekind::layerPixels;
  int32_t document = -1;                // the document's index
  int32_t layer = -1;                   // layerPixels: the layer's slot
  int32_t rect[4] = {-1, 0, 0, 0};      // x1, y1, x2, y2; x1 == -1 for everything
  int32_t values[10] = {};              // layerCommand: the code and its arguments
  float number = 0;                     // layerCommand: the command's value, when it has one
  float point[2] = {0, 0};              // areaPicked: where, in document pixels
  float tilt[2] = {0, 60};              // areaPicked: the pen's tilt direction and amount
};

// The notice to every listener, in the order they registered.
void noteChange(const _change& change);

// Asks before a command runs that the script recorder could not replay:
// true when a listener refuses it (and has told the artist why).
bool changeRefused();

using _changelistener = void (*)(const _change&);
using _changerefusal = bool (*)();

// Registers a listener (or a refusal); registering one twice keeps one.
void listenToChanges(_changelistener listener);
void refuseChangesWith(_changerefusal refusal);

// Tells that a command was done on document `document`: its code first,
// then its arguments, and the value it set when it has one.
inline void noteCommand(_changekind kind, int32_t document, std::initializer_list<int32_t> values,
                        float number = 0) {
  _change c;
  c.kind = kind;
  c.document = document;
  int i = 0;
  for (int32_t v : values)
    if (i < 10) c.values[i++] = v;
  c.number = number;
  noteChange(c);
}

inline void noteLayerCommand(int32_t document, std::initializer_list<int32_t> values, float number = 0) {
  noteCommand(_changekind::layerCommand, document, values, number);
}

// Tells that the pixels of layer slot `layer` of document `document`
// changed inside x1..x2, y1..y2 (x1 == -1: everywhere).
inline void noteLayerPixels(int32_t document, int32_t layer, int32_t x1 = -1, int32_t y1 = 0,
                            int32_t x2 = 0, int32_t y2 = 0) {
  _change c;
  c.kind = _changekind::layerPixels;
  c.document = document;
  c.layer = layer;
  c.rect[0] = x1, c.rect[1] = y1, c.rect[2] = x2, c.rect[3] = y2;
  noteChange(c);
}

// Tells that the composite below the current layer changed.
inline void noteUnderlayer(int32_t document, int32_t x1 = -1, int32_t y1 = 0, int32_t x2 = 0,
                           int32_t y2 = 0) {
  _change c;
  c.kind = _changekind::underlayer;
  c.document = document;
  c.rect[0] = x1, c.rect[1] = y1, c.rect[2] = x2, c.rect[3] = y2;
  noteChange(c);
}

inline void noteChangeOf(_changekind kind, int32_t document) {
  _change c;
  c.kind = kind;
  c.document = document;
  noteChange(c);
}
