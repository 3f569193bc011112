// Small OpenGL utilities used across the program.
#pragma once
#include <cstdint>

// True when the current context's version is at least major.minor. A context
// that cannot answer the integer version queries counts as 2.1.
bool myGetGLversionSupport(int major, int minor);
// The comparison alone: have.haveMinor against major.minor.
bool glVersionAtLeast(int haveMajor, int haveMinor, int major, int minor);
// Deletes count texture names and sets the first element of names to 0 (the
// others keep their values).
void myglDeleteTextures(int count, uint32_t* names);
// Deletes the texture the variable names, when it is one, and sets the
// variable to 0; anything else leaves the variable as it is.
void myDeleteTexture(uint32_t& name);
// Makes an empty w x h 2-D texture of the internal format with the wrap and
// filters given, into name; no texture is left bound.
void makeEmptyTexture(uint32_t& name, int internalFormat, int w, int h, int wrap, int minFilter,
                      int magFilter);
// Sends a w x h table of values (format and type as glTexImage2D takes them,
// rows aligned to `alignment` bytes) to the texture the variable names,
// made first when it is none, read texel for texel (nearest, clamped), and
// leaves it bound on texture unit `unit`.
void sendTableTexture(uint32_t& name, int unit, int internalFormat, int w, int h, int format, int type,
                      const void* data, int alignment = 4);
