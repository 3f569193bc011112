// Texts made from the current local time, for autosave, crash-recovery and
// time-lapse file names.
#include <cwchar>

#include "platform/file_records.h"

namespace {

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace

std::wstring timeWstringOf(const std::tm& t) {
  // asctime's own layout and English names, independent of the locale; the
  // day of month keeps its padding blank.
  static const wchar_t* const kDays[7] = {L"Sun", L"Mon", L"Tue", L"Wed",
                                          L"Thu", L"Fri", L"Sat"};
  static const wchar_t* const kMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  const wchar_t* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : L"???";
  const wchar_t* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : L"???";
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%ls %ls%3d %.2d:%.2d:%.2d %d", day, month, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, 1900 + t.tm_year);
  std::wstring s(buf);
  for (wchar_t& c : s)
    if (c == L' ' || c == L':') c = L'-';
  return s;
}

std::wstring timeCifriWstringOf(const std::tm& t) {
  wchar_t buf[64];
  std::swprintf(buf, 64, L"-%d-%02d-%02d-%02d-%02d-%02d", 1900 + t.tm_year, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::wstring getCurTimeWstring() { return timeWstringOf(localNow()); }

std::wstring getCurTimeCifriWstring() { return timeCifriWstringOf(localNow()); }

void getCurrentMonthAndDay(int32_t& month, int32_t& day) {
  const std::tm t = localNow();
  month = t.tm_mon;
  day = t.tm_mday;
}
