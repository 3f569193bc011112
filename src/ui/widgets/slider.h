// The slider: the control for one number of the program. It keeps no value
// of its own: `paramId` binds it to a `_property` somewhere in the program
// (slider_bindings.cpp). `calculateParam` copies that property into `prop`
// before each drawing, a drag, a typed number or a hot key writes a new
// value through `setParam`, and `onEndMove` runs the follow-up work once the
// change is over. A panel holds its sliders by value in its `polzuns`.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/key_state.h"
#include "brush/gradients.h"
#include "foundation/types.h"
#include "ui/buttons.h"

class _polzun {
 public:
  float w = 10, h = 10, x = 0, y = -10000;
  uint8_t bipolar = 0;        // centred: the value is the upper end in 0.5..1, the lower end 0..0.5
  uint8_t compact = 0;        // set by drawing: caption and track share one line
  int32_t valueLeft = 0, valueTop = 0, valueRight = 0, valueBottom = 0;  // the number's rectangle
  uint8_t gradientTrack = 0;  // the track is painted with `gradient`
  _gradientmini gradient;
  uint8_t glassFill = 0;
  uint8_t showMarkers = 0;
  uint8_t forceLabelRow = 0;
  uint8_t showValue = 1;
  _definekeybase keyMinus;    // the decrease chord
  _definekeybase keyPlus;     // the increase chord
  _definekeybase keyDigits;   // the chord under which the digit keys set the value
  float speed = 50;           // speed of the keyboard change
  uint8_t digitsOn = 0;
  uint8_t exponential = 0;    // the digit keys use the exponential table
  uint8_t propsMenu = 1;      // a right click opens the slider properties (window 46)
  uint8_t integerOnly = 0;
  int32_t labelRowHeight = 24;
  int32_t glowLeft = 0, glowBottom = 0;
  int16_t window = -100;      // the owner window
  int32_t paramId = -101;     // the bound parameter
  float trackLength = 50;
  float minFraction = 0.4f, valueFraction = 0.9f;
  const std::wstring* name = nullptr;  // the caption
  _button minButton, controlButton, rightButton;
  uint8_t background = 0;
  _property prop;             // copy of the bound property: value, current, lower end, limit
  float trackX = 0, trackY = 0, trackThickness = 0, valueX = 0, minX = 0;
  float power = 1;            // exponent of the value mapping
  uint8_t hasMinButton = 0, hasControlButton = 0, hasRightButton = 0;
  uint8_t showText = 1;
  uint8_t smallText = 0;
  uint8_t noMinHandle = 0;
  float lastLength = 0;
  int32_t nameColumn = 300;
  float offset = 0;           // subtracted for display; when positive the fill grows from the middle
  uint8_t visible = 1;
  int32_t index = -102;
  uint8_t hover = 0;
  _rgbaf backColor, fillColor;
  // The value and the upper bound of `prop`, as the keyboard reads them; a
  // slider whose number nothing binds keeps its value here alone.
  float value = 0.0001f;
  float max = 1;

  _polzun();
  // Copied, moved and destroyed out of line (slider.cpp), as the buttons are.
  _polzun(const _polzun&);
  _polzun(_polzun&&) noexcept;
  _polzun& operator=(const _polzun&);
  _polzun& operator=(_polzun&&) noexcept;
  ~_polzun();
  void draw();
  void getMessage(unsigned msg);
  // Copies the bound property into `prop` and computes the drawn fractions;
  // returns the value.
  double calculateParam();
  // Writes v to the bound value with its side effects.
  void setParam(float v);
  // Writes v as the lower end of the parameters that have one.
  void setParamMin(float v);
  // The follow-up work of a finished change; true: the caller stops
  // handling the message.
  bool onEndMove();
  // The brush dynamics control of the parameter, 0 for none.
  int getCtrlNum() const;
  // Switches that control of the current brush off or on, and rebuilds
  // what follows from it: the bristles (control 0), the preview and the
  // after-correction.
  void toggleDynamics();

  // The value of a value drag with the pointer at window pixel px: fine
  // (five times slower from startX) with `fine`, snapped with `snap`.
  float dragValue(float px, float startX, bool fine, bool snap) const;
  // The number the slider shows.
  std::wstring valueText() const;
};

// Which end a drag of a centred slider moves: 1 the upper end, 0 the lower.
extern uint8_t sliderDragUpperSide;

// The dynamics on/off mode's check, which the message routing runs with
// every pointer move and press over the windows: while its hot key is held
// over a slider of the brush panel or a custom panel the tool becomes the
// mode (kToolDynamicsToggle), which the hover search would otherwise end.
// The keyboard owns the hot key, so the application sets it.
extern void (*sliderDynamicsCheck)();

// The parameter side of a slider (slider_bindings.cpp). Reading answers
// false for a parameter that nothing binds.
bool readSliderParam(const _polzun& s, _property& out);
void writeSliderParam(_polzun& s, float v);
void writeSliderParamMin(_polzun& s, float v);
bool sliderParamEndMove(_polzun& s);

// All sliders of the windows that are not popups, in window order.
int sliderCountOfWindows();
_polzun* sliderOfWindowsAt(int i);
// The slider of parameter `id` among `count` sliders given by `at`; without
// one, the second slider of the brush panel.
_polzun* findSliderOfParam(int id, int count, _polzun* (*at)(int i));
// The same among the sliders of the windows.
_polzun* sliderOfParam(int id);

// The sliders' hot keys in "Data/sliderskeys.dat" of the user data folder
// (slider_keys_file.cpp). Loading refuses a damaged file with a message that
// names it and changes no slider.
bool loadPolzunsKeys();
bool savePolzunsKeys();
// The same on any path, for the tests.
bool loadPolzunsKeysFrom(const std::wstring& path);
bool savePolzunsKeysTo(const std::wstring& path);
// Every slider of the window to no keys, digits off, speed 50.
void resetPolzunsHotkeys(int window);
