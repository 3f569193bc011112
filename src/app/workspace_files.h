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

// Layout packages (".cvnui"): i32 version, then per file i32 kind (10
// "customwnds.dat", 11 "irf.dat", 12 "irfcolors.dat", 13 "swatches.dat",
// 14 "wndcolors.dat", 15 "wnds.dat"), i32 byte count and the bytes.
struct _layoutpart {
  int32_t kind = 0;
  std::vector<uint8_t> bytes;
};
// The parts of a package, checked whole (every count against the bytes
// left); false when it is damaged.
bool parseLayoutPackage(const std::vector<uint8_t>& bytes, std::vector<_layoutpart>& parts);
// Whether bytes are a file of kind (10 to 15) that its loader would take
// whole; an import checks every file it places with it before it writes.
bool layoutPartIsSound(int32_t kind, const std::vector<uint8_t>& bytes);
// Saves the current workspace and writes it as a package the user names.
bool exportCustomUI();
// Places the parts of a package that mode selects into the folder of
// workspace slot (0..5): mode 0 every part of a package the user chooses,
// 1 every part of the slot's default package ("/Defaults/<slot + 1>.cvnui"),
// 2 to 7 one part of it (2 "wnds.dat", 3 "wndcolors.dat", 4
// "irfcolors.dat", 5 "customwnds.dat", 6 "swatches.dat", 7 "irf.dat"),
// 20 every part without saving or reloading the layout. Modes other than
// 20 save the layout first and reload it after. A damaged or unreadable
// package, or one with a damaged file among those the mode places, is
// refused with a message and changes nothing.
bool importCustomUI(int mode, int slot);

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
