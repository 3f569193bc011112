#include "document/undo_commands.h"

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"

namespace {

// A change the screen does not show yet is not undone over.
_DOCUMENT* documentToStep() {
  if (!doc) return nullptr;
  _DOCUMENT& d = doc[cd];
  return d.isOpen() && d.needUpload.load() == 0 ? &d : nullptr;
}

}  // namespace

void ctrlz() {
  if (_DOCUMENT* d = documentToStep()) {
    noteChangeOf(_changekind::undone, cd);
    if (!d->rebuildUnder) d->ctrlz.undo(d->ctrlz.pos - 1, true);
  }
}

void ctrly() {
  if (_DOCUMENT* d = documentToStep()) {
    noteChangeOf(_changekind::redone, cd);
    if (!d->rebuildUnder) d->ctrlz.undo(d->ctrlz.pos, false);
  }
}
