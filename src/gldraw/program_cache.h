// Linked GLSL programs kept between runs as the driver's program binaries,
// in the user data folder's "Data/Shaders/", one file a program. A file is
// named by a hash of the program's stage texts and holds the driver it was
// made by (vendor, renderer and version strings) and that hash in full: a
// program whose sources or driver changed is compiled again and its file
// replaced. A file that is short, too long, damaged or refused by the
// driver is ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The texts of one program's stages, each tagged by its stage, as the key
// of its kept binary.
struct _programsource {
  std::vector<std::pair<uint32_t, const char*>> stages;  // GL stage enum, text
};

// A program made from the kept binary of the given sources, or 0 when none
// is kept (or it does not load); the program is linked and ready.
uint32_t loadKeptProgram(const _programsource& source);
// Before a program made from source is linked: asks the driver to keep its
// binary retrievable.
void prepareToKeepProgram(uint32_t program);
// After it linked: writes its binary to the program's file.
void keepProgram(uint32_t program, const _programsource& source);

// The file of a program's kept binary (for tests): "Data/Shaders/" and the
// hash of its sources in hexadecimal with ".bin".
std::wstring keptProgramPath(const _programsource& source);
