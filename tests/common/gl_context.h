// A GL compatibility context on a window that is never mapped, made current
// on the calling thread: the test main opens it for the tests of GL code,
// the fuzz targets for the readers that upload textures, the default-library
// builder for painting the brushes' stroke previews.
#pragma once

namespace cvtest {

// False when there is no display or no usable context.
bool openHiddenGL();
void closeHiddenGL();
// Mesa unloads its driver before the leak check runs, so the driver's own
// allocations could no longer be attributed to it and suppressed; keeping the
// driver libraries resident lets the suppressions apply.
void keepGLDriversLoaded();

}  // namespace cvtest
