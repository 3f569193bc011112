// What the small list kinds show besides their items: the swatch colours,
// and the names of the row lists' entries.
#pragma once
#include <cstdint>
#include <string>

// The swatches: 0..89 plain swatches, 90..93 the corners of the first
// colour field, 94..97 those of the second, 98 and 99 the ends of the
// blend table; red, green and blue bytes.
extern uint8_t swat[100][3];

// Cells per line of the swatch fields for a list of width w: int(w / 14),
// kept in 2..20 so a field of P x P cells fits its 400 items and every cell
// has a neighbour to mix with.
int swatchCellsPerLine(float w);
// The blend mode of line k (0..10) of the blend table.
int swatchBlendTableMode(int line);

// The text of entry i of a row list (settings pages, fonts, stabiliser and
// colour-correction presets), filled in by the owning panels; rows beyond
// the count get no text.
struct _rowlisttexts {
  int (*count)() = nullptr;
  std::wstring (*text)(int i) = nullptr;
  int* current = nullptr;  // the current entry, framed or filled; null none
  // A picture drawn in place of the text at the row's top left, pictureW x
  // pictureH (a GL texture whose alpha is the shape, 0 none yet); asked
  // only of the rows in sight.
  uint32_t (*picture)(int i) = nullptr;
  float pictureW = 0, pictureH = 0;
  // What choosing entry i does besides making it current; null nothing.
  void (*chosen)(int i) = nullptr;
};
extern _rowlisttexts settingsRows, fontRows, stabPresetRows, frawPresetRows;
