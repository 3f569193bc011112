// Commands of the texture and tip-form panels that import one picture into
// the folder in use (`listState.currentFolder`). True when it was added.
#pragma once
#include <string>

// A texture, grey unless keepColour; sides 16 to 4096.
bool importNewTexture(bool keepColour);
// A tip form, colour (four channels) or grey; sides 1 to 1024.
bool importNewBrform(bool rgba);
// The texture path "folder/stem.png" that no texture has, else
// "folder/stem (0).png", "folder/stem (1).png", ...
std::wstring freeTexturePath(const std::wstring& folder, const std::wstring& stem);
