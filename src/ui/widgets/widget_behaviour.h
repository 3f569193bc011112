// The pointer behaviour every widget shares. A widget keeps its own layout
// and drawing; for input it passes its rectangle and its owner window here
// with each message and reads back what the pointer did to it:
//
//   bool _mywidget::getMessage(unsigned msg) {
//     if (!visible || !widgetOwnerGate(owner)) return false;  // its own gates first
//     const _widgetstate s = widgetBehaviour({x, y, w, h}, owner, msg, hover, kGlowButton);
//     if (s.pressed) ...start a drag, show pressed...
//     if (s.held && s.hovered) ...follow the pointer...
//     if (s.left && s.held) ...the pointer slid off while held...
//     return s.clicked;
//   }
//
// The behaviour does the hover highlight (`glow`) while the pointer is over
// the widget and marks the owner window dirty whenever the widget's look may
// change: when the hover flag is cleared, on a move over it (hover set), and
// on a press or release over it. It changes nothing else of the widget.
#pragma once
#include <cstdint>

// The highlight kinds of `_glow::setRect`, by widget.
enum : int { kGlowButton = 2, kGlowCheckItem = 3, kGlowCheckButton = 4, kGlowSection = 6 };

// A widget's rectangle in its window's unscaled units, as its x, y, w, h.
struct _widgetrect {
  float x = 0, y = 0, w = 0, h = 0;
};

// What one message did to a widget.
struct _widgetstate {
  bool hovered = false;  // the pointer is over the widget (edges included)
  bool held = false;     // the pen or left button is down
  bool pressed = false;  // this message is the left press, over the widget
  bool released = false; // this message is the left release, over the widget
  bool clicked = false;  // that release completes a click: the press was on the
                         // widget or at most 10 pixels from the release point
  bool left = false;     // the pointer was over the widget at the last message and is not now
};

// Runs the shared behaviour for the widget at r in window owner. `hover` is
// the widget's hover flag: cleared on every message and set again on a move
// over the widget. The highlight of kind glowType covers r grown by
// glowGrowY above and below.
_widgetstate widgetBehaviour(const _widgetrect& r, int owner, unsigned msg, uint8_t& hover,
                             int glowType, float glowGrowY = 0);

// The owner gate: the widgets of the brush panel (0) and of the tool options
// bar (18) take messages only while their window is the active window.
bool widgetOwnerGate(int owner);
// The press point (the pointer at the last press) lies inside r of window owner.
bool pressInside(const _widgetrect& r, int owner);
// A release now completes a click on r: the press was inside r, or the
// pointer is at most 10 pixels from the press point.
bool releaseCompletesClick(const _widgetrect& r, int owner);

// The hover highlight of kind type over r of window owner.
void widgetGlow(const _widgetrect& r, int type, int owner);
