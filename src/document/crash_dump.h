// Groups of the crash log's state dump whose objects exist, and the
// emergency exit's offer to save; the slots of `mtryslots` point at them as
// soon as documents can exist.
#pragma once

class _trycatch;

// Group 1: the pointer, the window, the current brush's index and the tools.
void dumpPointerAndTools(_trycatch& t);
// Group 3: the current brush.
void dumpCurrentBrush(_trycatch& t);
// Dump group 4: the current document.
void dumpCurrentDocument(_trycatch& t);
// Offers to save every open user document with unsaved changes, in slot
// order; the mixing pad (slot 0) and slot 10 are never asked about. Each
// Yes ends with the document written, a message naming the file when it is
// not where the user chose, or a message that it could not be saved.
void saveModifiedDocuments();
