// Text steps: text layers keep their text as an editable model and show it
// as pixels rendered from it, so their steps keep the model and render the
// layer again when restoring.
#include <algorithm>

#include "document/document.h"
#include "document/layer.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace undoint;

namespace {

// The listed slots of a text record: `ints` starts with their count.
int listedCount(const _ctrlzbuf& b) {
  if (b.ints.empty()) return 0;
  // The count is clamped to the values actually held, so `ints[1 + i]` stays in bounds for each i
  // below it: a stored 5 with three slots behind it gives 3, a negative count 0.
  return std::clamp(b.ints[0], 0, int(b.ints.size()) - 1);
}

void setBundleFromList(_DOCUMENT& d, const _ctrlzbuf& b) {
  const int n = listedCount(b);
  d.bundle.slots.clear();
  for (int i = 0; i < n; ++i)
    if (validSlot(b.ints[1 + i])) d.bundle.slots.push_back(b.ints[1 + i]);
}

bool isTextLayer(const _DOCUMENT& d, int slot) { return openLayer(d, slot) && d.layers[slot].isText; }

}  // namespace

// Called twice around one edit. The first call fills `bufs[pos]` without advancing `pos`; the
// second adds the text after the edit and advances it, so until then the record does not count as
// a step to undo.
void _ctrlz::text(bool first, bool isNew) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer)) return;
  const _mtext& now = d->layers[d->currentLayer].text;
  if (first) {
    if (!standart()) return;
    _ctrlzbuf& b = bufs[pos];
    b.texts.resize(1);
    _mtextbuf& e = b.texts[0];
    e = _mtextbuf();
    e.newText = true;
    if (!isNew) {
      e.before = now;
      e.newText = false;
    }
    b.kind = kUndoText;
    return;  // the edit comes first; the second call completes the record
  }
  if (!bufs) return;
  _ctrlzbuf& b = bufs[pos];
  // Without an open text record at `pos`, the position must not advance.
  if (b.kind != kUndoText || b.texts.size() != 1) return;
  b.texts[0].after = now;
  ++pos;
}

// Returns true when the record before was undone too; `undo` then skips its own position, link and
// redraw work, which the nested call has done.
bool _ctrlz::textDo(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d) return false;
  const _ctrlzbuf& b = bufs[step];
  if (b.texts.empty()) return false;
  const _mtextbuf& e = b.texts[0];
  if (back && e.newText) {
    // A text typed into a new layer goes with the layer's creation.
    pos = step;
    undo(step - 1, true);
    return true;
  }
  restoreText(*d, d->currentLayer, back ? e.before : e.after);
  return false;
}

// Works on the record already counted at `pos - 1`. The call with `before` set must come first,
// because it sizes `texts`.
void _ctrlz::addBufBundle_text(bool before) {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d) return;
  _ctrlzbuf& b = bufs[pos - 1];
  const int n = listedCount(b);
  if (before) {
    int texts = 0;
    for (int i = 0; i < n; ++i) texts += isTextLayer(*d, b.ints[1 + i]) ? 1 : 0;
    b.texts.resize(size_t(texts));
  }
  // `k` advances on text layers alone: with slots 4, 7, 9 and 7 not text, the entries are for 4
  // and 9. Both calls must meet the same text layers for the pairs to match.
  size_t k = 0;
  for (int i = 0; i < n && k < b.texts.size(); ++i) {
    const int slot = b.ints[1 + i];
    if (!isTextLayer(*d, slot)) continue;
    _mtextbuf& e = b.texts[k++];
    e.slot = slot;
    (before ? e.before : e.after) = d->layers[slot].text;
  }
}

void _ctrlz::removeBufBundle_text(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  const _ctrlzbuf& b = bufs[step];
  setBundleFromList(*d, b);
  for (const _mtextbuf& e : b.texts) restoreText(*d, e.slot, back ? e.before : e.after);
  d->refresh();
  markWndDirty(9);
  if (openLayer(*d, d->currentLayer)) shad.copyLayerToTextures(&d->layers[d->currentLayer], -1, 0, 0, 0);
}

void _ctrlz::addBufBundle_textRasterize() {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d) return;
  _ctrlzbuf& b = bufs[pos - 1];
  const int n = listedCount(b);
  // Flags go behind the slots and leave the count alone: {2, 5, 8} becomes {2, 5, 8, 1, 0} if slot
  // 5 is text.
  for (int i = 0; i < n; ++i) b.ints.push_back(isTextLayer(*d, b.ints[1 + i]) ? 1 : 0);
}

void _ctrlz::removeBufBundle_text_rasterize(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  const _ctrlzbuf& b = bufs[step];
  setBundleFromList(*d, b);
  const int n = listedCount(b);
  for (int i = 0; i < n; ++i) {
    const int slot = b.ints[1 + i];
    if (!openLayer(*d, slot)) continue;
    // With n = 2, the second slot's flag is at 1 + 2 + 1 = 4. Redo clears `isText` whatever the
    // flag says.
    const size_t flag = size_t(1 + n + i);
    d->layers[slot].isText = back ? (flag < b.ints.size() ? uint8_t(b.ints[flag]) : 0) : 0;
  }
  markWndDirty(9);
}
