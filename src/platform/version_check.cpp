// The version check over libcurl.
#include "platform/version_check.h"

#include <cstdio>
#include <cstdlib>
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
constexpr int kComparedChars = 19;  // the version text's last character is not compared

}  // namespace

int32_t newVersionWindowRequests = 0;

std::string vendorSiteHost() {
  const char* env = std::getenv("CORVENDALE_SITE");
  return (env && *env) ? std::string(env) : std::string(kVendorHost);
}

// Minimal until the new-version window lands: the request is recorded, the
// window marked shown, and the interface told a popup is up. Raising it in
// the drawing order comes with the window framework.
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
  if (std::wcsncmp(line, version, kComparedChars) != 0) {
    openNewVersionWindow();
    return;
  }
  if (forceCheackVersion) MessageBoxW(0, L"You have the latest version", L"Corvendale", 0);
}
