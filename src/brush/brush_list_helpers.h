// Helpers on the brush list. Minimal until the brush list helpers land:
// the arrange repair the library's loader runs.
#pragma once

// Gives every category's entries the positions 0 .. k-1, each once; an
// entry that held a valid position first keeps it.
void correctBrushesArrange();
