// The keys held now and the chords made of them, as every subsystem sees
// them. The keyboard (app/keyboard.h) is the one _keystate object: it writes
// the held keys on every press and release and runs the hot keys; code below
// it reads the keys through `keystate` and names chords with the texts here.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/key_ids.h"

constexpr int kKeyCount = 150;       // key indices 0..149
constexpr uint8_t kNoKey = 200;      // an unused chord slot

// The code the mouse dispatch sends for the right button.
constexpr unsigned kRightButtonCode = 55533;

// A chord: four key indices 0..149, 200 for an unused slot. The used slots
// come first; a chord of four unused slots is empty and never matches.
struct _definekeybase {
  uint8_t key[4] = {kNoKey, kNoKey, kNoKey, kNoKey};

  bool empty() const {
    return key[0] == kNoKey && key[1] == kNoKey && key[2] == kNoKey && key[3] == kNoKey;
  }
  void clear() { key[0] = key[1] = key[2] = key[3] = kNoKey; }
  int usedSlots() const {
    int n = 0;
    for (uint8_t k : key) n += k != kNoKey;
    return n;
  }
};

struct _keystate {
  uint8_t keys[kKeyCount] = {};        // nonzero while the key is held
  // Written by every press: 0 other keys, 1 a letter, minus or Space, 2 the
  // left Shift, 3 Backspace, 4 a top-row digit or the period key. The edit
  // field ignores a typed character while it is 3.
  int32_t lastKeyKind = 0;

  // Every key counts as released: used when the pointer enters the window,
  // when the window gains or loses the focus, after a modal dialog and by
  // Escape.
  void releaseAllKeys();

  // The key index of an X key code (55533: the right button), or -1.
  static int keyIndexOfCode(unsigned code);
  // Points out at the key's display name, or at "11" for a key without one.
  static void intToWchart(int k, const wchar_t** out);
  // " Ctrl+Shift+a": the names of the chord's keys after a blank.
  static std::wstring getHotkeyWstring(_definekeybase c);
  // Replaces each slot of 150 or more by 200.
  static void fixDefKey150(_definekeybase* chord);
};

// The keyboard's held keys: the program's keyboard object where the keyboard
// is linked in (its definition replaces the one below it), else a key state
// of its own with no key held, which code and tests may write.
extern _keystate& keystate;
