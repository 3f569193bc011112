// The brush list's shared state `brtool`: the selected folder or separator,
// the dragged item, the multi-selection (the bundle), search and reset
// progress, the settings clipboard and the undo copy of a reset brush; and
// the queries on `brushf` that the list's drawing and input code use.
//
// Every entry of `brushf` is a brush, a folder or a separator of one
// category (`group`), at a gap-free place (`arrange`) in it. Lookups that
// find nothing return kNoBrush, never an index that could name brush 0.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "brush/brush_settings.h"

constexpr int32_t kNoBrush = -1;
// The bounds the lowest and highest member scans start from.
constexpr int32_t kArrangeScanLow = 111110;
constexpr int32_t kArrangeScanHigh = -111110;

class _brushtool {
 public:
  uint8_t datOnly = 0;         // saveSingleBrush writes only the ".dat"
  int32_t selFolder = -1;
  int32_t selSeparator = -1;
  int32_t dragItem = -1;
  uint8_t randomFolderColors = 1;
  int32_t resetStep = -1;
  int32_t resetMode = 0;
  uint8_t searchOn = 0;
  int32_t searchMode = 0;
  // While set, reading a settings file skips its Main and Presets sections
  // (a factory copy is being read).
  uint8_t skipSections = 0;
  uint8_t& loadingDefault = skipSections;
  std::vector<int32_t> brbundle;   // kept in ascending `arrange` order
  std::vector<int32_t> found;
  // The current brush and its partner as they were before a reset to default.
  _brushsettings resetUndo[2];
  _brushsettings& undoMain = resetUndo[0];
  _brushsettings& undoPartner = resetUndo[1];
  _brushsettings clipMain, clipPartner;
  uint8_t clipFull = 0;
  int32_t clipPartnerIndex = -1;
  int32_t undoBrush = -1;
  // The Brushes panel's search text, set by the panel.
  std::wstring searchText;
  // What a reset run's step does: 33 saves factory copies, anything else
  // loads them (set by the Brushes panel after starting the run).
  int32_t resetAllAction = 0;
  // The interface's capture while a reset run goes (true) and its release.
  void (*captureHook)(bool on) = nullptr;
  // Whether the pointer is over the open Brushes panel, which takes input.
  bool (*overBrushesPanel)() = nullptr;
  // The interface's brush change (makes brush n current with everything
  // derived from it), which selectCurrentBrush runs; set by the application
  // when it connects the Brushes panel.
  void (*brushChange)(int n) = nullptr;

  // Copies what a preset record stores from one brush to another.
  static void copyBrush(_brushsettings* from, _brushsettings* to);

  // ---- Queries ----
  int howMuchBrushesInFolder(int f) const;
  int getFoldIdByBrushId(int i) const;
  bool isBrushInClosedFolder(int i) const;
  int getFs() const;
  int getCbfs() const;
  int brbundle_num() const { return int(brbundle.size()); }
  bool brbundle_isBrushInBundle(int i) const;
  bool brbundle_containFolder() const;
  int brbundle_getMinArrangeId() const;
  int brbundle_getMaxArrangeId() const;

  // ---- Multi-selection ----
  void brbundle_reset() { brbundle.clear(); }
  void brbundle_add(int i);
  void brbundle_remove(int i);
  void brbundle_shift(int i);
  // Deletes every member's files; members become free slots.
  void brbundle_deleteBrushes();
  // The brush to make current after deleting x (or the bundle), kNoBrush
  // when no plain brush would remain.
  int returnBrushToSwitchAfterDelete(int x) const;

  // ---- Writing and loading ----
  // Rewrites only item i's ".dat", keeping its pending changes pending.
  void saveSingleBrushSoft(int i);
  void brushesArrangeSdvig(int from, int amount);
  // Loads item i of category g from "Brush/Settings/" + relName.
  void initAndLoadBrush(int g, int i, const std::wstring& relName);
  // Drops folder links that do not hold: a link to an item that is not a
  // folder of the same category, or a member whose upper neighbour is
  // neither the folder nor one of its members.
  void checkWrongFolders();

  // ---- Search, reset runs, clipboard (brush_search.cpp) ----
  // Fills `found` from the search text by `searchMode` while searchOn.
  void findBrushes();
  // Asks, then starts a run of mode 0 (every entry), 1 (the current
  // category) or 2 (the multi-selection).
  void resetAllBrushesToDefault(int mode);
  // One step of the run per main-loop turn.
  void calcResetAllBrushes();
  // Escape: the run stops after the current step.
  void resetAllBr_onEsc();
  int resetStepCount() const;
  void endResetRun();
  // The undo copy of a reset and the settings clipboard
  // (brush_settings_clipboard.cpp). The undo copy belongs to `undoBrush`:
  // it can be given back only while that brush is current.
  bool undoDefaultAvailable() const;
  void onLoadDefaultBrush_forUndo();
  void doUndoDefaultBrush();
  void copyBrushSettingsToBuffer();
  void pasteBrushSettingsFromBuffer();
  bool someBrushNotDefaultColor() const;

  // ---- Folders and separators (brush_folders.cpp) ----
  void createNewFolder();
  bool onGroupLayersHotkey();
  void deleteFolder();
  void addSeparator();
  void deleteSeparator();

  // ---- Moving (brush_moves.cpp) ----
  // Moves the multi-selection, dragged from position `from` of category
  // source, to position `to` of the current category, into `folder`.
  void brbundle_swap(int from, int to, int source, int folder);
  // Moves the dragged folder with its members.
  void swapBrsuhFolder(int from, int to, int source);
  // Moves item i's files (and its factory copy and partner's files) into
  // category g's folder under a name free there. False, with every source
  // kept and the item unchanged, when a copy fails.
  bool moveItemFiles(int i, int g);
};

// The end of a drag in the brush list: `dragItem` (at position `from` of
// category source) dropped at position `to` of the current category, into
// the folder item `folder` (-1 none).
void swapBrush(int from, int to, int source, int folder);
// Copies every existing source to its target, then deletes the sources;
// when a copy fails, the copies made are removed, every source stays and
// the answer is false.
bool moveFilesChecked(const std::vector<std::pair<std::wstring, std::wstring>>& moves);

// The name of the numbered new folder: text 840, a space, the number
// with a leading "0" below 10.
std::wstring folderName(int number);
// The number of entries of category g.
int howMuchBrushesInGroup(int g);
// The first entry of category g at position p, kNoBrush when none.
int findBrushByArrange(int p, int g);
// The artist's change of the current brush, as the library, the brush model
// and the lists below the application ask for it: `brtool.brushChange`.
// Without an interface (the library on its own) only the entry is pointed at
// and the multi-selection emptied.
void selectCurrentBrush(int n);
// Only points `currentBrush` and `brush` at entry n (clamped to the list):
// nothing derived from the brush is rebuilt, no panel is told. For loading
// and for steps that put back the brush they briefly replaced; a switch the
// artist asks for goes through selectCurrentBrush.
void pointCurrentBrushAt(int n);
