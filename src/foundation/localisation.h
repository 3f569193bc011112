// The interface texts `loc` and the language files they are loaded from.
//
// Every caption and message of the program is a numbered text of the
// current language. Code reads a text only through `locText`, written
// with a literal number (`locText(594)`), so the numbers in use can be found
// in the sources.
#pragma once

#include "foundation/foundation_globals.h"

constexpr int kLocTexts = 850;    // numbered texts 0..849
constexpr int kLocTextChars = 255;  // room of one text, terminator included

// Text n of the current language, a terminated wide string; empty before the
// first load and for numbers the language file does not give. The pointer
// stays valid across language switches.
inline const wchar_t* locText(int n) { return loc + n * kLocTextChars; }

// Reads "language.txt" of the user data folder and loads the language file
// it names into `loc`; re-labels the captions that came from the old texts
// and reloads the tooltips. Main thread only.
void loadLoc();

// First run: when "language.txt" cannot be opened, creates it holding
// "English". Called before the first `loadLoc`.
void createDefaultLanguageFile();
