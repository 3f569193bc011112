// Helpers on the brush list: making a new brush from the current one and
// finishing it, the arrange repair the library's loader runs, and finding
// and selecting the eraser brush.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The remembered eraser brush, -1 none.
extern int32_t cureraser;
// Recently used brushes, most recent first.
extern std::vector<int32_t> recbru;

// Adds a brush made from the current brush to the current category and
// makes it current. grouping: a folder is being made (it takes the
// multi-selection as its members). Returns the new entry.
int createNewBrush1(bool grouping);
// Finishes the new current brush: falloff, colour or bristles, texture
// and preview.
void createNewBrush2();
// Gives every category's entries the positions 0 .. k-1, each once; an
// entry that held a valid position first keeps it.
void correctBrushesArrange();
// Sets `cureraser` to the eraser to use.
void findEraserBrush();
// Makes the eraser current through the brush change (selectCurrentBrush)
// and marks it erasing; the tools panel, the Brushes panel and the tool
// options bar are redrawn.
void changeBrushToEraser();
// A random decimal file name not yet used by a ".dat" in folder (full
// path ending in "/").
std::wstring freeRandomName(const std::wstring& folder);
