// Library textures: pictures that modulate dabs, fill the paper and serve
// the texture fill. A texture file becomes a grey picture (always), a copy
// of its colour bytes (pictures of more than one channel), its mean
// brightness, a list preview whose longer side is 256 pixels and an id.
//
// A texture is a plain value: copying it copies the owned pointers as they
// are; `destructor()` releases them explicitly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class _texture {
 public:
  int32_t loaded = 0;         // loadData has run, whether or not the file was read
  int32_t previewReady = 0;   // the background loader made the preview
  uint8_t* preview = nullptr; // preview width x height x channels, until uploaded
  std::wstring name;          // file name without extension
  uint8_t* grey = nullptr;    // width x height
  uint8_t* colour = nullptr;  // width x height x channels when channels > 1
  int32_t width = 0, height = 0;  // of the decoded picture
  uint32_t listTexture = 0;   // the list preview texture, 0 until created
  int32_t folderIndex = 0;    // in the library's texture-folder list
  std::wstring relPath;       // folder, "/", file name, under "Brush/Textures/"
  std::wstring fullPath;      // the picture loadData reads
  uint8_t present = 0;        // filled from a texture file by the library
  int32_t id = 0;             // the resource id brush files and documents name it by
  float meanBrightness = 0.5f;  // mean grey / 255; 0.5 unless strictly inside 0..1
  int32_t channels = 1;       // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA

  // Decodes the picture into grey, colour and the mean brightness; sets
  // loaded. A picture that cannot be read is reported and becomes a 32 x 32
  // grey picture of zeros.
  void loadData(const std::wstring& path);
  // Sets id from relPath.
  void getWri();
  // The picture's size with its longer side scaled to size (at least 1 on
  // the shorter side), in integer arithmetic.
  void getTextureWidthHeightByScale(int size, int& w, int& h) const;
  // Allocates and fills the list preview on the CPU.
  void makePreviewTextureData();
  // Creates the list texture from width x height pixels of channels bytes.
  void putPreviewDataToTexture(int width, int height, const uint8_t* data);
  // Creates the list texture of entry index of `texturef` (this record) on
  // the GPU, using the main brush's prepared grey picture as scratch.
  void makeTexture(int index);
  // Frees grey and colour, a list preview not uploaded yet and the list
  // texture.
  void destructor();
};

// The resource id of a texture at relative path relPath: the file's number
// when its name is a number above 1000 longer than 5 characters, else the
// sum of every character times (30 + 3 i).
int32_t textureResourceId(std::wstring_view relPath);
