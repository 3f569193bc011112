// What each slider parameter number is bound to: reading the bound property,
// writing a new value with its immediate side effects, the lower end, and
// the follow-up work once a change is over. A number that nothing binds
// reads nothing and writes nothing.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundation/key_state.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/timelapse.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/key_ids.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/wnd.h"
#include "stroke/stabiliser_fields.h"

namespace {

// Parameters bound by the panels themselves (the colour correction alone
// binds 27).
struct _hookrow {
  int id;
  _sliderhook hook;
};
_hookrow gHooks[128];
int gHookCount = 0;

constexpr float kPi = 3.14159265358979f;

// The current brush's parameters by slider number.
_property* brushParam(int id) {
  if (!brush) return nullptr;
  _brushsettings& b = *brush;
  switch (id) {
    case 0: return &b.size;
    case 1: return &b.opacity;
    case 2: return &b.blending;
    case 3: return &b.colorAmount;
    case 4: return &b.hale;
    case 5: return &b.spacing;
    case 6: return &b.jitter;
    case 7: return &b.jitterCount;
    case 9: return &b.angle;
    case 10: return &b.angleOffset;
    case 11: return &b.feature;
    case 12: return &b.formPack;
    case 13: return &b.gradientPos;
    case 14: return &b.hueShift;
    case 15: return &b.saturationShift;
    case 16: return &b.brightnessShift;
    case 17: return &b.textureScale;
    case 18: return &b.texture;
    case 19: return &b.squeeze;
    case 20: return &b.squeeze2;
    case 21: return &b.bristleColor;
    case 22: return &b.doubleEffect;
    case 25: return &b.blur;
    case 27: return &b.paperTexture;
    case 30: return &b.bristleSize;
    case 31: return &b.formColor;
    case 35: return &b.hardness;
    default: return nullptr;
  }
}

bool hasLowerEnd(int id) {
  return (id >= 0 && id <= 22) || id == 25 || id == 27 || id == 30 || id == 31;
}

_canvas* currentView() {
  if (!doc || cd < 0 || cd >= kDocumentCount) return nullptr;
  return &doc[cd].canvas;
}

_wnd* optionsWindow() {
  if (!wnd || !irf || irf->optionsOwner < 0 || irf->optionsOwner >= kWindowCount) return nullptr;
  return &wnd[irf->optionsOwner];
}

// Stores v and scales the current value by new / old.
void storeProportional(_property& p, float v) {
  if (p.val > 0) p.val2 *= v / p.val;
  p.val = v;
}

void setInterfaceScale(float v) {
  const float old = irf->uiScale;
  if (std::fabs(v - 100) <= 1) {
    v = 100;
    irf->uiScale = 1;
  } else {
    irf->uiScale = (v - 100) / 400 + 1;
  }
  irf->scalePercent.val = irf->scalePercent.val2 = v;
  if (!wnd) return;
  for (int i = 0; i < kWindowCount; i++) {
    wndSizeMinMax(wnd[i], true);
    wnd[i].dirty = 1;
  }
  if (old > 0 && old != irf->uiScale)
    for (_marg& m : irf->margs) {
      m.w *= irf->uiScale / old;
      m.placeWnds();
    }
}

}  // namespace

void setSliderHook(int id, const _sliderhook& hook) {
  for (int i = 0; i < gHookCount; ++i)
    if (gHooks[i].id == id) {
      gHooks[i].hook = hook;
      return;
    }
  if (gHookCount < int(std::size(gHooks))) gHooks[gHookCount++] = {id, hook};
}

const _sliderhook* sliderHook(int id) {
  for (int i = 0; i < gHookCount; ++i)
    if (gHooks[i].id == id && gHooks[i].hook.read) return &gHooks[i].hook;
  return nullptr;
}

bool readSliderParam(const _polzun& s, _property& out) {
  const int id = s.paramId;
  // The stabiliser options edit the brush's block (in global mode a scratch
  // copy of the global one).
  if (brush && id >= kStabSliderFirst && id <= kStabSliderLast) {
    out = *stabiliserSliderProperty(brush->stab, id);
    return true;
  }
  if (const _sliderhook* h = sliderHook(id)) return h->read(out);
  if (_property* p = brushParam(id)) {
    out = *p;
    return true;
  }
  if (const _property* c = colourSliderValue(id)) {
    out = *c;
    return true;
  }
  switch (id) {
    case 127:
      if (_canvas* c = currentView()) {
        out = {c->angle, c->angle, 0, 360};
        return true;
      }
      return false;
    case 128:
      if (_canvas* c = currentView()) {
        out = {c->scale, c->scale, 0, 32};
        return true;
      }
      return false;
    case 131:
      if (_wnd* w = optionsWindow()) {
        out = {w->opacity, w->opacity, 0, 1};
        return true;
      }
      return false;
    case 159:
      if (!irf) return false;
      out = irf->scalePercent;
      return true;
    case 174:
      if (_wnd* w = optionsWindow()) {
        out = {w->zoom, w->zoom, 0, 1.5f};
        return true;
      }
      return false;
    case 248:
      out = globvideo.quality;
      return true;
    case 249:
      out = globvideo.fps;
      return true;
    case 246:
      out = fastexport.quality;
      out.min = 0, out.max = 10;
      return true;
    default: return false;
  }
}

void writeSliderParam(_polzun& s, float v) {
  const int id = s.paramId;
  if (const _sliderhook* h = sliderHook(id)) {
    if (h->write) h->write(v);
    markWndDirty(s.window);
    return;
  }
  if (isColourSlider(id)) {
    colourSliderChanged(id, v);
    markWndDirty(s.window);
    return;
  }
  if (brush && id >= kStabSliderFirst && id <= kStabSliderLast) {
    stabiliserSliderProperty(brush->stab, id)->val = snapStabiliserValue(id, v);
    brush->savePending = 1;
    return;
  }
  if (_property* p = brushParam(id)) {
    // An edited brush is written with the library's next save (at exit too).
    brush->savePending = 1;
    if (id == 0) {
      if (p->val > 0) brush->sizeChange(v / p->val, false);
    } else if (id == 1) {
      if (p->val > 0) brush->opacityChange(v / p->val);
    } else if (id >= 14 && id <= 16) {
      // Centred: one end moves, Shift mirrors it onto the other.
      const bool mirror = keystate.keys[kKeyShift] != 0;
      if (sliderDragUpperSide) {
        p->val = std::max(0.5f, v);
        if (mirror) p->min = 1 - p->val;
      } else {
        p->min = std::min(0.5f, v);
        if (mirror) p->val = 1 - p->min;
      }
    } else {
      if ((id == 17 || id == 30) && v < 1) v = 1;
      storeProportional(*p, v);
    }
    return;
  }
  switch (id) {
    case 127:
      if (_canvas* c = currentView()) c->rotateCanvasAlf(c->angle * kPi / 180, v * kPi / 180);
      break;
    case 128:
      if (_canvas* c = currentView()) {
        if (v < 0.01f) v = 0.01f;
        if (v > 0.9f && v < 1.2f) v = 1;
        const float old = c->scale;
        if (old > 0) {
          const float cx = WindowWidth / 2.0f, cy = WindowHeight / 2.0f;
          c->posx = cx + (c->posx - cx) * v / old;
          c->posy = cy + (c->posy - cy) * v / old;
        }
        c->scale = v;
      }
      break;
    case 131:
      if (_wnd* w = optionsWindow()) w->opacity = v;
      break;
    case 159:
      if (irf) setInterfaceScale(v);
      break;
    case 248:
      globvideo.quality.val = std::clamp(v, 0.0f, 1.0f);
      break;
    case 249:
      globvideo.fps.val = std::clamp(v, 5.0f, 60.0f);
      break;
    case 174:
      if (_wnd* w = optionsWindow()) {
        w->zoom = std::clamp(v, 0.3f, 1.5f);
        wndSizeMinMax(*w, true);
        w->dirty = 1;
        if (w->dock >= 0 && w->dock < 6) irf->margs[w->dock].placeWnds();
      }
      break;
    case 246:
      fastexport.quality.val = fastexport.quality.val2 = std::clamp(v, 0.0f, 10.0f);
      break;
    default: break;
  }
}

void writeSliderParamMin(_polzun& s, float v) {
  if (!hasLowerEnd(s.paramId)) return;
  if (_property* p = brushParam(s.paramId)) p->min = v;
}

bool sliderParamEndMove(_polzun& s) {
  const int id = s.paramId;
  if (const _sliderhook* h = sliderHook(id)) {
    if (h->end) h->end();
    markWndDirty(s.window);
    return false;
  }
  if (id == 159) {
    if (irf) irf->heldScale = -1;
    markWndDirty(s.window);
  } else if (id == 0 && brush) {
    brush->sizeChange(1, true);
  } else if ((id == 11 || id == 30) && brush && brush->isBristle) {
    brush->genVors();  // the bristle density and size place the bristles
  }
  // A brush setting edited in the brush settings panel or a custom panel
  // shows in the brush's preview stroke once the edit ends.
  const bool brushPanel = s.window == kWndBrush || s.window == kWndCustom1 || s.window == kWndCustom2 ||
                          s.window == kWndCustom3;
  if (brushPanel && brush) brush->makeBrushPreviewBlack(true);
  markWndDirty(s.window);
  return id == 177;
}
