// Time-lapse recorder embedded in every document. Minimal until time-lapse
// recording lands: it records nothing.
#pragma once
#include <cstdint>

class _timelapsevideo {
 public:
  int32_t docIndex = -1;
  uint8_t recording = 0;
  // Stops recording the document and finishes its video file.
  void Stop() { recording = 0; }
  // Asks for a new frame after an editing operation.
  void needToMakeNow() {}
};
