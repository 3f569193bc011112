// The program-wide pen-pressure curve: the pressure of every pressure-driven
// dab passes through it before the control's own pressure curve, so an artist
// can fit the whole program to the feel of a pen. The preferences dialog edits
// it in the curve popup; "Data/graph.dat" keeps it after the preset curves.
#pragma once
#include "brush/curves.h"

extern _graphminibase globalPressureCurve;

// p through the global curve, read upside down (1 - y) as every curve is.
// While the curve is the straight line from (0, 1) to (1, 0) p comes back
// exactly: the curve's sampled search would move it by a hair, and the
// default must leave every stroke as it was.
float mapGlobalPressure(float p);
