/*
 * Defines the colour library object that the header declares for the program.
 */
#include "panels/panels_globals.h"

#include "panels/colour_library.h"

_collib collib;
