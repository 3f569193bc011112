// Program-wide objects of the program's spine and its input: the keyboard,
// the spring-loaded tools and the pointer and tool globals they share with
// the mouse dispatch.
#pragma once
#include <cstdint>

class _keyboard;
class _holdkeys;
struct _keybslots;

extern _keyboard keyb;               // key state, hot-key table, dispatcher
extern _holdkeys holdkeys;           // the spring-loaded tool of a held hot key
extern constinit _keybslots keybslots;  // commands of other subsystems (keyboard_slots.h)

extern int32_t toolcursor;           // index of the current tool's cursor
extern bool showFps;                 // the frame counter is drawn
extern float mouseoldx, mouseoldy;   // the pointer before its last move, window pixels
extern float mousestartx, mousestarty;  // the pointer at the last press
