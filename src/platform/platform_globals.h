// Program-wide objects of the platform layer.
#pragma once
#include <cstdint>
#include <string>

// Room of the shared path buffers, terminator included.
constexpr int kPathChars = 260;

// The user data folder: the home folder followed by "/Corvendale/"; set once
// by GETProfilePath at start-up.
extern wchar_t profilePath[kPathChars];
// The last path built by appPath or appPathExe; main thread only, used at
// once before the next call overwrites it.
extern wchar_t strPath[kPathChars];

// The program-wide scratch record (members in platform/scratch_record.h).
class _globtemp;
extern _globtemp gtemp;

// When set, every message box calls it first and returns its answer instead
// of showing a dialog; tests set it so that no dialog ever opens.
using MessageBoxHook = int (*)(const wchar_t* text, const wchar_t* caption, int type);
extern MessageBoxHook messageBoxHook;

// ---- Window, OpenGL context and stylus (platform/x11_window.h) ----
// X handles are declared through Xlib's own opaque struct names, so this
// header pulls in none of Xlib's macros.
struct _XDisplay;
struct __GLXcontextRec;
struct _XIM;
struct _XIC;
struct _XDeviceInfo;
struct _lstylus;
struct _gninputevent;
extern _XDisplay* dpy;             // the window connection: window, OpenGL, keys, core pointer
extern _XDisplay* dpy2;            // the tablet connection: the stylus device's events only
extern unsigned long root;         // root window of the window connection's default screen
extern unsigned long win;          // the main window
extern unsigned long cmap;         // colormap of the OpenGL visual
extern __GLXcontextRec* glc;       // the OpenGL context, current on the main thread
extern _XIM* im;                   // input method; null when it could not be opened
extern _XIC* ic;                   // input context; null without one
extern int DisplayWidth, DisplayHeight;  // the root window at start-up
extern int WindowWidth, WindowHeight;    // the main window, kept by the event loop
extern int WindowPosx, WindowPosy;       // its origin in root coordinates
extern _XDeviceInfo* gpDevList;    // the tablet connection's device list, read once
extern int gnDevListCount;
extern _gninputevent gnInputEvent; // event types of the opened stylus
extern _lstylus lstylus;           // axis ranges of the stylus
extern float refreshrate;          // display refresh rate, Hz
extern double FPSherz;             // seconds since the previous idle turn
extern float FPS;                  // frames per second, measured every 500 ms

// ---- Pointer and tools (platform/tablet.h) ----
class _wacom;
class _mouseFlags;
extern _wacom* wacom;              // the pen, created at start-up; null before
extern _mouseFlags mouseFlags;     // the snapshot taken at a left press
extern int tool;                   // the current tool
extern int maintool;               // the tool to return to after a temporary one
extern float mousex, mousey;       // the pointer in window pixels
extern float mouseoldx, mouseoldy;   // the pointer before its last move, window pixels
extern float mousestartx, mousestarty;  // the pointer at the last press
extern float oldmousestartx, oldmousestarty;  // the pointer at the press before the last

// ---- Drawn cursor (platform/drawn_cursor.h) ----
extern int32_t globcursor;         // texture of the cursor drawn now
extern int32_t toolcursor_after;   // cursor slot setMyCursor_after_complete applies, -1 none

// ---- Dialogs (platform/file_choosers.h) ----
// When set, every file chooser calls it instead of showing a dialog and
// returns its answer (empty: nothing chosen); kind is 0 open, 1 save, 2
// folder; proposed is the save chooser's proposed name. Tests set it so
// that no chooser ever opens.
using FileChooserHook = std::wstring (*)(int kind, const std::wstring& proposed);
extern FileChooserHook fileChooserHook;
// The answer of the last file chooser: the chosen path, or empty.
extern std::wstring dialogReturnString;

// ---- Window placement and version check (platform/window_placement.h,
// platform/version_check.h) ----
class _hwndplace;
extern _hwndplace hwndplace;
extern const wchar_t version[];    // the program's version text
extern uint8_t forceCheackVersion; // the check reports every outcome; stays set
