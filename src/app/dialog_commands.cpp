// The keyboard's ties to the dialogs and to the text being typed.
#include "app/app_globals.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/size_dialogs/size_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// Tab over the new-document, image size or canvas size window while none of
// its fields takes text: typing starts in its resolution field, the whole
// text selected. Between the fields Tab is the edit field's own.
bool cmd::tabForFileNew() {
  if (tool == kToolEditField || !irf || !wnd) return false;
  const int id = irf->activeWnd;
  int field = -1;
  if (id == kWndFileNew) field = kFileNewResolutionField;
  else if (id == kWndImageresize || id == kWndCanvasresize) field = kSizeResolutionField;
  if (field < 0 || !wnd[id].shown || wnd[id].edits.size() <= size_t(field)) return false;
  wnd[id].edits[size_t(field)].startInput();
  wnd[id].dirty = 1;
  // The key is spent: its character, which reaches the field next, must not
  // move the typing on to the following field.
  keyb.keys[kKeyTab] = 0;
  return true;
}

bool cmd::textEditing() {
  if (!doc || cd < 0) return false;
  const _DOCUMENT& d = doc[cd];
  return d.layers && d.currentLayer >= 0 && d.layers[d.currentLayer].isText &&
         d.layers[d.currentLayer].text.editing;
}
