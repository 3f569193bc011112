// Laying one straight-alpha RGBA buffer over another.
#pragma once
#include <cstdint>

// Lays src over dst in place, pixel by pixel, with the blend mode selected
// for blendf beforehand. length is in bytes, a multiple of 4.
void collapseTwoBuffers(uint8_t* dst, const uint8_t* src, int length);
