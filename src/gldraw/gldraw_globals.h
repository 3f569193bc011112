// Program-wide objects of the OpenGL drawing layer. Their classes are in
// shader_shapes.h (`_mshadersirf`) and debug_lines.h (`_mydebugprint`).
#pragma once
#include <cstdint>
#include <string>

// While set, every drawing primitive and shader shape draws nothing (except
// drawRectUnscale): the window framework runs a panel's drawing code with it
// only to place and measure the widgets.
extern bool notRealDrawFl;

// The shader-based interface drawing layer.
class _mshadersirf;
extern _mshadersirf shirf;

// The on-screen debug lines.
class _mydebugprint;
extern _mydebugprint mydebugprint;

// What the services of progress_box.h and shader_loading.h run; the hooks
// there are set to these where the objects above are defined.
void drawProgressBox(double done, double total, int width, int height,
                     const std::wstring& caption);
bool loadShaderPair(uint32_t& programName, const std::wstring& stem, bool ownVertexStage,
                    const std::wstring& folder);
bool loadComputeShader(uint32_t& programName, const std::wstring& stem,
                       const std::wstring& folder);
