// The X11 window, its OpenGL context, the input method and the stylus.
//
// Contents:
//   1. Stylus logic on plain records (device choice, event types, axes)
//   2. Start-up: MacInit and the stylus device (Run)
//   3. Swap, cursor and shutdown
//   4. Key characters
//   5. Display metrics, frame timing and the swap thread
//   6. Operations that do nothing on this platform
#include "platform/x11_window.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "foundation/options.h"
#include "foundation/stopwatch.h"
#include "foundation/worker_pool.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"

// X11 defines macros (None, Bool, Status) that clash with C++ names, so its
// headers come after everything else.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>

// The handles in platform_globals.h are declared through Xlib's own opaque
// names; these make sure they are the very types Xlib uses.
static_assert(std::is_same_v<Window, unsigned long>);
static_assert(std::is_same_v<Colormap, unsigned long>);
static_assert(std::is_same_v<XEventClass, unsigned long>);

namespace {

XVisualInfo* gVisual = nullptr;  // the visual chosen for OpenGL
XDevice* gStylus = nullptr;      // the opened stylus device, grabbed for the program's life

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit finds live blocks through the globals of the
// libraries still loaded then. The GL driver is unloaded when the display is
// closed, and the blocks it keeps in its own globals would then look leaked,
// allocated from code in no library. Every library loaded once the context
// exists stays loaded to the end instead.
void keepLoadedLibrariesToTheEnd() {
  // Named first, opened after: the walk holds the loader's lock.
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* list) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names)
    if (void* h = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
}
#endif

// ======== 1. Stylus logic on plain records ========================================

// The twelve event types: which class each comes from and its offset from
// that class's event base.
struct _eventtypedef {
  int32_t _gninputevent::*field;
  int inputClass;
  int offset;
};
constexpr _eventtypedef kEventTypes[12] = {
    {&_gninputevent::keyPressType, kXiKeyClass, 0},
    {&_gninputevent::keyReleaseType, kXiKeyClass, 1},
    {&_gninputevent::focusInType, kXiFocusClass, 0},
    {&_gninputevent::focusOutType, kXiFocusClass, 1},
    {&_gninputevent::buttonPressType, kXiButtonClass, 0},
    {&_gninputevent::buttonReleaseType, kXiButtonClass, 1},
    {&_gninputevent::proximityInType, kXiProximityClass, 0},
    {&_gninputevent::proximityOutType, kXiProximityClass, 1},
    {&_gninputevent::motionType, kXiValuatorClass, 0},
    {&_gninputevent::stateNotifyType, kXiOtherClass, 0},
    {&_gninputevent::mappingNotifyType, kXiOtherClass, 1},
    {&_gninputevent::changeNotifyType, kXiOtherClass, 2},
};

// The axis maxima fields in axis order.
constexpr float _lstylus::*kAxisFields[6] = {&_lstylus::xMax,     &_lstylus::yMax,
                                             &_lstylus::pressureMax, &_lstylus::tiltXMax,
                                             &_lstylus::tiltYMax, &_lstylus::rotationMax};

}  // namespace

int chooseStylusDevice(const std::vector<_inputdevinfo>& devices) {
  for (size_t i = 0; i < devices.size(); i++)
    if (devices[i].name.find("stylus") != std::string::npos && devices[i].numClasses > 0)
      return int(i);
  return -1;
}

void readStylusEventTypes(const std::vector<_devclassinfo>& classes, unsigned long deviceId,
                          _gninputevent& types, std::vector<unsigned long>& eventClasses) {
  for (const _eventtypedef& def : kEventTypes) {
    int32_t type = 0;
    bool found = false;
    for (const _devclassinfo& c : classes)
      if (c.inputClass == def.inputClass) {
        type = c.eventBase + def.offset;
        found = true;
      }
    types.*def.field = type;
    if (found) eventClasses.push_back(deviceId << 8 | unsigned(type));
  }
}

int readStylusAxes(const std::vector<_devlistclass>& classes, _lstylus& stylus) {
  int unknown = 0;
  for (const _devlistclass& c : classes) {
    if (c.inputClass == kXiValuatorClass) {
      size_t n = c.axisMax.size() < 6 ? c.axisMax.size() : 6;
      for (size_t a = 0; a < n; a++) stylus.*kAxisFields[a] = float(c.axisMax[a]);
      if (n > 0) stylus.xResolution = float(c.resolution0);
    } else if (c.inputClass > kXiButtonClass && c.inputClass != kXiFocusClass) {
      unknown++;
    }
  }
  return unknown;
}

// ======== 2. Start-up ===============================================================

void macFatalStartup(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  std::exit(1);
}

int32_t MacInit() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // The swap thread presents frames on the window connection while the main
  // thread keeps using it, so Xlib must lock before any display is opened.
  XInitThreads();

  dpy = XOpenDisplay(nullptr);
  if (!dpy) macFatalStartup("\n\tcannot connect to X server\n\n");
  dpy2 = XOpenDisplay(nullptr);

  XWindowAttributes rootAttr{};
  XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &rootAttr);
  DisplayWidth = WindowWidth = rootAttr.width;
  DisplayHeight = WindowHeight = rootAttr.height;

  if (dpy2) {
    XSynchronize(dpy2, False);
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(dpy2, "XInputExtension", &opcode, &event, &error))
      std::fputs("Server does not support XInput extension.\n", stderr);
    Run(dpy2, "Wacom");
  } else {
    std::fprintf(stderr, "Unable to find input device '%s'\n", "Wacom");
  }

  if (!ensureGtk()) std::fputs("Could not initialise GTK; dialogs are not shown\n", stderr);

  root = DefaultRootWindow(dpy);
  int attributes[] = {GLX_RGBA,      GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1, GLX_GREEN_SIZE, 1,
                      GLX_BLUE_SIZE, 1,                GLX_DEPTH_SIZE, 1, None};
  gVisual = glXChooseVisual(dpy, 0, attributes);
  if (!gVisual) macFatalStartup("\n\tno appropriate visual found\n\n");

  cmap = XCreateColormap(dpy, root, gVisual->visual, AllocNone);
  XSetWindowAttributes swa{};
  swa.colormap = cmap;
  swa.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   EnterWindowMask | LeaveWindowMask | PointerMotionMask | Button1MotionMask |
                   ExposureMask | VisibilityChangeMask | StructureNotifyMask |
                   ColormapChangeMask;
  win = XCreateWindow(dpy, root, 0, 0, unsigned(DisplayWidth), unsigned(DisplayHeight), 0,
                      gVisual->depth, InputOutput, gVisual->visual, CWColormap | CWEventMask,
                      &swa);
  XMapWindow(dpy, win);
  XStoreName(dpy, win, "Corvendale Studio");

  glc = glXCreateContext(dpy, gVisual, nullptr, True);
  // Every later step draws through this context; without it nothing works.
  if (!glc || !glXMakeCurrent(dpy, win, glc))
    macFatalStartup("\n\tcannot create an OpenGL context\n\n");
#if defined(__SANITIZE_ADDRESS__)
  keepLoadedLibrariesToTheEnd();
#endif

  im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (!im) {
    std::fputs("Could not open input method\n", stdout);
    return 2;
  }
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr) {
    std::fputs("XIM Can't get styles\n", stdout);
    return 3;
  }
  if (styles) XFree(styles);
  ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, win,
                 nullptr);
  if (!ic) {
    std::fputs("Could not open IC\n", stdout);
    return 4;
  }
  XSetICFocus(ic);
  return 0;
}

int32_t Run(void* display, const char* name) {
  Display* d = static_cast<Display*>(display);
  if (!gpDevList) gpDevList = XListInputDevices(d, &gnDevListCount);
  if (!gpDevList) {
    std::fputs("Failed to get input device list.\n", stderr);
    std::fprintf(stderr, "Unable to find input device '%s'\n", name);
    return 1;
  }

  std::vector<_inputdevinfo> devices(size_t(gnDevListCount > 0 ? gnDevListCount : 0));
  for (size_t i = 0; i < devices.size(); i++) {
    devices[i].name = gpDevList[i].name ? gpDevList[i].name : "";
    devices[i].numClasses = gpDevList[i].num_classes;
  }
  int chosen = chooseStylusDevice(devices);
  if (chosen < 0) {
    std::fprintf(stderr, "Unable to find input device '%s'\n", name);
    return 1;
  }
  XDeviceInfo& info = gpDevList[chosen];

  gStylus = XOpenDevice(d, info.id);
  if (!gStylus) {
    std::fprintf(stderr, "Unable to open input device '%s'\n", name);
    return 1;
  }

  std::vector<_devclassinfo> opened(size_t(gStylus->num_classes > 0 ? gStylus->num_classes : 0));
  for (size_t i = 0; i < opened.size(); i++)
    opened[i] = {gStylus->classes[i].input_class, gStylus->classes[i].event_type_base};
  std::vector<unsigned long> eventClasses;
  readStylusEventTypes(opened, gStylus->device_id, gnInputEvent, eventClasses);
  XEventClass motion[6];
  DeviceButtonMotion(gStylus, 0, motion[0]);
  DeviceButton1Motion(gStylus, 0, motion[1]);
  DeviceButton2Motion(gStylus, 0, motion[2]);
  DeviceButton3Motion(gStylus, 0, motion[3]);
  DeviceButton4Motion(gStylus, 0, motion[4]);
  DeviceButton5Motion(gStylus, 0, motion[5]);
  eventClasses.insert(eventClasses.end(), motion, motion + 6);

  XGrabDevice(d, gStylus, RootWindow(d, DefaultScreen(d)), False, int(eventClasses.size()),
              eventClasses.data(), GrabModeAsync, GrabModeAsync, CurrentTime);

  std::vector<_devlistclass> listed;
  XAnyClassPtr any = info.inputclassinfo;
  for (int i = 0; any && i < info.num_classes; i++) {
    _devlistclass c;
    c.inputClass = int(any->c_class);
    if (any->c_class == ValuatorClass) {
      auto* v = reinterpret_cast<XValuatorInfo*>(any);
      for (int a = 0; a < v->num_axes; a++) c.axisMax.push_back(v->axes[a].max_value);
      if (v->num_axes > 0) c.resolution0 = v->axes[0].resolution;
    }
    listed.push_back(std::move(c));
    any = reinterpret_cast<XAnyClassPtr>(reinterpret_cast<char*>(any) + any->length);
  }
  int unknown = readStylusAxes(listed, lstylus);
  for (int i = 0; i < unknown; i++) std::fputs("  unknown class\n", stdout);
  return 1;
}

// ======== 3. Swap, cursor and shutdown ==============================================

void myHideCursor() {
  if (!dpy || !win) return;
  static const char zeros[8] = {};
  Pixmap blank = XCreateBitmapFromData(dpy, win, zeros, 8, 8);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
  XDefineCursor(dpy, win, cursor);
  XFreeCursor(dpy, cursor);
  XFreePixmap(dpy, blank);
}

void MySwapBuffer() {
  if (dpy && win) glXSwapBuffers(dpy, win);
}

void mySwapBuffers() { MySwapBuffer(); }

void macExit() {
  if (!dpy) return;
  glXMakeCurrent(dpy, None, nullptr);
  if (glc) glXDestroyContext(dpy, glc);
  if (win) XDestroyWindow(dpy, win);
  XCloseDisplay(dpy);
  glc = nullptr;
  win = 0;
  ic = nullptr;
  im = nullptr;
  dpy = nullptr;
  if (gVisual) XFree(gVisual);
  gVisual = nullptr;
}

bool macSwapIntervalOff() {
  if (!dpy) return false;
  // Some drivers hand out an entry point for any name, so the extension
  // string decides whether the function really exists.
  const char* exts = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
  if (!exts || !std::strstr(exts, "GLX_SGI_swap_control")) return false;
  using SwapIntervalFn = int (*)(int);
  auto fn = reinterpret_cast<SwapIntervalFn>(
      glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
  if (!fn) return false;
  fn(0);
  return true;
}

// ======== 4. Key characters =========================================================

int macLookupChars(void* keyEvent, wchar_t* out, int room) {
  if (!keyEvent || !out || room <= 0) return 0;
  XKeyEvent* ev = static_cast<XKeyEvent*>(keyEvent);
  KeySym sym = 0;
  if (ic) {
    Status status = 0;
    int n = XwcLookupString(ic, ev, out, room, &sym, &status);
    if (status == XBufferOverflow || n < 0) return 0;
    return n;
  }
  // Without an input context: the key's own character. Unicode keysyms carry
  // their code point; the plain lookup gives Latin-1 bytes.
  char bytes[32];
  int n = XLookupString(ev, bytes, int(sizeof bytes), &sym, nullptr);
  if (sym >= 0x01000100 && sym <= 0x0110ffff) {
    out[0] = wchar_t(sym - 0x01000000);
    return 1;
  }
  int count = 0;
  for (int i = 0; i < n && count < room; i++) out[count++] = wchar_t(uint8_t(bytes[i]));
  return count;
}

// ======== 5. Display metrics, frame timing and the swap thread ======================

float GetMainScreenRefreshRate() { return 260.0f; }

void getDisplayHerz() { refreshrate = GetMainScreenRefreshRate(); }

float ScaleFactor() { return 1.0f; }

void gluOrtho2Dmy(double left, double right, double bottom, double top) {
  gluOrtho2D(left, right, bottom, top);
}

namespace {
double gLastHerzMs = 0;
double gFrameWindowStartMs = 0;
int gFrameCount = 0;
}  // namespace

void CalculateHerz() {
  double now = MyTimer.getElapsedTimeInMilliSec();
  // A clock started again (a new start-up in the same process) gives no
  // negative turn.
  FPSherz = now >= gLastHerzMs ? float(now - gLastHerzMs) / 1000.0 : 0;
  gLastHerzMs = now;
}

void CalculateFrameRate() {
  double now = MyTimer.getElapsedTimeInMilliSec();
  gFrameCount++;
  if (now - gFrameWindowStartMs > 500.0) {
    FPS = float(gFrameCount * 2);
    gFrameCount = 0;
    gFrameWindowStartMs += 500.0;
  }
}

int32_t timeGetTime() { return int32_t(MyTimer.getElapsedTimeInMilliSec()); }

void CalculateHerzWacom() {}

void disableVsync() {
  // A swap thread of an earlier set-up leaves first (within 100 microseconds).
  mthr.vsyncRun.store(0);  // sequentially consistent: a full fence
  if (mthr.vsyncThread.joinable()) mthr.vsyncThread.join();
  if (!opt.swapThread) {
    macVsync(false);
    return;
  }
  macVsync(true);
  mthr.swapBuffers = mySwapBuffers;
  mthr.vsyncRun.store(1);
  mthr.vsyncThread = std::thread(&_mthr::vsyncFunc, &mthr);
}

// ======== 6. Operations that do nothing on this platform ============================

void macVsync(bool) {}
void setFullscreen(bool) {}
int32_t GetSystemMetrics(int32_t) { return 0; }

void GetWindowRect(int, _winrect* rect) {
  if (!rect || !win) return;
  rect->left = WindowPosx;
  rect->top = WindowPosy;
  rect->right = int64_t(WindowPosx) + WindowWidth;
  rect->bottom = int64_t(WindowPosy) + WindowHeight;
}

void macSetWindowPosition(int32_t, int32_t, int32_t, int32_t) {}
void moveWindow(bool) {}
void fullscreenMainWidnow() {}
void createMainMenu() {}
void zastavka(bool) {}
int32_t MacCreateTimer() { return 0; }
void MacSetMyCursor(int32_t) {}
void myGetCursorPos() {}
void Beep(int32_t, int32_t) {}
void macSetClipBoard(int32_t, int32_t, const uint8_t*) {}
void setClipBoard_os(int32_t width, int32_t height, const uint8_t* rgba) {
  macSetClipBoard(width, height, rgba);
}
void macGetClipboard() {}
void getClipBoard_os() { macGetClipboard(); }
int32_t getClipBoard_os_size(int32_t&, int32_t&) { return 0; }
bool isOsClipboardExist() { return false; }
void macSetClipBoard_text(std::wstring) {}
void setClipBoard_os_text(const std::wstring& text) { macSetClipBoard_text(text); }
std::wstring getClipBoard_os_text() { return std::wstring(); }
