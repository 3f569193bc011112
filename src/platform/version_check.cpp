// The version check over libcurl.
#include "platform/version_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/window_requests.h"

#include <curl/curl.h>

namespace {

// The vendor's site; the one place it is named.
constexpr const char* kVendorHost = "www.corvendale.com";
constexpr long kConnectTimeoutS = 4;
constexpr long kTotalTimeoutS = 6;
// "Version: <major>.<minor>[-<build>]": major and minor as numbers, the
// minor's digits as decimals ("2.5" is "2.50"). False for any other text.
bool parseVersion(const wchar_t* text, long& major, long& minor) {
  const wchar_t* p = text;
  for (const wchar_t* k = L"Version: "; *k; ++k, ++p)
    if (*p != *k) return false;
  if (*p < L'0' || *p > L'9') return false;
  major = 0;
  int digits = 0;
  while (*p >= L'0' && *p <= L'9' && digits < 6) major = major * 10 + (*p++ - L'0'), digits++;
  if (*p++ != L'.') return false;
  minor = 0;
  digits = 0;
  while (*p >= L'0' && *p <= L'9' && digits < 4) minor = minor * 10 + (*p++ - L'0'), digits++;
  if (digits == 0) return false;
  for (; digits < 4; digits++) minor *= 10;
  return *p == 0 || *p == L'-' || *p == L'\n' || *p == L'\r' || *p == L' ';
}

}  // namespace

bool isNewerVersion(const wchar_t* served, const wchar_t* own) {
  long sMajor, sMinor, oMajor, oMinor;
  if (!served || !own || !parseVersion(served, sMajor, sMinor) || !parseVersion(own, oMajor, oMinor))
    return false;
  return sMajor > oMajor || (sMajor == oMajor && sMinor > oMinor);
}

int32_t newVersionWindowRequests = 0;

namespace {

// A host on this machine, with or without a port: the only place a test
// may point the check at.
bool isLoopbackHost(const std::string& host) {
  for (const char* name : {"127.0.0.1", "localhost"}) {
    const size_t n = std::strlen(name);
    if (host.compare(0, n, name) != 0) continue;
    if (host.size() == n) return true;
    if (host[n] != ':' || host.size() == n + 1 || host.size() > n + 6) return false;
    for (size_t i = n + 1; i < host.size(); i++)
      if (host[i] < '0' || host[i] > '9') return false;
    return true;
  }
  return false;
}

}  // namespace

std::string vendorSiteHost() {
  const char* env = std::getenv("CORVENDALE_SITE");
  return (env && isLoopbackHost(env)) ? std::string(env) : std::string(kVendorHost);
}

void openNewVersionWindow() {
  newVersionWindowRequests++;
  openPopupWnd(kWndNewVersion);
}

void CheackVersion(bool report) {
  if (report) forceCheackVersion = 1;
  downloadVersion();
}

void downloadVersion() {
  bool downloaded = false;
  if (appPath(L"version.ini")) {
    const std::wstring path = strPath;
    downloaded = myLinuxDownloadFile(vendorSiteHost() + "/linuxversion.ini", path);
  }
  macCheckVersion(downloaded);
}

bool myLinuxDownloadFile(const std::string& address, std::wstring_view path) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  // The reply goes to a file beside the target first, so a failed or
  // partial download never replaces the last good version file.
  const bool ok = saveThroughTemporary(std::wstring(path), [&](FILE* f) {
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
    // An error page is no version file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // The check blocks the main thread, so it must end even when the server
    // never answers.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    return curl_easy_perform(curl) == CURLE_OK && std::ftell(f) > 0;
  });
  curl_easy_cleanup(curl);
  return ok;
}

void macCheckVersion(bool downloaded) {
  if (!downloaded) {
    if (forceCheackVersion)
      MessageBoxW(0, L"No internet connection or server not respond", L"Corvendale", 0);
    return;
  }
  if (!appPath(L"version.ini")) return;
  FILE* f = _wfopen(strPath, L"r");
  if (!f) return;
  wchar_t line[255] = {};
  bool haveLine = std::fgetws(line, 255, f) != nullptr;
  std::fclose(f);
  // An empty file has no line to compare.
  if (!haveLine) return;
  // Only a newer version counts: an error page, a damaged file or an older
  // version is no news.
  if (isNewerVersion(line, version)) {
    openNewVersionWindow();
    return;
  }
  if (forceCheackVersion) MessageBoxW(0, L"You have the latest version", L"Corvendale", 0);
}
