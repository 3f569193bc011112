// Message boxes under the names the rest of the program calls. They return 1
// for OK or Yes and 0 otherwise; the caption is not shown. Tests answer them
// through `messageBoxHook` (platform_globals.h) so no dialog ever opens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// window is ignored; a non-zero type asks a yes/no question, 0 is a notice.
// Text and caption go to GTK whole, as UTF-8.
int32_t MessageBoxW(int window, const wchar_t* text, const wchar_t* caption, int type);
int32_t MessageBoxMy(int window, const wchar_t* text, const wchar_t* caption, int type);
// Shows the UTF-8 text unchanged (never as a format) in a modal GTK dialog;
// question gives Yes and No, else a single OK. Closing the dialog is No.
int32_t messageBoxMac(const char* text, const char* caption, bool question);
// A question with Yes, No and Cancel: 0 Yes, 1 No, 2 Cancel (closing the
// dialog is Cancel; without a display nothing is asked and the answer is
// Cancel). `messageBoxHook` answers it with type 3 in the same numbering.
int32_t messageBoxYesNoCancel(const wchar_t* text);

// Initialises GTK once, on first use (MacInit calls it at start-up; tests
// and tools reach the dialogs without it). False when there is no display
// for GTK: dialogs then write their text to standard error and answer No.
bool ensureGtk();
// A wide text as the UTF-8 every GTK label and file-chooser name takes.
std::string dialogText(std::wstring_view text);
