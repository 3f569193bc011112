// Program-wide objects of the document and layer model.
#pragma once
#include <cstdint>

class _DOCUMENT;
class _layer;
class _seamless;

constexpr int kDocumentCount = 11;  // entry 0 the mixing pad, 1..9 user documents, 10 never opened

// The documents, created by the start-up as one array of kDocumentCount (each
// told its index) and destroyed at shutdown; null before.
extern _DOCUMENT* doc;
// Index of the current document.
extern int32_t cd;
// The scratch layer outside documents (brush preview); created by the start-up.
extern _layer* previewlayer;

// Wrap-around (seamless) mode of the current document (wrap_around.h).
extern _seamless seaml;
// Speed of the running smooth zoom; 1.0 while none runs.
extern float smoothzoom;

// The settings the interface sets and the views and the compositor read: the
// quick-mask overlay's colour and opacity, the dimming of the other layers in
// isolate view, layer thumbnails fitted to their content, and the navigator's
// zoom and rotation, which follow the view.
struct _viewsettings {
  uint8_t qmaskColor[3] = {255, 0, 0};
  float qmaskOpacity = 0.4f;
  float isolateOpacity = 0.2f;
  uint8_t fitThumbnailToContent = 0;
  float navigatorZoom = 1.0f;
  float navigatorRotation = 0;
  // The document the reference panel shows, -1 none.
  int32_t referenceDoc = -1;
};
extern _viewsettings viewset;
