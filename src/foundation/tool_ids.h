// The values of the global `tool` (what the pointer does now) and of
// `maintool` (the tool the user chose, which `tool` returns to after a
// temporary one). Most values above the painting tools are states of the
// interface or of an on-canvas handle while the pointer works on them: a
// drag, a hover, a key capture. The numbers are the program's own and stay
// as they are; a new tool takes an unused number. This header includes
// nothing, so every subsystem can name a tool.
#pragma once

enum : int {
  // ---- Painting and canvas tools ----
  kToolBrush = 1,
  kToolPan = 2,                  // the hand: moves the view
  kToolRotateView = 3,
  kToolMoveLayer = 14,
  kToolEyedropper = 15,
  kToolQuickOverview = 19,       // the whole canvas while its key is held
  kToolInterfaceColour = 27,     // paints the interface's own colours
  kToolFill = 42,
  kToolGradient = 43,
  kToolZoom = 58,
  kToolLayerSelect = 60,         // points at a layer on the canvas to make it current
  kToolBrushResize = 61,         // the brush size follows a drag
  kToolCrop = 64,
  kToolPickLayer = 78,           // the layer under the next release becomes current
  kToolDragCopy = 79,            // the first move duplicates the layer and moves the copy
  kToolColourCorrection = 80,    // the colour correction filter is open
  kToolTooltipInspect = 84,      // a click shows a control's tip instead of running it
  kToolMoveSelection = 89,       // drags the selection outline
  kToolLayersToOtherDocument = 93,  // moved layers held over another document's tab
  kToolText = 96,
  kToolSymmetryAxis = 107,       // the temporary symmetry-axis tool

  // ---- Selection tools: new, add, subtract and intersect ----
  kToolWand = 28,
  kToolWandSubtract = 29,
  kToolWandAdd = 30,
  kToolWandIntersect = 110,
  kToolRectSelect = 36,          // rectangle or ellipse
  kToolRectSelectAdd = 37,
  kToolRectSelectSubtract = 38,
  kToolRectSelectIntersect = 109,
  kToolLasso = 39,
  kToolLassoSubtract = 40,
  kToolLassoAdd = 41,
  kToolLassoIntersect = 108,

  // ---- Free transform, crop frame and warp handles ----
  kToolTransform = 33,           // moves inside the frame; also `maintool` while it is open
  kToolTransformScale = 34,
  kToolTransformRotate = 35,
  kToolCropHandleDrag = 65,
  kToolCropMove = 66,
  kToolWarpHandleDrag = 102,
  kToolWarpFreeMove = 103,
  kToolWarpHover = 104,
  kToolWarpRotate = 105,
  kToolPivotDrag = 106,          // the transform's and the warp's pivot

  // ---- Drawing-aid handles ----
  kToolGuidesDrag = 25,
  kToolGuidesHover = 26,
  kToolMirrorDrag = 62,
  kToolMirrorHover = 63,
  kToolFormCentreDrag = 75,      // the tip form's centre-offset handle
  kToolRulerHover = 76,
  kToolRulerDrag = 77,
  kToolQuickRuler = 81,          // the ruler drawn while its key is held
  kToolAidStateSelect = 88,      // the radial selector of saved drawing-aid states
  kToolKaleidoscopeDrag = 94,
  kToolKaleidoscopeHover = 95,

  // ---- Windows and widgets ----
  kToolInterface = 4,            // the pointer is over a window, or drags one
  kToolWndResize = 5,            // from the right or bottom edge or the bottom-right corner
  kToolWndCornerZoom = 6,
  kToolSliderDrag = 7,
  kToolSliderLowerEndDrag = 8,
  kToolCurvePointDrag = 9,
  kToolCurveInHandleDrag = 10,
  kToolCurveOutHandleDrag = 11,
  kToolCurveBarResize = 12,
  kToolListThumbDrag = 13,
  kToolPickerFieldDrag = 16,
  kToolPickerHueDrag = 17,
  kToolEditField = 18,           // an edit field has the keyboard
  kToolGradientStopDrag = 21,
  kToolGradientColourStop = 22,
  kToolGradientAddStop = 23,
  kToolGradientPickColour = 24,
  kToolWndResizeLeft = 31,       // from the left edge or the bottom-left corner
  kToolDockColumnResize = 32,
  kToolDynamicsToggle = 59,      // a click on a slider switches its dynamics
  kToolPickerLimitDrag = 67,
  kToolStripResize = 73,         // the thickness of a library panel's strip
  kToolDragScroll = 74,
  kToolTabDrag = 90,
  kToolRowHover = 97,            // a list row under the pointer holds it; a drag may follow
  kToolHandScroll = 98,          // Space alone scrolls a list by hand
  kToolListScrollHeld = 99,      // a scroll arrow or the page area is held

  // ---- Dragging list items ----
  kToolLayersDrag = 20,
  kToolBrushRowDrag = 46,
  kToolColourLibraryDrag = 82,
  kToolTextureDrag = 91,
  kToolTextureFolderDrag = 92,
  kToolFormFolderDrag = 100,
  kToolFormDrag = 101,
  kToolCategoryDrag = 111,
  kToolSeparatorDrag = 112,

  // ---- Custom panels: copying controls in, moving and resizing copies ----
  kToolMoveSliderCopy = 47,
  kToolResizeSliderCopy = 48,
  kToolCopySlider = 49,
  kToolCopyButton = 50,
  kToolMoveButtonCopy = 51,
  kToolResizeButtonCopy = 52,
  kToolCopyBrushButton = 53,
  kToolCopyCheckItem = 54,
  kToolCopyCheckButton = 55,
  kToolMoveCheckItemCopy = 56,
  kToolMoveCheckButtonCopy = 57,
  kToolCopyColourPicker = 85,
  kToolMoveColourPickerCopy = 86,

  // ---- Key captures and slider hot keys ----
  kToolDefineHotkey = 44,        // the next chord goes to a hot-key entry
  kToolDefineBrushKey = 45,      // ... to the current brush
  kToolDefineSliderDown = 68,    // ... to a slider's step-down chord
  kToolDefineSliderUp = 69,      // ... to its step-up chord
  kToolDefineSliderDigits = 70,  // ... to its digit-keys chord
  kToolSliderStepDown = 71,      // a held slider chord steps the slider
  kToolSliderStepUp = 72,
  kToolDefineColourKey = 83,     // ... to the current colour library entry
};
