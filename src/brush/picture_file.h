// Reading a library picture file whole before it is decoded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole file, read by its real size; false when it cannot be opened or
// read, is empty, or is larger than a decoder can take.
bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out);
