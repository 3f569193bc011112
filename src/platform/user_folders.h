// Where the program's files live (the user data folder, the installed data
// folder, the system fonts) and the file and folder operations, under the
// names the rest of the program calls. Every path handed to the system is
// converted whole to the locale's multibyte encoding; a path whose converted
// form exceeds its limit is refused, never used shortened.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ---- Folders and paths ------------------------------------------------------

// Sets `profilePath` to the home folder followed by "/Corvendale/". The home
// folder comes from HOME, else from the password entry. False (and
// `profilePath` empty) when the home folder is unknown or too long.
bool macProfilePath();
bool GETProfilePath();
// The home folder with nothing appended; empty when unknown.
std::wstring getDocumentsFolder();
// The installed data folder (CORVENDALE_DATA, else "/usr/share/corvendale")
// followed by rel, which starts with a slash ("/Defaults/font.ttf").
std::wstring getExePath(std::wstring_view rel);
std::wstring macGetExePath(std::wstring_view rel);
// `strPath` = `profilePath` + rel. When the result does not fit the
// 260-character buffer (or the user data folder is not set) `strPath` is
// emptied and false returned, so no file is opened under a shortened name.
bool appPath(std::wstring_view rel);
// `strPath` = getExePath(rel), with the same refusal.
bool appPathExe(std::wstring_view rel);
// "/usr/share/fonts/".
std::wstring getFontsDir();

// ---- Files ------------------------------------------------------------------

// fopen by wide path and wide mode (255 bytes each after conversion); null
// when the file cannot be opened or a name is too long.
FILE* _wfopen(std::wstring_view path, std::wstring_view mode);
bool myDeleteFile(std::wstring_view path);
// Creates the folder (0777 less the umask); false also when it exists.
bool myCreateFolder(std::wstring_view path);
// Renames; true on success (callers may ignore it).
bool myRenameFile(std::wstring_view oldPath, std::wstring_view newPath);
bool isDirectoryExists(std::wstring_view path);
// Modification time in seconds since the epoch, truncated to 32 bits; 0 when
// the path cannot be examined.
int32_t getFileDateTime(std::wstring_view path);
// Deletes a folder tree. Symbolic links are removed, never followed. Entries
// whose names begin with "." stay, so such a folder is not removed. On
// failure shows "Can not delete folder at:" with the path and returns false.
bool DeleteFolderFULL(std::wstring_view path);

// ---- Listings ---------------------------------------------------------------
// A pattern is a folder, then "*" and the text names must contain, e.g. the
// result of appPath(L"Gradients/*.dat"). Names starting with "." never count.
// Names are bare entry names, without the folder.

// A caller-allocated array of names filled by the listings.
struct _filelist {
  std::wstring* items = nullptr;
};

// The text from the last "." (searched after the first character) to the end,
// dot included; the whole path when there is none.
std::wstring getExtensionFromPath(std::wstring_view path);
// The number of entries createFileList would list.
int32_t countupFilesInFolder(std::wstring_view pattern);
// Writes the matching names in alphabetical order into list->items, at most
// capacity of them; returns the number written.
int32_t createFileList(std::wstring_view pattern, _filelist* list, int32_t capacity);
// Writes the names of the sub-folders of the pattern's folder part in
// alphabetical order into list->items, at most capacity; count = the number
// written.
void createFolderList(std::wstring_view pattern, _filelist* list, int32_t& count,
                      int32_t capacity);
