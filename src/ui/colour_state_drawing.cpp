// The painting colours' small drawings: the colour tracks of the colour
// sliders and the swatch beside the pointer while a colour is picked.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/window_scale.h"

namespace {

// The hue stops just below 360, so the far end of a hue track does not depend on how the
// conversion treats a full turn.
_rgbaf hsv(float h, float s, float v) {
  _rgba c{0, 0, 0, 255};
  HSV2RGB(c, _hsb{std::clamp(h, 0.0f, 359.999f), std::clamp(s, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)});
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

// A LAB colour can lie outside what RGB can show, hence the clamp on the converted components.
_rgbaf screenOfMain() {
  if (currentDocLab()) {
    _rgbaf o;
    _mlab::LAB2RGB(maincolor, &o);
    return {std::clamp(o.r, 0.0f, 1.0f), std::clamp(o.g, 0.0f, 1.0f), std::clamp(o.b, 0.0f, 1.0f), 1};
  }
  return {maincolor.r / 255, maincolor.g / 255, maincolor.b / 255, 1};
}

}  // namespace

// Replaces one component and leaves the others as they are: with a main colour of 255, 0, 0,
// slider 167 at f 0.5 gives 1, 0.5, 0. out is written only when the result is true.
bool colourTrackColour(int slider, float f, _rgbaf* out) {
  f = std::clamp(f, 0.0f, 1.0f);
  switch (slider) {
    case 166:
    case 167:
    case 168: {
      _rgbaf c = screenOfMain();
      (slider == 166 ? c.r : slider == 167 ? c.g : c.b) = f;
      *out = c;
      return true;
    }
    case 169:
    case 170:
    case 171: {
      const _colorpicker* p = colourPickerOf(4);
      // Without a picker the tracks are based on hue 0 at full saturation and brightness.
      const float h = p ? p->hue : 0, s = p ? p->sat : 1, v = p ? p->val : 1;
      *out = slider == 169 ? hsv(360 * f, s, v) : slider == 170 ? hsv(h, f, v) : hsv(h, s, f);
      return true;
    }
    case 226:
    case 227:
    case 228: {
      _rgbaf lab = maincolor;
      // An RGB main colour is converted first, so that the component to vary exists; f 0.5 then
      // sets it to 127.5.
      if (!currentDocLab()) _mlab::RGB2LAB(maincolor, &lab);
      (slider == 226 ? lab.r : slider == 227 ? lab.g : lab.b) = 255 * f;
      _rgbaf o;
      _mlab::LAB2RGB(lab, &o);
      *out = {std::clamp(o.r, 0.0f, 1.0f), std::clamp(o.g, 0.0f, 1.0f), std::clamp(o.b, 0.0f, 1.0f), 1};
      return true;
    }
    default:
      return false;
  }
}

void drawForColorPickerPolzuns(float x, float y, float width, float height, int slider) {
  _rgbaf probe;
  // The probe call only tests the id, so an unknown slider leaves before any GL state is touched.
  if (notRealDrawFl || !colourTrackColour(slider, 0, &probe)) return;
  const float S = Scale(irf ? irf->currentWnd : -1);
  const float x0 = std::trunc(x * S), y0 = std::trunc(y * S), y1 = std::trunc((y + height) * S);
  // At least one column is drawn. A width of 100 at scale 1.5 gives 150 columns, where column 0
  // has f 0 and column 149 has f 1.
  const int n = std::max(1, int(width * S));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Alpha writes are masked off so the target's alpha survives. The mask is GL state that outlasts
  // this call, so it is opened again after glEnd.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glBegin(GL_QUADS);
  for (int i = 0; i < n; ++i) {
    _rgbaf c;
    colourTrackColour(slider, n > 1 ? float(i) / float(n - 1) : 0, &c);
    glColor4f(c.r, c.g, c.b, 1);
    glVertex2f(x0 + float(i), y0);
    glVertex2f(x0 + float(i + 1), y0);
    glVertex2f(x0 + float(i + 1), y1);
    glVertex2f(x0 + float(i), y1);
  }
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The mixing palette counts as picking only when it is both modal and in its pick state; the
// remaining conditions apply to either source.
bool pickBarShown(const _pickbarstate& s) {
  const bool picking = s.eyedropper || (s.mixerModal && s.mixerPicks);
  return picking && s.pressed && s.option && !s.brushSuppresses;
}

_rgbaf pickBarColour(bool mixerModal) {
  const _rgbaf& c = colourState.pickSecond ? secondcolor : maincolor;
  if (currentDocLab() && !mixerModal) {
    _rgbaf o;
    _mlab::LAB2RGB_table(c, &o);
    // Alpha is set by hand so that the result is opaque whatever the table conversion leaves
    // there.
    o.a = 1;
    return o;
  }
  return {c.r / 255, c.g / 255, c.b / 255, 1};
}

void drawPickBar(const _pickbarstate& s) {
  if (!pickBarShown(s)) return;
  const float side = 25 * (irf ? irf->uiScale : 1);
  const _rgbaf c = pickBarColour(s.mixerModal);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // With the pointer at 200, 300 and scale 1 the square runs from 225 to 250 across and from 255
  // to 280 down, which ends 20 above the pointer at any scale.
  const float x = float(mousex) + 25, y = float(mousey) - 20 - side;
  glColor4f(c.r, c.g, c.b, 1);
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + side, y);
  glVertex2f(x + side, y + side);
  glVertex2f(x, y + side);
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
