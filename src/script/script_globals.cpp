#include "script/script_globals.h"

#include "script/script.h"

// Created by the start-up; null before it.
_script* script = nullptr;
