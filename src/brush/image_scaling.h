// Resizing and toning of library textures: a CPU resampler for byte
// pictures, a GPU resampler that draws a library texture at a new size with
// invert, mirrored wrapping, brightness and contrast, the tone table both
// share, and the preparation of the brush texture each stroke engine paints
// with (brushTexSize, brushTexGrey and brushTexColour of brush_globals.h).
#pragma once
#include <cstdint>
#include <vector>

// Resamples a picture of `channels` interleaved bytes per pixel (rows tightly
// packed) from inWidth x inHeight into destination (outWidth x outHeight).
// Reducing spreads every source pixel bilinearly over the output; enlarging
// samples the source bilinearly, repeating its last column and row.
void scaleBufNoGl(int outWidth, int outHeight, int inWidth, int inHeight,
                  const uint8_t* source, uint8_t* destination, int channels);

// The 256 tone offsets (in byte units) that brightness and contrast (each
// -1..1, 0 unchanged) give around the contrast centre 0.5 x brightness +
// shift. Exposed for the GPU brush textures, which tone the same way.
void brightnessContrastOffsets(float brightness, float contrast, float shift, float out[256]);

// Tones count pixels spaced step bytes apart: with step 1 or 2 the first
// byte of each pixel, with a larger step the first three. Unchanged bytes
// are not written, so source and destination may be the same buffer.
void makeBrightnessAndContrastForBuffer(const uint8_t* source, uint8_t* destination, int count,
                                        int step, float brightness, float contrast, float shift);

class _texture;

// Library texture t's picture as a brush texture is made from it: its grey
// bytes (channels 1) or its colour bytes, inverted when asked (colour
// channels only, not alpha), toned by brightness and contrast (each -1..1,
// 0 unchanged) around its mean, and converted to Lab when asked for three
// or four channels. Empty when t holds no such picture.
std::vector<uint8_t> tonedTexturePixels(const _texture& t, int channels, bool invert,
                                        float brightness, float contrast, bool lab);
// The GL pixel format and sized internal format of a byte picture of 1 to
// 4 channels (red, red-green, RGB, RGBA).
unsigned texturePixelFormat(int channels);
int textureInternalFormat(int channels);
// The unpack alignment of a width x height byte upload: 4 when both sides
// are powers of two from 64 to 4096, else 1.
int textureUnpackAlignment(int width, int height);

// Draws library texture index (channels 1: its grey picture, otherwise its
// colour picture, whose channel count must match) stretched over width x
// height pixels, inverted, toned and with mirrored wrapping as asked, and
// reads the result into out (width x height x channels bytes) when out is
// not null. With a source texture name that texture is drawn unchanged;
// with a target texture name that texture receives the result (RGBA, with
// mipmaps). False, with out untouched, when the index, the channel count or
// the size (1..4096) is not valid.
bool scaleTextureGL(int index, int width, int height, uint8_t* out, float brightness,
                    float contrast, bool invert, uint32_t sourceTexture, bool mirror,
                    int channels, uint32_t* targetTexture);
// The same without source or target texture.
bool scaleTextureGL(int index, int width, int height, uint8_t* out, float brightness,
                    float contrast, bool invert, bool mirror, int channels);

// Prepares the brush texture of stroke engine `cm` from library texture
// index at longer side size, with the brush's invert, mirror, brightness and
// contrast, then hands it to the GPU engine. Main thread only.
void scaleTexture(int size, int index);
// Prepares it as scaleTexture does unless engine `cm` already holds library
// texture index at longer side size (1..4096). The dab asks before drawing,
// so a textured brush paints with its texture however it became current.
void prepareBrushTexture(int size, int index);
// Engine `engine`'s prepared texture no longer holds a brush texture: the
// texture list previews use engine 0's as scratch.
void forgetBrushTexture(int engine);
// Frees both engines' prepared textures and forgets what they were made from.
void freeBrushTextures();
