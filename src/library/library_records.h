// Adding one picture file to the library's form or texture list: a free
// texture path, the checked PNG write, and the new record with its place
// at the end of its folder's order list. Shared by the imports and by
// capturing a selection.
#pragma once
#include <cstdint>
#include <string>

// A name typed for a folder, pack, icon folder or texture: not empty, no
// "*", "/" or "\", no control characters, not starting with ".".
bool isGoodLibraryName(const std::wstring& name);

// The texture path "folder/stem.png" that no texture has, else
// "folder/stem (0).png", "folder/stem (1).png", ...
std::wstring freeTexturePath(const std::wstring& folder, const std::wstring& stem);
// Writes pixels as a PNG through a temporary file; a failure is reported.
bool writePng(const std::wstring& full, const uint8_t* px, int w, int h, int channels);
// Adds the form file full (rel under "Brush/Brforms/") of form folder
// `folder` as the next form: loaded, with its textures, at the end of its
// folder's arrangement. Returns its index.
int addBrformRecord(const std::wstring& rel, const std::wstring& full, int folder);
// The same for a texture file (rel under "Brush/Textures/"), its resource
// id computed at once. Returns its index.
int addTextureRecord(const std::wstring& rel, const std::wstring& full, int folder);
// A new, empty texture folder (textures) or form folder under a typed
// name: the folder on disk, the library's folder list and order list.
// Returns its index, or -1 for a refused name (isGoodLibraryName), a
// folder that exists already, or one that cannot be made; nothing changes
// then.
int createLibraryFolder(bool textures, const std::wstring& name);
