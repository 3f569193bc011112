/*
 * Defines the platform layer's shared objects and their values before start-up code runs. Handles
 * and hooks begin null, path buffers begin as empty strings. The included headers supply the full
 * class types that objects held by value, such as gtemp and mouseFlags, need here.
 */
#include "platform/platform_globals.h"

#include "foundation/tool_ids.h"
#include "platform/scratch_record.h"
#include "platform/tablet.h"
#include "platform/window_placement.h"
#include "platform/x11_window.h"

wchar_t profilePath[kPathChars] = {};
wchar_t strPath[kPathChars] = {};

MessageBoxHook messageBoxHook = nullptr;

_globtemp gtemp;

_XDisplay* dpy = nullptr;
_XDisplay* dpy2 = nullptr;
unsigned long root = 0;
unsigned long win = 0;
unsigned long cmap = 0;
__GLXcontextRec* glc = nullptr;
_XIM* im = nullptr;
_XIC* ic = nullptr;
int DisplayWidth = 0, DisplayHeight = 0;
int WindowWidth = 0, WindowHeight = 0;
int WindowPosx = 0, WindowPosy = 0;
_XDeviceInfo* gpDevList = nullptr;
int gnDevListCount = 0;
_gninputevent gnInputEvent;
_lstylus lstylus;
float refreshrate = 260.0f;
double FPSherz = 0;
float FPS = 0;

_wacom* wacom = nullptr;
_mouseFlags mouseFlags;
int tool = kToolBrush;
int maintool = kToolBrush;
float mousex = 0, mousey = 0;
float mouseoldx = 0, mouseoldy = 0;
float mousestartx = 0, mousestarty = 0;
float oldmousestartx = 0, oldmousestarty = 0;

int32_t globcursor = 0;
int32_t toolcursor_after = -1;

FileChooserHook fileChooserHook = nullptr;
std::wstring dialogReturnString;

_hwndplace hwndplace;
// A namespace-scope const array is private to its source unless declared extern first, so the
// header's declaration must stay included.
const wchar_t version[] = L"Version: 2.50-120423";
uint8_t forceCheackVersion = 0;
