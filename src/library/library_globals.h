// Program-wide objects of the brush and resource library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class _brushtool;
class _brprev;
class _converoldbrushestonew;
class _brgroups;
class _groupicon;
class _arrlist;
class _arrlist_brforms;

extern _brushtool brtool;             // the brush list's state
extern _brprev brprev;                // the brush-icon library
extern _converoldbrushestonew cobton; // converter of old brush files
extern _brgroups brgroups;            // the brush categories
extern std::vector<_groupicon> groupiconf;  // the category icons
extern int32_t numberOfGroupicons;
extern _arrlist texarr;               // the user's order of textures
extern _arrlist_brforms brformsarr;   // the user's order of tip forms

// The library's folder names and the category shown in the Brushes panel.
// Minimal until the interface object holds them.
extern std::vector<std::wstring> brformFolders;
extern int32_t brformFolderCount;
extern std::vector<std::wstring> textureFolders;
extern int32_t currentGroup;
