// Hue and saturation of the current layer with a live preview. Opening saves
// every tile of the area twice, exactly and converted to hue, saturation and
// brightness bytes; every recomputation maps the saved bytes through three
// 256-entry tables and back to colour, so the sliders never compound.
#pragma once
#include <array>
#include <cstdint>

#include "brush/curves.h"
#include "filters/adjust_frame.h"
#include "filters/tile_copies.h"
#include "foundation/types.h"

class _ctrlu : public _adjustframe {
 public:
  // Sliders 0..200, 100 neutral: value in `val`.
  _property hue, sat, bri, sats, satm, sath, extra;
  // Curves 0, 1, 2 weight sats, satm and sath.
  _graphminibase curves[3];
  bool shaped = false;  // init has run
  std::array<uint8_t, 256> huetable{}, sattable{};
  std::array<int32_t, 256> britable{};
  _tilecopies hsbtiles;
  // Integer parts of the values the preview was last computed with; set on
  // the first recomputation of the program's life.
  int32_t last[6] = {};
  bool haveLast = false;
  // The values the layer's pixels now show (all 100 at opening: the
  // unchanged layer).
  int32_t applied[6] = {100, 100, 100, 100, 100, 100};

  _ctrlu();
  void init();
  // Opens the adjustment on the current layer; false when refused. With
  // background set, the live-preview thread starts recomputing.
  bool start(bool background = true);
  // Recomputes tables and preview when a slider's integer part changed (or
  // always with force).
  void Set(bool force);
  void Cancel();
  void finish();
  // A recorded step: bri, hue, sat, extra, sath, satm, sats.
  void replay(const float values[7]);

  // The tables for the current slider values.
  void buildTables();
  // Workers of the whole-layer and the selection variant (k -1: all).
  static void Set_coreTHREAD(int k);
  static void SetSelected_coreTHREAD(int k);

 private:
  void SetSelected();
  void currentValues(int32_t out[6]) const;
  void release() override;
};

// Hue, saturation and brightness bytes of an RGB colour: hue 0..254 in 255
// steps around the circle (42.5 a sixth), saturation and brightness 0..255.
void rgbToHsbBytes(int r, int g, int b, uint8_t* out);
