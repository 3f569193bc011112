// The three hot-key presets, "Data/prs1.kbd" to "Data/prs3.kbd": an int32
// count, then four key bytes per entry in entry order.
#include <cstdio>
#include <string>

#include "app/keyboard.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

std::wstring _keyboard::presetPath() {
  if (!irf) return std::wstring();
  static const wchar_t* const names[3] = {L"Data/prs1.kbd", L"Data/prs2.kbd", L"Data/prs3.kbd"};
  const int p = irf->keybPreset;
  if (p < 0 || p > 2 || !appPath(names[p])) return std::wstring();
  return strPath;
}

void _keyboard::saveKeybPreset() {
  _trail trail("saveKeybPreset");
  const std::wstring path = presetPath();
  if (!path.empty()) {
    uint8_t bytes[4 + kHotkeyCount * 4];
    const uint32_t n = kHotkeyCount;
    for (int b = 0; b < 4; ++b) bytes[b] = uint8_t(n >> (8 * b));
    for (int i = 0; i < kHotkeyCount; ++i)
      for (int s = 0; s < 4; ++s) bytes[4 + i * 4 + s] = entries[i].chord.key[s];
    // The previous preset stays until the new one is completely written.
    writeFileThroughTemporary(path, bytes, sizeof bytes);
  }
}

bool _keyboard::loadKeybPreset() {
  _trail trail("loadKeybPreset");
  const std::wstring path = presetPath();
  FILE* f = path.empty() ? nullptr : _wfopen(path, L"rb");
  if (!f) return false;
  uint8_t head[4];
  int32_t n = 0;
  if (std::fread(head, 1, 4, f) == 4)
    n = int32_t(uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                uint32_t(head[3]) << 24);
  bool whole = n >= 1;
  if (n > kHotkeyCount) n = kHotkeyCount;
  if (n < 1) n = 0;

  for (int i = 0; i < n; ++i) {
    // A record the file does not hold completely has no keys where it ends.
    _definekeybase c;
    const size_t got = std::fread(c.key, 1, 4, f);
    for (size_t s = got; s < 4; ++s) c.key[s] = kNoKey;
    whole = whole && got == 4;
    for (uint8_t k : c.key) whole = whole && (k < kKeyCount || k == kNoKey);
    fixDefKey150(&c);
    if (!isBlankEntry(i)) entries[i].chord = c;
    irf->dragIndex = i;
    sovpadenie(entries[i].chord, true, false);
  }
  std::fclose(f);
  for (int i = n; i < kHotkeyCount; ++i) {
    irf->dragIndex = i;
    sovpadenie(entries[i].chord, true, false);
  }
  return whole;
}
