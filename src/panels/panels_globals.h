// Program-wide objects of the brush panels and the colour, layer, tool and
// view panels.
#pragma once

class _collib;
extern _collib collib;  // the colour library
