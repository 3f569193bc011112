#include "foundation/localisation.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/trycatch.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

constexpr _language kLanguages[] = {
    {"Japanese", L"/Local/Japanese.txt", L"/Tooltips/t-Japanese.txt", 1},
    {"English", L"/Local/English.txt", L"/Tooltips/t-English.txt", 0},
    {"Polish", L"/Local/Polish.txt", L"/Tooltips/t-Polish.txt", 0},
    {"Russian", L"/Local/Russian.txt", L"/Tooltips/t-Russian.txt", 3},
    {"Spanish", L"/Local/Spanish.txt", L"/Tooltips/t-Spanish.txt", 0},
    {"Italian", L"/Local/Italian.txt", L"/Tooltips/t-Italian.txt", 0},
    {"German", L"/Local/German.txt", L"/Tooltips/t-German.txt", 0},
    {"Chinese", L"/Local/Chinese.txt", L"/Tooltips/t-Chinese.txt", 1},
    {"French", L"/Local/French.txt", L"/Tooltips/t-French.txt", 0},
    {"Portuguese", L"/Local/Portuguese.txt", L"/Tooltips/t-Portuguese.txt", 0},
    {"Korean", L"/Local/Korean.txt", L"/Tooltips/t-Korean.txt", 4},
};

// Language files are a few hundred kilobytes; anything far larger is not one.
constexpr long kMaxLanguageFileBytes = 16L << 20;

// Whether `loc` holds texts of an earlier load, whose captions a switch
// re-labels.
bool locLoaded = false;

}  // namespace

bool readUtf8File(const std::wstring& path, std::wstring& out) {
  FILE* file = _wfopen(path, L"rb");
  if (!file) return false;
  std::string bytes;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.append(chunk, got);
    if (long(bytes.size()) > kMaxLanguageFileBytes) break;
  }
  std::fclose(file);

  iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  out.clear();
  std::vector<wchar_t> buf(bytes.size() + 1);
  char* in = bytes.data();
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outp = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(wchar_t);
    size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
    out.append(buf.data(), (reinterpret_cast<wchar_t*>(outp) - buf.data()));
    if (r == size_t(-1) && errno != E2BIG) {
      // Invalid or cut sequence: skip one byte.
      out.push_back(L'\xFFFD');
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  if (!out.empty() && out[0] == L'\xFEFF') out.erase(0, 1);
  return true;
}

bool readLanguageTxt(char (&name)[20]) {
  std::fill(std::begin(name), std::end(name), '\0');
  std::wstring path;
  if (appPath(L"language.txt")) path = strPath;
  FILE* file = path.empty() ? nullptr : _wfopen(path, L"r");
  if (!file) return false;
  if (!std::fgets(name, sizeof name, file)) name[0] = 0;
  std::fclose(file);
  return true;
}

const _language* findLanguage(const char* name) {
  for (const _language& lang : kLanguages)
    if (std::strcmp(name, lang.name) == 0) return &lang;
  return nullptr;
}

namespace {

// One read of a line into a 255-character buffer, as a line-reading call with
// room for 254 characters gives it: up to and including the line break, or
// 254 characters of a longer line (the rest comes with the next read).
// The buffer is cleared first, so nothing of an earlier line is seen again.
bool readLine(const std::wstring& text, size_t& pos, wchar_t (&line)[kLocTextChars]) {
  std::fill(std::begin(line), std::end(line), L'\0');
  if (pos >= text.size()) return false;
  int n = 0;
  while (n < kLocTextChars - 1 && pos < text.size()) {
    wchar_t c = text[pos++];
    line[n++] = c;
    if (c == L'\n') break;
  }
  return true;
}

// Puts the text of one line into `loc`: '#NNN#text#', anything before the
// first '#' ignored.
void takeLine(const wchar_t (&line)[kLocTextChars]) {
  int hash = 0;
  while (hash < kLocTextChars && line[hash] != L'#') hash++;
  if (hash + 5 >= kLocTextChars) return;  // no '#', or no room for a text after it
  int number = _wtoi(std::wstring_view(line + hash + 1, 3));
  int start = hash + 5;
  if (line[start] == L'#') return;
  if (number < 0 || number >= kLocTexts) return;
  wchar_t* entry = loc + number * kLocTextChars;
  // A text starts five characters into its line at the earliest, so at most
  // 250 characters are copied and the entry stays terminated.
  for (int i = start, o = 0; i < kLocTextChars; i++, o++) {
    if (line[i] == L'#') break;
    entry[o] = line[i];
    if (line[i] == L'\0') break;
  }
}

}  // namespace

void (*languageSwitchHook)(const std::vector<std::wstring>& oldTexts) = nullptr;

void loadLoc() {
  _trail trail("loadLoc");

  std::vector<std::wstring> oldTexts;
  if (languageSwitchHook && locLoaded) {
    oldTexts.reserve(kLocTexts);
    for (int j = 0; j < kLocTexts; j++) oldTexts.emplace_back(loc + j * kLocTextChars);
  }
  std::fill(loc, loc + kLocTexts * kLocTextChars, L'\0');

  char name[20];
  const bool named = readLanguageTxt(name);
  if (!named) MessageBoxW(0, L"Can not load language.txt", L"Application", 0);

  // A choice that names no language (a hand-edited file, or the name with a
  // line end after it) would leave every caption empty: English is used then.
  const _language* lang = findLanguage(name);
  if (!lang) {
    if (named) MessageBoxW(0, L"language.txt names no known language: English is used", L"Application", 0);
    lang = findLanguage("English");
  }
  YaHei = lang->yaHei;
  const std::wstring languageFile = getExePath(lang->file);

  std::wstring text;
  if (!readUtf8File(languageFile, text)) {
    MessageBoxW(0, L"Can not load language file", L"Application", 0);
  } else {
    size_t pos = 0;
    wchar_t line[kLocTextChars];
    bool lineStart = true;
    while (readLine(text, pos, line)) {
      // The rest of a line longer than one read is no line of its own: read
      // as one, the '#' that closes its text would be taken for a number
      // sign and clear text 0.
      if (lineStart) takeLine(line);
      lineStart = text[pos - 1] == L'\n';
    }
  }
  locLoaded = true;

  if (languageSwitchHook) languageSwitchHook(oldTexts);
}

void createDefaultLanguageFile() {
  if (!appPath(L"language.txt")) return;
  std::wstring path = strPath;
  if (FILE* existing = _wfopen(path, L"r")) {
    std::fclose(existing);
    return;
  }
  FILE* file = _wfopen(path, L"w");
  if (!file) {
    MessageBoxW(0, path.c_str(), L"Can not create language.txt", 0);
    return;
  }
  std::fputs("English", file);
  std::fclose(file);
}
