// The strip of recently painted brushes under the brushes panel's list
// (window 11): one button per entry of `recbru`, as many as the width holds,
// the newest at the left. The brushes panel calls draw after drawing its
// list and getMessage with each of its messages.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/buttons.h"

class _recentbrushes {
 public:
  std::vector<_button> buttons;  // one per entry of `recbru`
  int32_t count = 0;             // buttons that fit the strip at the last draw
  float buttonSize = 25;
  uint8_t on = 1;                // the brushes panel shows the strip
  // Makes a brush current: the interface's brush change, set by the
  // application with the workspace; empty: the same change as the library
  // asks for it (selectCurrentBrush).
  void (*chooseBrush)(int brush) = nullptr;
  // Scrolls the list of window 11 to the current brush; empty: nothing.
  void (*centerList)(int window) = nullptr;

  // Drops entries of brushes gone, fits the buttons to window 11's width
  // and places them 7 units under listBottom (the list's top plus its
  // height, window 11's units).
  void layout(float listBottom);
  // layout, then the buttons with their brushes' pictures.
  void draw(float listBottom);
  // Feeds one message to the buttons; true when a click chose a brush.
  bool getMessage(unsigned msg);
  // Empties the strip (the brush library was reloaded).
  void reset();
  // Once a frame: the brushes panel is redrawn when a stroke changed the
  // strip since its last look.
  void markIfChanged();

 private:
  std::vector<int32_t> drawn;    // the entries at the last look
};

extern _recentbrushes recentStrip;
