// The paper-texture preview of a document still to be made: while it is
// open, the document settings window (67) edits the new-document window's
// paper texture and shows it applied to a sample picture over the chosen
// background, instead of changing the current document.
#pragma once
#include <cstdint>

#include "document/doc_settings.h"

class _nftex {
 public:
  uint8_t active = 0;
  _docset edited;             // the settings being edited; the texture belongs to no document
  _docset saved;              // as they were when the preview opened
  uint32_t paperTex = 0;      // the scaled paper texture
  uint32_t pictureTex = 0;    // the sample picture
  float docWidth = 0, docHeight = 0;  // the new document's proportions
  int32_t picWidth = 0, picHeight = 0;
  int32_t builtIndex = -1;    // the library texture paperTex was made from
  int32_t builtMirror = -1;   // the wrap mode the last draw set

  _nftex() { edited.tex.docIndex = -1, saved.tex.docIndex = -1; }
  // Opens the preview from the new-document window: its size and
  // background, the window shown centred at y 100, the texture and the
  // sample picture made.
  void Start();
  // Rebuilds paperTex from the edited settings at longer side size.
  void makeTex(int size);
  // Draws the preview inside window 67 below `top` window units.
  void draw(float top);
  // Cancel puts the saved settings back, confirm hands the edited ones to
  // the new-document window; both close the preview and show that window.
  void cancel();
  void confirm();
};
extern _nftex nftex;

// The preview picture fitted into a frame of fw x fh keeping the document's
// proportions, centred: its offset and size.
struct _previewfit {
  float x = 0, y = 0, w = 0, h = 0, k = 1;
};
_previewfit fitPreview(float fw, float fh, float docWidth, float docHeight);
