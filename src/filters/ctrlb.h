// Colour balance with brightness, contrast and tone of the current layer,
// with a live preview. Three tables of 256 offsets, one per pixel byte, are
// built from temporary curves and added to the unadjusted bytes of the
// saved tiles.
#pragma once
#include <array>
#include <cstdint>

#include "filters/adjust_frame.h"
#include "foundation/types.h"

class _ctrlb : public _adjustframe {
 public:
  uint8_t linked = 1;  // the three channels' balance is read relative to each other
  int32_t range = 1;   // the tonal range the dialog shows
  // Sliders 0..200, 100 neutral.
  _property r0, r1, r2, g0, g1, g2, b0, b1, b2;
  _property brightness, contrast, shadows, midtones, highlights;
  uint8_t changed = 0;  // recompute although no slider moved (linked toggled)
  std::array<float, 256> tables[3] = {};  // offsets of bytes 0, 1, 2
  int32_t last[14] = {};
  bool haveLast = false;
  int32_t applied[14] = {};
  bool lab = false;  // the document's colour mode at the last recomputation

  _ctrlb();
  void init();
  bool start(bool background = true);
  void Set(bool force);
  void Cancel() { cancelFrame(); }
  void finish();
  // A recorded step: b0, b1, b2, g0, g1, g2, r0, r1, r2, brightness,
  // contrast, highlights, midtones, shadows.
  void replay(const float values[14]);

  // The tables for the current values; isLab as for a LAB document.
  void buildTables(bool isLab);
  void calculate_RGB_Brightness();
  void calculate_RGB_Contrast();
  void calculate_RGB_Shadows();
  void calculate_RGB_Midtones();
  void calculate_RGB_Highlights();
  void calculate_RGB_rgbPolzuns();

  static void Set_coreTHREAD(int k);
  static void SetSelected_coreTHREAD(int k);

 private:
  _property* sliders[14];  // in the script's order
  void currentValues(int32_t out[14]) const;
};
