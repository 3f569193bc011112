// The brush categories: one folder under "Brush/Settings/" each, with its
// display position in the Brushes panel's category strip, its icon and
// name in the folder's "ico.dtt", and the separators of the strip in
// "Data/gsep.dat".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _brushgroup {
  int32_t arrange = -1;                 // display position, 0 = first
  std::wstring folder;                  // one component under "Brush/Settings/"
  int32_t icon = 0;                     // into `groupiconf`
  std::wstring name = L"Untitled Category";
  int32_t scroll = 0;                   // the brush list's last scroll offset
};

class _brgroups {
 public:
  struct _gsep {
    int32_t pos = 0;                    // drawn before display position pos
    float x = 0, y = 0, len = 0;        // where it was last drawn
  };

  int32_t count = 0;
  std::vector<_brushgroup> groups;
  int32_t firstGroupButton = 0;
  std::vector<_gsep> seps;
  int32_t dragSep = -1;

  // The category at display position p, -1 none.
  int findIdByArrange(int p) const;
  // Makes the display positions exactly 0 .. count - 1.
  void correctArrange();
  // Drops separators out of 0 .. count and repeats of a position.
  void eraseSameSeparators();
  void addCategorySeparator();
  // Moves category `dragGroup` to display position `dropGroupPos`.
  void swapGroup(int dragGroup, int dropGroupPos);
  // Has the Brushes panel rebuild its buttons (10 fixed ones, then one per
  // category) through `remakeButtons`, which the panel connects at start-up.
  void remakeGroupsBtns();
  static inline void (*remakeButtons)() = nullptr;
  // False when a file could not be written (reported).
  bool saveIconsForBrushgroups();
  bool saveIconForBrushgroup(int i);
  // folderPath: the category folder's full path ending in "/".
  void loadIconsForBrushgroups(int i, const std::wstring& folderPath);
  bool saveBrushGroupsSeparators();
  void loadBrushGroupsSeparators();
};

constexpr int32_t kCategoryFileVersion = 142;
constexpr int32_t kSeparatorFileVersion = 250;
// Separators read from "gsep.dat" at most; a valid file never holds more
// than one per display position.
constexpr int32_t kMaxSeparators = 10000;
