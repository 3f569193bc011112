// Flat pictures: BMP, JPG and PNG opened as documents or into a layer, the
// current document's picture written as one of them, the JPG snapshot of
// the drawing-steps recording, and the codecs the native format shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class _layer;

// ---- Codecs over memory ----
// Baseline JPEG of w x h pixels of 1 (grey) or 3 (R, G, B) components at
// quality 1..100; colour is chroma subsampled 2 x 2. stride: bytes between
// pixels of the source (at least components). False on a coder error.
bool jpegEncode(const uint8_t* pixels, int w, int h, int components, int stride, int quality,
                std::vector<uint8_t>& out);
// The size and components of a JPEG image without decoding it.
bool jpegInfo(const uint8_t* data, size_t bytes, int& w, int& h, int& components);
// Decodes to `components` (1 or 3) per pixel, CMYK pictures converted to
// RGB; false on corrupt data, on
// data that ends before the picture does (*cut then true, when given), or a
// picture larger than maxPixels.
bool jpegDecode(const uint8_t* data, size_t bytes, int components, std::vector<uint8_t>& out,
                int& w, int& h, size_t maxPixels, bool* cut = nullptr);
// PNG of w x h pixels of channels bytes into memory.
bool pngEncode(const uint8_t* pixels, int w, int h, int channels, std::vector<uint8_t>& out);

// ---- Pictures ----
// kind 0 BMP, 1 JPG, 2 PNG: what the name says; the content decides how the
// picture is decoded. Opens the picture as a document or into the current
// layer (asNewDocument true), or into layer (false). Shows "Error opening
// file: " and the reason, and changes nothing, when it cannot be decoded.
bool loadBmpJpg(const std::wstring& path, _layer* layer, bool asNewDocument, int kind);
// Writes the current document's picture; true only when the file was
// written completely (through a temporary file renamed into place).
bool saveBmpJpg(const std::wstring& path, int kind);
// A decoded picture (delete[] by the caller) and its size and channels; null
// when it cannot be decoded.
uint8_t* loadRastorToBuffer(const std::wstring& path, int* width, int* height, int* channels);

// The largest picture the readers decode, in pixels.
constexpr size_t kMaxPicturePixels = size_t(1) << 28;
