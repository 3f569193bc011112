// The layer commands the model tells of. This header includes nothing, so
// any floor can name a command.
#pragma once

// The layer commands, as the model tells of them (`_change::values[0]` of a
// layer command notice, its arguments after it) and as a drawing script
// records them (`_action::subtype` of a layer action). Scripts are kept in
// files, so a command never changes its number.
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
