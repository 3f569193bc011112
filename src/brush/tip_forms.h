// Tip forms: pictures a brush stamps at every dab instead of a round dab.
// A form file becomes a square, rotatable bitmap (the picture centred in a
// square whose inscribed circle holds it at any angle) with reduced copies
// of 32, 64 and 128 pixels, a 64 x 64 list preview and a resource id.
//
// A form is a plain value: copying it copies the owned pointers as they are;
// `destructor()` releases them explicitly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The colour bleed of colour forms: every fully transparent pixel takes the
// colour of the nearest coloured pixels, ring by ring, and keeps alpha 0, so
// that scaling and rotating never pull black into the form's edge.
class _colorzapoln {
 public:
  int32_t side = 0;
  int32_t channels = 4;
  int32_t lowIndex = 0;
  int32_t resumeRow = 0;  // where the next seed search starts
  int32_t highIndex = 0;  // side - 1
  int32_t resumeColumn = 0;  // and the column in the resume row

  // Bleeds the colour of a square of RGBA pixels in place.
  void zapolnAlpha(uint8_t* pixels, int side, int channels);
  // The next empty cell with a coloured cell to its right, left, below or
  // above, searched from the resume row; false (resume row 0) when none.
  bool zapoln_find(const uint8_t* mask, int& position);
  // False when the mask cell is not empty; otherwise gives the pixel the
  // colour of its first coloured neighbour and returns true, or false when
  // it has none.
  bool zapoln_have(const uint8_t* mask, uint8_t* pixels, int position) const;
};

class _brform {
 public:
  int32_t channels = 1;       // 1 grey (coverage), 4 colour with alpha
  int32_t loaded = 0;         // loadData has run, whether or not the file was read
  int32_t previewReady = 0;   // the background loader made the preview
  uint8_t* preview = nullptr; // 64 x 64 x channels, until it is uploaded
  float coverageFactor = 1.0f;  // set by the GPU engine from the mean coverage
  uint8_t* square = nullptr;  // side x side x channels
  uint8_t* copy32 = nullptr;  // the square reduced; each only when side > S - 1
  uint8_t* copy64 = nullptr;
  uint8_t* copy128 = nullptr;
  int32_t imageSide = 0;      // the larger side of the decoded picture
  int32_t side = 0;           // N
  uint32_t listTexture = 0;   // 64 x 64 texture of the form lists, 0 until made
  int32_t folderIndex = 0;    // in the library's form-folder list
  std::wstring relPath;       // folder, "/", file name, under "Brush/Brforms/"
  std::wstring fullPath;      // the picture loadData reads
  std::wstring name;          // file name without extension
  int32_t id = 0;             // the resource id brush files name the form by
  uint8_t present = 0;        // filled from a form file by the library
  _colorzapoln bleed;

  // Decodes the picture and builds the square, the colour bleed and the
  // copies; sets loaded. A picture that cannot be read (or is larger than
  // kMaxFormImageSide) is reported and becomes an empty 16 x 16 grey form.
  // Pictures of two channels load as colour forms, of three as grey forms.
  void loadData(const std::wstring& path);
  // Replaces copy 32, 64 or 128 by the square reduced to size; any other
  // size is computed and discarded.
  void scaleForm(float size);
  // Sets id from relPath.
  void getWri();
  // Allocates and fills the 64 x 64 list preview from the square.
  void makePreviewTextureData();
  // Creates the list texture from width x height pixels of channels bytes.
  void putPreviewDataToTexture(int width, int height, const uint8_t* data);
  // Creates the list texture of entry index of `brformf` (this record)
  // through the stroke engine's form scaler.
  void makeTexture(int index);
  // Frees the square, the copies, a list preview not uploaded yet and the
  // list texture; returns false. The record is discarded afterwards.
  bool destructor();
};

// The largest picture side a form is made from: the square, about 1.42
// times as wide, must stay a sane allocation.
constexpr int kMaxFormImageSide = 8192;

// The square side for an image side M: floor(sqrt(2 M M)) + 1.
int32_t formSquareSide(int32_t imageSide);
// The resource id of a form at relative path relPath: the file's number
// when its name is a number above 1000 longer than 5 characters, else a
// weighted sum of the path's characters ("/" counted as "\").
int32_t formResourceId(std::wstring_view relPath);
// The square reduced to S x S (room for 2 S S channels bytes, new[]): the
// pixels inside the inscribed circle spread bilinearly; transparent pixels
// of colour forms give no colour.
uint8_t* reduceFormSquare(const uint8_t* square, int side, int channels, int S);

// The index in `brformf` of the first of the `numberOfBrforms` forms whose id
// equals id, else 0.
int findIdbyWri(int32_t id);
