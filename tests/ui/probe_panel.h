// A window kind that only the tests have: its table row, at the spare id 43,
// carries its three members, which log what reaches them.
#pragma once
#include "foundation/types.h"
#include "ui/window_table.h"

struct ProbeLog {
  int created = 0, laidOut = 0, drawn = 0, messages = 0, clicks = 0;
};
extern ProbeLog probeLog;

constexpr int kProbeId = 43;
constexpr float kProbeH = 160;                       // the height its layout pass sets
constexpr float kProbeMarkX = 10, kProbeMarkY = 80;  // its green mark, 50 x 30
constexpr _rgbaf kProbeGreen{0, 1, 0, 1};
extern const _wndrow kProbeRow;
