// The new-document window (5): size, resolution, name, background and paper
// texture of a new document, the canvas presets, and what the size dialogs
// share with it.
#pragma once
#include <cstdint>
#include <string>

#include "document/doc_settings.h"

class _wnd;

// What the new-document window keeps between openings, and the unit of the
// image size and canvas size windows.
struct _newfilestate {
  int32_t unit = 0;          // of the new-document window: pixels, inches, millimetres
  int32_t sizeUnit = 0;      // of the size windows, percent too
  int32_t lastWidth = 0, lastHeight = 0;  // of the last document made here; 0 the default
  _docset settings;          // of the document to be made
};
extern _newfilestate newfile;

// The resolution field of the new-document window, where Tab starts typing
// while none of its fields takes text.
constexpr int kFileNewResolutionField = 3;

// Opens and fills the new-document window; nothing when nine documents are
// open (the message says so).
void newDocWnd();

// After a size or resolution field of window 5, 34 or 35 was confirmed with a
// changed text: the field's number becomes pixels, a new resolution scales
// the sizes, and the image size window keeps the proportions when asked.
void confirmEditForDpi(int windowId, int field);

// A size field's text: pixels "%d" of the value rounded, else "%.2f".
std::wstring sizeText(int unit, float value);

void createObj_FileNew(_wnd& w);
void drawObjects_FileNew(_wnd& w);
void getMessage_FileNew(_wnd& w, unsigned msg);
