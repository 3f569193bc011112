// The locale the program runs under.
#pragma once

// Sets every category to "en_US.utf-8", falling back to "C.UTF-8" so that
// paths still convert to UTF-8 where the first is not installed. False when
// neither exists.
bool setProgramLocale();
