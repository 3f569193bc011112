// The window placement file "Data/wplace.dat".
#include "platform/window_placement.h"

#include <cstdio>
#include <string>

#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "platform/x11_window.h"

_mainwindowstate mainWindow;

namespace {

constexpr const wchar_t* kPlacementFile = L"Data/wplace.dat";

// The fields in file order; null stands for the windowed flag, a byte kept
// as an int32 in the file.
constexpr int32_t _hwndplace::*kFields[9] = {
    &_hwndplace::x,       &_hwndplace::y,       &_hwndplace::width,
    &_hwndplace::height,  &_hwndplace::metric0, &_hwndplace::metric1,
    nullptr,              &_hwndplace::metric2, &_hwndplace::metric3,
};

bool readInt(FILE* f, int32_t& v) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}

bool writeInt(FILE* f, int32_t v) {
  uint32_t u = uint32_t(v);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

void _hwndplace::load() {
  _trail trail("load");
  if (!appPath(kPlacementFile)) return;
  FILE* f = _wfopen(strPath, L"rb");
  if (!f) return;
  for (int32_t _hwndplace::*field : kFields) {
    int32_t v = 0;
    if (!readInt(f, v)) break;
    if (field)
      this->*field = v;
    else
      windowed = v != 0;
  }
  std::fclose(f);

  metric0 = 0;
  metric1 = 0;
  mainWindow.windowed = windowed;
  if (!windowed) setFullscreen(true);
  macSetWindowPosition(x, y, width, height);
  if (!windowed) {
    // Wrapping arithmetic: the values come from a file and may be anything.
    x = int32_t(int64_t(x) + 10);
    y = int32_t(int64_t(y) + 10);
    width = int32_t(int64_t(width) - 30);
    height = int32_t(int64_t(height) - 20);
  }
  mainWindow.restoreLeft = x;
  mainWindow.restoreTop = y;
  mainWindow.restoreRight = int64_t(x) + width;
  mainWindow.restoreBottom = int64_t(y) + height;
}

bool _hwndplace::save() {
  // Without a window the query reports nothing, and the record's own
  // rectangle is what gets written.
  _winrect rect{x, y, int64_t(x) + width, int64_t(y) + height};
  GetWindowRect(0, &rect);
  x = int32_t(rect.left);
  y = int32_t(rect.top);
  width = int32_t(rect.right - rect.left);
  height = int32_t(rect.bottom - rect.top);
  metric0 = GetSystemMetrics(0);
  metric1 = GetSystemMetrics(1);
  metric2 = GetSystemMetrics(2);
  metric3 = GetSystemMetrics(3);
  windowed = mainWindow.windowed;
  // A minimised window sits far off the screen; its restore rectangle is
  // the one to keep.
  if (x < -10000 || y < -10000) {
    windowed = 1;
    x = int32_t(mainWindow.restoreLeft);
    y = int32_t(mainWindow.restoreTop);
    width = int32_t(mainWindow.restoreRight - mainWindow.restoreLeft);
    height = int32_t(mainWindow.restoreBottom - mainWindow.restoreTop);
  }

  if (!appPath(kPlacementFile)) return false;
  return saveThroughTemporary(strPath, [this](FILE* f) {
    bool ok = true;
    for (int32_t _hwndplace::*field : kFields) ok = ok && writeInt(f, field ? this->*field : windowed);
    return ok;
  });
}
