// Program-wide objects of the text layers and the text tool.
#pragma once

class _mtexttool;
extern _mtexttool mttool;
