// The numbers a drawing script records: the types of its actions and the
// operations of its layer actions (the layer commands the model tells of).
#pragma once

#include "foundation/layer_operations.h"

// The type of a recorded action (`_action::type`). Scripts are kept in
// files, so a type never changes its number.
enum _actiontype : int {
  kActionStroke = 0,            // a stroke: its points, seed and segments
  kActionBrushChange = 1,       // the brush of the stroke's slot was chosen
  kActionBrushParam = 2,        // one brush parameter (subtype: its number), old and new value
  kActionBrushReset = 3,        // the brush went back to its state at the start
  kActionMainColour = 4,        // the main and second colours
  kActionAreaColour = 5,        // the colour picked from an area of the canvas
  kActionGuides = 6,            // the perspective guides' mode and points
  kActionMirror = 7,            // the symmetry's settings
  kActionLayer = 8,             // a layer operation (subtype: a `_layeroperation`)
  kActionSelect = 9,            // a selection operation (subtype: which)
  kActionFill = 10,             // a fill (subtype: which)
  kActionViewFlip = 11,         // the view was mirrored or turned back
  kActionClone = 12,            // the clone source
  kActionColourCorrection = 13, // a confirmed colour correction and its settings
  kActionHierarchy = 14,        // the layer hierarchy the recording started from
  kActionDocSettings = 15,      // the document settings (subtype: their entry in `docsets`)
  kActionQuickMask = 16,        // quick mask entered (subtype 1) or left (0)
};
