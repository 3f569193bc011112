// Minimal until the drawing layer lands.
#include "gldraw/progress_box.h"

void drawProgressBar(double, double, int, int, const std::wstring&) {}
