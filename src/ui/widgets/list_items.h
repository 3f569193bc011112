// The rows a list shows besides its kind's own items: the generic item (a
// picture, a colour cell or a bare hit area), the folder row that groups
// items, the keyboard-shortcut row and the brush row.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

class _item {
 public:
  float x = 0, y = -10000, width = 1, height = 1;  // list units; y includes the scroll
  int32_t picture = 0;   // GL texture; -1 nothing (a hit area), -2 a plain colour cell
  uint8_t hover = 0;
  int32_t owner = 0;
  int32_t folder = -1;   // the folder row it belongs to, -1 none
  _rgbaf colour;
  uint8_t visible = 1;
  int32_t listIndex = 0;
  int32_t value = 0;     // the brush-preset rows: preset number + 1

  _item();
  void draw();
  // Hover and hit test; true when the item was pressed or clicked.
  bool getMessage(unsigned msg);
};

class _folder {
 public:
  float x = 0, y = -10000, width = 1, height = 1;
  int32_t closedIcon = 12, openIcon = 13;
  uint8_t hover = 0;
  uint8_t open = 1;
  // The title: kept as a copy, so a row never points into a collection that
  // may grow or be rebuilt under it.
  std::wstring name;
  int32_t owner = 0;
  uint8_t visible = 1;
  int32_t listIndex = 0;
  _rgbaf colour;

  _folder();
  void draw();
  // Hover and hit test, toggling on a click; true when pressed or clicked.
  bool getMessage(unsigned msg);
};

// One hot-key entry of the shortcuts dialog's list.
class _itemdefkey {
 public:
  float x = 0, y = -10000, width = 1, height = 1;  // y -2000 while the list hides it
  uint8_t hovered = 0;
  int32_t owner = 0;
  int32_t entry = 0;
  int32_t listIndex = 0;
  void draw();
};

// One entry of the brush list (a brush, a folder or a separator); laid out
// by the brush panel's list (ui/widgets/brush_list.cpp). Item i always
// shows entry i of `brushf`.
class _itembrush {
 public:
  float x = 0, y = -10000, width = 1, height = 1;
  uint8_t hover = 0;
  int32_t owner = 0;
  _rgbaf colour;
  uint8_t inGrid = 0;        // laid out as a grid cell
  float textX = 0, textY = 0;  // where the name was drawn (x and baseline)
  int32_t index = 0;         // in the brush list
  int32_t listIndex = 0;

  void draw();
  void drawFolder();
  void drawSeparator();
  // The item's reaction to one message; i is its index. True only on the
  // hover path of a press, release or long press.
  bool getMessage(unsigned msg, int i);
};

// The placeholder of a list cell whose item is not uploaded yet: panel
// colour and the background loader's turning spinner. GL context current.
void drawLoadingIcon(float x, float y, float w, float h);
