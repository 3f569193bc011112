// The 175 hot-key entries, named for the command each one runs. An entry's
// number is its row in the hot-key table (app/hotkey_table.cpp), its record
// in the preset files and keyboard packages, and the shortcut id a menu item
// shows the keys of; so the numbers never change and a new command takes the
// next free one. The commands themselves are run by `_keyboard::runCommand`
// (app/keyboard.h). This header includes nothing, so every subsystem can ask
// whether a command's keys are held (`hotkeyHeld`).
#pragma once

enum : int {
  kHkFitCanvas = 0,
  kHkRotateView = 1,               // temporary, while held
  kHkPan = 2,                      // temporary, while held
  kHkZoomIn = 3,                   // while held
  kHkZoomOut = 4,                  // while held
  kHkBrushSizeUp = 5,
  kHkBrushSizeDown = 6,
  kHkHideSelectionOutline = 7,
  kHkMirrorView = 8,
  kHkSelectionFromLayer = 9,
  kHkUndo = 10,
  kHkMoveLayerTool = 11,
  kHkRedo = 12,
  kHkBrushTool = 13,
  kHkEyedropper = 14,              // temporary, while held
  kHkQuickOverview = 15,           // while held
  kHkMergeDown = 16,
  kHkEraserTool = 17,
  kHkDeselect = 18,
  kHkMagicWandTool = 19,
  kHkFreeTransform = 20,
  kHkCopy = 21,
  kHkPaste = 22,
  kHkInvertSelection = 23,
  kHkCut = 24,
  kHkSelectAll = 25,
  kHkWorkspace1 = 26,
  kHkWorkspace2 = 27,
  kHkWorkspace3 = 28,
  kHkWorkspace4 = 29,
  kHkWorkspace5 = 30,
  kHkWorkspace6 = 31,
  kHkPerspectiveGuides = 32,
  kHkDrawingAids = 33,             // the drawing-aid option on or off
  kHkEyedropperAllLayers = 34,     // temporary, while held
  kHkFastZoom = 35,                // temporary, while held
  kHkSave = 36,
  kHkSaveAs = 37,
  kHkSliderDynamics = 38,          // while held a click on a slider switches its dynamics
  kHkKeyboardPreset1 = 39,
  kHkKeyboardPreset2 = 40,
  kHkKeyboardPreset3 = 41,
  kHkBlankTools = 42,              // blank: never listed, no keys, no command
  kHkFill = 43,
  kHkPickLayer = 44,               // temporary, while held
  kHkPickAreaColour = 45,          // temporary, while held
  kHkNewDocument = 46,
  kHkOpenFile = 47,
  kHkHueSaturation = 48,
  kHkColourBalance = 49,
  kHkDuplicateLayer = 50,
  kHkNewLayer = 51,
  kHkDeleteLayer = 52,
  kHkSnapToGuides = 53,
  kHkRectSelectTool = 54,
  kHkLassoTool = 55,
  kHkFillTool = 56,
  kHkGradientTool = 57,
  kHkZoomTool = 58,
  kHkHandTool = 59,
  kHkFillWhileDrawing = 60,        // read by the stroke while it is drawn
  kHkEyedropperTool = 61,
  kHkZoom100 = 62,
  kHkSwapColours = 63,
  kHkDragResizeBrush = 64,
  kHkResetViewRotation = 65,
  kHkPreviousBrush = 66,
  kHkStraightLine = 67,            // read by the brush tool and the dispatcher
  kHkSymmetry = 68,
  kHkEraserMode = 69,
  kHkPreserveOpacity = 70,
  kHkClippingMask = 71,
  kHkCropTool = 72,
  kHkLayerVisibility = 73,
  kHkEyedropperOnCanvas = 74,      // temporary, while held
  kHkMergeVisibleToNewLayer = 75,
  kHkSelectLayer = 76,             // temporary, while held
  kHkRuler = 77,
  kHkReferenceLayerVisibility = 78,
  kHkMoveLayerHold = 79,           // temporary, while held
  kHkCloseDocument = 80,
  kHkLiquify = 81,
  kHkColourCorrection = 82,
  kHkSeamless = 83,
  kHkGpuPainting = 84,
  kHkClearLayer = 85,
  kHkMoveLayerUp = 86,
  kHkMoveLayerDown = 87,
  kHkGroupIntoFolder = 88,
  kHkUngroup = 89,
  kHkPreviousAidState = 90,
  kHkNextAidState = 91,
  kHkRulerDirection = 92,
  // Show or hide a panel.
  kHkShowWindowList = 93,
  kHkShowTools = 94,
  kHkShowToolOptions = 95,
  kHkShowBrushSettings = 96,
  kHkShowLayers = 97,
  kHkShowColourPicker = 98,
  kHkShowNavigator = 99,
  kHkShowCurveEditor = 100,
  kHkShowMixingPad = 101,
  kHkShowBrushes = 102,
  kHkShowSwatches = 103,
  kHkShowColourLibrary = 104,
  kHkShowReference = 105,
  kHkShowScript = 106,
  kHkShowCustomPanel1 = 107,
  kHkShowCustomPanel2 = 108,
  kHkShowCustomPanel3 = 109,
  kHkPickCurrentLayerOnly = 110,
  kHkQuickCustomPanel1 = 111,      // a quick window at the pointer while held
  kHkChooseAidState = 112,
  kHkRefineEdge = 113,
  kHkCopyMerged = 114,
  kHkInvert = 115,
  kHkDropIntoLayerBelow = 116,
  kHkNewMask = 117,
  kHkStopScript = 118,
  kHkPlayScript = 119,
  kHkFlipLayerHorizontally = 120,
  kHkFlipLayerVertically = 121,
  kHkCanvasSize = 122,
  kHkImageSize = 123,
  kHkNextDocument = 124,
  kHkTextTool = 125,
  kHkBlankOther = 126,             // blank: never listed, no keys, no command
  kHkHidePanels = 127,
  kHkPreviousDocument = 128,
  kHkWarp = 129,
  kHkColourRange = 130,
  kHkSmoothDabs = 131,
  kHkGreyView = 132,
  kHkNavigatorGrey = 133,
  kHkReferenceGrey = 134,
  kHkFitToWindow = 135,
  kHkBlackWhiteColours = 136,
  kHkQuickExport = 137,
  kHkExportLayers = 138,
  // The image operations in their own order.
  kHkRotateImage90Cw = 139,
  kHkRotateImage90Ccw = 140,
  kHkRotateImage180 = 141,
  kHkFlipImageHorizontally = 142,
  kHkFlipImageVertically = 143,
  kHkSoloView = 144,
  kHkIsolateView = 145,
  kHkNextFrame = 146,
  kHkPreviousFrame = 147,
  kHkTimelapse = 148,
  kHkSelectionToNewLayer = 149,
  // The lasso with the action that follows the closed outline.
  kHkLassoFill = 150,
  kHkLassoDelete = 151,
  kHkLassoCutToNewLayer = 152,
  kHkLassoGradient = 153,
  kHkLassoNoAction = 154,
  kHkZoom100AtCentre = 155,
  kHkQuickCustomPanel2 = 156,
  kHkQuickCustomPanel3 = 157,
  kHkHidePickSwatch = 158,
  kHkTipFormFromSelection = 159,
  kHkTextureFromSelection = 160,
  kHkQuickMask = 161,
  kHkReselect = 162,
  kHkResetBrush = 163,
  // A quick window at the pointer while held.
  kHkQuickBrushes = 164,
  kHkQuickColourPicker = 165,
  kHkQuickLayers = 166,
  kHkQuickNavigator = 167,
  kHkQuickColourLibrary = 168,
  kHkQuickSwatches = 169,
  kHkQuickMixingPad = 170,
  kHkQuickReference = 171,
  kHkQuickBrushSettings = 172,
  kHkQuickExportSettings = 173,
  kHkLayerSnapping = 174,
};

// Exactly entry n's chord is held now (`_keyboard::defkeyPressed`); false
// while the keyboard has not set `hotkeyHeldHook`, which it does where its
// object is defined.
bool hotkeyHeld(int n);
extern bool (*hotkeyHeldHook)(int n);
