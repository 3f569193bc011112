// Commands of the texture and tip-form panels that import one picture into
// the folder in use (`listState.currentFolder`). True when it was added.
#pragma once
#include <cstdint>
#include <string>

#include "library/library_records.h"

// A texture, grey unless keepColour; sides 16 to 4096.
bool importNewTexture(bool keepColour);
// A tip form, colour (four channels) or grey; sides 1 to 1024.
bool importNewBrform(bool rgba);

// Deletes the form, texture or brush icon chosen in its panel. The brushes
// using it are listed (eleven names, then "and etc.") and asked about; the
// brushes, their own lists and the form packs then use the first one still
// present. The last present one of a kind is never deleted. True when it
// was deleted.
bool deleteCurrentBrform();
bool deleteCurrentTexture();
bool deleteCurrentPrev();
// Deletes the chosen category icon; the categories showing it show icon 0.
bool deleteCurrentGroupicon();
// Deletes the folder in use (`listState.currentFolder`, checked against the
// kind's folders) with everything in it, after a question naming it, and
// reloads the library. The last folder of a kind is never deleted.
bool deleteBrformFolder();
bool deleteTexturesFolder();
bool deletePrevsFolder();
// A new brush-icon folder under a typed name (refused as
// createLibraryFolder refuses); its index, or -1 with nothing changed.
int createFolderForPrevs(const std::wstring& name);
// A square PNG of side 64, 128 or 256 as a new category icon, or as a new
// brush icon of the folder in use. True when it was added.
bool importNewGroupIcon();
bool importNewPrev();
