// Writing a file so that neither a failed write, a killed process nor a
// power cut destroys the last good copy.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Opens a temporary file beside target (target + ".tmp"), lets write fill
// it, and renames it over target only when write returned true and every
// byte reached the disk: the temporary file is flushed to the disk before
// the rename and the folder after it, so target is always either the old
// file or the new one, whole. Otherwise the temporary file is removed,
// target is left as it was and false is returned.
bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write);
// saveThroughTemporary of bytes bytes at data.
bool writeFileThroughTemporary(const std::wstring& target, const uint8_t* data, size_t bytes);
bool writeFileThroughTemporary(const std::wstring& target, const std::vector<uint8_t>& bytes);
