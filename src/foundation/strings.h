// Free functions over wide strings: numbers as text, substring tests and the
// pieces of a path. Both '\' and '/' separate path components everywhere.
#pragma once
#include <string>
#include <string_view>

// ---- Numbers and text -------------------------------------------------------

// The number at the start of the text, as `_wtof` reads it.
float wstringToFloat(std::wstring_view text);
// n formatted with "%d"; every int fits.
std::wstring intToWstringMy(int n);
// v as text into a new array of 100 wide characters that the caller releases
// with delete[]: no decimals at 100 and above or when integerOnly, one below
// 100, two below 10 (all truncated).
wchar_t* floatToChar(float v, bool integerOnly);
// True when part occurs in text (exact, case-sensitive).
bool soderjit(const std::wstring& text, const std::wstring& part);
// True when part occurs in text ignoring case; an empty part matches any
// non-empty text, an empty text matches nothing.
bool isWstringContainSubstr(const std::wstring& text, const std::wstring& part);

// ---- Paths ------------------------------------------------------------------
// The functions that search from the end never take the first character as a
// separator or dot ("/notes" has no folder, ".profile" no extension).

// The characters before the first separator; empty when the path begins with one.
std::wstring getFolderFromPathstring(const std::wstring& path);
// Replaces path with its part after the last separator.
void otrezatPath(std::wstring& path);
// The part after the last separator, or the whole text; stops before a newline.
std::wstring getFilenameFromPath(std::wstring_view path);
// The folder part including the last separator; empty when there is none.
std::wstring deleteFilenameFromPath(std::wstring_view path);
// The folder part without the last separator; empty when there is none.
std::wstring deleteFilenameFromPath_withSlash(std::wstring_view path);
// The text after the last '.' of the file name, without the dot.
std::wstring getExtensionFromPath_nodot(std::wstring_view path);
// The text before the last '.' of the file name; the whole text when the file
// name has none (a dot in a folder name does not count).
std::wstring deleteExtensionFromPath(std::wstring_view path);
// Text up to and including the last occurrence of word's final character when
// word occurs in text; otherwise text unchanged.
std::wstring otrezatAfterWord(const std::wstring& text, const std::wstring& word);
// A random number of at most 9 digits followed by suffix.
std::wstring createRandomName(std::wstring_view suffix);
// True when the file can be opened for reading.
bool FileExistsWchar(std::wstring_view path);
// Builds "Data/Workspace/1/" .. "Data/Workspace/6/" of the user data folder in
// `strPath` for slot 0..5; any other slot leaves `strPath` unchanged.
void getWorkSpaceFolder(int slot);
