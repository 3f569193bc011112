// A document whose render buffer is written by someone else (the draft of
// colour correction) is shown as it is: the canvas upload skips rebuilding
// the composite while the hook answers true for it.
#pragma once

class _DOCUMENT;

extern bool (*compositeHeld)(const _DOCUMENT& d);
