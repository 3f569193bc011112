/*
 * Runs one save at a time on a detached thread and brings its outcome back to the main thread
 * through atomic flags. start records the job, raises busy and launches a body that calls the
 * format's writer and ends in finish; poll later takes the result once, then reports a failure or
 * clears the document's changed mark. Until then docIndex, layerIndex and renderDataInUse tell
 * what the writer still reads, and the waits sleep on them. Layer edits and the writer keep apart
 * per slot through beginLayerEdit and enterLayer; the layer current at the start is also copied
 * for tileForWriter.
 */
#include "files/background_save.h"

#include <cstring>
#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

namespace {

constexpr int kPollMicroseconds = 100;

// Null also for an index of -1, which docIndex holds once the writer has let the document go, so
// callers test just the pointer.
_DOCUMENT* openDocument(int index) {
  if (!doc || index < 0 || index >= kDocumentCount || !doc[index].isOpen()) return nullptr;
  return &doc[index];
}

std::wstring savingCaption() { return loc ? std::wstring(locText(621)) : std::wstring(); }

// The emergency exit waits for a running save to finish its file.
const bool exitWaitsForSaving =
    (mtryslots.waitForSaving = [] { mthr.saver.waitForFileSaving_withHDD(); }, true);

}  // namespace

// ---- Starting a save --------------------------------------------------------

bool _savepsdthread::start(const std::wstring& path, int32_t format, bool isAutosave) {
  _DOCUMENT* d = openDocument(cd);
  if (!d) return false;
  savePath = path;
  saveFormat = format;
  saveDoc = cd;
  autosave = isAutosave ? 1 : 0;
  // poll compares this with the count at the end: a layer edit in between keeps the document
  // marked as changed.
  editsAtStart = editCount.load();
  succeeded.store(0);
  finished.store(0);
  docIndex.store(cd);
  layerIndex.store(-1);
  // Raised before the thread exists, so that a poll or a second save right after start already
  // finds a save running.
  busy.store(1);
  renderDataInUse.store(1);
  gtemp.path = path;
  if (format != kJpg) takeSnapshot();
  // Assigning to a std::thread that is still joinable ends the program.
  if (thread.joinable()) thread.detach();
  thread = std::thread(format == kJpg ? &_savepsdthread::saveJpgFunc : &_savepsdthread::savePsdFunc,
                       this);
  thread.detach();
  return true;
}

bool _savepsdthread::savePsd_inBackground(const std::wstring& path, bool isAutosave) {
  // Takes the previous save's outcome first: start clears finished, and an untaken failure would
  // go unreported.
  poll();
  if (busy.load()) {
    // An autosave may be skipped; the artist's own save is never dropped.
    if (isAutosave) return false;
    waitForFileSaving_withHDD();
  }
  _DOCUMENT* d = openDocument(cd);
  if (!d) return false;
  if (!d->renderdata) {
    d->temporaryFreeMemory(false, false, false);
    d->refresh();
    d->makeRenderData();
  }
  if (!d->renderdata) return false;
  // The native writer takes the file's preview from the composite, so the paper overlay must be in
  // it before the thread starts.
  if (d->paperTexture.enabled && d->paperTexture.overOn) {
    d->paperTexture.addOverlayLayer(d->renderdata, 0, 0, d->canvas.width, d->canvas.height, false);
    d->refresh();
  }
  return start(path, nativeFormat.load() ? kNative : kPsd, isAutosave);
}

bool _savepsdthread::saveJpg_inBackground(const std::wstring& path) {
  poll();
  if (busy.load()) return false;
  _DOCUMENT* d = openDocument(cd);
  if (!d || !d->renderdata) return false;
  return start(path, kJpg, false);
}

// ---- Thread bodies ----------------------------------------------------------

void _savepsdthread::savePsdFunc() {
  mthr.progress.store(0);
  const bool ok = saveFormat == kNative ? saveCvdFormat_THREAD(savePath) : savePsdFormat_THREAD(savePath);
  finish(ok);
}

void _savepsdthread::saveJpgFunc() {
  mthr.progress.store(0);
  finish(saveJpgFormat_THREAD(savePath));
}

void _savepsdthread::takeSnapshot() {
  dropSnapshot();
  const _DOCUMENT* d = openDocument(saveDoc);
  if (!d || d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return;
  const _layer& l = d->layers[d->currentLayer];
  if (!l.tiles) return;
  snapshotSlot = d->currentLayer;
  snapshotTiles.assign(tilegrid::gridSlots, nullptr);
  for (int i = 0; i < tilegrid::gridSlots; ++i)
    if (l.tiles[i].pixels) {
      snapshotTiles[size_t(i)] = new uint8_t[tilegrid::tileBytes];
      std::memcpy(snapshotTiles[size_t(i)], l.tiles[i].pixels, tilegrid::tileBytes);
    }
}

const uint8_t* _savepsdthread::tileForWriter(int slot, int index) const {
  // A null entry in the copy means the tile was empty when the save began, even if a stroke has
  // filled it since.
  if (slot == snapshotSlot && !snapshotTiles.empty()) return snapshotTiles[size_t(index)];
  const _DOCUMENT* d = openDocument(saveDoc);
  return d ? d->layers[slot].tiles[index].pixels : nullptr;
}

void _savepsdthread::finish(bool ok) {
  dropSnapshot();
  // A writer that stopped early may not have let go of the document.
  renderDataInUse.store(0);
  layerIndex.store(-1);
  docIndex.store(-1);
  // busy falls last: poll returns while it is up, so once it is down the result and finished are
  // both in place.
  succeeded.store(ok ? 1 : 0);
  finished.store(1);
  busy.store(0);
}

void _savepsdthread::releaseDocument() {
  renderDataInUse.store(0);
  docIndex.store(-1);
  layerIndex.store(-1);
}

// ---- The outcome, on the main thread -------------------------------------------

void _savepsdthread::poll() {
  if (busy.load() || !finished.exchange(0)) return;
  _DOCUMENT* d = openDocument(saveDoc);
  if (!succeeded.load()) {
    if (d && saveFormat != kJpg) d->modified = 2;
    const std::wstring text = L"Can not write file " + savePath;
    MessageBoxW(0, text.c_str(), L"Error", 0);
    return;
  }
  // A stroke merged while the layers were written may have missed the file.
  if (d && saveFormat != kJpg && !autosave && editCount.load() == editsAtStart) d->modified = 0;
}

// ---- Waits --------------------------------------------------------------------

void _savepsdthread::waitForFileSaving() {
  const int saving = docIndex.load();
  if (saving == -1 || saving != cd) return;
  const _DOCUMENT* d = openDocument(saving);
  const double total = d ? d->layersCount : 1;
  // Ends when the writer has let go of the document; the file may still be unfinished, which
  // waitForFileSaving_withHDD waits for.
  while (docIndex.load() != -1) {
    drawProgressBar(mthr.progress.load(), total, 300, 100, savingCaption());
    _mthr::sleepForMicroseconds(kPollMicroseconds);
  }
}

void _savepsdthread::waitForFileSaving_withHDD() {
  if (busy.load()) {
    const int saving = docIndex.load();
    const _DOCUMENT* d = saving == -1 ? nullptr : openDocument(saving);
    const double total = d ? d->layersCount : 1;
    while (busy.load()) {
      drawProgressBar(mthr.progress.load(), total, 300, 100, savingCaption());
      _mthr::sleepForMicroseconds(kPollMicroseconds);
    }
  }
  poll();
}

void _savepsdthread::waitForDclRelease() {
  const _DOCUMENT* d = openDocument(cd);
  if (!d) return;
  while (docIndex.load() == cd && layerIndex.load() == d->currentLayer)
    _mthr::sleepForMicroseconds(kPollMicroseconds);
}

void _savepsdthread::waitForRenderdataRelease() {
  while (renderDataInUse.load() == 1) _mthr::sleepForMicroseconds(kPollMicroseconds);
}

void _savepsdthread::waitForUndo(int record, int document) {
  if (document != docIndex.load()) return;
  const _DOCUMENT* d = openDocument(document);
  if (!d || !d->ctrlz.bufs || record < 0 || record >= _ctrlz::recordCount) return;
  // The listed kinds go on at once. Any other kind waits until the document is released, provided
  // it is also the current one.
  switch (d->ctrlz.bufs[record].kind) {
    case kUndoPixels: case kUndoCurrentLayer: case kUndoOpacity:
    case kUndoBlendMode: case kUndoSelection: case kUndoClipping: return;
    default: waitForFileSaving();
  }
}

// ---- The per-layer handshake ----------------------------------------------------

void _savepsdthread::beginLayerEdit(int document, int slot) {
  editDoc.store(document);
  editSlot.store(slot);
  // Each side announces itself before it looks at the other, so at least one sees the clash. If
  // both do, the edit lowers its flag and lets the writer go first; keeping it up would leave the
  // two waiting for each other.
  for (;;) {
    editing.store(1);
    if (!(docIndex.load() == document && layerIndex.load() == slot)) break;
    // The writer is on this layer: let it finish before touching the pixels.
    editing.store(0);
    while (docIndex.load() == document && layerIndex.load() == slot)
      _mthr::sleepForMicroseconds(kPollMicroseconds);
  }
  // Counted until the next save starts, so that an edit made after the file
  // was finished but before its outcome is taken still keeps the document changed.
  if (document == saveDoc) editCount.fetch_add(1);
}

void _savepsdthread::beginLayerEdit() {
  const _DOCUMENT* d = openDocument(cd);
  beginLayerEdit(cd, d ? d->currentLayer : -1);
}

void _savepsdthread::endLayerEdit() {
  editing.store(0);
  editSlot.store(-1);
  editDoc.store(-1);
}

void _savepsdthread::enterLayer(int document, int slot) {
  // Published before the look at editing, the counterpart of beginLayerEdit. Moving to the next
  // slot also frees the one before.
  layerIndex.store(slot);
  while (editing.load() && editDoc.load() == document && editSlot.load() == slot)
    _mthr::sleepForMicroseconds(kPollMicroseconds);
  mthr.progress.fetch_add(1);
}

// The flag is not a count: a scope inside another would end the outer edit when it closes.
_layeredit::_layeredit() { mthr.saver.beginLayerEdit(); }
_layeredit::~_layeredit() { mthr.saver.endLayerEdit(); }
