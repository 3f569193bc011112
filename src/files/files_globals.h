// Program-wide objects of the document files and export.
#pragma once

class _autosave;
extern _autosave autosave;
