// The keyboard: which keys are held, the chords of the 175 hot-key entries,
// the chords of brushes, colour library entries and sliders, and the
// dispatcher that turns held chords into commands.
//
// Contents, by source file:
//   keyboard.cpp                   key indices, key state, chord tests, chord
//                                  texts, spring-loaded tools, disableTool
//   hotkey_table.cpp               the default table and the search
//   hotkey_presets.cpp             "Data/prs1.kbd" .. "Data/prs3.kbd"
//   chord_assignment.cpp           recording chords and removing conflicts
//   brush_colour_slider_keys.cpp   chords of brushes, colours and sliders
//   selection_arrow_keys.cpp       selection modifiers, arrows, curve keys
//   hotkey_dispatcher.cpp          sendCommand and the entry commands
// The commands the entries run are the rows of the command table
// (command_table.h), which call the operations of commands.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"

constexpr int kHotkeyCount = 175;    // entries 0..174 are used
constexpr int kHotkeyRoom = 300;     // room of the entry table

// One hot-key entry: the command's chord, the folder of the shortcuts
// dialog it is listed in, and its caption.
struct _hotkeyentry {
  _definekeybase chord;
  int32_t group = 0;
  std::wstring caption;
};

class _polzun;

class _keyboard : public _keystate {
 public:
  int32_t count = 0;                   // entries in use: 175 after init
  _hotkeyentry entries[kHotkeyRoom];
  _definekeybase lastChord;            // the chord held at the previous dispatch
  bool chordUnchanged = false;         // this dispatch holds the same chord
  bool searchRequested = false;        // the shortcuts dialog's search field holds text
  std::vector<int32_t> searchResults;  // entry numbers found by findHotkey

  // Cmd at the previous keybForSelectWhileEnlasso call; -1 before the first.
  int8_t lassoOldCmd = -1;
  // 1 while no keyboard move of a layer is under way.
  uint8_t firstclick = 1;

  // ---- Key state and chords (keyboard.cpp) ----
  void onKeyDown(unsigned code);
  void onKeyUp(unsigned code);
  // The held byte of the entry's first key when exactly the entry's chord is
  // held, else 0.
  uint8_t defkeyPressed(int n) const;
  // The held byte of key k when it is the only key held, else 0.
  uint8_t onlyThisKeyPressed(int k) const;
  // The held byte of slot 0's key when exactly the chord's keys are held
  // (slot order does not matter); 0 for an empty chord.
  uint8_t chordHeldExactly(const _definekeybase& c) const;
  // Slot 0 is held and slots 1 to 3 are unused or held; other keys may be
  // held too.
  bool chordKeysDown(const _definekeybase& c) const;
  bool anyKeyHeld() const;
  // A modifier that keeps a release dispatching: Cmd, Shift, Alt, Space or,
  // with withCtrl, the right Control.
  bool modifierHeld(bool withCtrl) const;
  // The same keys whatever their slot order: the same number of used slots,
  // each used key of a found among b's.
  static bool compareDefkeys(const _definekeybase& a, const _definekeybase& b);
  // The chord of the keys held now: the first four held indices ascending.
  _definekeybase heldChord() const;
  // Records the held chord and whether it equals the previous one.
  void calcOldDefkey();

  // ---- Hot-key table (hotkey_table.cpp) ----
  // Clears the key state and loads the 175 default entries.
  void init();
  // While searching, fills the search results with the entries of group g
  // whose captions hold every word of the shortcuts dialog's search text.
  void findHotkey(int g);
  void findHotkey(int g, const std::wstring& text);
  // A blank entry (caption beginning with a space) is never listed and never
  // takes a chord from a preset.
  bool isBlankEntry(int n) const;

  // ---- Presets (hotkey_presets.cpp) ----
  // The file of the current preset ("Data/prs1.kbd" ..), empty for an
  // index outside 0..2.
  static std::wstring presetPath();
  void saveKeybPreset();
  // Reads what it can of the file; true when the file was whole: a count of
  // at least 1, every record it states complete, every key one of ours.
  bool loadKeybPreset();

  // ---- Chord assignment (chord_assignment.cpp) ----
  void defNewKey();
  void defNewKeyb();
  void defNewKeyc();
  void defNewKeyp_minus();
  void defNewKeyp_plus();
  void defNewKeyp_123();
  // The end of a running definition on a key release (from onKeyUp).
  void finishDefinitionOnRelease();
  // Conflict checks, each starting with one kind of owner; true when the
  // user refused to take the chord from another owner.
  bool sovpadenie(_definekeybase c, bool skipOwner, bool ask);
  bool sovpadenieb(_definekeybase c, bool skipOwner, bool ask);
  bool sovpadeniec(_definekeybase c, bool skipOwner, bool ask);
  bool sovpadeniep(_definekeybase c, bool fromSlider, bool ask);

  // ---- Brush, colour and slider keys (brush_colour_slider_keys.cpp) ----
  void sendCommandBrushes(bool keyDown);
  void sendCommandCollib(bool keyDown);
  void sendCommandPolzuns(bool keyDown);
  void polzunProp_123(int digit);
  double polzunProp_minus();
  double polzunProp_plus();
  void endPolzunProp();
  uint8_t defkeypPressed_minus(int id) const;
  uint8_t defkeypPressed_plus(int id) const;
  // The slider bound to parameter id among the sliders of windows that are
  // not popups; the brush panel's second slider when none is; null when
  // there are no sliders.
  static _polzun* getPointerOfPolzun(int id);

  // ---- Selection modifiers and arrows (selection_arrow_keys.cpp) ----
  bool keybForSelect(bool& changed);
  void keybForSelectWhileEnlasso(bool keyDown);
  bool strelki(bool keyDown);
  // Keys 1 to 4 and Del to the curve editor of the window under the
  // pointer; true when an editor took the key (no hot key runs then).
  bool calcGraphs1234hotkeys(bool keyDown);

  // ---- Dispatcher (hotkey_dispatcher.cpp) ----
  void sendCommand(bool keyDown);
  // The move tool and the selection tools keep Alt+Shift for themselves.
  bool altCtrlSkipDefkeys(int j) const;

  // ---- Commands (hotkey_dispatcher.cpp) ----
  // The hot-key table is the program's one command table: keys, menu items
  // and the script player run a command by its entry, named in
  // foundation/hotkey_ids.h, rather than keep their own copy of it:
  //   keyb.runCommand(kHkUndo);
  // It runs what the entry's chord runs once the dispatcher has matched the
  // held keys, and asks nothing about which keys are held; it does test the
  // state the command itself depends on (a command that needs a selection
  // does nothing without one). keyDown false runs it as the release of a key
  // would, so the commands that act on a press only do nothing; repeat marks
  // a key repeat of an unchanged chord, which the document switches ignore.
  // Entries with no command do nothing: the blank ones, those read by other
  // code while their keys are held (kHkFillWhileDrawing, kHkStraightLine) and
  // the quick windows, which pop up at the pointer while their keys are held.
  void runCommand(int entry, bool keyDown = true, bool repeat = false);

 private:
  void recordHeldChord(_definekeybase& target) const;
  bool definitionKeys(_definekeybase& target, int window, bool clearOnEscape);
  void dispatch(bool keyDown);
  void navigationOnly(int filterWindow);
  void entryWalk(bool keyDown, bool& matched);
};

// A tool chosen by a held hot key goes back to the previous tool when the key
// is let go after half a second.
class _holdkeys {
 public:
  int32_t id = 0;          // entry number, or brush index for a brush hold
  int32_t spare = 0;
  float time = 0;          // seconds held
  bool active = false;
  int32_t mainTool = 0;    // saved maintool
  int32_t toolCursor = 0;  // saved toolcursor
  int32_t brushIndex = 0;  // saved currentBrush
  bool brushHold = false;

  void set(int entry);
  void setBru(int brushIndex);
  // Once per idle turn.
  void calculate();
};

// Ends a temporary tool and an ongoing brush resize.
void disableTool();
// Gives the tooltips the keyboard's held keys, the hot-key entries' key names
// and the tool cursor, and routes Return releases and the inspection tool
// command to them.
void connectTooltips();
// The selection tools: the four variants each of the wand, the rectangle and
// the lasso.
bool isSelectionTool(int t);
