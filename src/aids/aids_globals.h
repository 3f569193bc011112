// Program-wide objects of the drawing aids and layer moving.
#pragma once

class _lsnap;
extern _lsnap lsnap;

class _shinelayers;
extern _shinelayers shinel;

class _shiftdraw;
extern _shiftdraw shiftd;  // the Shift line
