// The stroke restarts the process-wide rand() sequence at a seed on every
// path segment, so that a replayed or redrawn stroke draws the same random
// dabs. srand does that in about half a microsecond; restartRand gives
// rand() the very sequence srand(seed) gives, in a fraction of that.
#pragma once

// From here on rand() returns what it would after srand(seed).
void restartRand(unsigned seed);
