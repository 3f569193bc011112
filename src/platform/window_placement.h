// The main window's placement, kept in "Data/wplace.dat" of the user data
// folder: loaded at start-up, saved at shutdown and by the periodic
// autosave. The window always covers the screen here, so only the windowed
// flag and the restore rectangle reach the interface.
#pragma once
#include <cstdint>

// The main window as the interface sees it: windowed or covering the screen,
// and the rectangle it returns to when restored.
struct _mainwindowstate {
  uint8_t windowed = 0;
  int64_t restoreLeft = 0, restoreTop = 0, restoreRight = 0, restoreBottom = 0;
};
extern _mainwindowstate mainWindow;

// The file is the nine fields below as int32 little-endian, 36 bytes, in
// this order: x, y, width, height, metric0, metric1, windowed, metric2,
// metric3; no header.
class _hwndplace {
 public:
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1024;
  int32_t height = 768;
  int32_t metric0 = 0, metric1 = 0, metric2 = 1024, metric3 = 768;
  uint8_t windowed = 0;

  // Reads the file and hands the windowed flag and the restore rectangle to
  // `mainWindow`. A missing file changes nothing; a short one leaves the
  // fields after its end as they were.
  void load();
  // Gathers the values and writes the file; the old file is replaced only
  // once the new one is complete. False when nothing could be written.
  bool save();
};
