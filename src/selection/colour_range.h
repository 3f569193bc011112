// Colour range: selects pixels by their hue, saturation and brightness
// against up to ten sample colours, each channel with its own tolerance
// above and below the sample and a soft falloff beyond it. A 512 x 512
// preview of the weights is kept live for the dialog, which uploads and
// draws `previewRGBA` itself.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _DOCUMENT;

class _colorrange {
 public:
  std::vector<uint8_t> sourceRGBA;  // previewSize^2 x 4
  std::vector<_hsb> sourceHSB;
  std::vector<uint8_t> previewRGBA;
  bool active = false;
  bool newDrag = true, dragUpper = true;
  bool invertWeights = false, addSamples = false;
  int combineMode = 0;  // 0 replace, 1 add, 2 subtract
  std::vector<_hsb> samples;  // at most kMaxSamples
  bool fromLayer = true;      // the current layer, else the composite
  int previewSize = 512;
  _property softness{0.8f, 1, 0, 1};
  // Double-handled: `val` the upper handle (0.5..1), `min` the lower (0..0.5).
  _property hueRange{0.6f, 1, 0.4f, 1}, satRange{0.7f, 1, 0.3f, 1}, briRange{0.7f, 1, 0.3f, 1};
  float tolUp[3] = {}, tolDown[3] = {}, fallUp[3] = {}, fallDown[3] = {};

  static constexpr int kMaxSamples = 10;

  // Opens with the main colour as the only sample.
  void start(_rgba mainColour);
  // A range slider moved to value.
  void setPolzunParam(float value, _property& p);
  // The pen or button is up: the next slider change starts a drag.
  void endDrag() { newDrag = true; }
  // Adds (with add, while there is room) or replaces the samples.
  void pickCvet(_rgba colour, bool add);
  void makeData();
  void calculate();
  void calculateMinsSpads();
  int cnum() const { return int(samples.size()); }
  // Makes the selection and closes.
  void confirm();
  void cancel();

  // The weight of a colour against the samples, 0..1, inverted when asked.
  float weightOf(const _hsb& c) const;
  // The colour of a sample or canvas pixel as compared.
  _hsb hsbOf(_rgba c) const;
  // The colour of canvas pixel (x, y) as colour range reads it; alpha 0
  // means weight 0 outright.
  _rgba sourceAt(const _DOCUMENT& d, int x, int y) const;

 private:
  bool lab = false;  // the document's colour mode when opened
};

extern _colorrange crange;
