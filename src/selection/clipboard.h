// The program's own clipboard: copy, cut and copy merged store the selected
// pixels; paste puts them into a new layer (or the current mask) of any
// document, where they came from in the source document and centred in the
// view elsewhere. Nothing is exchanged with other programs.
#pragma once
#include <cstdint>

class _clipboard {
 public:
  uint8_t* pixels = nullptr;  // width x height pixels B, G, R, A, rows top to bottom
  int32_t sourceDoc = 0;      // index in doc of the document copied from
  int32_t width = 0, height = 0;
  bool hasContent = false;    // set by every copy, never cleared
  int32_t x = 0, y = 0;       // canvas position of the top-left pixel in the source
  int32_t colorMode = 0;      // of the source document

  _clipboard() = default;
  ~_clipboard() { delete[] pixels; }
  _clipboard(const _clipboard&) = delete;
  _clipboard& operator=(const _clipboard&) = delete;
};
extern _clipboard clip;

// Where a paste into another document lands: the centre of the free part of
// the window in canvas coordinates, and whether the whole canvas is in view.
struct _pasteview {
  double cx = 0, cy = 0;
  bool wholeInView = true;
};
// Set by the input layer; without it the canvas counts as wholly in view.
extern bool (*pasteViewHook)(_pasteview& view);

// Copy (false, false), cut (true, false) and copy merged (false, true) of
// the current document; false when nothing was stored (no selection, or a
// selection over no visible pixels), the clipboard then keeping its image.
bool setClipBoard(bool cut, bool merged);
// Paste into the current document.
void getClipBoard();
