// Program-wide objects of the window and widget framework.
#pragma once

class _tooltips;
extern _tooltips tooltips;

// The interface object, created by the start-up; null before.
class _INTERFACE;
extern _INTERFACE* irf;

// The 80 windows, index = window id, created by the start-up; null before.
class _wnd;
extern _wnd* wnd;
constexpr int kWindowCount = 80;

// The hover highlights.
class _glow;
extern _glow glow;

// The splash screen of the start-up.
class _loading;
extern _loading loading;
