// The undo and redo commands of the current document. Minimal until the
// document commands land: one step of the current document's history.
#pragma once

// Undoes the latest step; nothing while a change still waits for its upload.
void ctrlz();
// Redoes the next step, with the same guard.
void ctrly();
