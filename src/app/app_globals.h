// Program-wide objects of the program's spine and its input: the keyboard,
// the spring-loaded tools and the pointer and tool globals they share with
// the mouse dispatch.
#pragma once
#include <cstdint>

class _keyboard;
class _holdkeys;

extern _keyboard keyb;               // key state, hot-key table, dispatcher
extern _holdkeys holdkeys;           // the spring-loaded tool of a held hot key

extern int32_t toolcursor;           // index of the current tool's cursor
extern bool showFps;                 // the frame counter is drawn

// ---- The program's spine (spine.h) ----
constexpr int kTimerCount = 16;
// Program clocks in seconds, advanced by every idle turn: 0 the frame clock
// (time since the last presented frame), 3 since the last left press, 7
// since the last double click.
extern double timer[kTimerCount];
extern uint8_t mainInitFl;           // the event loop has started
extern int32_t framesDrawn;          // frames presented since start-up
