// A slider of a panel. Minimal until the sliders land: the members the hot
// keys read and write, with a value kept in the slider itself.
#pragma once
#include <cstdint>

#include "app/keyboard.h"

class _polzun {
 public:
  _definekeybase keyMinus;   // steps the value down while held
  _definekeybase keyPlus;    // steps the value up while held
  _definekeybase keyDigits;  // modifier under which the digits set the value
  uint8_t digitsOn = 0;      // the digit keys set the value
  uint8_t exponential = 0;   // the slider's scale is exponential
  float speed = 5;           // step speed of the held chords
  int32_t paramId = 0;
  int16_t window = 0;        // the window that holds the slider
  float value = 0;
  float max = 100;

  // Writes v to the bound value.
  void setParam(float v) { value = v; }
  // Reads the bound value back and returns it.
  double calculateParam() { return value; }
  // The parameter's after-change work.
  void onEndMove() {}
};
