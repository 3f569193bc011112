// The captions of the windows' check items, which a language switch
// re-labels. Minimal until the window framework lands: there are no windows
// yet, so the captions are a plain list that their holders register in.
#pragma once
#include <string>
#include <vector>

// True once the windows exist.
bool windowsExist();
// Every check-item caption of every window, window by window.
std::vector<std::wstring*> checkItemCaptions();

// The captions registered so far; the windows take its place.
extern std::vector<std::wstring*> standInCaptions;
