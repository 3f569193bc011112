// The background save controller `mthr.saver`: starts the thread that writes
// a document (native or PSD) or a JPG snapshot while the artist keeps
// painting, and holds the words through which the main thread and that
// thread keep out of each other's way.
//
// Per document: operations that change a document's layer structure, size or
// history wait for its save (`waitForFileSaving`); loading and saving any
// file waits for every save, file writing included (`waitForFileSaving_withHDD`).
//
// Per layer, a two-sided handshake over sequentially consistent words:
//   main thread  beginLayerEdit(d, s): editing = 1, then, while the writer is
//                on layer s of d, back off (editing = 0), wait for it to
//                leave and try again; ... change the pixels ...; endLayerEdit().
//   writer       enterLayer(d, s): layerIndex = s, then wait while the main
//                thread is editing layer s of d.
// Each side stores its own word before it reads the other's, so at least one
// of them sees the other; the main thread is the one that yields, so the two
// never wait for each other. An edit must not wait for the save itself
// (waitForFileSaving and its siblings): the writer may be waiting for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class _savepsdthread {
 public:
  // What the thread writes; fixed when the save starts.
  static constexpr int32_t kPsd = 0, kNative = 1, kJpg = 2;

  std::thread thread;
  std::atomic<int32_t> busy{0};             // from the start of a save until its file is finished
  std::atomic<int32_t> renderDataInUse{0};  // the writer still reads the document's composite
  std::atomic<int32_t> docIndex{-1};        // document being saved; -1 once its layers are written
  std::atomic<int32_t> layerIndex{-1};      // layer slot being written; -1 none
  std::atomic<int32_t> editing{0};          // the main thread changes editDoc's layer editSlot
  std::atomic<int32_t> nativeFormat{0};     // the caller's choice for the next save: 1 native, 0 PSD
  std::atomic<int32_t> editDoc{-1}, editSlot{-1};

  // The running (or last) save, fixed at its start: the thread reads these,
  // never the shared scratch record, so a later request cannot redirect it.
  std::wstring savePath;
  int32_t saveFormat = kNative;
  int32_t saveDoc = -1;
  int32_t autosave = 0;           // the running save is an autosave: the document stays changed
  int32_t editsAtStart = 0;       // editCount when the save started
  std::atomic<int32_t> editCount{0};   // layer edits of the document being saved
  std::atomic<int32_t> finished{0};    // a save ended and its outcome is not yet taken
  std::atomic<int32_t> succeeded{0};   // the last save wrote its file completely
  // The current layer's tiles as they were when the save started. It is the
  // one layer the artist may paint while the save runs, so the writer takes
  // it from here and the file shows the document as it was at the Save.
  int32_t snapshotSlot = -1;
  std::vector<uint8_t*> snapshotTiles;  // per grid slot, null or 65,536 bytes

  _savepsdthread() = default;
  ~_savepsdthread();
  _savepsdthread(const _savepsdthread&) = delete;
  _savepsdthread& operator=(const _savepsdthread&) = delete;

  // Starts a native (nativeFormat 1) or PSD save of the current document to
  // path. A request while a save runs: an autosave is skipped (false); any
  // other save waits for the running one and then starts. True when started.
  bool savePsd_inBackground(const std::wstring& path, bool isAutosave = false);
  // Starts a JPG snapshot of the current document's composite; false (and
  // nothing started) while a save runs or when there is no composite.
  bool saveJpg_inBackground(const std::wstring& path);
  // Thread bodies.
  void savePsdFunc();
  void saveJpgFunc();

  // Main thread: takes the outcome of a finished save. A failure is shown
  // ("Can not write file " and the path) and leaves the document changed; a
  // complete save of a document not edited meanwhile marks it unchanged.
  // Called by the waits below and once per main-loop turn.
  void poll();

  void waitForFileSaving();
  void waitForFileSaving_withHDD();
  void waitForDclRelease();
  void waitForRenderdataRelease();
  void waitForUndo(int record, int document);

  // Main thread side of the per-layer handshake (see above). Every change of
  // a layer's pixels that may run during a save goes between these two.
  void beginLayerEdit(int document, int slot);
  void beginLayerEdit();  // the current layer of the current document
  void endLayerEdit();
  // Writer side: announces slot of document as the layer being written and
  // waits while the main thread edits it. Counts one unit of progress.
  void enterLayer(int document, int slot);
  // Writer side: the document's layers are written; document operations may
  // run again while the file is finished.
  void releaseDocument();
  // The tile the writer reads for slot and grid index of the document being
  // saved: the snapshot for the snapshot slot, else the live tile.
  const uint8_t* tileForWriter(int slot, int index) const;

 private:
  bool start(const std::wstring& path, int32_t format, bool isAutosave);
  void finish(bool ok);
  void takeSnapshot();
  void dropSnapshot();
};

// The scoped layer edit `_layeredit` and the writers the thread runs are
// declared with the files subsystem that defines them (files/background_save.h).
