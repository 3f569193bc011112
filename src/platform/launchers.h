// Starting the outside programs the user can reach: the web browser for the
// help page and the file manager for a folder. Each is the desktop's own
// opener ("xdg-open") when it is installed, else the fixed program
// ("firefox", "nautilus"). The page or path is its single argument, no
// shell is involved, and the program is not waited for.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Opens the help page (https://<site>/help.html, the site of
// vendorSiteHost()). The arguments are ignored. 1 when a program was
// started, else 0; a failure is not reported to the user.
int32_t ShellExecute(int window, const wchar_t* operation, const wchar_t* file,
                     const wchar_t* parameters, const wchar_t* folder, int show);
// Shows file (a file or folder) in the file manager; the other arguments
// are ignored. 1 when a program was started, else 0.
int32_t ShellExecuteW(int window, const wchar_t* operation, const wchar_t* file,
                      const wchar_t* parameters, const wchar_t* folder, int show);
// The same for path.
void openExplorerAtPath(std::wstring_view path);

// The address of the help page.
std::string helpPageAddress();
// Starts the first of the programs (found on PATH) that exists, with arg as
// its single argument, detached: the call returns at once and the started
// program is reaped by the system, so no zombie stays. False when none of
// them could be started.
bool launchDetached(std::initializer_list<const char*> programs, const std::string& arg);
