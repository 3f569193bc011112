/*
 * Defines the storage behind the library's program-wide objects; the full class headers are needed
 * here because the shared header only forward-declares their types.
 */
#include "library/library_globals.h"

#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/old_brushes.h"

_brushtool brtool;
_brprev brprev;
_converoldbrushestonew cobton;
_brgroups brgroups;
std::vector<_groupicon> groupiconf;
int32_t numberOfGroupicons = 0;
_arrlist texarr;
_arrlist_brforms brformsarr;

std::vector<std::wstring> brformFolders;
int32_t brformFolderCount = 0;
std::vector<std::wstring> textureFolders;
int32_t currentGroup = 0;
