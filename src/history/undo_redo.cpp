// Undo and redo: one user step back or forward, with the records that one
// command wrote together, and the panels that show layer state redrawn.
//
// Contents: one-layer kinds | undo (dispatch, links, redraw)
#include <algorithm>

#include "document/document.h"
#include "document/image_geometry.h"
#include "document/layer.h"
#include "files/background_save.h"
#include "foundation/trycatch.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace undoint;
using namespace ctrlzlink;

// ---- One-layer kinds -------------------------------------------------------

void _ctrlz::restoreOneLayerKind(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer)) return;
  const _ctrlzbuf& b = bufs[step];
  _layer& l = d->layers[d->currentLayer];
  switch (b.kind) {
    case kUndoPixels:
      // (Nothing saves in the background yet; once something does, this
      // waits until it has let go of the current layer.)
      removeBuf(step, back);
      if (b.v[7] == invertedMask) l.maskBlack = l.maskBlack ? 0 : 1;
      break;
    case kUndoMergeDown:
      // The merge showed a hidden target: undo hides it again.
      if (back) {
        if (b.v[5] == 1) l.visible = 0;
        removeBuf(step, back);
        if (b.v[6] == 1) l.opacity = b.opacity;
        if (b.v[0] == 1) l.isText = 1;
      } else {
        if (b.v[0] == 1) l.isText = 0;
        removeBuf(step, back);
        if (b.v[6] == 1) l.opacity = 1.0f;
        if (b.v[5] == 1) l.visible = 1;
      }
      refreshThumbnail(l);
      break;
    case kUndoBundleMerge:
      removeBuf(step, back);
      if (b.v[6] == 1) l.opacity = back ? b.opacity : 1.0f;
      // A hidden lowest layer received the merge and was shown.
      if (b.v[5] == 1) l.visible = back ? 0 : 1;
      break;
    case kUndoDropDown:
      if (b.v[2] == 1) {
        // The lower layer's record: its copies belong to the layer below
        // the current one (below a mask, to the mask's owner).
        const int current = d->currentLayer;
        int below = d->findId(l.arrange - 1);
        if (below != kNoLayer && d->layers[below].isMask) below = d->findId(l.arrange - 2);
        if (below != kNoLayer && openLayer(*d, below)) {
          d->currentLayer = below;
          removeBuf(step, back);
          refreshThumbnail(d->layers[below]);
          d->currentLayer = current;
        }
        if (!back) d->rebuildRenderData_split0_puts();
      } else {
        removeBuf(step, back);
        if (back) d->rebuildRenderData_split0_puts();
      }
      break;
    default:
      break;
  }
}

// ---- Undo ------------------------------------------------------------------

void _ctrlz::epilogue() {
  _DOCUMENT* d = document();
  for (int id : {9, 8, 37, 18}) markWndDirty(id);
  if (d && openLayer(*d, d->currentLayer)) d->layers[d->currentLayer].makePreviewTexture(false);
}

void _ctrlz::undo(int step, bool back) {
  _DOCUMENT* d = document();
  if (!bufs || !d || !d->layers) return;
  if (d->canvas.strokeActive.load()) return;
  if (step < oldest || step < 0 || step >= recordCount) return;
  if (back && step >= pos) return;
  if (!back && step > top) return;
  _trail trail("ctrlz::undo");

  // A structural step waits for a background save of this document; a pixel
  // step waits only while the saver writes the layer it restores.
  mthr.saver.waitForUndo(step, d->docIndex);
  const _layeredit editing;
  const _ctrlzbuf& b = bufs[step];
  const int kind = b.kind;
  bool consumed = false;  // the text step already undid the record before it

  switch (kind) {
    case kUndoPixels:
    case kUndoMergeDown:
    case kUndoBundleMerge:
    case kUndoDropDown:
      restoreOneLayerKind(step, back);
      break;
    case kUndoSelection:
      restoreSelection(step, back);
      break;
    case kUndoLift:
    case kUndoTransform:
    case kUndoBundlePixels:
    case kUndoColourCorrection:
      removeBufBundle(step, back);
      // The transform widened the bundle by the layers' masks.
      if (((kind == kUndoLift && back) || (kind == kUndoTransform && !back)) && b.v[2] == 1) resetBundle(*d);
      if (kind == kUndoColourCorrection && b.v[4] == 1) {
        resetBundle(*d);
        d->remakeUnderlayerInstant();
      }
      break;
    case kUndoBundleStructure:
      removeLayersBundleBuf(step, back);
      if (b.v[6] == resetAfter19 || (!back && b.v[1] < b.v[3])) resetBundle(*d);
      break;
    case kUndoDocSettings:
      change_DocSet(step, back);
      break;
    case kUndoBundleParams:
      removeLayersBundleParams(step, back);
      break;
    case kUndoText:
      consumed = textDo(step, back);
      break;
    case kUndoTextStyle:
      removeBufBundle_text(step, back);
      break;
    case kUndoTextRasterise:
      removeBufBundle_text_rasterize(step, back);
      resetBundle(*d);
      break;
    case kUndoQuickMaskEnter:
      enterToQmask_und(step, back);
      break;
    case kUndoQuickMaskLeave:
      exitFromQmask_und(step, back);
      break;
    case kUndoCanvasSize:
    case kUndoImageSize:
    case kUndoBundleFlip:
    case kUndoImageRotate:
    case kUndoCrop:
      // The whole-image operations restore their own kinds.
      restoreImageStep(*d, step, back);
      break;
    default:
      // The remaining structure kinds; an unknown kind only moves the
      // position.
      if (validStepKind(kind)) restoreStructure(step, back);
      break;
  }
  if (consumed) return;

  pos = back ? step : step + 1;

  // Records written together by one command go back and forth together.
  // A nested call does its own checks (a neighbour already freed is
  // skipped), links and redraw; the position ends past every record done.
  auto undoBefore = [this](int target) {
    while (pos > target && pos - 1 >= oldest) {
      const int before = pos;
      undo(pos - 1, true);
      if (pos == before) break;
    }
  };
  auto redoAfter = [this](int target) {
    while (pos <= target && pos <= top) {
      const int before = pos;
      undo(pos, false);
      if (pos == before) break;
    }
  };
  const _ctrlzbuf* prev = step >= 1 ? &bufs[step - 1] : nullptr;
  const _ctrlzbuf* next = step + 1 < recordCount ? &bufs[step + 1] : nullptr;
  if (back) {
    switch (kind) {
      case kUndoLayerMove:
        if (prev && ((prev->kind == kUndoLayerNew && prev->v[6] == newLayerMoved) ||
                     (prev->kind == kUndoBundleStructure && prev->v[4] == withMove)))
          undoBefore(step - 1);
        break;
      case kUndoLayerDelete:
      case kUndoBundleMerge:
        if (b.v[4] == withPrevious) undoBefore(step - 1);
        break;
      case kUndoMergeDown:
      case kUndoTransform:
      case kUndoQuickMaskEnter:
        undoBefore(step - 1);
        break;
      case kUndoSelection:
        // A link to the record before needs only that record: a selection
        // step at index 1 still takes its partner at 0 with it.
        if (b.v[4] == twoBefore) {
          if (step >= 2) undoBefore(step - 2);
        } else if (prev && (b.v[4] == transform || b.v[4] == cutDeselect ||
                            (prev->kind == kUndoLayerNew && b.v[4] == afterNewLayer) || b.v[6] == both)) {
          undoBefore(step - 1);
        }
        break;
      case kUndoLift:
        // The selection before the lift comes back from the selection
        // record's first span; that record is passed over.
        if (prev && prev->kind == kUndoSelection && prev->v[4] == transform && step - 1 >= oldest) {
          restoreSelection(step - 1, false);
          pos = step - 1;
        }
        break;
      case kUndoBundleMove:
        if (prev && prev->kind == kUndoBundleStructure && prev->v[4] == withMove) undoBefore(step - 1);
        break;
      case kUndoBundleStructure:
        if (b.v[4] == withPrevious19) undoBefore(step - 1);
        break;
      case kUndoDropDown:
        if (b.v[2] == 1) undoBefore(step - 1);
        break;
      case kUndoText:
        // A transformed text goes back with the lift of its frame.
        if (prev && prev->kind == kUndoLift && b.v[4] == afterLift) undoBefore(step - 1);
        break;
      case kUndoQuickMaskLeave:
        if (d->selectionActive) undoBefore(step - 1);
        break;
      default:
        break;
    }
  } else if (next) {
    switch (kind) {
      case kUndoPixels:
        if (next->kind == kUndoSelection && next->v[4] == cutDeselect) redoAfter(step + 1);
        break;
      case kUndoLayerDelete:
        if (next->kind == kUndoMergeDown) redoAfter(step + 1);
        break;
      case kUndoLayerNew:
        if (next->kind == kUndoText || (next->kind == kUndoLayerMove && b.v[6] == newLayerMoved) ||
            (next->kind == kUndoSelection && next->v[4] == afterNewLayer) || b.v[6] == both)
          redoAfter(step + 1);
        break;
      case kUndoSelection:
        if (b.v[4] == twoAfter)
          redoAfter(step + 2);
        else if ((next->kind == kUndoLift && b.v[4] == transform) || b.v[6] == both || b.v[6] == nextRedo)
          redoAfter(step + 1);
        break;
      case kUndoLift:
        if (next->kind == kUndoTransform || (next->kind == kUndoText && next->v[4] == afterLift)) redoAfter(step + 1);
        break;
      case kUndoTransform:
        if (next->v[4] == transform) redoAfter(step + 1);
        break;
      case kUndoBundleStructure:
        if ((next->kind == kUndoBundleMove || next->kind == kUndoLayerMove) && b.v[4] == withMove) redoAfter(step + 1);
        break;
      case kUndoBundleMerge:
        redoAfter(step + 1);
        break;
      case kUndoDropDown:
        if (b.v[2] != 1) redoAfter(step + 1);
        break;
      case kUndoTextRasterise:
        if (b.v[4] == withNextRedo) redoAfter(step + 1);
        break;
      default:
        break;
    }
  }

  epilogue();
}
