// The global stabiliser with the measured pointer event intervals
// ("Data/stg.dat"), and the named stabiliser presets
// ("Data/stabpresets.cvnstab" and exported ".cvnstab" files).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stroke/stabilizer.h"

class _stabglob {
 public:
  uint8_t measureTablet = 1;  // still measuring in this program run
  uint8_t measureMouse = 1;
  std::vector<std::pair<float, float>> mouseSamples;   // (distance, seconds)
  std::vector<std::pair<float, float>> tabletSamples;
  float sampleTime = 0;
  float mouseAverage = 0.006f;
  float mouseInterval = 0.006f;   // seconds between mouse events, in use
  float mouseSum = 0;
  float mouseCount = 0;
  float tabletAverage = 0.007f;
  float tabletInterval = 0.007f;
  float tabletSum = 0;
  float tabletCount = 0;
  _stabilizer global;
  // Not stored: the first turn loads "Data/stg.dat"; the pointer position of
  // the last sample.
  uint8_t loaded = 0;
  float lastX = -1e9f, lastY = -1e9f;

  void load();
  void save();
  // Once per main-loop turn.
  void calcMouseRate();
  // The same with the pointer state given (window pixels; frame seconds).
  void sampleRate(float x, float y, bool tablet, bool pressed, float frameSeconds);
  // The event interval the stabiliser uses: the tablet's while the stylus is
  // in proximity, else the mouse's.
  float interval() const;
  // Copies the fifteen fields that brushes take over from the global block.
  static void stabilToStabil(_stabilizer& to, const _stabilizer& from);
  void confirmGlobStabilizerToAllBrushes();
};

// Points the preferences file's stabiliser rows at the fields of the global
// stabiliser `stabglob.global` (done when the stroke globals are made).
void linkStabiliserOptions();

// One preset: a stabiliser block with a name.
struct _stabprs {
  _stabilizer stab;
  std::wstring name;
  // The painting brush's stabiliser block, all but the strength's value and bounds.
  void setFromBrushstabilizer();
};

class _stabpresets {
 public:
  std::vector<_stabprs> presets;
  int32_t selected = -1;

  int getSize() const { return int(presets.size()); }
  void load();
  // Reads a presets file; false (and the list unchanged) when it cannot be
  // opened or is damaged.
  bool loadfile(const std::wstring& path, bool append);
  // Writes the list; false when it could not be written (the old file kept).
  bool save();
  bool savefile(const std::wstring& path) const;
  void set();
  // Stores the painting brush's settings under `name`: over the selected
  // preset, or as a new one (then selected) when none is selected. The
  // presets window's rows follow the list's length.
  void addNewPreset(const std::wstring& name);
  void deleteCurPreset();
  void Export();
  void Import(bool append);
  void resetToDefault();
  // Export and Import once the file name is known.
  bool exportTo(std::wstring path);
  bool importFrom(const std::wstring& path, bool append);
};

// The path of "Data/stabpresets.cvnstab" in the user data folder.
std::wstring stabPresetsPath();
