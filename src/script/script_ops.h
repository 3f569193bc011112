// The numbers a drawing script records: the types of its actions and the
// operations of its layer actions. This header includes nothing, so a
// writer that does not otherwise need the script can name what it records.
#pragma once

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

// The operation of a layer action (`_action::subtype` of `kActionLayer`),
// with the values the writer leaves in `_script::iargs` from index 1. Like
// the types, the numbers are kept in script files.
enum _layeroperation : int {
  kLayerOpNew = 0,               // a new layer (value 0), folder (1) or mask (2)
  kLayerOpDelete = 1,            // the current layer deleted
  kLayerOpSelect = 2,            // the layer at a stacking position made current
  kLayerOpReorder = 3,           // a layer or folder moved in the stack: from, to, parent, folder, reference
  kLayerOpMergeDown = 4,         // merged into the layer below; the selected layers merged together
  kLayerOpDuplicate = 5,         // the current layer duplicated
  kLayerOpFolderOpen = 6,        // the current folder opened or closed
  kLayerOpMergeVisible = 7,      // the visible layers merged into a new layer
  kLayerOpOpacity = 8,           // the current layer's opacity (in `fargs[0]`)
  kLayerOpBlendMode = 9,         // the current layer's blend mode
  kLayerOpClipping = 10,         // clipping switched
  kLayerOpPreserveOpacity = 11,  // preserve opacity switched
  kLayerOpVisible = 12,          // a layer shown or hidden: position, visible
  kLayerOpMove = 13,             // the current layer moved on the canvas
  kLayerOpDeleteSelected = 14,   // the selected layers deleted
  kLayerOpReorderSelected = 15,  // the selected layers moved in the stack
  kLayerOpMoveSelected = 16,     // the selected layers moved on the canvas
  kLayerOpFlip = 17,             // the selected layers flipped: horizontal
  kLayerOpMaskLink = 18,         // a mask linked to its layer or not: position, linked
  kLayerOpSeamless = 19,         // seamless (wrap-around) mode switched
  kLayerOpClear = 20,            // the current layer cleared
  kLayerOpGroup = 21,            // the selected layers grouped into a folder
  kLayerOpUngroup = 22,          // the current folder ungrouped
  kLayerOpDuplicateFolder = 23,  // the current folder duplicated
  kLayerOpMergeFolder = 24,      // the current folder merged into one layer
  kLayerOpInvert = 25,           // the current layer's colours inverted
  kLayerOpDropDown = 26,         // the current layer dropped into the layer below
  kLayerOpDropDownSelected = 27, // the selected layers dropped into the layer below
  kLayerOpClearSelected = 28,    // the selected layers cleared
  kLayerOpDuplicateSelected = 29,// the selected layers duplicated
  kLayerOpSelectedParams = 30,   // opacity (value 0) or blend mode (1) of the selected layers
  kLayerOpRename = 31,           // the current layer renamed
  kLayerOpSolo = 32,             // solo view entered (with a position) or left
  kLayerOpIsolate = 33,          // isolation entered (with a position) or left
};
constexpr int kLayerOpCount = kLayerOpIsolate + 1;
