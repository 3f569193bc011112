// The rows of the tool options bar: where each control of the current row
// goes, how the row is drawn and which control a message reaches.
#pragma once
#include <string>

#include "ui/panels/options_bar/options_bar.h"

namespace optionsbar::rows {

constexpr float kDockedOrigin = 254, kFloatingOrigin = 7;
constexpr float kSeparatorOffset = 74;  // the separator after undo and redo

// Places the row's controls (unplaced ones are moved out of sight) and sets
// the bar's size.
void layout(_wnd& w, const State& s);
void draw(_wnd& w);
void message(_wnd& w, unsigned msg, const State& s);

// The picture the leading controls show for a tool without controls of its
// own, -1 none.
int toolPicture(int maintool);

// ---- The text tool's row (options_text_row.cpp) ----
// The sizes of the size list, in points.
inline constexpr const wchar_t* kTextSizes[] = {L"6",  L"8",  L"9",  L"10", L"11", L"12",
                                                L"14", L"16", L"18", L"24", L"30", L"36",
                                                L"48", L"60", L"72", L"100", L"140", L"200"};
inline constexpr int kTextSizeCount = int(sizeof(kTextSizes) / sizeof(kTextSizes[0]));
// The size as the field shows it: up to two decimals, none for a whole size.
std::wstring textSizeText(float size);
// Adds the size field to the bar's stock.
void createTextRow(_wnd& w);
// Takes the row off the bar; the layout of another row starts with it.
void hideTextRow(_wnd& w);
// Places the row from x on; returns its right edge.
float layoutTextRow(_wnd& w, float x);
// The row's pictures, its size field and the text colour's swatch.
void drawTextRow(_wnd& w);
// True when the row took the message.
bool textRowMessage(_wnd& w, unsigned msg);

}  // namespace optionsbar::rows
