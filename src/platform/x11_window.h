// The program's one X11 window with its OpenGL context, the two display
// connections (window and tablet), the input method for typed characters,
// and the XInput stylus device with its axis ranges.
//
// This header stays free of Xlib: the X handles are declared in
// platform_globals.h through their opaque struct names, and the parts of the
// stylus set-up that are pure logic (choosing the device, reading its event
// types and axis ranges) work on the plain records below so they can be
// tested without a server.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Stylus records ------------------------------------------------------------

// Axis ranges of the stylus and its in-proximity flag. A maximum of 0 or
// below means the device lacks that axis; readers never divide by it.
struct _lstylus {
  float xMax = 0;          // axis 0
  float yMax = 0;          // axis 1
  float xResolution = 0;   // axis 0; recorded, not used
  float pressureMax = 0;   // axis 2
  float tiltXMax = 0;      // axis 3
  float tiltYMax = 0;      // axis 4
  uint8_t inProximity = 0; // between proximity-in and proximity-out
  float rotationMax = 0;   // axis 5
};

// Event type numbers of the opened stylus device; 0 where it lacks the class.
struct _gninputevent {
  int32_t keyPressType = 0;
  int32_t keyReleaseType = 0;
  int32_t focusInType = 0;
  int32_t focusOutType = 0;
  int32_t buttonPressType = 0;
  int32_t buttonReleaseType = 0;
  int32_t proximityInType = 0;
  int32_t proximityOutType = 0;
  int32_t motionType = 0;
  int32_t stateNotifyType = 0;
  int32_t mappingNotifyType = 0;
  int32_t changeNotifyType = 0;
};

// XInput class numbers as the server reports them.
enum : int {
  kXiKeyClass = 0,
  kXiButtonClass = 1,
  kXiValuatorClass = 2,
  kXiFeedbackClass = 3,
  kXiProximityClass = 4,
  kXiFocusClass = 5,
  kXiOtherClass = 6,
};

// One entry of the device list, as far as choosing the stylus needs it.
struct _inputdevinfo {
  std::string name;
  int numClasses = 0;
};

// One input class of an opened device: its class number and event base.
struct _devclassinfo {
  int inputClass = 0;
  int eventBase = 0;
};

// One class of a device-list entry, as far as reading the axes needs it.
struct _devlistclass {
  int inputClass = 0;
  std::vector<int> axisMax;  // valuator classes: the maxima of their axes
  int resolution0 = 0;       // valuator classes: the resolution of axis 0
};

// The index of the first device whose name contains "stylus" and which
// reports at least one input class; -1 when there is none. Pad and eraser
// devices of a tablet lack the word and are never chosen.
int chooseStylusDevice(const std::vector<_inputdevinfo>& devices);

// Fills the twelve event types from the opened device's classes (the last
// occurrence of a class counts) and appends the event class of every type
// found, (device id << 8) | type, to eventClasses.
void readStylusEventTypes(const std::vector<_devclassinfo>& classes, unsigned long deviceId,
                          _gninputevent& types, std::vector<unsigned long>& eventClasses);

// Takes the axis maxima of the device-list entry's valuator classes into
// stylus. Axes the device lacks keep their previous values. Returns the
// number of classes that are neither key, button, valuator nor focus.
int readStylusAxes(const std::vector<_devlistclass>& classes, _lstylus& stylus);

// ---- Window, context and device ------------------------------------------------

// Opens both display connections, the window of the screen's size with its
// OpenGL context, the input method and the stylus device. Returns 0, or 2, 3
// or 4 when the input method, its styles or the input context failed (the
// program then takes characters by plain key lookup). No display, no
// suitable visual: reported, and the process ends with a non-zero status.
int32_t MacInit();
// Reports a start-up failure on standard output and ends the process with
// a non-zero status.
[[noreturn]] void macFatalStartup(const char* text);
// Finds, opens and grabs the stylus on the given connection (an X Display*)
// and records its event types and axis ranges. name appears only in
// messages. Always 1; failures are reported on standard error.
int32_t Run(void* display, const char* name);
// Gives the main window an invisible cursor; the program draws its own.
void myHideCursor();
// Swaps the front and back buffers of the main window.
void MySwapBuffer();
void mySwapBuffers();
// Releases the context, destroys the window and closes the window
// connection; the tablet connection stays open until the process ends.
void macExit();
// Sets the swap interval to 0 through "glXSwapIntervalSGI" when the driver
// has it. False when it was not found.
bool macSwapIntervalOff();

// The characters of a key press: through the input context when there is
// one, else by plain key lookup. keyEvent is an XKeyEvent*. Returns the
// number of characters written to out (room for room characters).
int macLookupChars(void* keyEvent, wchar_t* out, int room);

// ---- Display metrics and frame timing ------------------------------------------

// 260 Hz: the frame pacing's target rate on this platform.
float GetMainScreenRefreshRate();
// refreshrate = GetMainScreenRefreshRate().
void getDisplayHerz();
float ScaleFactor();
// A two-dimensional orthographic projection.
void gluOrtho2Dmy(double left, double right, double bottom, double top);
// FPSherz = seconds since the previous call, from MyTimer.
void CalculateHerz();
// Counts frames; every 500 ms FPS becomes twice the count.
void CalculateFrameRate();
// MyTimer's elapsed milliseconds, truncated.
int32_t timeGetTime();
void CalculateHerzWacom();
// Applies the swapThread preference: starts the swap thread when it is on,
// lets a running one leave when it is off.
void disableVsync();

// ---- Operations that do nothing on this platform -------------------------------

// A rectangle in the Windows manner; right and bottom are exclusive.
struct _winrect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

void macVsync(bool on);
void setFullscreen(bool on);
int32_t GetSystemMetrics(int32_t index);
// Reports the main window's rectangle while there is a window; otherwise
// the rectangle is left as the caller filled it.
void GetWindowRect(int window, _winrect* rect);
void macSetWindowPosition(int32_t x, int32_t y, int32_t width, int32_t height);
void moveWindow(bool flag);
void fullscreenMainWidnow();
void createMainMenu();
void zastavka(bool flag);
int32_t MacCreateTimer();
void MacSetMyCursor(int32_t cursor);
void myGetCursorPos();
void Beep(int32_t frequency, int32_t duration);
// The system clipboard is not used: copy and paste stay inside the program.
void macSetClipBoard(int32_t width, int32_t height, const uint8_t* rgba);
void setClipBoard_os(int32_t width, int32_t height, const uint8_t* rgba);
void macGetClipboard();
void getClipBoard_os();
int32_t getClipBoard_os_size(int32_t& width, int32_t& height);
bool isOsClipboardExist();
void macSetClipBoard_text(std::wstring text);
void setClipBoard_os_text(const std::wstring& text);
std::wstring getClipBoard_os_text();
