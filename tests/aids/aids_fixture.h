// Shared by the drawing-aid tests: the angle unit the kaleidoscope tests
// place their points with.
#pragma once

// Radians in a degree.
inline constexpr double kRadPerDeg = 3.14159265358979 / 180;
