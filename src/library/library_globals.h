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

// The library's folder names, filled by its scans, and the category shown
// in the Brushes panel. They live with the library rather than in the
// interface object, so that the scans and the brush list below the
// interface can reach them.
extern std::vector<std::wstring> brformFolders;
extern int32_t brformFolderCount;
extern std::vector<std::wstring> textureFolders;
extern int32_t currentGroup;
