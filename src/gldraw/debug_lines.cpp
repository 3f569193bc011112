/*
 * Collects short text lines and paints them in a box over the menu bar. The free functions and the
 * mprint methods turn a value into wide text and hand it to push, which puts it at the front of
 * the list; drawStrokes then paints the list once per frame and ages it, so lines expire only
 * while frames are being drawn.
 */
#include "gldraw/debug_lines.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/theme_colours.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/window_ids.h"

void _mydebugprint::push(std::wstring text) {
  lines.insert(lines.begin(), _line{std::move(text), 0});
}

// For example 3.5 prints as 3.500000 and is trimmed to 3.50, while 1234567.125 is cut to the ten
// characters 1234567.12.
std::wstring debugNumberText(float value) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%f", double(value));
  std::string s(buf);
  if (s.size() > 10) s.resize(10);
  const size_t dot = s.find('.');
  if (dot != std::string::npos)
    while (s.size() - dot - 1 > 2 && s.back() == '0') s.pop_back();
  return stringToWstring(s);
}

void _mydebugprint::mprint_f(float value) { push(debugNumberText(value)); }
void _mydebugprint::mprint_i(int value) { push(std::to_wstring(value)); }
void _mydebugprint::mprint_s(const char* text) { push(stringToWstring(text ? text : "")); }

void _mydebugprint::age(float dt) {
  bool expired = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].age += dt;
  }
  // At most one line leaves per call: the erase shifts the indexes, so the loop stops there and
  // other expired lines go on later frames.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].age > 2) {
      lines.erase(lines.begin() + long(i));
      expired = true;
      break;
    }
  if (!expired && lines.size() > 50) lines.resize(47);
}

void _mydebugprint::drawStrokes() {
  if (lines.empty()) return;
  // The lines draw over the menu bar's corner at a zoom of their own.
  const _drawstate saved = drawState;
  // The drawing calls read their window and scale from the shared drawState, so it is changed for
  // these lines and put back at the end.
  drawState.window = kWndTopMenu;
  drawState.scale = 1.4f * drawState.uiScale;
  drawState.menuWindow = false;
  const bool pressed = wacom && wacom->penDown;
  if (mousex < 100 && mousey < 300 && !pressed) lines.clear();
  if (!lines.empty()) {
    _rgbaf box = themeSlot(kThemeDARKGRAY);
    box.a = 0.9f;
    drawRectSimple(0, 6, 150, 20.0f * float(lines.size()), box);
    for (size_t i = 0; i < lines.size(); ++i)
      drawText(20, 20 + 16.0f * float(i), 1, themeSlot(kThemeBLACK), lines[i].text);
  }
  age(float(FPSherz));
  drawState = saved;
}

// Text beyond 1023 characters is cut off.
void mprint(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  mydebugprint.push(stringToWstring(buf));
}

void mprintw(const std::wstring& text) { mydebugprint.push(text); }
void mprintf(float value) { mydebugprint.mprint_f(value); }
void mprinti(int value) { mydebugprint.mprint_i(value); }
