// The strip of recently painted brushes (`recbru`, newest first) under the
// brush list: its upkeep after each stroke and before each drawing.
#pragma once

// Brings brush to the front of the strip after a stroke with it; fitting
// is how many buttons the strip showed at its last drawing. A brush
// already in the strip moves instead of appearing twice; the strip keeps
// 30 entries at most.
void addRecentBrush(int brush, int fitting);
// Drops entries whose brush no longer exists or belongs to no category.
void pruneRecentBrushes();
