// Minimal until the window framework lands.
#include "ui/check_item_captions.h"

std::vector<std::wstring*> standInCaptions;

bool windowsExist() { return !standInCaptions.empty(); }

std::vector<std::wstring*> checkItemCaptions() { return standInCaptions; }
