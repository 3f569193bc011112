// The interface texts `loc` and the language files they are loaded from.
//
// Every caption and message of the program is a numbered text of the
// current language. Code reads a text only through `locText`, written
// with a literal number (`locText(594)`), so the numbers in use can be found
// in the sources.
#pragma once

#include <string>
#include <vector>

#include "foundation/foundation_globals.h"

constexpr int kLocTexts = 850;    // numbered texts 0..849
constexpr int kLocTextChars = 255;  // room of one text, terminator included

// Text n of the current language, a terminated wide string; empty before the
// first load and for numbers the language file does not give. The pointer
// stays valid across language switches.
inline const wchar_t* locText(int n) { return loc + n * kLocTextChars; }

// Reads "language.txt" of the user data folder and loads the language file
// it names into `loc`; then hands the old texts to `languageSwitchHook`.
// Main thread only.
void loadLoc();
// The interface's part of a language switch, called at the end of every
// `loadLoc`: re-labels the captions that came from the old texts (by number,
// empty when no language was loaded before) and reloads the tooltips. Set
// by the interface as soon as it exists; empty below it.
extern void (*languageSwitchHook)(const std::vector<std::wstring>& oldTexts);

// First run: when "language.txt" cannot be opened, creates it holding
// "English". Called before the first `loadLoc`.
void createDefaultLanguageFile();

// One interface language: its name as "language.txt" holds it, its text and
// tip files in the installed data folder, and the script's font selector.
struct _language {
  const char* name;
  const wchar_t* file;
  const wchar_t* tipFile;
  int yaHei;
};
// The first line of "language.txt" of the user data folder, at most 19
// bytes with its line break; false (and an empty name) when the file cannot
// be opened.
bool readLanguageTxt(char (&name)[20]);
// The language of that name, or null. The name must match exactly,
// terminator included: "English\n" is no language.
const _language* findLanguage(const char* name);
// The whole file decoded from UTF-8 (a leading byte-order mark dropped). An
// invalid byte becomes U+FFFD, so one bad character does not cost the rest
// of the file; a file beyond 16 MiB is cut there. False when the file cannot
// be read.
bool readUtf8File(const std::wstring& path, std::wstring& out);
