// Conversions between wide strings and the locale's multibyte encoding, and
// the two number parsers.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/file_records.h"

bool wideToLocale(std::wstring_view text, size_t maxBytes, std::string& out) {
  out.clear();
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (wchar_t c : text) {
    // An embedded terminator would make the system see a shortened path.
    if (c == 0) {
      out.clear();
      return false;
    }
    size_t n = std::wcrtomb(buf, c, &state);
    if (n == static_cast<size_t>(-1) || out.size() + n > maxBytes) {
      out.clear();
      return false;
    }
    out.append(buf, n);
  }
  return true;
}

bool localeToWide(std::string_view text, std::wstring& out) {
  out.clear();
  std::mbstate_t state{};
  size_t i = 0;
  while (i < text.size()) {
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    if (n == 0) return false;  // an embedded terminator
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return false;
    out.push_back(wc);
    i += n;
  }
  return true;
}

std::wstring stringToWstring(std::string_view text) {
  std::wstring out;
  localeToWide(text, out);  // on failure out holds what converted before it
  return out;
}

std::string wstringToString(std::wstring_view text) {
  std::string out;
  wideToLocale(text, 259, out);
  return out;
}

std::wstring ansiToWstring(const char* text) {
  return text ? stringToWstring(text) : std::wstring();
}

std::wstring stringToWstringMy(const std::string& text) { return stringToWstring(text); }

std::string wstringToStringMy(std::wstring_view text) {
  std::string out;
  wideToLocale(text, SIZE_MAX, out);
  return out;
}

double _wtof(std::wstring_view text) {
  std::wstring s(text);
  return std::wcstod(s.c_str(), nullptr);
}

int32_t _wtoi(std::wstring_view text) {
  std::wstring s(text);
  errno = 0;
  long long v = std::wcstoll(s.c_str(), nullptr, 10);
  // Out-of-range texts saturate rather than wrap into an unrelated number.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}
