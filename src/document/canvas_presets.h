// The new-document presets `canvpres` with their file "Data/canvp.dat", the
// default preset, the size limit of a canvas and the conversions between
// pixels and the units the size fields show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/doc_settings.h"

// Units of the size fields.
enum : int32_t { kUnitPixels = 0, kUnitInches = 1, kUnitMillimetres = 2, kUnitPercent = 3 };

struct _canvaspresetslist {
  std::wstring name;              // shown in the list; the default one carries the marker
  std::wstring docName = L"Untitled";
  float width = 0, height = 0;    // in unit
  int32_t unit = kUnitPixels;
  int32_t dpi = 72;
  uint8_t separator = 0;          // a separator line follows this preset in the list
  std::wstring texName;           // the paper texture's name in the texture library
  _docset docset;

  _canvaspresetslist() = default;
  // Settings only: a preset never shares a texture's buffers.
  _canvaspresetslist(const _canvaspresetslist& other) { *this = other; }
  _canvaspresetslist& operator=(const _canvaspresetslist& other);
};

class _canvaspresets {
 public:
  int32_t selected = -1;          // the preset chosen in the new-document window; -1 custom
  int32_t defaultIndex = 8;
  std::vector<_canvaspresetslist> items;

  // The thirteen built-in presets.
  _canvaspresets();
  // Reads "Data/canvp.dat". False, with the list as it was, when the file
  // cannot be opened or holds anything out of shape (cut short, counts or
  // texts too long, sizes that are no numbers).
  bool loadPresetsList();
  // Writes the list through a temporary file, then remakes the captions;
  // false when the file could not be written.
  bool savePresetsList();
  // A copy of preset i's settings into out, default settings when i is out
  // of range.
  void getDocSet(int i, _docset& out) const;
  // The default preset, or the stand-alone default entry when the default
  // index is out of range.
  _canvaspresetslist getDefaultList() const;
  // The default preset's size in pixels; a size over the limit makes preset
  // 0 the default (saved) and gives 1600 x 900.
  void getDefaultWH(int& width, int& height);
  // Marks the default preset's name, and only that one.
  void remakeCaptionForDefault();
};

extern _canvaspresets canvpres;

// Most presets the list keeps: adding one more is refused.
constexpr int kMaxCanvasPresets = 36;

// A value in unit turned into pixels.
float convertPixelsToSm(int unit, float value, float dpi);
// Pixels turned into a value in unit (percent is not known here).
float convertSmToPixels(int unit, float px, float dpi);
// The same, with percent of reference.
float convertSmToPixelsP(int unit, float px, float dpi, float reference);

// Whether a canvas of w x h is refused; message then holds the reason.
bool tooLargeCanvas(int w, int h, std::wstring& message);

// The name field's text made unique among the open documents' names: the
// number of names that hold it is appended, five rounds, so with "Untitled"
// and "Untitled 2" open "Untitled" becomes "Untitled 3".
std::wstring uniqueDocumentName(const std::wstring& base, const std::vector<std::wstring>& openNames);
// The names of the open documents 1..9.
std::vector<std::wstring> openDocumentNames();
