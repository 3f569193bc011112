#include "dialogs/about/about_box.h"

#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

void getMessage_About(_wnd& w, unsigned msg) {
  if (msg != kMsgLeftUp && msg != kMsgCancel) return;
  w.shown = 0;
  irf->modalOpen = 0;
}
