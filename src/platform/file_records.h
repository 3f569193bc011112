// The record shapes every data file shares, the conversions between wide
// strings and the system's multibyte encoding, and texts of the current time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/types.h"

// ---- Records (little-endian) ------------------------------------------------

// Wide-string record: int32 count n, then n 16-bit character codes (the low
// 16 bits of each character). Returns the bytes written, 4 + 2 n.
uint32_t fwriteWstringToFile(const std::wstring& text, FILE* file);
// Reads a wide-string record into text. Count 0 leaves text as it was, a
// negative count empties it; the text ends at its first character 0.
// Returns 4 + 2 × the resulting length. A count the rest of the file cannot
// hold, or a short read, is refused: text is left as it was and 0 returned.
uint32_t freadWstringFromFile(std::wstring& text, FILE* file);

// Boolean record: one int32, 0 or 1; any non-zero value reads as true.
// size and count are ignored. Return the bytes transferred (4, or 0 on
// failure; a failed read leaves *value as it was).
size_t fwriteb(const bool* value, size_t size, size_t count, FILE* file);
size_t freadb(bool* value, size_t size, size_t count, FILE* file);

// Curve-point record: the 56-byte image of a `_graphpoint` (six float64, the
// type byte, 7 zero bytes). Return the bytes transferred; a short read
// leaves *point as it was.
size_t fwriteGraphPoint(const _graphpoint* point, FILE* file);
size_t freadGraphPoint(_graphpoint* point, FILE* file);

// ---- Conversions ------------------------------------------------------------

// Converts text to the locale's multibyte encoding into out. Fails (out
// emptied) when the text does not convert or needs more than maxBytes bytes:
// a path is never handed to the system shortened.
bool wideToLocale(std::wstring_view text, size_t maxBytes, std::string& out);
// Multibyte (locale encoding) to wide. False when the text holds an invalid
// or incomplete sequence or a terminator; out then holds what converted
// before it.
bool localeToWide(std::string_view text, std::wstring& out);

// Multibyte (locale encoding) to wide; conversion stops at the first invalid
// or incomplete sequence.
std::wstring stringToWstring(std::string_view text);
// Wide to the locale's multibyte encoding; empty when the result would need
// more than 259 bytes or the text does not convert.
std::string wstringToString(std::wstring_view text);
// Multibyte to wide; the result holds exactly the characters converted.
std::wstring ansiToWstring(const char* text);
std::wstring stringToWstringMy(const std::string& text);
// Wide to the locale's multibyte encoding, the whole text, for paths handed
// to libraries (fonts, video files, PSD saving, quick export).
std::string wstringToStringMy(std::wstring_view text);

// The number at the start of a wide text; 0 when there is none.
double _wtof(std::wstring_view text);
int32_t _wtoi(std::wstring_view text);

// ---- Time texts (local time of the current moment) --------------------------

// The asctime text without its line end, blanks and ':' replaced by '-':
// "Sun-Dec--3-20-50-27-2026".
std::wstring getCurTimeWstring();
// "-YYYY-MM-DD-hh-mm-ss".
std::wstring getCurTimeCifriWstring();
// The same two texts of a given local time.
std::wstring timeWstringOf(const std::tm& t);
std::wstring timeCifriWstringOf(const std::tm& t);
// Month 0..11 and day of month 1..31.
void getCurrentMonthAndDay(int32_t& month, int32_t& day);
