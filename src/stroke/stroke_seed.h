// The stroke restarts the process-wide rand() sequence at a seed on every
// path segment, so that a replayed or redrawn stroke draws the same random
// dabs. srand does that in about half a microsecond; restartRand gives
// rand() the very sequence srand(seed) gives, in a fraction of that.
#pragma once

#include <cstdint>

// From here on rand() returns what it would after srand(seed).
void restartRand(unsigned seed);

// The place a segment cut short has come to in rand()'s sequence, so that
// it goes on in a later call with the numbers it would have drawn uncut,
// whatever rand() gave meanwhile.
struct _randplace {
  int32_t words[32] = {};
  bool kept = false;
};
// Keeps the sequence's place; rand() goes on from it unchanged.
void keepRandPlace(_randplace& place);
// From here on rand() returns what it would have after keepRandPlace.
// Where the library keeps its state in a way of its own nothing is kept,
// and rand() goes on as it is.
void resumeRandPlace(const _randplace& place);
