// The six workspaces: each a folder of layout files ("wnds.dat",
// "swatches.dat", "wndcolors.dat", "irfcolors.dat", "irf.dat") beside the
// workspace-independent "Data/cur.dat" and "Data/graph.dat". Every file is
// written through a temporary file and renamed over the old one; every file
// read is checked whole before anything of it is applied, and a damaged
// file is refused with a message that names it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the current workspace's layout and "Data/cur.dat".
void saveIrf();
// Reads the current workspace's layout and applies it.
void loadIrf();
// Saves everything the user has set up, the layout included.
void saveWorkSpace();
// The start-up load after the brush library: "Data/cur.dat", then the layout.
void loadWorkSpace();
// Fills the keyboard's and the error handler's slots.
void connectWorkspace();

// The checked readers, for the tests: each parses the whole file and
// applies it only when it is sound; false (nothing changed, a message named
// the file) otherwise.
bool loadWndsFile(const std::wstring& path);
bool loadIrfFile(const std::wstring& path);
bool loadWndColorsFile(const std::wstring& path);
bool loadIrfColorsFile(const std::wstring& path);
bool loadSwatchesFile(const std::wstring& path);
bool loadCurFile(const std::wstring& path);
// The bytes the writers produce.
std::vector<uint8_t> wndsFileBytes();
std::vector<uint8_t> irfFileBytes();
std::vector<uint8_t> wndColorsFileBytes();
std::vector<uint8_t> irfColorsFileBytes();
std::vector<uint8_t> swatchesFileBytes();
std::vector<uint8_t> curFileBytes();

// The stored x of a window at x on a screen displayWidth wide, and back.
float anchorStoredX(float x, bool popup, int displayWidth);
float anchorLoadedX(float stored, bool popup, int displayWidth);
