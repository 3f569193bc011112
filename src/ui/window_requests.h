// What the model may ask of the windows, naming them by id, without knowing
// the interface. Includes nothing beyond the window ids.
#pragma once
#include "ui/window_ids.h"

// Window pixels window `id` takes on the screen: its height times its zoom
// and the interface scale; 0 before the windows exist.
float wndScaledHeight(int id);

// Shows window `id`, raises it to the top and makes it the active popup.
void openPopupWnd(int id);
// Whether window `id` is shown; false before the windows exist.
bool wndShown(int id);

// What the requests above run: set by the interface where its windows are
// defined. While one is unset its request gives 0 or false, or does nothing.
struct _wndrequesthooks {
  float (*scaledHeight)(int id) = nullptr;
  void (*openPopup)(int id) = nullptr;
  bool (*shown)(int id) = nullptr;
};
extern constinit _wndrequesthooks wndRequestHooks;
