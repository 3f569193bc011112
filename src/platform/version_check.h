// The version check: downloads the version file from the vendor's site and
// compares its first line with the program's own version text `version`.
// A newer version opens the new-version window; asked from the menu,
// the check also reports an up-to-date version or a failed download.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The host of the vendor's web site: the environment variable
// CORVENDALE_SITE when it names a server on this machine ("127.0.0.1" or
// "localhost", with or without ":port"; tests point it at a local server),
// else the built-in host. No setting sends the check or the browser to
// another site.
std::string vendorSiteHost();

// When report is true the check reports every outcome from now on; then the
// download and the comparison run.
void CheackVersion(bool report);
// Downloads "<site>/linuxversion.ini" into "version.ini" of the user data
// folder and compares.
void downloadVersion();
// Downloads address into the file path. An HTTP error status, an empty
// reply, a failed connection or a time-out (4 s to connect, 6 s in all) is
// a failure, and a failure leaves an existing file at path untouched.
bool myLinuxDownloadFile(const std::string& address, std::wstring_view path);
// Reads the first line of "version.ini" and opens the new-version window
// when it names a newer version than `version`.
void macCheckVersion(bool downloaded);
// Whether served ("Version: 2.51-010124") names a newer major.minor version
// than own; false when either is not a version text.
bool isNewerVersion(const wchar_t* served, const wchar_t* own);

// Opens the new-version window (window 41) as the active popup.
void openNewVersionWindow();
// How often openNewVersionWindow was asked for.
extern int32_t newVersionWindowRequests;
