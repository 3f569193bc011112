// Short diagnostic lines shown for two seconds in a small dark box at the
// top left of the main window. No operation of the program pushes lines, so
// the box stays away unless a diagnostic call is added.
#pragma once
#include <string>
#include <vector>

class _mydebugprint {
 public:
  struct _line {
    std::wstring text;
    float age = 0;  // seconds since pushed
  };
  std::vector<_line> lines;  // newest first

  void push(std::wstring text);
  // The number as "%f" cut to 10 characters, then trailing zeros removed
  // while more than two digits follow the decimal point.
  void mprint_f(float value);
  void mprint_i(int value);
  // The 8-bit text, widened.
  void mprint_s(const char* text);
  // Once per frame: clears the lines when the pointer rests in the top left
  // corner with no button down, draws them, then ages them by the frame time.
  void drawStrokes();
  // Ages every line by dt: the first line older than 2 seconds goes; when none
  // went and more than 50 remain, only the 47 newest stay.
  void age(float dt);
};

// The number text of mprint_f.
std::wstring debugNumberText(float value);

// printf-like: the formatted text becomes a wide line.
void mprint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is pushed as it is, never read as a format.
void mprintw(const std::wstring& text);
void mprintf(float value);
void mprinti(int value);
