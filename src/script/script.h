// The drawing-script recorder. Minimal until drawing scripts land: the
// state word, the recording guard, and the calls that recording commands
// and the undo commands make; no action is kept yet.
#pragma once
#include <cstdint>
#include <vector>

class _script {
 public:
  int32_t state = 1;  // 0 playing, 1 idle, 3 recording
  // Replay reuses the random seeds the recorded steps carry.
  uint8_t replayRandom = 1;
  // The seed stored in the step before the one being replayed.
  int32_t previousSeed = 0;
  // Filled by a recording caller before addRecord: the operation first,
  // then its integer values.
  std::vector<int32_t> intParams = std::vector<int32_t>(10, 0);

  // True while a script is being recorded, so the caller refuses a command
  // that cannot be recorded.
  bool deny() { return state == 3; }
  // Appends an action of `kind` while a script is being recorded.
  void addRecord(int /*kind*/) {}
  // Move the script's position with the document's history.
  void undo() {}
  void redo() {}
};
