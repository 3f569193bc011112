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

using namespace undoint;
using namespace ctrlzlink;

// ---- One-layer kinds -------------------------------------------------------

void _ctrlz::restoreOneLayerKind(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer)) return;
  const _ctrlzbuf& b = bufs[step];
  _layer& l = d->layers[d->currentLayer];
  switch (b.kind) {
    case 0:
      // (Nothing saves in the background yet; once something does, this
      // waits until it has let go of the current layer.)
      removeBuf(step, back);
      if (b.v[7] == invertedMask) l.maskBlack = l.maskBlack ? 0 : 1;
      break;
    case 7:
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
    case 20:
      removeBuf(step, back);
      if (b.v[6] == 1) l.opacity = back ? b.opacity : 1.0f;
      // A hidden lowest layer received the merge and was shown.
      if (b.v[5] == 1) l.visible = back ? 0 : 1;
      break;
    case 23:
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
  const uint8_t copying = shad.copyEnable;
  shad.copyEnable = 0;
  for (int id : {9, 8, 37, 18}) markWindow(id);
  if (d && openLayer(*d, d->currentLayer)) d->layers[d->currentLayer].makePreviewTexture();
  shad.copyEnable = copying;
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
    case 0:
    case 7:
    case 20:
    case 23:
      restoreOneLayerKind(step, back);
      break;
    case 11:
      restoreSelection(step, back);
      break;
    case 12:
    case 13:
    case 18:
    case 22:
      removeBufBundle(step, back);
      // The transform widened the bundle by the layers' masks.
      if (((kind == 12 && back) || (kind == 13 && !back)) && b.v[2] == 1) resetBundle(*d);
      if (kind == 22 && b.v[4] == 1) {
        resetBundle(*d);
        d->remakeUnderlayerInstant();
      }
      break;
    case 19:
      removeLayersBundleBuf(step, back);
      if (b.v[6] == resetAfter19 || (!back && b.v[1] < b.v[3])) resetBundle(*d);
      break;
    case 24:
      change_DocSet(step, back);
      break;
    case 25:
      removeLayersBundleParams(step, back);
      break;
    case 26:
      consumed = textDo(step, back);
      break;
    case 27:
      removeBufBundle_text(step, back);
      break;
    case 28:
      removeBufBundle_text_rasterize(step, back);
      resetBundle(*d);
      break;
    case 31:
      enterToQmask_und(step, back);
      break;
    case 32:
      exitFromQmask_und(step, back);
      break;
    case 15:
    case 16:
    case 21:
    case 29:
    case 30:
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
      case 2:
        if (prev && ((prev->kind == 5 && prev->v[6] == newLayerMoved) ||
                     (prev->kind == 19 && prev->v[4] == withMove)))
          undoBefore(step - 1);
        break;
      case 4:
      case 20:
        if (b.v[4] == withPrevious) undoBefore(step - 1);
        break;
      case 7:
      case 13:
      case 31:
        undoBefore(step - 1);
        break;
      case 11:
        // A link to the record before needs only that record: a selection
        // step at index 1 still takes its partner at 0 with it.
        if (b.v[4] == twoBefore) {
          if (step >= 2) undoBefore(step - 2);
        } else if (prev && (b.v[4] == transform || b.v[4] == cutDeselect ||
                            (prev->kind == 5 && b.v[4] == afterNewLayer) || b.v[6] == both)) {
          undoBefore(step - 1);
        }
        break;
      case 12:
        // The selection before the lift comes back from the selection
        // record's first span; that record is passed over.
        if (prev && prev->kind == 11 && prev->v[4] == transform && step - 1 >= oldest) {
          restoreSelection(step - 1, false);
          pos = step - 1;
        }
        break;
      case 17:
        if (prev && prev->kind == 19 && prev->v[4] == withMove) undoBefore(step - 1);
        break;
      case 19:
        if (b.v[4] == withPrevious19) undoBefore(step - 1);
        break;
      case 23:
        if (b.v[2] == 1) undoBefore(step - 1);
        break;
      case 26:
        // A transformed text goes back with the lift of its frame.
        if (prev && prev->kind == 12 && b.v[4] == afterLift) undoBefore(step - 1);
        break;
      case 32:
        if (d->selectionActive) undoBefore(step - 1);
        break;
      default:
        break;
    }
  } else if (next) {
    switch (kind) {
      case 0:
        if (next->kind == 11 && next->v[4] == cutDeselect) redoAfter(step + 1);
        break;
      case 4:
        if (next->kind == 7) redoAfter(step + 1);
        break;
      case 5:
        if (next->kind == 26 || (next->kind == 2 && b.v[6] == newLayerMoved) ||
            (next->kind == 11 && next->v[4] == afterNewLayer) || b.v[6] == both)
          redoAfter(step + 1);
        break;
      case 11:
        if (b.v[4] == twoAfter)
          redoAfter(step + 2);
        else if ((next->kind == 12 && b.v[4] == transform) || b.v[6] == both || b.v[6] == nextRedo)
          redoAfter(step + 1);
        break;
      case 12:
        if (next->kind == 13 || (next->kind == 26 && next->v[4] == afterLift)) redoAfter(step + 1);
        break;
      case 13:
        if (next->v[4] == transform) redoAfter(step + 1);
        break;
      case 19:
        if ((next->kind == 17 || next->kind == 2) && b.v[4] == withMove) redoAfter(step + 1);
        break;
      case 20:
        redoAfter(step + 1);
        break;
      case 23:
        if (b.v[2] != 1) redoAfter(step + 1);
        break;
      case 28:
        if (b.v[4] == withNextRedo) redoAfter(step + 1);
        break;
      default:
        break;
    }
  }

  epilogue();
}
