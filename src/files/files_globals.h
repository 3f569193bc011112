// Program-wide objects of the document files and export.
#pragma once

class _autosave;
extern _autosave autosave;

class _fastexport;
extern _fastexport fastexport;

struct _cvdCompress;
extern _cvdCompress cvdCompress;  // the native writer's coding choice
