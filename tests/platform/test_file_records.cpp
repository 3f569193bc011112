// The shared records of the data files, the string conversions, the number
// parsers and the time texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_records.h"
#include "platform/program_locale.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A memory-backed file holding bytes, positioned at its start.
FILE* fileOf(const Bytes& bytes) {
  FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  // C requires a repositioning between writing and reading one stream; this also puts the reader
  // at byte 0.
  std::rewind(f);
  return f;
}

// Reads the whole file from its start and leaves the stream at the end, so a caller that wants to
// read records afterwards must rewind first.
Bytes contentsOf(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  Bytes out;
  // An int, so that the byte 0xFF stays distinct from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
  return out;
}

TEST(WideStringRecord, BrushIsFourteenBytesAndReadsBack) {
  FILE* f = std::tmpfile();
  // A 4-byte character count, then 2 bytes for each character: 4 + 5 * 2 = 14.
  EXPECT_EQ(fwriteWstringToFile(L"Brush", f), 14u);
  const Bytes expected = {0x05, 0, 0, 0, 0x42, 0, 0x72, 0, 0x75, 0, 0x73, 0, 0x68, 0};
  EXPECT_EQ(contentsOf(f), expected);
  std::rewind(f);
  // Starts with other text to show that reading replaces the target and does not append to it.
  std::wstring back = L"something else";
  EXPECT_EQ(freadWstringFromFile(back, f), 14u);
  EXPECT_EQ(back, L"Brush");
  std::fclose(f);
}

// The count is in characters, and each one gives a single little-endian unit. 0x1F600 is therefore
// stored as F600, bytes 00 F6, with a count of 1; its upper bits are lost and no surrogate pair is
// written.
TEST(WideStringRecord, WritesLow16BitsOfEachCharacter) {
  struct Case {
    std::wstring text;
    Bytes bytes;
  };
  const Case cases[] = {
      {L"", {0, 0, 0, 0}},
      {L"\u96E8", {1, 0, 0, 0, 0xE8, 0x96}},
      {std::wstring(1, wchar_t(0x1F600)), {1, 0, 0, 0, 0x00, 0xF6}},  // above U+FFFF
  };
  for (const Case& c : cases) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(fwriteWstringToFile(c.text, f), c.bytes.size());
    EXPECT_EQ(contentsOf(f), c.bytes);
    std::fclose(f);
  }
}

// The returned size and the file position are separate results. With count 3 and a 0 as second
// unit, the file moves 4 + 3 * 2 = 10 bytes, but the return is 4 + 1 * 2 = 6, for the text kept. A
// record cut short returns 0 and keeps the old text, although the bytes present have been
// consumed.
TEST(WideStringRecord, ReadingCases) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::wstring result;  // the target starts as "keep"
    uint32_t returned;
    long position;  // where the file stands afterwards
  };
  const Case cases[] = {
      {"count 0 keeps the text", {0, 0, 0, 0, 0x41, 0}, L"keep", 4, 4},
      {"negative count empties it", {0xFB, 0xFF, 0xFF, 0xFF, 0x41, 0}, L"", 4, 4},
      {"text ends at its first 0", {3, 0, 0, 0, 0x41, 0, 0, 0, 0x42, 0}, L"A", 6, 10},
      {"units are unsigned", {1, 0, 0, 0, 0xE8, 0x96}, L"\u96E8", 6, 6},
      {"count too large for the file", {0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0, 0x42, 0, 0x43, 0},
       L"keep", 0, 10},
      {"one unit short", {3, 0, 0, 0, 0x41, 0, 0x42, 0}, L"keep", 0, 8},
      {"count cut short", {5, 0}, L"keep", 0, 2},
      {"empty file", {}, L"keep", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fileOf(c.bytes);
    std::wstring text = L"keep";
    EXPECT_EQ(freadWstringFromFile(text, f), c.returned);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(std::ftell(f), c.position);
    std::fclose(f);
  }
}

TEST(WideStringRecord, LongTextCrossesReadChunks) {
  std::wstring text;
  for (int i = 0; i < 10000; ++i) text.push_back(wchar_t(L'a' + i % 26));
  FILE* f = std::tmpfile();
  fwriteWstringToFile(text, f);
  fwriteWstringToFile(L"next", f);
  std::rewind(f);
  std::wstring a, b;
  // 4 + 10000 * 2 = 20004 bytes. The second record reads correctly only if the first read stopped
  // exactly at its own end.
  EXPECT_EQ(freadWstringFromFile(a, f), 20004u);
  EXPECT_EQ(freadWstringFromFile(b, f), 12u);
  EXPECT_EQ(a, text);
  EXPECT_EQ(b, L"next");
  std::fclose(f);
}

TEST(BooleanRecord, IsOneInt32AndAnyNonZeroReadsTrue) {
  FILE* f = std::tmpfile();
  const bool t = true, fl = false;
  // The two size arguments do not set the size in the file: a bool takes 4 bytes there, and the
  // return value counts those.
  EXPECT_EQ(fwriteb(&t, 1, 1, f), 4u);
  EXPECT_EQ(fwriteb(&fl, 1, 1, f), 4u);
  EXPECT_EQ(contentsOf(f), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  std::fclose(f);

  struct Case {
    Bytes bytes;
    bool start, result;
    size_t returned;
  };
  // The case with only the top byte set shows that all 32 bits are tested, not just the low byte.
  // The short record is tried from both starting values, since one alone could not tell an
  // untouched target from one that was overwritten.
  const Case cases[] = {
      {{7, 0, 0, 0}, false, true, 4},
      {{0, 0, 0, 0x80}, false, true, 4},
      {{0, 0, 0, 0}, true, false, 4},
      {{1, 0}, false, false, 0},  // short: left as it was
      {{1, 0}, true, true, 0},
  };
  for (const Case& c : cases) {
    FILE* g = fileOf(c.bytes);
    bool v = c.start;
    EXPECT_EQ(freadb(&v, 1, 1, g), c.returned);
    EXPECT_EQ(v, c.result);
    std::fclose(g);
  }
}

TEST(CurvePointRecord, LayoutIsFixedAndPaddingZero) {
  _graphpoint p;
  p.x = 1.0;
  p.y = -2.5;
  p.inx = 0.25;
  p.iny = 3;
  p.outx = 4;
  p.outy = 5;
  p.type = 3;
  for (uint8_t& b : p.pad) b = 0xAB;  // never reaches the file
  FILE* f = std::tmpfile();
  // Six doubles take 48 bytes, the type takes 1 and the padding 7, which makes 56.
  EXPECT_EQ(fwriteGraphPoint(&p, f), 56u);
  const Bytes bytes = contentsOf(f);
  ASSERT_EQ(bytes.size(), 56u);
  // 1.0 as a little-endian double: 00 .. 00 F0 3F.
  EXPECT_EQ(bytes[6], 0xF0);
  EXPECT_EQ(bytes[7], 0x3F);
  // The type follows the six doubles, at 6 * 8 = 48, and the padding fills bytes 49 to 55.
  EXPECT_EQ(bytes[48], 3);
  for (int i = 49; i < 56; ++i) EXPECT_EQ(bytes[i], 0) << i;

  std::rewind(f);
  _graphpoint q;
  EXPECT_EQ(freadGraphPoint(&q, f), 56u);
  EXPECT_EQ(q.x, 1.0);
  EXPECT_EQ(q.y, -2.5);
  EXPECT_EQ(q.inx, 0.25);
  EXPECT_EQ(q.iny, 3.0);
  EXPECT_EQ(q.outx, 4.0);
  EXPECT_EQ(q.outy, 5.0);
  EXPECT_EQ(q.type, 3);
  std::fclose(f);

  // A record cut short leaves the point as it was.
  FILE* g = fileOf(Bytes(30, 0x11));
  _graphpoint r;
  r.x = 9;
  // Here a short read returns the bytes it got, not 0 as the string and boolean readers do. The
  // point stays unchanged even though the 8 bytes of x were present.
  EXPECT_EQ(freadGraphPoint(&r, g), 30u);
  EXPECT_EQ(r.x, 9.0);
  std::fclose(g);
}

TEST(StringConversions, PathsConvertWholeToUtf8) {
  // The conversions go through the program's locale, so it must be set before any Cyrillic text is
  // converted.
  ASSERT_TRUE(setProgramLocale());
  EXPECT_EQ(wstringToStringMy(L"/home/Дом/ж.ttf"), "/home/\xD0\x94\xD0\xBE\xD0\xBC/\xD0\xB6.ttf");
  EXPECT_EQ(wstringToString(L"Дом"), "\xD0\x94\xD0\xBE\xD0\xBC");
  EXPECT_EQ(stringToWstring("/home/\xD0\x94\xD0\xBE\xD0\xBC"), L"/home/Дом");
  EXPECT_EQ(stringToWstringMy("\xE9\x9B\xA8"), L"\u96E8");
  EXPECT_EQ(ansiToWstring("abc"), L"abc");
}

TEST(StringConversions, LimitsRefuseRatherThanShorten) {
  struct Case {
    std::wstring text;
    size_t limit;
    bool ok;
  };
  const Case cases[] = {
      {std::wstring(259, L'a'), 259, true},
      {std::wstring(260, L'a'), 259, false},
      {std::wstring(129, L'Ж'), 259, true},  // 258 bytes
      {std::wstring(130, L'Ж'), 259, false},  // 260 bytes, though only 130 characters
      {std::wstring(L"a\0b", 3), 259, false},  // the system would see "a"
  };
  for (const Case& c : cases) {
    // Stale text shows that a refusal also clears the output, so a caller cannot go on with an old
    // path.
    std::string out = "stale";
    EXPECT_EQ(wideToLocale(c.text, c.limit, out), c.ok) << c.text.size();
    if (!c.ok) {
      EXPECT_TRUE(out.empty());
    }
    // wstringToString has no success flag; an empty result is its only sign of refusal, and it
    // agrees with the 259-byte limit in each case.
    EXPECT_EQ(wstringToString(c.text).empty(), !c.ok);
  }
}

TEST(StringConversions, InvalidBytesStopTheConversion) {
  std::wstring out;
  // The literal is split because a hex escape takes every hex digit that follows, and c and d
  // would count as such. The valid start, ab, is still delivered along with the failure.
  EXPECT_FALSE(localeToWide("ab\xFF" "cd", out));
  EXPECT_EQ(out, L"ab");
  EXPECT_EQ(ansiToWstring("ab\xFF" "cd"), L"ab");
  EXPECT_FALSE(localeToWide("ab\xD0", out));  // incomplete sequence
  EXPECT_TRUE(localeToWide("", out));
  EXPECT_EQ(out, L"");
}

TEST(NumberParsers, ReadTheNumberAtTheStart) {
  struct IntCase {
    const wchar_t* text;
    int32_t value;
  };
  // Only decimal digits are read, so 0x1F stops at the x and gives 0. Numbers out of range are
  // clamped to the int32 limits and do not wrap.
  const IntCase ints[] = {{L"42abc", 42},       {L"  -7", -7},          {L"abc", 0},
                          {L"", 0},             {L"0x1F", 0},           {L"99999999999", INT32_MAX},
                          {L"-99999999999", INT32_MIN}, {L"2147483647", INT32_MAX}};
  for (const IntCase& c : ints) EXPECT_EQ(_wtoi(c.text), c.value) << c.text;

  struct FloatCase {
    const wchar_t* text;
    double value;
  };
  const FloatCase floats[] = {{L"3.5x", 3.5}, {L"-0.25", -0.25}, {L"", 0}, {L"x1", 0}, {L"1e3", 1000}};
  for (const FloatCase& c : floats) EXPECT_EQ(_wtof(c.text), c.value) << c.text;
}

TEST(TimeTexts, FollowTheirLayouts) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so month 2 is March.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_hour = 9;
  t.tm_min = 3;
  t.tm_sec = 5;
  t.tm_wday = 1;
  EXPECT_EQ(timeCifriWstringOf(t), L"-2026-03-02-09-03-05");
  // A one-digit day is filled with a dash, not a 0, which gives Mar--2 and keeps the text at 24
  // characters.
  EXPECT_EQ(timeWstringOf(t), L"Mon-Mar--2-09-03-05-2026");

  t.tm_mon = 11;
  t.tm_mday = 13;
  t.tm_hour = 20;
  t.tm_min = 50;
  t.tm_sec = 27;
  t.tm_wday = 0;
  EXPECT_EQ(timeWstringOf(t), L"Sun-Dec-13-20-50-27-2026");
  EXPECT_EQ(timeCifriWstringOf(t), L"-2026-12-13-20-50-27");

  // The clock's own text cannot be predicted, so only its fixed length is checked.
  EXPECT_EQ(getCurTimeCifriWstring().size(), 20u);
  EXPECT_EQ(getCurTimeWstring().size(), 24u);
  // -1 is outside both ranges, so an output that was never written would fail.
  int32_t month = -1, day = -1;
  getCurrentMonthAndDay(month, day);
  EXPECT_GE(month, 0);
  EXPECT_LE(month, 11);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
}

}  // namespace
