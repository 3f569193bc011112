#include "document/document_globals.h"

#include "document/document.h"

_DOCUMENT* doc = nullptr;
int32_t cd = 1;
_layer* previewlayer = nullptr;
