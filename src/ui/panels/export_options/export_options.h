// The quick-export options window (74): the current settings, the presets
// and the export buttons. It opens in its settings state (0) from the
// settings command, or in its export state (1) when the first quick export
// of a document asks first.
#pragma once

class _wnd;

void createObj_Exportopt(_wnd& w);
void drawObjects_Exportopt(_wnd& w);
void getMessage_Exportopt(_wnd& w, unsigned msg);

// 0 settings state, 1 export state; 0 after any close.
int exportOptionsOpener();
// Hides the window; its state becomes 0.
void closeExportOptions();
