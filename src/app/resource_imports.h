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
