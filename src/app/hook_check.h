// The hooks through which the lower floors call up into the program.
#pragma once

// The name of the first hook that is still empty once the program has
// connected its parts (`connectProgram`), nullptr when every one is filled.
const char* firstEmptyHook();
