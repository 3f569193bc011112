// Gradient packages ".cvngrad": i32 version (written as 142, not checked),
// then until the end elements of a file name record (i32 character count,
// that many 16-bit characters), i32 byte count and the gradient file's bytes.
// A package is read and checked whole before anything on disk changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "brush/gradients.h"

// What the packages need of the program around them, set at start-up.
struct _gradientpackagehooks {
  void (*saveLayout)() = nullptr;   // writes the interface's layout files
  void (*savePresets)() = nullptr;  // writes the presets edited but not saved
};
extern _gradientpackagehooks gradientPackageHooks;

// One gradient of a package: its stored file name and its gradient.
struct _gradientpackageentry {
  std::wstring name;
  _gradientmini gradient;
};

// Parses a whole package. The reading ends at the end of the bytes or at an
// empty name. Every name must be a bare "*.dat" name, every byte count and
// name length must lie inside the package, and every gradient file must
// hold 2 to 20 stops. False (out untouched) with the reason in why otherwise.
bool readGradientPackage(const std::vector<uint8_t>& bytes, std::vector<_gradientpackageentry>& out,
                         std::wstring* why);
// Writes every "Gradients/*.dat" file of the user data folder, in file-list
// order, into a package at path through a temporary file. A gradient file
// that cannot be read is reported and left out whole. False when the
// package could not be written (the target is then as it was).
bool writeGradientPackage(const std::wstring& path);

// Asks for a name and writes the package (saving the layout and the edited
// presets first).
void exportGradients();
// 0 adds a chosen package (new file names, numbers above the greatest
// loaded), 1 replaces the gradients by a chosen package, 2 by the installed
// "/Defaults/gradients.cvngrad" (after saving the layout), 3 the same at the
// first run (nothing saved or reloaded). A package that cannot be read or is
// damaged is reported and changes nothing.
void importGradients(int mode);
// importGradients with the package at path instead of asking (modes 0, 1).
bool importGradientsFrom(const std::wstring& path, int mode);
// Whether a stored gradient name may become a file of "Gradients/": one
// component, no "." or "..", no separator.
bool isSafeGradientName(const std::wstring& name);
