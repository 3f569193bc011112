// The double brush: a hidden partner entry of `brushf` (group -2) linked
// both ways with its main brush, its files in "Dbl/" (and its factory copy
// in "Default/Dbl/") beside the main brush's. The partner paints a stroke
// of its own beside the main brush's or masks it; here it is made, switched,
// entered, checked each turn, reset, saved, loaded, moved and exported.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "brush/brush_settings.h"

// The double-brush byte of a brush: off, on with a partner that paints a
// stroke of its own beside the main brush's, or on with a partner whose
// stroke only writes the mask the main brush's dabs paint through. Files
// written before the partner could mask hold 0 or 1 only.
enum : uint8_t { kDoubleOff = 0, kDoublePainting = 1, kDoubleMasking = 2 };
inline bool partnerPaints(const _brushsettings& b) { return b.doubleOn != kDoubleMasking; }
inline bool partnerMasks(const _brushsettings& b) { return b.doubleOn == kDoubleMasking; }
// Switches between the two partner modes; a brush without double mode has
// no partner to mask with and stays as it is.
inline void setPartnerMasks(_brushsettings& b, bool masks) {
  if (b.doubleOn != kDoubleOff) b.doubleOn = masks ? kDoubleMasking : kDoublePainting;
}
// Switches double mode, keeping the partner mode of a brush already on.
inline void setDoubleMode(_brushsettings& b, bool on) {
  if (!on)
    b.doubleOn = kDoubleOff;
  else if (b.doubleOn == kDoubleOff)
    b.doubleOn = kDoublePainting;
}

class _dblbrush {
 public:
  // Appends a partner for brush i with default settings, links and saves it.
  void makeNewDoubleBrush(int i);
  // Switches double mode of brush i; switching on makes the partner once.
  void toggleDoubleBrush(int i);
  // The selected brush's partner becomes the selected brush, and back.
  void enterToDoubleBrush();
  void backToMainBrush();
  // Each main-loop turn: a broken link of the selected brush switches its
  // double mode off.
  void proverka();
  // Resets brush i's partner to its factory copy; without one the link is
  // repaired or double mode goes off.
  void loadDefaultDoubleBrush(int i);
  void saveDoubleBrush(int i);
  void saveDefaultDoubleBrush(int i);
  void loadDoubleBrush(int i);
  // After the list is loaded: appends and loads the partner of every brush
  // whose "Dbl/" files exist; the others lose double mode.
  void onLoadBrushes();
  void deleteDoubleBrushFiles(int i);
  // The partner files of a brush renamed from relative path oldRel to
  // newRel: "Dbl/" and "Default/Dbl/" sources and targets (full paths);
  // creates the target folders.
  std::vector<std::pair<std::wstring, std::wstring>> partnerFileMoves(const std::wstring& oldRel,
                                                                      const std::wstring& newRel);
  // Moves brush i's partner files from oldRel to newRel; nothing without a
  // partner, and the sources are kept when a copy fails.
  bool swapDoubleBrush(const std::wstring& oldRel, const std::wstring& newRel, int i);
  // Package elements 31 to 34 of brush i's partner and its forms and
  // textures; nothing without a partner.
  void exportSingleBrush_Double(int i, FILE* f);
};

extern _dblbrush dblb;
