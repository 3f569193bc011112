// Free functions over wide strings: numbers as text, substring tests and the
// pieces of a path.
#include "foundation/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale>

#include "platform/file_records.h"
#include "platform/user_folders.h"

namespace {

bool isSep(wchar_t c) { return c == L'/' || c == L'\\'; }

// The text up to its first newline: the path functions copy no further.
std::wstring_view firstLine(std::wstring_view path) {
  return path.substr(0, path.find(L'\n'));
}

// The last separator, searched from the end and never at the first
// character; npos when there is none.
size_t lastSep(std::wstring_view path) {
  for (size_t i = path.size(); i-- > 1;)
    if (isSep(path[i])) return i;
  return std::wstring_view::npos;
}

// The dot that starts the extension: the last one after the last separator,
// never at the first character; npos when there is none.
size_t extensionDot(std::wstring_view path) {
  for (size_t i = path.size(); i-- > 1;) {
    if (isSep(path[i])) break;
    if (path[i] == L'.') return i;
  }
  return std::wstring_view::npos;
}

}  // namespace

// ---- Numbers and text -------------------------------------------------------

float wstringToFloat(std::wstring_view text) { return float(_wtof(text)); }

std::wstring intToWstringMy(int n) {
  wchar_t buf[16];  // room for every int with its sign
  std::swprintf(buf, 16, L"%d", n);
  return buf;
}

wchar_t* floatToChar(float v, bool integerOnly) {
  wchar_t* out = new wchar_t[100];
  // Beyond the int range (or not a number) only the integer text is shown.
  if (!(std::fabs(v) < 2147483648.0f)) {
    std::swprintf(out, 100, L"%.0f", double(std::trunc(v)));
    return out;
  }
  const int n = int(v);
  if (v >= 100 || integerOnly) {
    std::swprintf(out, 100, L"%d", n);
    return out;
  }
  if (v >= 10) {
    const int d = int(v * 10.0f) - 10 * n;
    std::swprintf(out, 100, L"%d.%d", n, d);
    return out;
  }
  if (v < 0 && float(n) != v) {
    // A negative fraction shows its two decimals after the sign and the
    // integer part, as its magnitude would ("-0.25", "-3.14").
    const float a = -v;
    const int d = int(a * 100.0f) - 100 * -n;
    std::swprintf(out, 100, L"-%d.%s%d", -n, d <= 9 ? "0" : "", d);
    return out;
  }
  const int d = int(v * 100.0f) - 100 * n;
  std::swprintf(out, 100, L"%d.%s%d", n, d <= 9 ? "0" : "", d);
  return out;
}

bool soderjit(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

bool isWstringContainSubstr(const std::wstring& text, const std::wstring& part) {
  if (text.empty()) return false;
  const std::locale loc;
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(loc);
  std::wstring t = text, p = part;
  ct.toupper(t.data(), t.data() + t.size());
  ct.toupper(p.data(), p.data() + p.size());
  return t.find(p) != std::wstring::npos;
}

// ---- Paths ------------------------------------------------------------------

std::wstring getFolderFromPathstring(const std::wstring& path) {
  size_t i = 0;
  while (i < path.size() && !isSep(path[i])) ++i;
  return path.substr(0, i);
}

void otrezatPath(std::wstring& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (isSep(path[i])) {
      path.erase(0, i + 1);
      return;
    }
}

std::wstring getFilenameFromPath(std::wstring_view path) {
  const std::wstring_view p = firstLine(path);
  const size_t s = lastSep(p);
  return std::wstring(s == std::wstring_view::npos ? p : p.substr(s + 1));
}

std::wstring deleteFilenameFromPath(std::wstring_view path) {
  const std::wstring_view p = firstLine(path);
  const size_t s = lastSep(p);
  return s == std::wstring_view::npos ? std::wstring() : std::wstring(p.substr(0, s + 1));
}

std::wstring deleteFilenameFromPath_withSlash(std::wstring_view path) {
  const std::wstring_view p = firstLine(path);
  const size_t s = lastSep(p);
  return s == std::wstring_view::npos ? std::wstring() : std::wstring(p.substr(0, s));
}

std::wstring getExtensionFromPath_nodot(std::wstring_view path) {
  const size_t d = extensionDot(path);
  return d == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(d + 1));
}

std::wstring deleteExtensionFromPath(std::wstring_view path) {
  const size_t d = extensionDot(path);
  return std::wstring(d == std::wstring_view::npos ? path : path.substr(0, d));
}

std::wstring otrezatAfterWord(const std::wstring& text, const std::wstring& word) {
  if (word.empty() || text.find(word) == std::wstring::npos) return text;
  return text.substr(0, text.rfind(word.back()) + 1);
}

std::wstring createRandomName(std::wstring_view suffix) {
  int sum = 0, scale = 1;
  for (int k = 0; k < 9; ++k, scale *= 10) sum += (std::rand() % 10) * scale;
  return intToWstringMy(sum) + std::wstring(suffix);
}

bool FileExistsWchar(std::wstring_view path) {
  FILE* f = _wfopen(path, L"r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void getWorkSpaceFolder(int slot) {
  static const wchar_t* const kFolders[6] = {
      L"Data/Workspace/1/", L"Data/Workspace/2/", L"Data/Workspace/3/",
      L"Data/Workspace/4/", L"Data/Workspace/5/", L"Data/Workspace/6/"};
  if (slot >= 0 && slot < 6) appPath(kFolders[slot]);
}
