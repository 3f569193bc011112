// Opening a new document in a free slot.
#pragma once
#include <string>

// Opens a width x height document named name with one layer and a fresh
// undo history in the first free slot 1..9 and makes it current; returns
// the slot, or -1 (nothing done) while a script records or when all nine
// are taken. The caller applies the document settings afterwards.
int newDoc(int width, int height, const std::wstring& name);
