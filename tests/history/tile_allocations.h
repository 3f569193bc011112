// Counts the live heap blocks of exactly one tile's size (layer tiles and
// the history's tile copies), so a test can see what is allocated and freed.
#pragma once
#include <cstdint>

int64_t liveTileBlocks();
