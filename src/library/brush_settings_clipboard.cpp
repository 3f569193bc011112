// The undo copy taken before the current brush is reset to its factory
// copy, and the settings clipboard that carries every setting of one brush
// (and of its double-brush partner) onto another.
//
// Both copy what a preset record stores (`_brushtool::copyBrush`): the
// brush's place, name, hot key, presets and colour label stay its own. A
// brush whose settings change here is written with the library's next save.
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/image_scaling.h"
#include "brush/painting_engine.h"
#include "library/background_loader.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "ui/redraw.h"

namespace {

bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// Brush i is a main brush with a partner of its own.
bool hasPartner(int i) {
  return validEntry(i) && validEntry(brushf[size_t(i)].partner) && brushf[size_t(i)].partner != i &&
         brushf[size_t(i)].mainBrush == -1;
}

// Rebuilds what depends on the settings of brush i once they were
// replaced: its falloff and its preview, made with it as the painting
// brush; a partner's by the partner's engine, its texture prepared first
// at its own scale.
void settingsReplaced(int i, bool partner) {
  _brush& b = brushf[size_t(i)];
  b.savePending = 1;
  const _lentengine lent(partner ? 1 : cm, &b);
  if (partner && b.textureOn) scaleTexture(int(b.textureScale.val), b.textureIndex);
  b.makeCircleFade();
  b.makeBrushPreviewBlack(partner);
}

}  // namespace

void _brushtool::onLoadDefaultBrush_forUndo() {
  if (!validEntry(currentBrush)) return;
  copyBrush(&brushf[size_t(currentBrush)], &undoMain);
  if (hasPartner(currentBrush))
    copyBrush(&brushf[size_t(brushf[size_t(currentBrush)].partner)], &undoPartner);
  undoBrush = currentBrush;
}

bool _brushtool::undoDefaultAvailable() const { return undoBrush != -1 && undoBrush == currentBrush; }

void _brushtool::doUndoDefaultBrush() {
  if (!undoDefaultAvailable() || !validEntry(currentBrush)) return;
  const int c = currentBrush;
  copyBrush(&undoMain, &brushf[size_t(c)]);
  if (hasPartner(c)) {
    const int p = brushf[size_t(c)].partner;
    copyBrush(&undoPartner, &brushf[size_t(p)]);
    settingsReplaced(p, true);
  }
  selectCurrentBrush(c);
  settingsReplaced(c, false);
  markWndDirty(0);
}

void _brushtool::copyBrushSettingsToBuffer() {
  if (!validEntry(currentBrush)) return;
  clipFull = 1;
  copyBrush(&brushf[size_t(currentBrush)], &clipMain);
  if (hasPartner(currentBrush)) {
    clipPartnerIndex = brushf[size_t(currentBrush)].partner;
    copyBrush(&brushf[size_t(clipPartnerIndex)], &clipPartner);
  } else {
    clipPartnerIndex = -1;
  }
}

void _brushtool::pasteBrushSettingsFromBuffer() {
  if (!clipFull || !validEntry(currentBrush)) return;
  const int c = currentBrush;
  copyBrush(&clipMain, &brushf[size_t(c)]);
  // The partner's settings go along, onto a partner made for them when the
  // brush has none; a partner itself takes only the main settings.
  if (clipPartnerIndex != -1 && brushf[size_t(c)].mainBrush == -1) {
    if (!hasPartner(c)) {
      bgloader.waitForLoadBrforms();
      bgloader.waitForLoadTextures();
      dblb.makeNewDoubleBrush(c);
      if (hasPartner(c)) brushf[size_t(c)].partnerCopy = brushf[size_t(c)].partner;
    }
    if (hasPartner(c)) {
      const int p = brushf[size_t(c)].partner;
      copyBrush(&clipPartner, &brushf[size_t(p)]);
      settingsReplaced(p, true);
    }
  }
  selectCurrentBrush(c);
  settingsReplaced(c, false);
  markWndDirty(0);
}
