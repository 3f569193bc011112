#include "document/document_globals.h"

#include "document/lower_layer_slots.h"
#include "document/wrap_around.h"

_DOCUMENT* doc = nullptr;
int32_t cd = 1;
_layer* previewlayer = nullptr;
_seamless seaml;
float smoothzoom = 1.0f;
_viewsettings viewset;

namespace {
// Foundation and platform reach the documents through their slots.
const bool lowerSlotsFilled = (fillLowerLayerSlots(), true);
}  // namespace
