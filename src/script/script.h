// The drawing-script recorder. Minimal until drawing scripts land: the
// state word and the recording guard.
#pragma once
#include <cstdint>

class _script {
 public:
  int32_t state = 1;  // 0 playing, 1 idle, 3 recording
  // True while a script is being recorded, so the caller refuses a command
  // that cannot be recorded.
  bool deny() { return state == 3; }
};
