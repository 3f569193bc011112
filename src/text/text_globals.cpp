/*
 * Creates the one text tool object that the header declares.
 */
#include "text/text_globals.h"

#include "text/text_tool.h"

_mtexttool mttool;
