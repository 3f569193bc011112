// The six layout packages of a first start, built headless with the
// program's own window, dock column, tab pack and layout file code.
#pragma once
#include <string>

// Writes "<defaults>/1.cvnui" .. "6.cvnui"; false when one failed.
bool writeDefaultLayouts(const std::wstring& defaults);
