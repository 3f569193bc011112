// Slider parameters bound by a panel above the widgets: the panel hands
// the reading, writing and end-of-change routines of its number here, and
// the bindings call them like their own.
#pragma once
#include "foundation/types.h"

struct _sliderhook {
  bool (*read)(_property& out) = nullptr;
  void (*write)(float v) = nullptr;
  void (*end)() = nullptr;
};

// Binds (or, with empty routines, unbinds) slider parameter id.
void setSliderHook(int id, const _sliderhook& hook);
// The routines bound to id, or null.
const _sliderhook* sliderHook(int id);
