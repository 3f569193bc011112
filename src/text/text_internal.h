// Helpers shared by the text layer's sources.
#pragma once
#include <string>

#include "text/mtext.h"

class _DOCUMENT;
class _layer;

namespace textint {

// The wide string as UTF-8, as FreeType takes file paths.
std::string toUtf8(const std::wstring& s);
// The current document, or null before documents exist.
_DOCUMENT* currentDoc();
// The layer that holds `text` in the current document, or null.
_layer* layerOf(const _mtext& text);

}  // namespace textint
