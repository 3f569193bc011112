#include "script/script_globals.h"

#include "script/script.h"
#include "script/script_hooks.h"

// Created by the start-up; null before it.
_script* script = nullptr;
_scripthooks scripthooks;
