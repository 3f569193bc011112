// Typing a number into a panel's slider: the window's value editor.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/key_state.h"
#include "foundation/key_ids.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {

constexpr int kValueEditor = -55;

_polzun* ownerSlider(int owner, int param, bool fallBackToFirst) {
  if (!wnd || owner < 0 || owner >= kWindowCount) return nullptr;
  auto& list = wnd[owner].polzuns;
  for (_polzun& s : list)
    if (s.paramId == param) return &s;
  return fallBackToFirst && !list.empty() ? &list.front() : nullptr;
}

}  // namespace

_editpolz::_editpolz() {
  numeric = 1;
  index = kValueEditor;
  labelX = 10;
  param = -1;
}

void _editpolz::start(int p) {
  _polzun* s = ownerSlider(owner, p, true);
  if (!s || !irf) return;
  param = s->paramId;
  x = float(s->valueLeft), y = float(s->valueTop);
  w = float(s->valueRight - s->valueLeft), h = float(s->valueBottom - s->valueTop);
  integer = s->integerOnly;
  s->calculateParam();
  if (s->offset > 0 || s->bipolar) {
    text.clear();
  } else {
    const float v = s->prop.max <= 1 ? s->prop.val * 100 : s->prop.val;
    std::unique_ptr<wchar_t[]> t(floatToChar(v, s->integerOnly != 0));
    text = t.get();
  }
  savedText = text;
  tool = kToolEditField;
  irf->dragIndex = kValueEditor;
  irf->pointerCaptured = 1;
  selStart = 0;
  selEnd = caret = static_cast<int>(text.size());
  anchor = getPosByCoords();
  scroll = 0;
  wnd[owner].dirty = 1;
}

void _editpolz::confirmValue() {
  if (!irf) return;
  // Out of sight until the next start, so that no other window's editor
  // shows while one takes text.
  y = -10000;
  irf->pointerCaptured = 0;
  irf->dragIndex = -1;
  tool = kToolInterface;
  if (wnd && owner >= 0 && owner < kWindowCount) wnd[owner].dirty = 1;
  // Escape keeps the value as it was.
  if (keystate.keys[kKeyEsc]) {
    text = savedText;
    return;
  }
  if (text.empty()) return;
  float t = wstringToFloat(text);
  if (!std::isfinite(t)) return;
  if (integer) t = std::trunc(t);
  if (wnd) wnd[56].dirty = 0;
  _polzun* s = ownerSlider(owner, param, false);
  if (!s) return;
  s->calculateParam();
  const float upper = s->prop.max;
  float v = (upper <= 1 ? t / 100 : t) + s->offset;
  v = std::clamp(v, 0.000001f, std::max(upper, 0.000001f));
  s->setParam(v);
  s->calculateParam();
  s->onEndMove();
}

void _editpolz::drawactive() {
  if (irf && irf->dragIndex == kValueEditor && tool == kToolEditField) draw();
}
