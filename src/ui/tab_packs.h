// Tab packs: several panels sharing one frame, one tab shown at a time.
// The single instance is `wtit`; the packs are kept at the end of the
// window placement file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct _wzakl {
  int32_t wndId = -1;
  int32_t x = 0;  // left edge in the caption, window units (set when drawn)
  int32_t w = 0;  // width, window units (set when drawn)
};

class _wndpack {
 public:
  std::vector<_wzakl> tabs;
  int32_t current = 0;
  int32_t rowWidth = 0;

  // Makes tab index the current tab; the new window takes the old one's place.
  void switchZakladka(int index);
  // Swaps the current tab with tab index and makes index the current tab.
  void changeCurrent(int index);
  // Index of the tab of window id; 0 when it is the first or not in the pack.
  int findIdByIdw(int id) const;
  // Tears the current tab out of the pack as a floating window under the pointer.
  void disconnectCurZakl();
};

class _wndtitle {
 public:
  std::vector<_wndpack> packs;
  int32_t tabGrabX = 0, tabGrabY = 0;

  int getNum() const { return static_cast<int>(packs.size()); }
  // Puts dragged (with its whole pack) into the pack of target; dragged
  // becomes the current tab. Refused (false) for windows that never join packs.
  bool addWndToPack(int target, int dragged);
  void deleteWpack(int index);
  void drawCaption(int pack);
  bool mouseInEmptyShapkaZone(int id) const;
  void drawObvodka();
  void getMessage(unsigned msg);
  // Replaces every pack by the given ones (already checked) and sets the
  // windows' `tabPack`; the non-current tabs are hidden.
  void setPacks(std::vector<_wndpack> loaded);
  // The tab-pack section of the window placement file.
  void appendTo(std::vector<uint8_t>& out) const;
};

extern _wndtitle wtit;

// Windows that never join a pack: 15, 16, 18, 70 and the popups.
bool wndMayJoinPack(int id);
// Checks the tab-pack section starting at bytes[at]: counts against the
// bytes left, ids against the 80 windows. A window listed twice, or in an
// earlier pack, is dropped from the later place; a current index outside
// its pack becomes 0; packs left with fewer than two tabs are dropped.
// False (out untouched) when the section is cut short or names a window
// that does not exist.
bool parseTabPacks(const std::vector<uint8_t>& bytes, size_t at, std::vector<_wndpack>& out);
