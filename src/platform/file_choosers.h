// File choosers: modal GTK open, save and folder choosers under the names
// the rest of the program calls, and the names the save chooser proposes.
// Every chooser returns the chosen path, or an empty path when the user
// cancelled or closed it; callers treat the empty path as nothing chosen.
// Tests answer them through `fileChooserHook` (platform_globals.h).
#pragma once
#include <string>
#include <string_view>

// "Open File".
std::wstring MacOpenDialog();
// "Save File", proposing name, confirming before overwriting.
std::wstring MacSave(const std::wstring& name);
// "Save File" in folder mode.
std::wstring macChooseFolderDialog();

// "Save File" for a quick export: starts in the folder of the last quick
// export chosen here (the documents folder at first) and proposes
// proposeName(start folder, format, whole) as a bare name without folder
// and extension; confirms before overwriting. format 1 JPG, 2 PNG.
using QuickExportNamer = std::wstring (*)(const std::wstring& folder, int format, bool whole);
std::wstring MacSaveForFastExport(int format, bool whole, QuickExportNamer proposeName);
// The folder that chooser starts in next; empty before the first choice.
const std::wstring& quickExportDialogFolder();

// The filter and flags are not used: no file-type filters are shown.
std::wstring myOpenDialog(const wchar_t* filter, int flags);
std::wstring chooseFolderDialog();
// MacSave with the name proposed for key, the kind of file being saved.
std::wstring mySaveDialog(std::wstring_view key, int ignored);
// The name of the current document, which mySaveDialog proposes from; set
// by the documents' owner. Empty hook: no documents, "Untitled".
extern std::wstring (*currentDocumentNameHook)();
// The name mySaveDialog proposes for key when the current document is
// called docName. Keys compare exactly, case included.
std::wstring saveDialogProposedName(std::wstring_view key, std::wstring_view docName);

// Runs a chooser made by the caller (a GtkWidget* of a file chooser dialog)
// to its answer: shows it, runs the nested GTK loop until it answers, and
// returns the chosen path or empty. The chooser is destroyed.
std::wstring runFileChooser(void* chooser);
