// Opening a new document. Minimal until the document lifecycle lands: the
// first free slot is opened and made current.
#pragma once
#include <string>

// Opens a width x height document named name with one layer in the first
// free slot 1..9 and makes it current; returns the slot, or -1 (nothing
// done) when all nine are taken.
int newDoc(int width, int height, const std::wstring& name);
