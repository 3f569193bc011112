// The state of the pointing device: the pen's pressure and angles, whether
// it is near the tablet and whether its tip or the left button is down
// (`wacom`), and the snapshot of the interface taken at a left press
// (`mouseFlags`).
#pragma once
#include <cstdint>

struct _lstylus;

// The pen. One instance, created at start-up and reached through `wacom`.
// Tablet packets arrive as X events on the main thread here, so the packet
// readers other platforms need do nothing.
class _wacom {
 public:
  uint8_t stopRequest = 0;   // the tablet thread must leave its packet routine
  float pressure = 0;        // 0..1; a mouse press gives 1.0
  int32_t pressureLevels = 1023;
  uint8_t penDown = 0;       // the left button or the pen tip is down
  uint8_t penInProximity = 0;
  uint8_t tiltSeen = 0;      // set by the first tilt the stylus reports, never cleared
  float tiltDirection = 0;   // radians, 0..2π
  float tiltAmount = 60;     // 180 × the larger tilt component; 60 for a mouse
  float rotation = 0;        // barrel rotation, radians
  float strokeWord = 0.5f;   // per-stroke word copied into the stroke's points
  uint8_t threadedInput = 0; // never set here: no tablet thread on this platform

  // Writers of stopRequest and strokeWord follow each store with a full
  // memory fence: the tablet thread and the stroke engine poll them.
  void setStopRequest(uint8_t value);
  void setStrokeWord(float value);

  void init() {}
  void initScheme() {}
  void loadForceOffsets() {}
  void saveForceOffsets() {}
  void getPacket() {}
  void onActivate() {}
  void onTimer() {}
  void overlap() {}
  void onDestroy() {}
  void getPackets_THREAD() {}
};

// What the press and release handlers need to know about the moment of a
// left press.
class _mouseFlags {
 public:
  int32_t activeWindow = -1;   // the active interface window, -1 none
  uint8_t popupOpen = 0;       // a popup or modal window was up
  int32_t tool = 0;
  int32_t mainTool = 0;
  uint8_t strokeActive = 0;    // the current document's view had a stroke in progress
  uint8_t uploadPending = 0;   // the current document waited for its canvas upload
  uint8_t rebuildPending = 0;  // the current document's under-layer rebuild was pending
  uint8_t widgetCapture = 0;   // a widget held the pointer
  uint8_t doubleClick = 0;     // raised by the double-click handler
  int32_t pressTool = -1;      // kToolMoveLayer while the press moves a layer

  // Takes the snapshot from the interface and the current document.
  void set_onMouseDown();
  // A plain click on the canvas: no window active, nothing pending.
  bool isNormalClickOnCanvas() const;
};

// What the press snapshot takes from the interface (the active window, a
// popup, a widget's capture) and from the current document (its pending
// stroke, upload and rebuild); set by their owners. An empty hook leaves
// the values of a quiet interface or document.
extern void (*pressFromInterfaceHook)(_mouseFlags& flags);
extern void (*pressFromDocumentHook)(_mouseFlags& flags);

// The ruler's preview line shows while no window is active and the brush
// is the current tool.
bool showGhostRuler();

// The six axis values of one stylus motion turned into the pen state.
// Maxima of 0 or below mean the axis is absent and never divide: without a
// pressure axis the pressure is 1.0, without tilt axes the pen reports no
// tilt. Returns false when the device has no x or y range, so the motion
// gives no position; otherwise x and y are the pointer in window pixels.
bool stylusMotionToTablet(const int axes[6], const _lstylus& stylus, int displayWidth,
                          int displayHeight, int windowPosX, int windowPosY, _wacom& pen,
                          float& x, float& y);
