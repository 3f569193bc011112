// The fixed table of the 80 windows: kind, render texture, size, caption and
// flags of every window id, and the members of each kind. Ids without a row
// do not exist.
#pragma once
#include <cstdint>

class _wnd;

// A kind's members. The window framework knows no kind: it calls these
// through the row of the window's id, and a null member means the standard.
//  - create: once at start-up (`_INTERFACE::init`), after the table's
//    texture, size, flags and caption, and for a panel its three caption
//    buttons, are set: adds the kind's widgets. Standard: nothing more.
//  - draw: the window's content, in place of the standard caption. It also
//    runs for the layout pass (`layoutOnly` set: set the size and return)
//    and while `notRealDrawFl` is set; it draws the caption itself
//    (`drawCaption`) where it has one.
//  - message: every message the window gets, in place of the standard
//    handling (caption buttons, then every widget; a popup closes on cancel
//    and confirm).
using _wndcreatefn = void (*)(_wnd& w);
using _wnddrawfn = void (*)(_wnd& w);
using _wndmessagefn = void (*)(_wnd& w, unsigned msg);

enum : uint8_t { kWndP = 1, kWndS = 2, kWndM = 4, kWndR = 8, kWndZ = 16 };
enum : uint8_t { kTexOwn = 0, kTexA = 1, kTexB = 2, kTexMaxW = 3 };
// The width of a kTexMaxW texture for the driver's largest texture size:
// at most 8192, and never more than the driver can make (0 or less: the
// driver did not say, 8192 is tried).
constexpr int wideTextureWidth(int driverLargest) {
  return driverLargest <= 0 ? 8192 : (driverLargest > 8192 ? 8192 : driverLargest);
}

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
  // The kind's members (set by setWndKindMembers).
  _wndcreatefn create = nullptr;
  _wnddrawfn draw = nullptr;
  _wndmessagefn message = nullptr;
};

// The row of window id (its kind is null for an id without a window).
const _wndrow& wndRow(int id);
// The creation order of the windows.
extern const int16_t kWndCreationOrder[79];

// Gives every row of the kind (a kind may have several ids) the three
// members and returns the number of such rows, 0 for an unknown kind. The
// program calls it only from the one list of the kinds (registerWindowKinds,
// app/window_kinds.cpp).
int setWndKindMembers(const char* kind, _wndcreatefn create, _wnddrawfn draw,
                      _wndmessagefn message);
// Puts row in place of the row of row.id and returns the row it replaced:
// the tests give a spare id a kind of their own and put the old row back.
_wndrow replaceWndRow(const _wndrow& row);
