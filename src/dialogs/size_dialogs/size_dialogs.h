// The image size window (35), which resamples the image, and the canvas size
// window (34), which adds or removes canvas around it at one of nine anchors.
#pragma once

class _wnd;

// The resolution field of both windows, where Tab starts typing while none
// of their fields takes text.
constexpr int kSizeResolutionField = 2;

// Open and fill the windows from the current document; the image size
// window not in quick-mask mode.
void startImageResizeWnd();
void startCanvasResizeWnd();

void createObj_Imageresize(_wnd& w);
void drawObjects_Imageresize(_wnd& w);
void getMessage_Imageresize(_wnd& w, unsigned msg);
void createObj_Canvasresize(_wnd& w);
void drawObjects_Canvasresize(_wnd& w);
void getMessage_Canvasresize(_wnd& w, unsigned msg);
