// Turning GLSL source text into linked OpenGL programs: source files read
// whole, vertex and fragment pairs, compute programs, and vertex files paired
// with a fragment source built into the program. The interface layer's
// programs (`_mshadersirf::init`) and the GPU painting engine's use them.
//
// File names for a folder ending in "/" and a stem: the program's own vertex
// stage stem + "_v.vsh", the shared one "vert.vsh", the fragment stage
// stem + "_f.vsh", a compute stage stem + "_c.vsh".
#pragma once
#include <cstdint>
#include <string>

// The whole file as a NUL-terminated buffer from malloc (release it with
// free); null for a null path, a file that cannot be opened (reported with a
// message box) or an empty file.
char* textFileRead(const wchar_t* path);

// Each loader writes the new program's name to programName, also when the
// load fails, and returns true when every stage compiled and the program
// linked. A non-empty info log is printed as a warning whatever the outcome.
bool loadShader(uint32_t& programName, const std::wstring& stem, bool ownVertexStage,
                const std::wstring& folder);
bool loadShader_comp(uint32_t& programName, const std::wstring& stem,
                     const std::wstring& folder);

// What the two loaders above run: set by the drawing layer where its state
// is defined. While one is unset its loader writes program 0 and fails.
struct _shaderloadhooks {
  bool (*pair)(uint32_t& programName, const std::wstring& stem, bool ownVertexStage,
               const std::wstring& folder) = nullptr;
  bool (*compute)(uint32_t& programName, const std::wstring& stem,
                  const std::wstring& folder) = nullptr;
};
extern constinit _shaderloadhooks shaderLoadHooks;
// The folder's "vert.vsh" with built-in fragment source 4 (the canvas), 6
// (the fill-texture preview), 8 (the kaleidoscope) or 11 (the paper
// preview); any other number gives an empty source, which fails.
bool loadShader_H(uint32_t& programName, const std::wstring& folder, int builtinSource);

// The text of a built-in fragment source, or null for an unknown number.
const char* builtinFragmentSource(int number);

// The steps of the canvas view a frame may need; built-in source 4 has all
// of them, a variant only those asked for.
constexpr unsigned kCanvasPaper = 1;  // the paper texture laid over
constexpr unsigned kCanvasLab = 2;    // a Lab document shown in RGB
constexpr unsigned kCanvasGrey = 4;   // the grey preview
constexpr unsigned kCanvasGrid = 8;   // the pixel grid at high zoom
constexpr unsigned kCanvasAll = 15;
std::string canvasFragmentSource(unsigned features);
// The folder's "vert.vsh" with the canvas source of the given steps.
bool loadCanvasVariant(uint32_t& programName, const std::wstring& folder, unsigned features);
