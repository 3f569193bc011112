// The colour library's entries and its file ".cvncollib": little-endian,
// version 230, the count, one record per entry in array order, then one
// colour mode per entry. Reading never trusts the file: counts and names
// are bounded by the bytes left, and the tree the file describes is
// checked and put right before anyone sees it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/key_state.h"

// One library entry: a colour or a folder.
struct _colorlib_color {
  int32_t index = 0;      // its own place in the entry array
  int32_t position = -1;  // display order: highest at the top, 0 at the bottom
  int32_t parent = -1;    // array index of the enclosing folder, -1 top level
  uint8_t isFolder = 0;
  uint8_t isOpen = 1;
  _definekeybase hotkey;
  std::wstring name = L"Color";
  float color[4] = {0.8f, 0.5f, 0.2f, 1.0f};  // 0..1; L, a, b / 255 for a LAB colour
  int32_t colorMode = 0;                      // 0 RGB, 1 and 2 LAB
};

constexpr int32_t kCollibVersion = 230;
// Nothing we write comes near it; a bigger file is refused before reading.
constexpr size_t kCollibMaxFileBytes = size_t(64) << 20;

// The file's bytes for these entries.
std::vector<uint8_t> writeCollibBytes(const std::vector<_colorlib_color>& items);
// Parses a whole file into out (replaced only on success). On failure out is
// untouched and why names the fault.
bool readCollibBytes(const uint8_t* data, size_t size, std::vector<_colorlib_color>& out,
                     std::wstring* why = nullptr);

// Makes the entries a sound tree: index = array place; positions 0..n-1 in
// the order the stored positions give (ties by array place); each parent is
// -1 or a folder whose contents lie directly below it, so no cycle and no
// parent outside the array survives. Answers whether anything changed.
bool repairCollibTree(std::vector<_colorlib_color>& items);

// Reads a file whole; false when it cannot be opened, is larger than
// maxBytes or cannot be read in full.
bool readCappedFile(const std::wstring& path, std::vector<uint8_t>& out, size_t maxBytes);
