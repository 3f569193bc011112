// Program-wide objects of the drawing scripts.
#pragma once

class _script;
extern _script* script;
