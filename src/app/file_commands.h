// The file commands Save, Save As and Open, the synchronous save of the
// close question, and the two dispatchers through which every whole picture
// is written and read by its file ending.
#pragma once
#include <string>

class _layer;
enum class _rescue : int;  // foundation/trycatch.h

// The save type of Save As: 1 ".cvd", 2 ".psd", 3 ".jpg", 4 ".png", 5 ".bmp".
extern int mySaveFilterIndex;
extern int myOpenFilterIndex;

// Save: in the background to the document's own ".cvd" or ".psd" file, else Save As.
void SaveFileInBackground();
// Asks for a path and writes the current document there; true when the
// file was written. A ".cvd" or ".psd" file becomes the document's own.
bool SaveAsFile();
// Save As for the emergency exit: when no file is chosen, the document is
// written under a free name in the documents folder instead. written is the
// file written (or the one that could not be).
_rescue saveAsForRescue(std::wstring& written);
// Saves the current document now (the close question); false when it was
// not written, so that the close is cancelled.
bool SaveFile();
// Asks for a file and opens it; true when it was loaded.
bool LoadFile();
// Writes the current document by the path's ending (bmp, jpg, jpeg, png,
// psd, cvd in any case); false when nothing was written.
bool savePicture(const std::wstring& path);
// Reads a picture by its extension into the current document or layer.
bool loadPicture(const std::wstring& path, _layer* layer, bool asNewDocument);
// 1, with the warning shown, when no document slot is free.
int tooManyDocuments();
// 1 when path is open in a document and the user declined to reopen it.
int sameNamesForLoad(const std::wstring& path);
// The small bar at the right of the menu bar that shows how many layers the
// background save has written; drawn every frame while one runs.
void drawPsdSavingProgressBar();
