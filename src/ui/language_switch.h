// The interface's part of a language switch: the captions follow the new
// texts and the tooltips are read again. `loadLoc` calls it through
// `languageSwitchHook`, which the interface sets as it is linked in.
#pragma once
#include <string>
#include <vector>

// Re-labels every window's captions that are one of the old texts (empty:
// none were loaded, nothing to re-label) and reloads the tooltips.
void afterLanguageSwitch(const std::vector<std::wstring>& oldTexts);
