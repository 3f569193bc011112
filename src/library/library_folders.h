// The library's folder tree in the user data folder, the first-run set-up
// from the installed defaults, and the scans that fill the program-wide
// resource lists (tip forms, textures, form packs, brush icons, category
// icons) from it.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Creates the folders of a mode: 0 the whole tree, 1 the data folders, 2
// the workspace folders. Existing folders are left alone.
void createCorvendaleFolders(int mode);
// Copies a file whole; reports an unreadable source or an uncreatable
// target. The target is written through a temporary file.
bool myCopyFile(const std::wstring& source, const std::wstring& target);
// The first-run set-up, run at every start: each step acts only where its
// target is missing.
void createCorvendaleDefaults();
// The first-run form of the layout-package reader: the six files of
// workspace n (1 to 6) from "/Defaults/<n>.cvnui" of the installed data
// folder, written whole, without reloading the interface. An unreadable
// package or a section of unknown kind is reported.
void unpackDefaultLayout(int n);

// Runs scan; when it finds nothing usable, extracts that part of the
// default library once (importBrushes(3, part)) and scans again. A default
// package without the part leaves what there is instead of looping.
void scanWithDefaults(int part, const std::function<bool()>& scan);
void prepareBrforms();
void prepareTextures();
void prepareBfpacks();
void prepareBrprev();
void prepareGroupicons();
// The list previews of every form and texture, made at once when nothing is
// left to the background loader (which otherwise makes them).
void makeTexturesForBrforms();
void makeTexturesForTexturef();

// The sorted sub-folders of root (which ends in "/") and the sorted names
// in folder containing ext.
std::vector<std::wstring> libraryFolders(const std::wstring& root);
std::vector<std::wstring> libraryFiles(const std::wstring& folder, const std::wstring& ext);

// Sub-folders a scan takes at most; a library holding more is not provided
// for, and a listing stops there.
constexpr int kScanFolderCapacity = 1000;
constexpr int kFolderWarningCount = 100;
