// The two icon libraries of the brush library: category icons (pictures
// directly in "Brush/Groupicons/") and brush icons (one level of folders
// under "Brush/Brprevs/"). Brush and category files name an icon by its
// resource id, derived from its file name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One category icon, held by value in `groupiconf`.
class _groupicon {
 public:
  int32_t wri = -1;       // resource id; -1 until computed
  uint32_t texture = 0;   // GL texture, 0 none
  uint8_t present = 0;    // filled by the scan
  std::wstring fileName;  // inside "Brush/Groupicons/", extension included

  // Decodes the picture and makes its texture; a picture that cannot be
  // decoded is reported and still gets an empty texture.
  void loadData(const std::wstring& path);
  void getWri();
  void destructor();
};

// One brush icon.
struct _brprevbuf {
  uint8_t backing = 1;    // the list draws a backing plate behind it
  uint32_t texture = 0;   // 0 when the file could not be decoded
  int32_t wri = 0;        // the id brush files name the icon by
  int32_t folder = 0;     // into `_brprev::folders`
  uint8_t present = 0;
  std::wstring path;      // folder, "/", file name, under "Brush/Brprevs/"
};

class _brprev {
 public:
  int32_t count = 0;
  int32_t folderCount = 0;
  std::vector<std::wstring> folders;
  std::vector<_brprevbuf> icons;

  // Decodes the picture of icon index into its texture and sets its
  // backing flag; a picture that cannot be decoded leaves texture 0.
  void loadTexture(const std::wstring& path, int index);
  void getWri(int index);
  // Deletes the textures and empties both vectors; the counts stay until
  // the next scan.
  void destructor();
};

// The resource id of an icon: the stem's number when it is above 1000 and
// the stem is longer than 5 characters, else the weighted sum over every
// character of hashed (30 + 3 i per place, wrapping in 32 bits).
int32_t iconResourceId(std::wstring_view fileName, std::wstring_view hashed);

// Whether an RGBA or RGB picture needs the backing plate: always for RGB,
// for RGBA unless the pixel in column 0 of the middle row is opaque enough.
uint8_t iconNeedsBacking(const uint8_t* pixels, int width, int height, int channels);
