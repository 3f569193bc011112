#include "files/files_globals.h"

#include "files/autosave.h"
#include "files/cvd_format.h"
#include "files/fast_export.h"

_autosave autosave;
_fastexport fastexport;
_cvdCompress cvdCompress;
