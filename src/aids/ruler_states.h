// Saved drawing-aid states of a document: snapshots of the ruler, the
// symmetry and the perspective guides, stepped through, added and deleted,
// and kept in ".cvnrstates" files (ruler_states.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

class _DOCUMENT;

// One snapshot: its type (always 0) and nine vectors.
struct _rulerstatebuf {
  int32_t type = 0;
  std::vector<int32_t> rints;   // ruler type, line
  std::vector<float> rfloats;   // ruler x1 y1 x2 y2 grabx graby startx starty bx by cx cy ax ay
  std::vector<_vec2d> rpoints;  // ruler pp[0..11]
  std::vector<int32_t> mints;   // mirror mode copies distSource rings scaleRings reflect
  std::vector<float> mfloats;   // mirror angle size count ringCount
  std::vector<_vec2d> mpoints;  // mirror centre, axis handle, grab point
  std::vector<int32_t> gints;   // guides x y x1 y1 x2 y2 x3 y3
  std::vector<float> gfloats;   // guides angle spacing startx starty startAngle
  std::vector<_vec2d> gpoints;  // empty
};

class _rulerstates {
 public:
  std::vector<_rulerstatebuf> states;
  int32_t current = -1;  // the current snapshot; -1 when empty

  // Snapshots of document d (the current one without it).
  void addState(int type);
  void addState(_DOCUMENT& d, int type);
  void changeState(bool previous);
  void changeState(_DOCUMENT& d, bool previous);
  void deleteState();
  void deleteState(_DOCUMENT& d);
  void clearAllStates();
  void freeMemory() {
    states.clear();
    current = -1;
  }
  // First use of the aids in a document without snapshots.
  void onThirstEnable();
  void onThirstEnable(_DOCUMENT& d, int mirrorCount, int ringCount);
  // The snapshot of d's aids and the application of one to d.
  static _rulerstatebuf capture(const _DOCUMENT& d, int type);
  static void apply(_DOCUMENT& d, const _rulerstatebuf& s);
  // The file: "" on success, else the reason. Reading replaces the list
  // only when the whole file is sound.
  std::string writeFile(const std::wstring& path) const;
  std::string readFile(const std::wstring& path, int width, int height,
                       std::vector<_rulerstatebuf>& out, int32_t& outCurrent) const;
  // The dialogs: save to / load from a file the user picks.
  void saveStates();
  void loadStates();
  void loadStates(_DOCUMENT& d, const std::wstring& path);
  void enableFastRulerStatesSelect();
  // The quick selector's choice for canvas point p; draws nothing.
  int fastSelectChoice(_DOCUMENT& d, _vec2d p, float zoom);
};

// The path with ".cvnrstates" added unless it already ends in an extension
// at the usual place.
std::wstring withStatesExtension(const std::wstring& path);
// Replaces the ten-value ruler record of older files by the full fourteen.
void extendOldRulerFloats(std::vector<float>& v, int width, int height);
