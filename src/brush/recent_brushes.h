// The strip of recently painted brushes (`recbru`, newest first) under the
// brush list: its upkeep after each stroke and before each drawing.
#pragma once
#include <cstdint>

// Brings brush to the front of the strip after a stroke with it; fitting
// is how many buttons the strip showed at its last drawing. A brush
// already in the strip moves instead of appearing twice; the strip keeps
// 30 entries at most.
void addRecentBrush(int brush, int fitting);
// Drops entries whose brush no longer exists or belongs to no category.
void pruneRecentBrushes();

// How many buttons the strip showed at its last drawing (the strip's
// drawing sets it).
extern int32_t recentBrushesFitting;
// Called once a stroke has been merged into the layer: the current brush
// moves to the front, unless it is the partner of a double brush.
void addCurrentRecentBrush();
