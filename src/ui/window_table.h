// The fixed table of the 80 windows: kind, render texture, size, caption and
// flags of every window id. Ids without a row do not exist.
#pragma once
#include <cstdint>

enum : uint8_t { kWndP = 1, kWndS = 2, kWndM = 4, kWndR = 8, kWndZ = 16 };
enum : uint8_t { kTexOwn = 0, kTexA = 1, kTexB = 2, kTexMaxW = 3 };

struct _wndrow {
  int16_t id;
  const char* kind;      // nullptr: the id has no window
  uint8_t tex;           // kTexOwn / kTexA / kTexB / kTexMaxW (own, driver's largest width)
  int16_t texW, texH;    // own textures
  int16_t w, h, minW, minH;
  int16_t captionH;
  uint8_t flags;
  float shadow;          // popup shadow width, 0 the default
  float bottomShade;
  uint8_t noCollapsedBar;
  int16_t captionText;   // language text number, -1 the literal
  const wchar_t* captionLiteral;
};

// The row of window id (its kind is null for an id without a window).
const _wndrow& wndRow(int id);
// The creation order of the windows.
extern const int16_t kWndCreationOrder[79];
