// The Liquify panel (window 57): the framing page while the area is framed,
// the brush page while liquifying; OK and Cancel on both.
#pragma once

class _wnd;

void createObj_Liquify(_wnd& w);
void drawObjects_Liquify(_wnd& w);
void getMessage_Liquify(_wnd& w, unsigned msg);
