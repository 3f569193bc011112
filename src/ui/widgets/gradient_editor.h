// The stop editor of a colour gradient of the gradient list `grmini`: a strip
// over a checkerboard with a colour box above and a marker below each stop.
// A click beside the strip adds a stop, a marker drags its stop sideways or,
// pulled 25 units below the strip, deletes it; a colour box takes the main
// colour (or, with quickPick, opens the quick colour picker for the stop); a
// click on the strip picks the main colour from it.
#pragma once
#include <cstdint>

class _gradientmini;

class _gradient {
 public:
  float w = 100, h = 20, x = 0, y = -10000;
  uint8_t quickPick = 0;
  int32_t owner = 13;
  int32_t gradientIndex = 0;
  // When set, the editor works on this gradient instead of an entry of
  // `grmini` (the colour correction's own map gradient).
  _gradientmini* target = nullptr;

  void draw();
  void getMessage(unsigned msg);
  // Deletes stop i; an end stop is first replaced by its nearest inner stop.
  void deletePoint(int i);

  // The edited gradient; null when the index names none.
  _gradientmini* edited() const;
  // Adds a stop at strip fraction p (not at 19 stops or more); an end stop
  // left or right of it moves out to p.
  bool addStop(float p);
  // Moves stop i to strip fraction p within its neighbours' bounds.
  void moveStop(int i, float p);
  // Opens the quick colour picker beside the owner window for stop i: the
  // owner is the picker's target, the stop's colour becomes the main colour
  // and stays so when the picker closes.
  void openQuickPicker(int i);
};
