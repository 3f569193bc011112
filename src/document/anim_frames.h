// Layers or folders of a document as the frames of a small animation:
// stepping to the next or previous frame, shown alone or with its
// neighbours through at falling opacities (onion skin), by the rules of the
// animation options, which are kept in a file of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class _DOCUMENT;

struct _animsteps {
  static constexpr int32_t kVersion = 248;
  static constexpr size_t kFileBytes = 30;
  static constexpr int32_t kRates[10] = {3, 5, 6, 10, 12, 15, 20, 25, 30, 60};
  static constexpr int32_t kMaxOnion = 5;

  uint8_t framesAreFolders = 0;  // 1: every suitable folder is a frame, 0: every suitable layer
  int32_t nameFilter = 0;        // 1: only names containing "anim" are frames
  int32_t layerChoice = 0;       // folder frames: 0 same distance below the folder, 1 above its lowest member, 2 same name
  int32_t lockRule = 0;          // 1: names with "lock", 2: locked layers are no frames and stay shown
  uint8_t stepMarker = 0;        // raised while a step enters solo view
  int32_t onionBelow = 0;        // 0..5; 0: no onion skin, frames show in solo view
  int32_t onionAbove = 0;        // 0..5
  int32_t stepsPerSecond = 12;   // one of kRates

  // The 30 bytes of the file, little-endian.
  std::vector<uint8_t> bytes() const;
  // Reads the fields the bytes hold; a field that is missing or out of
  // what the options window offers gets its default. A wrong format
  // number leaves every field untouched.
  void fromBytes(const uint8_t* data, size_t size);
  bool saveTo(const std::wstring& path) const;
  void loadFrom(const std::wstring& path);
  // "Data/anopt.dat" in the user data folder.
  void Save() const;
  void Load();
};

extern _animsteps animsteps;

// The next frame layer above or below the layer in `slot`, wrapping round
// the stack; -1 when there is none.
int animFindUpperLayer(const _DOCUMENT& d, int slot);
int animFindLowerLayer(const _DOCUMENT& d, int slot);
// The next frame folder above or below, without wrapping; -1 when none.
int animFindUpperFold(const _DOCUMENT& d, int slot);
int animFindLowerFold(const _DOCUMENT& d, int slot);
// One step to the next frame (up) or the previous one, at most
// stepsPerSecond times a second.
void makeAnimStep(_DOCUMENT& d, bool up);
// The opacity factor of a dimmed layer in onion-skin view, base being the
// isolate opacity; never above 1.
float onionOpac(const _DOCUMENT& d, int slot, float base);
// While a step enters solo view: the layers the lock rule keeps shown.
void showAnimLockedLayers(_DOCUMENT& d);
