// What the pointer handlers tell the text being edited about the interface:
// written by the main pointer dispatch before it passes a message on.
#pragma once
#include <cstdint>

struct _textpointer {
  int32_t activeWindow = -1;   // the interface's active window, -1 none
  bool held = false;           // the pen or the left button is down
  float pressX = 0, pressY = 0;  // canvas point of the last press
  int32_t pressWindow = -1;      // the window under the pointer at that press
};

extern _textpointer textpointer;
