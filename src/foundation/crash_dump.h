// Groups of the crash log's state dump whose objects exist; the slots of
// `mtryslots` point at them.
#pragma once

class _trycatch;

// Group 1: the pointer, the window, the current brush's index and the tools.
void dumpPointerAndTools(_trycatch& t);
// Group 3: the current brush.
void dumpCurrentBrush(_trycatch& t);
// Group 4: the current document.
void dumpCurrentDocument(_trycatch& t);
