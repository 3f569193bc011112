// The pixel conversions of pictures imported as textures and tip forms.
#pragma once
#include <cstddef>
#include <cstdint>

// One grey byte per pixel from `count` pixels of `channels` (1 to 4) bytes.
// A texture lays a transparent pixel to black, a grey form to white (the
// form's paper): grey and alpha give a x grey or (1 - a) x 255 + a x grey,
// colour pixels their luma 0.299 R + 0.587 G + 0.114 B, rounded.
void greyForTexture(const uint8_t* px, size_t count, int channels, uint8_t* out);
void greyForForm(const uint8_t* px, size_t count, int channels, uint8_t* out);
// Four bytes per pixel for a colour form: RGBA as it is, grey and alpha as
// grey three times and alpha, RGB with alpha 255 minus the luma. False for a
// one-channel picture, which cannot be a colour form.
bool colourForForm(const uint8_t* px, size_t count, int channels, uint8_t* out);
