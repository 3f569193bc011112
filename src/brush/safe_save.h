// Writing a file so that a failed write never destroys the last good copy.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

// Opens a temporary file beside target, lets write fill it, and renames it
// over target only when write returned true and every byte reached the
// disk. Otherwise the temporary file is removed, target is left as it was
// and false is returned.
bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write);
