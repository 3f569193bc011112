// Where the program's files live: the user data folder, the installed data
// folder and the system font folder, and the shared path buffer `strPath`.
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "platform/file_records.h"
#include "platform/platform_globals.h"

namespace {

// The home folder as the system names it: HOME, else the password entry.
std::string homeBytes() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

// Copies text into a path buffer; a text that does not fit empties the
// buffer instead, so nothing is ever opened under a shortened name.
bool storePath(wchar_t* dst, std::wstring_view text) {
  if (text.size() + 1 > size_t(kPathChars)) {
    dst[0] = 0;
    return false;
  }
  text.copy(dst, text.size());
  dst[text.size()] = 0;
  return true;
}

}  // namespace

bool macProfilePath() {
  profilePath[0] = 0;
  std::wstring home;
  // A home folder that does not convert whole would put the user's files in
  // some other folder.
  if (!localeToWide(homeBytes(), home) || home.empty()) return false;
  return storePath(profilePath, home + L"/Corvendale/");
}

bool GETProfilePath() { return macProfilePath(); }

std::wstring getDocumentsFolder() {
  std::wstring home;
  if (!localeToWide(homeBytes(), home)) return std::wstring();
  return home;
}

std::wstring macGetExePath(std::wstring_view rel) {
  std::wstring root = L"/usr/share/corvendale";
  const char* env = std::getenv("CORVENDALE_DATA");
  if (env && *env) {
    std::wstring w;
    if (localeToWide(env, w)) root = w;
  }
  return root + std::wstring(rel);
}

std::wstring getExePath(std::wstring_view rel) { return macGetExePath(rel); }

bool appPath(std::wstring_view rel) {
  if (profilePath[0] == 0) {
    strPath[0] = 0;
    return false;
  }
  return storePath(strPath, std::wstring(profilePath) + std::wstring(rel));
}

bool appPathExe(std::wstring_view rel) {
  strPath[0] = 0;
  return storePath(strPath, getExePath(rel));
}

std::wstring getFontsDir() { return L"/usr/share/fonts/"; }
