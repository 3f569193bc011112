// The user's gradients: one file per gradient in "Gradients/", loaded into
// `grmini` behind the built-in entry 0, in the order of their numbers.
#pragma once

// Builds `grmini` from "Gradients/*.dat": entry 0 the built-in gradient,
// then the files, sorted by their stored number (stable; a file without a
// number takes its entry index). No file: "No gradients!" and entry 0 alone.
void prepareGradients();
// Releases `grmini` and loads it again, then tells the gradient lists.
void reloadGradients();
// Called after a reload so the lists that show gradients rebuild their
// items; set by the interface, null until then.
extern void (*gradientListsReloaded)();
