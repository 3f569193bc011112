// Program-wide objects of the OpenGL drawing layer. Their classes are in
// shader_shapes.h (`_mshadersirf`) and debug_lines.h (`_mydebugprint`).
#pragma once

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
