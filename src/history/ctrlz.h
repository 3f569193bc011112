// Undo history of a document. Minimal until the undo history lands: the
// record array and its counters exist, but no step keeps any pixels yet.
#pragma once
#include <cstdint>

// One undo record.
class _ctrlzbuf {
 public:
  int32_t kind = 0;
  int32_t value[3] = {0, 0, 0};
};

class _ctrlz {
 public:
  static constexpr int recordCount = 10000;
  static constexpr int pendingCount = 50;

  _ctrlzbuf* buf = nullptr;  // recordCount records, or null after a release
  int32_t pos = 0;           // record position
  int32_t top = 0;           // top step
  int32_t oldest = 0;        // oldest step kept
  int32_t keep = 60;         // steps kept
  int32_t pending[pendingCount];
  int32_t docIndex = -1;

  _ctrlz() : buf(new _ctrlzbuf[recordCount]) { resetCounters(); }
  ~_ctrlz() { delete[] buf; }
  _ctrlz(const _ctrlz&) = delete;
  _ctrlz& operator=(const _ctrlz&) = delete;

  // Frees what only record `step` kept alive.
  void deleteBufDop(int /*step*/) {}
  // Frees all memory of record `step` and marks it empty.
  void deleteBufFast(int /*step*/) {}
  // Frees every record and starts an empty history of recordCount records.
  void clearAllCtrlzMemory() {
    releaseRecords();
    buf = new _ctrlzbuf[recordCount];
  }
  // Destroys every record; the history holds none afterwards.
  void releaseRecords() {
    delete[] buf;
    buf = nullptr;
    resetCounters();
  }
  // Opens a one-layer pixel step for a rectangle and copies tiles of the
  // current layer into it before or after the change.
  void makeBuf(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, int /*kind*/) {}
  void addBuf(int /*tile*/, bool /*before*/) {}

 private:
  void resetCounters() {
    pos = top = oldest = 0;
    keep = 60;
    for (int32_t& p : pending) p = -1;
  }
};
