// The two colour windows: each holds one colour wheel, lays it out in its
// own size and passes it the pointer.
#include "ui/panels/colour_windows/colour_windows.h"

#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/wnd.h"

namespace {

_colorpicker pickers[2];

}  // namespace

_colorpicker* colourPickerOf(int window) {
  if (window == 4) return &pickers[0];
  if (window == 60) return &pickers[1];
  return nullptr;
}

void createObj_ColorPicker(_wnd& w) {
  _colorpicker* p = colourPickerOf(w.id);
  if (!p) return;
  p->owner = w.id;
  p->swatchX = p->swatchY = 10;
  p->hue = 20, p->sat = 1, p->val = 1;
}

void drawObjects_ColorPicker(_wnd& w) {
  _colorpicker* p = colourPickerOf(w.id);
  if (!w.layoutOnly && !w.popup && w.captionH > 0) w.drawCaption();
  if (p) p->draw();
}

void getMessage_ColorPicker(_wnd& w, unsigned msg) {
  if (!w.popup) w.getMessageStandart(msg);
  _colorpicker* p = colourPickerOf(w.id);
  if (p) p->getMessage(msg);
  if (w.popup && (msg == kMsgCancel || msg == kMsgConfirm)) {
    w.shown = 0;
    if (irf) irf->modalOpen = 0;
    fastColorPickerClosed();
  }
}
