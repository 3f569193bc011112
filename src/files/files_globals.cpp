#include "files/files_globals.h"

#include "files/autosave.h"

_autosave autosave;
