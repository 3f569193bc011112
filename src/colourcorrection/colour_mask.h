// Colour-range masks: each mask picks pixels by hue, chroma and luma through
// up to three weight curves and shifts the picked pixels, in hue, chroma and
// luma or in red, green and blue. Every pixel of a correction passes through
// all masks in list order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "brush/curves.h"
#include "foundation/types.h"

// Hue byte, chroma and luma of a pixel as floats 0..255.
struct _hsl {
  float h = 0, c = 0, l = 0;
};

// One entry of a preset or mask list.
struct _presetsList {
  std::wstring name;
  std::wstring path;  // empty for the built-in "Custom" mask entry
  _rgbaf colour;      // 0..1, the swatch of a mask entry
};

// The version mask files are written with.
constexpr int32_t kColourMaskVersion = 172;

class _colormaskrec {
 public:
  _graphminibase hueCurve, satCurve, lumCurve;  // selection by hue, chroma, luma
  std::wstring name = L"Custom";
  bool useHue = true, useSat = false, useLum = false;
  // The hue, chroma and luma shifts, or red, green and blue in RGB mode.
  _property maskShift1{0.5f, 0.5f, 0, 1}, maskShift2{0.5f, 0.5f, 0, 1}, maskShift3{0.5f, 0.5f, 0, 1};
  _property hueOffset{0.5f, 0.5f, 0, 1};  // turns the hue selection around the circle
  _rgbaf color{1, 0, 0, 1};               // the swatch in the mask list, 0..1
  float hueSel[256] = {}, satSel[256] = {}, lumSel[256] = {};  // weights by value
  float rgbCurve[3][256] = {};  // red, green, blue target values 0..1 (RGB balance)
  bool rgbMode = false;         // shift red, green and blue
  bool rgbBalance = true;       // in RGB mode, move toward rgbCurve
  std::wstring filePath;        // the file the mask was loaded from

  // The three selection curves are the identity line.
  _colormaskrec() = default;

  // Samples the selection curves whose use flag is set into the weight
  // tables; tables of unused curves keep their contents and are not read.
  void precalculateGraphs();
  // In RGB mode, builds the three target curves from the shifts, which act
  // as the red, green and blue sliders of all three tonal ranges at once.
  void precalcRgbGraphs();

  // Reads a mask file. On success the record holds the file's mask, its
  // path in filePath and the three shifts at 0.5 (the hue offset as
  // stored). A file that cannot be opened, is cut short, has another
  // version, or holds impossible counts or non-finite numbers changes
  // nothing; false, and *error (when given) says why.
  bool loadFromFile(const std::wstring& path, std::wstring* error = nullptr);
  // Reads one mask record from bytes [data, data + size) (a mask file, or
  // one element of a preset), advancing *used by the bytes it took. On any
  // fault the record is left as it was and false returned with the reason.
  bool readRecord(const uint8_t* data, size_t size, size_t* used, std::wstring* error);
  // Appends the mask record.
  void writeRecord(std::vector<uint8_t>& out) const;
  // Writes the mask as a new file "NNN_<name>_<random>.dat" in the folder
  // (the user's "Colors/Cmask/" when empty); false with the reason when the
  // name cannot be a file name or the file cannot be written.
  bool saveToFile(const std::wstring& folder = L"", std::wstring* error = nullptr) const;
  // Deletes the file the mask was loaded from; nothing for a mask without one.
  void deleteFile();
};

// The mask list; the colour correction state derives from it.
class _colormask {
 public:
  std::vector<_colormaskrec> masks;  // in the order they are applied
  int32_t curMask = -1;              // the selected mask, -1 none
  int32_t activeMaskGraph = -1;      // mask curve graph under a drag: 10, 11, 12, -1 none
  bool maskPanelFlag = false;        // the mask page shows the selection curves
  std::vector<_presetsList> maskPresets;  // the mask files

  int cnum() const { return int(masks.size()); }
  // Sets the three shifts of every mask to 0.5.
  void resetPolzuns();
  // Applies the first count masks to one pixel: x holds its hue byte,
  // chroma and luma, a its working colour. Weights and the headroom factors
  // come from the values before any mask; the shifts of all masks add up.
  // Afterwards a is limited to 0..255, the hue wrapped by 255, chroma and
  // luma limited.
  void calculatePixel_rgb(_hsl* x, _rgbaf* a, int count) const;

  // Rebuilds maskPresets: the built-in "Custom" entry, then the mask files
  // of "Colors/Cmask/" whose name and colour read.
  void createPresetsList();
  // Appends a default mask "Custom <n>" and selects it; nothing at 10 masks.
  void addNewCustomMsk();
  // Erases the selected mask; the last one becomes selected, -1 when none.
  void removeCurrentMsk();
};

// Masks a correction holds at most.
constexpr int kMaxColourMasks = 10;
