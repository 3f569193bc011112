// The statistics window (73): how long and how much the current document
// and the program were used. It reads the counters of the document
// (`_docstat`) and of `globalstat`; the once-a-second redraw makes its
// times run while it is open.
#pragma once
#include <string>

class _wnd;
class _DOCUMENT;

void createObj_Statistic(_wnd& w);
void drawObjects_Statistic(_wnd& w);
// OK, Escape (the message or the held key) closes it.
void getMessage_Statistic(_wnd& w, unsigned msg);

namespace statistics {

struct _layercounts {
  int layers = 0, folders = 0, masks = 0;
};
// The document's layers, folders and masks over its stacking positions; a
// folder counts as a layer too.
_layercounts countLayers(const _DOCUMENT& d);

// The five value texts (running time, active time, openings or runs, days,
// strokes) of the current document and of the program.
void documentValues(const _DOCUMENT& d, std::wstring out[5]);
void programValues(std::wstring out[5]);

}  // namespace statistics
