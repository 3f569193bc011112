// The picture of a brush's preview stroke (`_brush::makeBrushPreviewBlack`
// paints the stroke; it is defined beside this).
#pragma once
#include <cstdint>

// Turns the top-left 256 x 64 pixels of a 16-bit stroke buffer with rows of
// rowPixels pixels into the RGBA preview picture: each pixel's colour laid
// with blend mode `mode` over nothing, its alpha the stroke's alpha.
void previewPictureFromStroke(const uint16_t* stroke, int rowPixels, int mode, uint8_t* out);
