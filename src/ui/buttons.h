// Buttons, check items, round check buttons and collapsible section headers:
// plain records a panel holds by value and fills in directly. getMessage
// returns true when the widget was activated; the pointer handling they
// share is ui/widgets/widget_behaviour.h.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

class _button {
 public:
  int32_t command = -1;
  int32_t iconInset = 0;
  uint8_t iconSmall = 0;
  float w = 1, h = 1, x = 0, y = -10000;
  uint8_t pressed = 0;
  uint8_t hover = 0;
  int32_t icon = 1;
  int32_t iconOn = -1;
  uint8_t toggle = 0;
  int32_t owner = 0;
  uint8_t visible = 1;
  _rgbaf iconColor, onColor, frameColor, textColor;
  uint8_t noFrame = 0;
  uint8_t iconIsTexture = 0;
  uint8_t hasText = 0;
  std::wstring text;
  uint8_t flatUntilHover = 0;
  uint8_t hoverBefore = 0;
  uint8_t frameless = 0;
  uint8_t maskIcon = 0;
  int32_t index = 0;
  uint8_t centered = 1;

  _button();
  // Copied, moved and destroyed out of line (buttons.cpp): a window's widget
  // vectors would otherwise compile these member by member in every source
  // that fills one.
  _button(const _button&);
  _button(_button&&) noexcept;
  _button& operator=(const _button&);
  _button& operator=(_button&&) noexcept;
  ~_button();
  void draw();
  bool getMessage(unsigned msg);
};

class _cheack {
 public:
  float w = 1, h = 1, x = 0, y = -10000;
  int32_t owner = 0;
  std::wstring text;
  int32_t command = -1;
  uint8_t hover = 0;
  uint8_t checked = 0;
  int32_t icon = -1;
  _rgbaf textColor, frameColor;
  uint8_t checkable = 1;
  uint8_t framed = 0;
  uint8_t iconRight = 0;
  uint8_t enabled = 1;
  _rgbaf iconColor{-1, 0, 0, 1};
  int32_t iconOffset = 2;
  int32_t index = 0;

  _cheack();
  // Copied, moved and destroyed out of line, as _button.
  _cheack(const _cheack&);
  _cheack(_cheack&&) noexcept;
  _cheack& operator=(const _cheack&);
  _cheack& operator=(_cheack&&) noexcept;
  ~_cheack();
  void draw();
  bool getMessage(unsigned msg);
};

class _cheackbtn {
 public:
  float w = 1, h = 1, x = 0, y = -10000;
  int32_t owner = 0;
  float textScale = 1;
  float labelOffset = 16;
  _rgbaf dotColor;
  std::wstring text;
  int32_t command = -1;
  _rgbaf ringColor, textColor;
  uint8_t hover = 0;
  uint8_t on = 0;
  _button button;
  _rgbaf discColor;
  int32_t index = 0;
  uint8_t visible = 1;

  _cheackbtn();
  // Copied, moved and destroyed out of line, as _button.
  _cheackbtn(const _cheackbtn&);
  _cheackbtn(_cheackbtn&&) noexcept;
  _cheackbtn& operator=(const _cheackbtn&);
  _cheackbtn& operator=(_cheackbtn&&) noexcept;
  ~_cheackbtn();
  void draw();
  bool getMessage(unsigned msg);
  void takeResult() {}
};

class _wndgroup {
 public:
  std::wstring title;
  uint8_t open = 0;
  _rgbaf color{};
  float x = 0, y = 0;
  int16_t section = 0;
  int16_t owner = 0;
  float h = 0, w = 0;

  void draw();
  bool getMessage(unsigned msg);
  void OpenClose();
};
