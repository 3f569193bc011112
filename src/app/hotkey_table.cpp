// The 175 hot-key entries: the default chords, the folders of the
// shortcuts dialog and the captions, and the search the dialog runs.
#include <string>

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"

namespace {

// A default chord: up to four key indices in stored order.
struct _defaultchord {
  // One byte per key, the same width as the slots of an entry's chord and as the records of the
  // preset files. Slots without a key hold `kNoKey`, not zero, because zero would be read as a key
  // index.
  uint8_t key[4];
};

// The default arguments fill the slots left out: `chord(kKeyCmd, kKeyZ)` gives `{kKeyCmd, kKeyZ,
// kNoKey, kNoKey}`, and `chord()` gives four times `kNoKey`, an entry that starts without keys.
// The casts narrow to a byte without a warning, so a key index has to fit in 0 to 255.
constexpr _defaultchord chord(int a = kNoKey, int b = kNoKey, int c = kNoKey, int d = kNoKey) {
  return {{uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)}};
}

// One default entry: its name, the caption's text number (-1 blank; 802 for
// a quick window, whose caption also names the window's caption text
// `quick`), the folder and the chord.
struct _hotkeydefault {
  // Read only by the compile-time check below the table. At run time `init` goes by the row's
  // position, so this field puts nothing right by itself.
  int16_t entry;
  int16_t text;
  // Looked at only when `text` is not negative; -1 here means that `text` alone is the caption.
  int16_t quick;
  // `findHotkey` compares this number with the folder it is asked for, so an entry is found in
  // exactly one folder.
  int8_t group;
  _defaultchord chord;
};

// The position of a row is its entry number, and the preset files store chords by that position
// without names. Inserting or reordering entries therefore shifts the chords of presets already
// saved, while entries added at the end leave the earlier ones in place. A new entry needs its
// constant, a larger `kHotkeyCount` and its row here.
constexpr _hotkeydefault kDefaults[kHotkeyCount] = {
    {kHkFitCanvas, 337, -1, 2, chord(kKeyHome)},
    {kHkRotateView, 306, -1, 2, chord(kKeyAlt, kKeySpace, kKeyCmd)},
    {kHkPan, 309, -1, 0, chord(kKeySpace)},
    {kHkZoomIn, 310, -1, 2, chord(kKeyCmd, kKeyEqual)},
    {kHkZoomOut, 311, -1, 2, chord(kKeyCmd, kKeyMinus)},
    {kHkBrushSizeUp, 312, -1, 1, chord(kKeyBracketRight)},
    {kHkBrushSizeDown, 313, -1, 1, chord(kKeyBracketLeft)},
    {kHkHideSelectionOutline, 335, -1, 4, chord(kKeyCmd, kKeyH)},
    {kHkMirrorView, 336, -1, 2, chord(kKeyH)},
    {kHkSelectionFromLayer, 628, -1, 4, chord()},
    {kHkUndo, 314, -1, 7, chord(kKeyCmd, kKeyZ)},
    {kHkMoveLayerTool, 318, -1, 0, chord(kKeyV)},
    {kHkRedo, 316, -1, 7, chord(kKeyCmd, kKeyY)},
    {kHkBrushTool, 319, -1, 0, chord(kKeyB)},
    {kHkEyedropper, 320, -1, 0, chord(kKeyCmd)},
    {kHkQuickOverview, 321, -1, 2, chord(kKeyShift, kKeySpace)},
    {kHkMergeDown, 322, -1, 3, chord(kKeyCmd, kKeyE)},
    {kHkEraserTool, 328, -1, 0, chord(kKeyE)},
    {kHkDeselect, 307, -1, 4, chord(kKeyCmd, kKeyD)},
    {kHkMagicWandTool, 308, -1, 0, chord(kKeyW)},
    {kHkFreeTransform, 317, -1, 2, chord(kKeyCmd, kKeyT)},
    {kHkCopy, 323, -1, 4, chord(kKeyCmd, kKeyC)},
    {kHkPaste, 324, -1, 4, chord(kKeyCmd, kKeyV)},
    {kHkInvertSelection, 325, -1, 4, chord(kKeyShift, kKeyCmd, kKeyI)},
    {kHkCut, 326, -1, 4, chord(kKeyCmd, kKeyX)},
    {kHkSelectAll, 327, -1, 4, chord(kKeyCmd, kKeyA)},
    {kHkWorkspace1, 329, -1, 6, chord(kKeyF5)},
    {kHkWorkspace2, 330, -1, 6, chord(kKeyF6)},
    {kHkWorkspace3, 331, -1, 6, chord(kKeyF7)},
    {kHkWorkspace4, 332, -1, 6, chord(kKeyF8)},
    {kHkWorkspace5, 333, -1, 6, chord(kKeyF9)},
    {kHkWorkspace6, 334, -1, 6, chord(kKeyF10)},
    {kHkPerspectiveGuides, 304, -1, 5, chord(kKeyG)},
    {kHkDrawingAids, 550, -1, 5, chord()},
    {kHkEyedropperAllLayers, 303, -1, 0, chord()},
    {kHkFastZoom, 315, -1, 0, chord(kKeyCmd, kKeySpace)},
    {kHkSave, 302, -1, 2, chord(kKeyCmd, kKeyS)},
    {kHkSaveAs, 301, -1, 2, chord(kKeyCmd, kKeyShift, kKeyS)},
    {kHkSliderDynamics, 300, -1, 1, chord()},
    {kHkKeyboardPreset1, 297, -1, 6, chord(kKeyF2)},
    {kHkKeyboardPreset2, 298, -1, 6, chord(kKeyF3)},
    {kHkKeyboardPreset3, 299, -1, 6, chord(kKeyF4)},
    {kHkBlankTools, -1, -1, 0, chord()},
    {kHkFill, 295, -1, 0, chord(kKeyBsp, kKeyAlt)},
    {kHkPickLayer, 294, -1, 3, chord(kKeySpace, kKeyA)},
    {kHkPickAreaColour, 293, -1, 0, chord(kKeyShift, kKeyCmd)},
    {kHkNewDocument, 285, -1, 2, chord(kKeyCmd, kKeyN)},
    {kHkOpenFile, 286, -1, 2, chord(kKeyCmd, kKeyO)},
    {kHkHueSaturation, 287, -1, 2, chord(kKeyCmd, kKeyU)},
    {kHkColourBalance, 288, -1, 2, chord(kKeyCmd, kKeyB)},
    {kHkDuplicateLayer, 289, -1, 3, chord(kKeyCmd, kKeyJ)},
    {kHkNewLayer, 290, -1, 3, chord()},
    {kHkDeleteLayer, 291, -1, 3, chord(kKeyDel)},
    {kHkSnapToGuides, 292, -1, 5, chord()},
    {kHkRectSelectTool, 279, -1, 0, chord(kKeyM)},
    {kHkLassoTool, 280, -1, 0, chord(kKeyL)},
    {kHkFillTool, 281, -1, 0, chord(kKeySpace, kKeyF)},
    {kHkGradientTool, 282, -1, 0, chord(kKeySpace, kKeyG)},
    {kHkZoomTool, 283, -1, 0, chord(kKeySpace, kKeyZ)},
    {kHkHandTool, 284, -1, 0, chord(kKeySpace, kKeyH)},
    {kHkFillWhileDrawing, 278, -1, 1, chord(kKeyF)},
    {kHkEyedropperTool, 277, -1, 0, chord(kKeyI)},
    {kHkZoom100, 338, -1, 2, chord(kKeyEnd)},
    {kHkSwapColours, 276, -1, 0, chord(kKeyX)},
    {kHkDragResizeBrush, 275, -1, 1, chord(kKeyCmd, kKeyAlt)},
    {kHkResetViewRotation, 274, -1, 2, chord(kKeyShift, kKeyHome)},
    {kHkPreviousBrush, 340, -1, 1, chord()},
    {kHkStraightLine, 339, -1, 1, chord(kKeyShift)},
    {kHkSymmetry, 347, -1, 5, chord()},
    {kHkEraserMode, 348, -1, 1, chord()},
    {kHkPreserveOpacity, 349, -1, 3, chord()},
    {kHkClippingMask, 350, -1, 3, chord()},
    {kHkCropTool, 353, -1, 0, chord()},
    {kHkLayerVisibility, 365, -1, 3, chord()},
    {kHkEyedropperOnCanvas, 372, -1, 0, chord()},
    {kHkMergeVisibleToNewLayer, 426, -1, 3, chord(kKeyShift, kKeyCmd, kKeyAlt, kKeyE)},
    {kHkSelectLayer, 435, -1, 3, chord(kKeyRightClick)},
    {kHkRuler, 453, -1, 5, chord()},
    {kHkReferenceLayerVisibility, 482, -1, 3, chord()},
    {kHkMoveLayerHold, 483, -1, 0, chord()},
    {kHkCloseDocument, 508, -1, 2, chord(kKeyCmd, kKeyW)},
    {kHkLiquify, 470, -1, 2, chord()},
    {kHkColourCorrection, 493, -1, 2, chord()},
    {kHkSeamless, 484, -1, 2, chord()},
    {kHkGpuPainting, 525, -1, 7, chord(kKeyAlt, kKeyJ)},
    {kHkClearLayer, 530, -1, 3, chord()},
    {kHkMoveLayerUp, 534, -1, 3, chord(kKeyCmd, kKeyBracketRight)},
    {kHkMoveLayerDown, 535, -1, 3, chord(kKeyCmd, kKeyBracketLeft)},
    {kHkGroupIntoFolder, 536, -1, 3, chord(kKeyCmd, kKeyG)},
    {kHkUngroup, 537, -1, 3, chord(kKeyShift, kKeyCmd, kKeyG)},
    {kHkPreviousAidState, 551, -1, 5, chord()},
    {kHkNextAidState, 552, -1, 5, chord()},
    {kHkRulerDirection, 553, -1, 5, chord()},
    {kHkShowWindowList, 168, -1, 6, chord()},
    {kHkShowTools, 169, -1, 6, chord()},
    {kHkShowToolOptions, 170, -1, 6, chord()},
    {kHkShowBrushSettings, 171, -1, 6, chord(kKeyShift, kKeyF5)},
    {kHkShowLayers, 172, -1, 6, chord(kKeyShift, kKeyF7)},
    {kHkShowColourPicker, 173, -1, 6, chord(kKeyShift, kKeyF6)},
    {kHkShowNavigator, 174, -1, 6, chord()},
    {kHkShowCurveEditor, 175, -1, 6, chord()},
    {kHkShowMixingPad, 176, -1, 6, chord()},
    {kHkShowBrushes, 177, -1, 6, chord()},
    {kHkShowSwatches, 178, -1, 6, chord()},
    {kHkShowColourLibrary, 556, -1, 6, chord()},
    {kHkShowReference, 179, -1, 6, chord()},
    {kHkShowScript, 439, -1, 6, chord()},
    {kHkShowCustomPanel1, 180, -1, 6, chord()},
    {kHkShowCustomPanel2, 181, -1, 6, chord()},
    {kHkShowCustomPanel3, 182, -1, 6, chord()},
    {kHkPickCurrentLayerOnly, 558, -1, 0, chord()},
    {kHkQuickCustomPanel1, 802, 180, 6, chord(kKeyC)},
    {kHkChooseAidState, 577, -1, 5, chord(kKeyAlt, kKeyR)},
    {kHkRefineEdge, 581, -1, 4, chord(kKeyCmd, kKeyAlt, kKeyR)},
    {kHkCopyMerged, 623, -1, 4, chord(kKeyShift, kKeyCmd, kKeyC)},
    {kHkInvert, 25, -1, 3, chord(kKeyCmd, kKeyI)},
    {kHkDropIntoLayerBelow, 624, -1, 3, chord()},
    {kHkNewMask, 151, -1, 3, chord()},
    {kHkStopScript, 629, -1, 7, chord()},
    {kHkPlayScript, 630, -1, 7, chord()},
    {kHkFlipLayerHorizontally, 468, -1, 3, chord()},
    {kHkFlipLayerVertically, 469, -1, 3, chord()},
    {kHkCanvasSize, 146, -1, 2, chord()},
    {kHkImageSize, 147, -1, 2, chord()},
    {kHkNextDocument, 653, -1, 2, chord(kKeyTab, kKeyCmd)},
    {kHkTextTool, 663, -1, 0, chord(kKeyT)},
    {kHkBlankOther, -1, -1, 7, chord()},
    {kHkHidePanels, 192, -1, 6, chord(kKeyTab)},
    {kHkPreviousDocument, 680, -1, 2, chord(kKeyTab, kKeyShift, kKeyCmd)},
    {kHkWarp, 695, -1, 2, chord()},
    {kHkColourRange, 465, -1, 4, chord()},
    {kHkSmoothDabs, 699, -1, 1, chord()},
    {kHkGreyView, 700, -1, 2, chord()},
    {kHkNavigatorGrey, 701, -1, 2, chord()},
    {kHkReferenceGrey, 702, -1, 2, chord()},
    {kHkFitToWindow, 715, -1, 2, chord()},
    {kHkBlackWhiteColours, 718, -1, 1, chord(kKeyD)},
    {kHkQuickExport, 744, -1, 2, chord(kKeyShift, kKeyAlt, kKeyS)},
    {kHkExportLayers, 746, -1, 3, chord()},
    {kHkRotateImage90Cw, 749, -1, 2, chord()},
    {kHkRotateImage90Ccw, 750, -1, 2, chord()},
    {kHkRotateImage180, 751, -1, 2, chord()},
    {kHkFlipImageHorizontally, 752, -1, 2, chord()},
    {kHkFlipImageVertically, 753, -1, 2, chord()},
    {kHkSoloView, 754, -1, 3, chord()},
    {kHkIsolateView, 757, -1, 3, chord()},
    {kHkNextFrame, 785, -1, 7, chord(kKeyCmd, kKeyUp)},
    {kHkPreviousFrame, 786, -1, 7, chord(kKeyCmd, kKeyDown)},
    {kHkTimelapse, 791, -1, 7, chord(kKeyCmd, kKeyRight)},
    {kHkSelectionToNewLayer, 794, -1, 4, chord(kKeyShift, kKeyCmd, kKeyJ)},
    {kHkLassoFill, 797, -1, 4, chord()},
    {kHkLassoDelete, 798, -1, 4, chord()},
    {kHkLassoCutToNewLayer, 800, -1, 4, chord()},
    {kHkLassoGradient, 799, -1, 4, chord()},
    {kHkLassoNoAction, 796, -1, 4, chord()},
    {kHkZoom100AtCentre, 801, -1, 2, chord(kKeyInsert)},
    {kHkQuickCustomPanel2, 802, 181, 6, chord()},
    {kHkQuickCustomPanel3, 802, 182, 6, chord()},
    {kHkHidePickSwatch, 804, -1, 1, chord()},
    {kHkTipFormFromSelection, 420, -1, 4, chord()},
    {kHkTextureFromSelection, 697, -1, 4, chord()},
    {kHkQuickMask, 807, -1, 4, chord(kKeyShift, kKeyQ)},
    {kHkReselect, 810, -1, 4, chord(kKeyShift, kKeyCmd, kKeyD)},
    {kHkResetBrush, 257, -1, 1, chord()},
    {kHkQuickBrushes, 802, 78, 6, chord()},
    {kHkQuickColourPicker, 802, 173, 6, chord()},
    {kHkQuickLayers, 802, 172, 6, chord()},
    {kHkQuickNavigator, 802, 174, 6, chord()},
    {kHkQuickColourLibrary, 802, 556, 6, chord()},
    {kHkQuickSwatches, 802, 178, 6, chord()},
    {kHkQuickMixingPad, 802, 176, 6, chord()},
    {kHkQuickReference, 802, 179, 6, chord()},
    {kHkQuickBrushSettings, 802, 171, 6, chord()},
    {kHkQuickExportSettings, 745, -1, 2, chord()},
    {kHkLayerSnapping, 842, -1, 2, chord()},
};

// Each row is the entry its name says: a row left out or moved does not
// compile.
constexpr bool rowsInEntryOrder() {
  // A row left out does not shorten the array. The rows after it move up by one, so the first of
  // them holds i + 1 at index i, and the unfilled last element is zeroed, so its `entry` is 0 and
  // not the last index. Either way the comparison fails.
  for (int i = 0; i < kHotkeyCount; ++i)
    if (kDefaults[i].entry != i) return false;
  return true;
}
// Without this, a misplaced row would still build, and `init` would give one command the caption,
// folder and keys of another.
static_assert(rowsInEntryOrder());

// Works out the caption in three steps: blank, plain text, or a quick window's composed text. The
// result is a string of its own, in the language loaded at the time of the call.
std::wstring defaultCaption(const _hotkeydefault& d) {
  // One space and not an empty string, because `isBlankEntry` knows a blank entry by that first
  // character. Returning here also keeps the negative number away from `locText`.
  if (d.text < 0) return L" ";
  if (d.quick < 0) return locText(d.text);
  // For `kHkQuickLayers`, with 802 and 172, this gives text 802, a space, text 172 in single
  // quotes, a space and text 803. `kHkShowLayers` uses text 172 as well, so both entries name the
  // window alike. The conversion of the first part to `std::wstring` makes each `+` join text.
  return std::wstring(locText(802)) + L" '" + locText(d.quick) + L"' " + locText(803);
}

}  // namespace

// Puts the whole table back to its defaults, so it has to run before a preset is loaded: a later
// call discards the chords that `loadKeybPreset` or the user has set. The texts must be loaded
// first, since the captions are composed here and stored, and do not follow a later change of
// language until they are composed again.
void _keyboard::init() {
  // Keys held under the old chords no longer count as held, so they cannot match an entry of the
  // fresh table.
  releaseAllKeys();
  // `entryWalk` stops at this number, so the entries take part in the dispatch only once it is
  // set.
  count = kHotkeyCount;
  for (int i = 0; i < kHotkeyCount; ++i) {
    _hotkeyentry& e = entries[i];
    e.group = kDefaults[i].group;
    e.caption = defaultCaption(kDefaults[i]);
    // The two chord types differ, hence the copy slot by slot. All four slots are written,
    // `kNoKey` included: an entry that held three keys and goes back to `chord(kKeyH)` keeps
    // nothing of the old second and third key.
    for (int s = 0; s < 4; ++s) e.chord.key[s] = kDefaults[i].chord.key[s];
  }
}

// Blank entries hold a place in the numbering without a command to show. `loadKeybPreset` leaves
// their chords alone and the search passes over them. `n` is not checked and must lie between 0
// and `kHotkeyCount` - 1.
bool _keyboard::isBlankEntry(int n) const {
  // Only the first character counts, so a real caption must not begin with a space or its entry
  // would vanish from the search. An empty caption does not count as blank.
  return !entries[n].caption.empty() && entries[n].caption[0] == L' ';
}

// Takes the words from the dialog's search field and hands them to the overload below, which does
// the matching.
void _keyboard::findHotkey(int g) {
  if (!searchRequested) return;
  const wchar_t* text = cmd::shortcutSearchText();
  // A null text becomes an empty one, as a `std::wstring` cannot be built from a null pointer. The
  // call then still clears the earlier results.
  findHotkey(g, text ? text : L"");
}

void _keyboard::findHotkey(int g, const std::wstring& text) {
  // Tested again because this overload can be called directly. Without a request the earlier
  // results stay as they are; the flag is only read here, so resetting it is left to the caller.
  if (!searchRequested) return;
  // Cleared before the test for empty text, so emptying the search field gives an empty list and
  // not the matches of the previous search.
  searchResults.clear();
  if (text.empty()) return;
  // Every space starts a word, so doubled or outer spaces give empty words,
  // which every caption holds.
  std::vector<std::wstring> words(1);
  // "new  layer" with two spaces splits into "new", "" and "layer". The list starts with one empty
  // word, so `back()` is valid from the first character on. Only the space separates; a tab stays
  // part of its word.
  for (wchar_t c : text) {
    if (c == L' ')
      words.emplace_back();
    else
      words.back() += c;
  }
  for (int e = 0; e < kHotkeyCount; ++e) {
    // A text of spaces alone consists of empty words and so matches the whole folder. The second
    // test keeps the blank entries out of that list.
    if (entries[e].group != g || isBlankEntry(e)) continue;
    bool all = true;
    // Each word has to occur somewhere in the caption, in whatever order they were typed, so
    // "layer new" finds the same entries as "new layer". After the first word that fails, the
    // remaining ones are no longer looked up.
    for (const std::wstring& w : words)
      all = all && (w.empty() || isWstringContainSubstr(entries[e].caption, w));
    // Stores the entry's number, not a copy, in rising order, so the results follow the table and
    // lead back to `entries` for the caption and chord.
    if (all) searchResults.push_back(e);
  }
}
