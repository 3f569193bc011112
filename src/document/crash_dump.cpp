// The crash log's state dump and the emergency exit's offer to save.
#include "document/crash_dump.h"

#include <string>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"

void dumpPointerAndTools(_trycatch& t) {
  t.addToStrInt("mousex", int(mousex), true);
  t.addToStrInt("mousey", int(mousey), true);
  t.addToStrInt("WindowWidth", WindowWidth, true);
  t.addToStrInt("WindowHeight", WindowHeight, true);
  t.addToStrInt("CB", currentBrush, true);
  t.addToStrInt("tool", tool, true);
  t.addToStrInt("maintool", maintool, true);
  t.addToStrInt("mbuttondown", wacom && wacom->penDown ? 1 : 0, true);
}

void dumpCurrentBrush(_trycatch& t) {
  if (currentBrush < 0 || currentBrush >= int(brushf.size())) return;
  const _brush& b = brushf[currentBrush];
  t.addToStrInt("brush bristle", b.isBristle, true);
  t.addToStrInt("brush brmode", b.tipKind, true);
  // (The brush's mask flag, "brush mask", follows once the brush has one.)
  t.addToStrInt("brush texture", b.textureOn, true);
}

void dumpCurrentDocument(_trycatch& t) {
  if (!doc || cd < 0 || cd >= kDocumentCount) return;
  _DOCUMENT& d = doc[cd];
  t.addToStrInt("CL", d.currentLayer, true);
  t.addToStrInt("cd", cd, true);
  // (The history's memory size, "ctrlz_size", follows once it keeps one.)
  t.addToStrInt("ctrlz_num", d.ctrlz.pos, true);
  t.addToStrInt("numOflayers", d.layersCount, true);
  t.addToStrInt("docWidth", d.canvas.width, true);
  t.addToStrInt("docHeight", d.canvas.height, true);
  t.addToStrInt("docPutx1", d.canvas.putx1, true);
  t.addToStrInt("docPuty1", d.canvas.puty1, true);
  t.addToStrInt("docPutx2", d.canvas.putx2, true);
  t.addToStrInt("docPuty2", d.canvas.puty2, true);
}

void saveModifiedDocuments() {
  if (!doc) return;
  for (int j = 1; j <= 9; j++) {
    try {
      _DOCUMENT& d = doc[j];
      if (!d.isOpen() || d.modified != 2) continue;
      std::wstring question = L"Save " + d.name + L" ?";
      if (MessageBoxW(0, question.c_str(), L"save", 1) != 1) continue;
      int previous = cd;
      cd = j;
      std::wstring written;
      _rescue result = _rescue::failed;
      try {
        if (mtryslots.saveAsFile) result = mtryslots.saveAsFile(written);
      } catch (...) {
        cd = previous;
        throw;
      }
      cd = previous;
      // A Yes never ends in silence: the user learns where the work went, or
      // that it went nowhere, before the program ends.
      if (result == _rescue::failed) MessageBoxW(0, L"Failed to save this file", L"Error", 0);
      if (result == _rescue::elsewhere) MessageBoxW(0, (L"Saved to " + written).c_str(), L"save", 0);
    } catch (...) {
      MessageBoxW(0, L"Failed to save this file", L"Error", 0);
    }
  }
}

