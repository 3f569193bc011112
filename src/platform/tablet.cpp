// The pen state, the press snapshot and the conversion of stylus axes.
#include "platform/tablet.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/x11_window.h"

// Turns raw stylus axes into pen pressure, tilt and rotation, and records what the interface and
// document were doing at a left press. The two hooks fill that record through the _mouseFlags they
// receive; isNormalClickOnCanvas then judges the stored flags alone.
void _wacom::setStopRequest(uint8_t value) {
  stopRequest = value;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

void _wacom::setStrokeWord(float value) {
  strokeWord = value;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

void (*pressFromInterfaceHook)(_mouseFlags& flags) = nullptr;
void (*pressFromDocumentHook)(_mouseFlags& flags) = nullptr;

void _mouseFlags::set_onMouseDown() {
  // Reset before the hook runs, so with no hook set nothing lingers from the previous press.
  activeWindow = -1;
  popupOpen = 0;
  widgetCapture = 0;
  if (pressFromInterfaceHook) pressFromInterfaceHook(*this);
  tool = ::tool;
  mainTool = maintool;
  strokeActive = 0;
  uploadPending = 0;
  rebuildPending = 0;
  if (pressFromDocumentHook) pressFromDocumentHook(*this);
  doubleClick = 0;
  pressTool = -1;
}

// Asks the interface hook about the present moment through a throwaway snapshot, leaving the one
// taken at the press untouched.
bool showGhostRuler() {
  _mouseFlags now;
  if (pressFromInterfaceHook) pressFromInterfaceHook(now);
  return now.activeWindow == -1 && tool == kToolBrush;
}

bool _mouseFlags::isNormalClickOnCanvas() const {
  return activeWindow == -1 && !popupOpen && !strokeActive && !rebuildPending &&
         !widgetCapture && !uploadPending;
}

bool stylusMotionToTablet(const int axes[6], const _lstylus& stylus, int displayWidth,
                          int displayHeight, int windowPosX, int windowPosY, _wacom& pen,
                          float& x, float& y) {
  constexpr double kPi = std::numbers::pi;
  constexpr float kTwoPi = float(2 * kPi);

  // A maximum of 0 or below is a device that lacks the axis: its value
  // counts as 0, and nothing is ever divided by that maximum.
  bool hasPosition = stylus.xMax > 0 && stylus.yMax > 0;
  if (hasPosition) {
    // Widened to 64 bits so the product can't overflow an int: axis 16384 of 32768 on a 1920-pixel
    // display gives 960, less windowPosX.
    x = float(int64_t(displayWidth) * axes[0]) / stylus.xMax - float(windowPosX);
    y = float(int64_t(axes[1]) * displayHeight) / stylus.yMax - float(windowPosY);
  }

  if (stylus.pressureMax > 0) {
    float p = float(axes[2]) / stylus.pressureMax;
    pen.pressure = p < 0 ? 0 : (p > 1 ? 1 : p);
  } else {
    pen.pressure = 1.0f;
  }

  float tx = stylus.tiltXMax > 0 ? float(axes[3]) / (stylus.tiltXMax + 1) : 0.0f;
  float ty = stylus.tiltYMax > 0 ? float(axes[4]) / (stylus.tiltYMax + 1) : 0.0f;
  // Keeps ty / tx finite; a tilt along y alone then gives an atan near ±π/2.
  if (tx == 0) tx = 0.001f;

  float direction = float(std::atan(double(ty / tx)) + kPi / 2);
  while (direction > kTwoPi) direction -= kTwoPi;
  while (direction < 0) direction += kTwoPi;
  // atan can't tell opposite quadrants apart, so a negative tx adds half a turn: tx -0.5, ty 0.5
  // gives π/4, then 5π/4.
  if (tx < 0) direction += float(kPi);

  if (ty != 0) pen.tiltSeen = 1;
  float amount = 180.0f * std::fmax(std::fabs(tx), std::fabs(ty));
  double turn = stylus.rotationMax > 0 ? 0.5 * axes[5] / stylus.rotationMax : 0.0;
  // An axis value of 0 or an absent axis gives 3π, the axis maximum 4π.
  float rotation = float(3 * kPi + 2 * kPi * turn);

  // A device without tilt reports neither tilt nor rotation.
  if (!pen.tiltSeen) {
    direction = 0;
    amount = 0;
    rotation = 0;
  }
  pen.tiltDirection = direction;
  pen.tiltAmount = amount;
  pen.rotation = rotation;
  return hasPosition;
}
