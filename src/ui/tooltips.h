// Tooltips: a widget asks for its tip while the pointer is over it; after the
// pointer has rested for a second the tip box shows the tip text of the
// widget's address (window, kind, number) and the shortcut of the command the
// widget stands for. Pressing Return while it shows starts assigning a new
// shortcut to that command. The tip-inspection tool shows tips at once and
// keeps the widgets from reacting.
//
// Tips come from "/Tooltips/t-<language>.txt" of the installed data folder,
// one tip a line: "#WWW#KKK#NNN#text#", the three numbers in fixed
// positions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Widget kinds of a tip address.
enum : int {
  kTipButton = 1,
  kTipSlider = 2,
  kTipCheckButton = 3,
  kTipCheckItem = 4,
  kTipEditorPart = 5,  // gradient editor parts, layer list items
};
// The gradient editor's window number in tip addresses.
constexpr int kTipGradientEditorWnd = 555;
// `curId` of a tip that only shows a shortcut.
constexpr int kTipShortcutOnly = -33;
// The command of a slider tip, whose shortcut text is `extraText`.
constexpr int kTipSliderCommand = -2;

// One tip.
struct _ttip {
  int32_t window = -1;
  int32_t kind = -1;
  int32_t id = -1;
  std::wstring text;
};

// What the tips read of the keyboard, which sits above the interface; the
// program fills these in when it starts. Unset members read as "no key".
struct _tipkeyboard {
  uint8_t* heldKeys = nullptr;                      // held flags by key index
  std::wstring (*commandKeys)(int command) = nullptr;  // names of a hot-key entry's keys joined
                                                       // by "+", empty for none
  // The " [keys]" texts of the step-down and step-up chords of the slider of
  // parameter param in window, in that order (empty for chords without keys).
  std::wstring (*sliderKeys)(int window, int param) = nullptr;
  void (*setToolCursor)(int slot) = nullptr;        // the tool cursor and the shown cursor slot
};
extern _tipkeyboard tipKeyboard;

// The tip box laid out: its lines and the position of the first one, in
// units of the window it is drawn at.
struct _tiplayout {
  std::vector<std::wstring> lines;
  bool hintLine = false;  // the last line is the assignment hint, drawn at 0.7
  float x = 0, y = 0;     // the text's left edge and top
  float width = 0;        // the widest line
};

class _tooltips {
 public:
  std::vector<_ttip> tips;  // the current language's tips, in file order
  float timer = 0;          // seconds since the pointer last came to rest
  int32_t curWindow = -1;   // the shown tip's address; -1 none
  int32_t curKind = -1;
  int32_t curId = -1;
  std::wstring curText;
  int32_t curCommand = -1;  // hot-key entry 0..174 whose shortcut shows; -1 none; -2 the slider keys
  int32_t hoverWindow = -1, hoverKind = -1, hoverId = -1;  // the widget asked about last
  float lastX = -1, lastY = -1;  // where the timer last restarted
  std::wstring extraText;        // shortcut text of the slider under the pointer

  // Empties the list and forgets the current and hovered tip.
  void reset();
  // Loads the tip file of the language "language.txt" names, falling back to
  // English; sets the script's font selector for the languages that need one.
  void initLoad();
  // Reads tips from the file's text; what precedes replaces nothing.
  void loadText(const std::wstring& text);
  // Called by a widget while the pointer is inside it. True while the
  // tip-inspection tool is active: the widget must not react then.
  bool seekCurrentTip(int window, int kind, int id, int command);
  // Builds `extraText` for the slider of parameter param in window.
  void getPolzunDefkeyname(int window, int param);
  // Adds the frame time; once per main-loop turn.
  void calculateTimer();
  // On every pointer move.
  void onMouseMove();
  // On a press of the pen or the left button, before the press goes to the
  // windows: a waiting shortcut assignment started over a tip ends, and
  // the press then goes where it would have gone.
  void onPenDown();
  // On every key release; true when it started a shortcut assignment.
  bool keybEvent(unsigned key);
  // Switches the tip-inspection tool on or off.
  void showTooltipsTool();
  // The box of the current tip for a window of the given scale on a screen
  // of the given size; textWidth measures a line (hint: at 0.7).
  _tiplayout layout(float scale, float screenW, float screenH,
                    float (*textWidth)(const std::wstring&, bool hint)) const;
  // Draws the address overlay and the tip box; after the windows, each frame.
  void draw();
  // Whether a tip is up now, and the seconds until a tip waiting for the
  // pointer to rest shows or a shown one hides (a large number: none).
  bool showing() const;
  double secondsToNextChange() const;
};
