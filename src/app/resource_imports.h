// Commands of the texture and tip-form panels that import one picture into
// the folder in use (`listState.currentFolder`). True when it was added.
#pragma once
#include <cstdint>
#include <string>

// A texture, grey unless keepColour; sides 16 to 4096.
bool importNewTexture(bool keepColour);
// A tip form, colour (four channels) or grey; sides 1 to 1024.
bool importNewBrform(bool rgba);
// The texture path "folder/stem.png" that no texture has, else
// "folder/stem (0).png", "folder/stem (1).png", ...
std::wstring freeTexturePath(const std::wstring& folder, const std::wstring& stem);
// Writes pixels as a PNG through a temporary file; a failure is reported.
bool writePng(const std::wstring& full, const uint8_t* px, int w, int h, int channels);
// Adds the form file full (rel under "Brush/Brforms/") of form folder
// `folder` as the next form: loaded, with its textures, at the end of its
// folder's arrangement. Returns its index.
int addBrformRecord(const std::wstring& rel, const std::wstring& full, int folder);
