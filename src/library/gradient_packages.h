// Gradient packages ".cvngrad": i32 version, then until the end elements of
// a file name record, i32 byte count and the gradient file's bytes.
// Minimal until the layout and gradient packages land: only the first-run
// unpacking of the installed default gradients.
#pragma once
#include <string>

// Mode 3: replaces "Gradients/" by the installed "/Defaults/gradients.cvngrad".
// Other modes do nothing yet.
void importGradients(int mode);
// Whether a stored gradient name may become a file of "Gradients/": one
// component, no "." or "..", no separator.
bool isSafeGradientName(const std::wstring& name);
