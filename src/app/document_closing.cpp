// Closing documents: one at a time with the question about unsaved work,
// all of them (one every third turn) when the program is asked to close,
// the replacement document when the last one goes, and the duration text
// of the statistics.
#include <cstdio>
#include <string>

#include "app/app_globals.h"
#include "app/documents.h"
#include "app/commands.h"
#include "app/spine.h"
#include "deform/liquify_seam.h"
#include "document/usage_stats.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/new_document.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

_mydialogbox mydialogbox;
_closealldocs closealldocs;
uint8_t replacementRecording = 1;

namespace {

constexpr int kFirstUserDoc = 1, kLastUserDoc = 9;

int openCount() {
  int n = 0;
  for (int i = kFirstUserDoc; i <= kLastUserDoc; ++i) n += doc[i].isOpen() ? 1 : 0;
  return n;
}

void clearReference() {
  if (!irf) return;
  viewset.referenceDoc = -1;
  markWndDirty(37);
}

// A blank document of the default preset in place of the last one closed.
void makeReplacement() {
  clearReference();
  const _canvaspresetslist preset = canvpres.getDefaultList();
  int W = 0, H = 0;
  canvpres.getDefaultWH(W, H);
  if (newDoc(W, H, preset.docName) < 0) return;
  _DOCUMENT& d = doc[cd];
  d.centerCanvas();
  d.dpi = preset.dpi;
  d.modified = 1;
  // Not while closing all documents: the program is about to end.
  if (replacementRecording) d.timelapse.startAutorec();
}

}  // namespace

// ---- Saving for closing ------------------------------------------------------

bool saveDocumentForClosing(int index) {
  if (!doc || index < kFirstUserDoc || index > kLastUserDoc || !doc[index].isOpen()) return false;
  const int saved = cd;
  cd = index;
  _DOCUMENT& d = doc[index];
  cmd::saveAsFile();
  cd = saved;
  return d.modified != 2;
}

// ---- One document --------------------------------------------------------------

void closeDoc(int index, bool ask) {
  _trail trail("closeDoc");
  if (!doc || index < kFirstUserDoc || index > kLastUserDoc || !doc[index].isOpen()) return;
  _DOCUMENT& d = doc[index];
  if (d.modified == 2 && ask) {
    const std::wstring message = std::wstring(loc ? locText(272) : L"Save changes to ") + d.name + L" ?";
    mydialogbox.docIndex = index;
    mydialogbox.Set(message.c_str(), 0, 2);
    return;
  }
  d.timelapse.Stop();
  d.deleteDoc();
  markWndDirty(6);
  markWndDirty(37);
  if (irf && (viewset.referenceDoc == index || viewset.referenceDoc == cd ||
              (viewset.referenceDoc >= 0 && viewset.referenceDoc < kDocumentCount &&
               !doc[viewset.referenceDoc].canvas.textures)))
    clearReference();
  if (index != cd) return;
  int next = -1;
  for (int i = kFirstUserDoc; i <= kLastUserDoc && next < 0; ++i)
    if (doc[i].isOpen()) next = i;
  if (next > 0) {
    cd = next;
    // The closed document has no canvas side left to release.
    changeDoc(-1, next);
    return;
  }
  makeReplacement();
}

// ---- The question ------------------------------------------------------------------

void _mydialogbox::Set(const wchar_t* text, int k, int b) {
  message = text ? text : L"";
  kind = k;
  buttons = b;
  open = 1;
  // The box is modal: its answer comes back before Set returns.
  const int answer = messageBoxYesNoCancel(message.c_str());
  open = 0;
  takeResult(answer);
}

int _mydialogbox::takeResult(int answer) {
  if (kind != 0) return kind;
  if (!doc) return kind;
  if (answer == 0) {
    // Closed only once the file is written: a failed or cancelled save keeps
    // the document open with its changes, and stops a running close-all.
    const bool saved = saveDocumentForClosing(docIndex);
    shad.docInit();
    if (!saved) {
      closealldocs.active = 0;
      return kind;
    }
    answer = 1;
  }
  if (answer == 1) {
    if (openCount() == 1) {
      const bool all = closealldocs.active;
      if (all) replacementRecording = 0;
      closeDoc(docIndex, false);
      replacementRecording = 1;
      if (all) {
        closealldocs.active = 0;
        onWndClose();
      }
    } else {
      closeDoc(docIndex, false);
      replacementRecording = 1;
    }
    return kind;
  }
  closealldocs.active = 0;
  return kind;
}

// ---- All documents -------------------------------------------------------------------

void _closealldocs::start() {
  if (!doc) return;
  // Liquify ends first: its draft is no document to ask about, and the
  // source is asked about and saved with its layers shown again.
  liquifyLeave();
  // (Quick mask is left and a recorded script offered for saving here once
  // they exist.)
  for (int i = kFirstUserDoc; i <= kLastUserDoc; ++i) {
    _DOCUMENT& d = doc[i];
    if (i == cd || !d.isOpen() || d.modified == 2) continue;
    d.timelapse.Stop();
    d.deleteDoc();
    if (viewset.referenceDoc == i) clearReference();
  }
  markWndDirty(6);
  ticks = 0;
  active = 1;
}

void _closealldocs::calculate() {
  if (!active || !doc || mydialogbox.open) return;
  ticks += 1;
  if (ticks < 3) return;
  ticks = 0;
  // The current one may have been closed by the question's answer already.
  if (!doc[cd].isOpen()) return;
  if (openCount() == 1) {
    replacementRecording = 0;
    const bool needsQuestion = doc[cd].modified == 2;
    closeDoc(cd, true);
    replacementRecording = 1;
    // A question ends the program itself once it is answered.
    if (!needsQuestion && active) {
      active = 0;
      onWndClose();
    }
    return;
  }
  closeDoc(cd, true);
  replacementRecording = 1;
}

// ---- Duration text ---------------------------------------------------------------------

std::wstring getWstringFromTimer(double s) { return _globalstat::getWstringFromTimer(s); }
