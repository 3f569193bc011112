// One dab at the first point of a stroke too short to reach its first
// spacing step (a click), drawn through the stroke engine's normal dab path.
#pragma once

// For the main brush (cm 0); does nothing when its conditions do not hold.
void ifNothingDraw_cm0();
// For the second brush of a synchronised double brush; true when it drew.
bool ifNothingDraw_cm1();
