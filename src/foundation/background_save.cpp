// The parts of the background save controller the worker pool owning it
// needs wherever it is linked: its end and the snapshot it may still hold.
// Starting and running saves is the files subsystem's.
#include "foundation/background_save.h"

_savepsdthread::~_savepsdthread() {
  // The thread is detached; a save still running at exit is waited for by
  // the shutdown (and the emergency exit), never cut off here.
  if (thread.joinable()) thread.detach();
  if (!busy.load()) dropSnapshot();
}

void _savepsdthread::dropSnapshot() {
  for (uint8_t* t : snapshotTiles) delete[] t;
  std::vector<uint8_t*>().swap(snapshotTiles);
  snapshotSlot = -1;
}
