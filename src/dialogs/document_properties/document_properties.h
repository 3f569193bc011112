// The document settings window (67): background and paper texture of the
// current document, changed live while it is open; Cancel puts the settings
// back as they were at opening, OK makes the changes one undo step and one
// script action.
#pragma once

class _wnd;

// Fills the working settings and the saved copy from the current document;
// runs by itself the first time the shown window draws or takes a message.
void openDocumentProperties();

void createObj_Docprop(_wnd& w);
void drawObjects_Docprop(_wnd& w);
void getMessage_Docprop(_wnd& w, unsigned msg);
