// Libraries written by older versions of the program brought up to date: a
// 2.00 library names its texture files by number ("Default/23991322.png"),
// brush files older than version 230 name their texture by that number, and
// brushes older than version 200 carry old icon ids, old previews and list
// colours.
#pragma once
#include <cstdint>
#include <set>
#include <string>

class _brush;

// What the upgrade of old brushes needs from the interface: making a brush
// the current one as a click in the list would, and rebuilding the icon
// grid after the icons were scanned again. Unset hooks do nothing.
struct _oldbrushhooks {
  void (*chooseBrush)(int index) = nullptr;
  void (*iconsRescanned)() = nullptr;
};
extern _oldbrushhooks oldBrushHooks;

class _converoldbrushestonew {
 public:
  // Old brushes are to be upgraded (set at start and after a package import).
  uint8_t pending = 1;
  // Main-loop turns counted before the first attempt; 200 once waited.
  int32_t selftimer = 0;
  // The numbered files this run has tried to rename, by full path: one that
  // could not be copied or deleted is not tried again, so rescans end.
  std::set<std::wstring> tried;
  uint8_t defaultsTaken = 0;  // the default package's textures were fetched

  // Gives the numbered texture files of the scanned texture list their
  // names (fetching the named ones from the installed default package in a
  // 2.00 library). A file whose named twin exists already is deleted; a
  // failed copy keeps the numbered file. Call it after the arrangement list
  // was read, so the user's order survives: it is saved with the new names.
  // True when anything changed, and the textures are to be scanned again.
  bool convertTextures200to230();
  // Points a brush read from a file older than version 230 at the texture
  // its stored number names: the named texture, else the one whose id is
  // the number; otherwise the brush keeps its texture.
  void convert200to230(_brush& b, int32_t number);
  // Once per main-loop turn. From the 100th turn, the first turn without a
  // stroke under way and without a pressed button upgrades every brush
  // older than version 200 (a new preview, the new icon id, the grey list
  // colour, a new factory copy) with a progress box, and saves them; the
  // attempt is made once per `pending`.
  void convertOldBrushToNew();
  // Extracts the default package's brush icons, scans the icons again and
  // points every brush at the icon of its id.
  void extractBrprevsFromDefault();
  // Whether the default package holds a brush file of the current category.
  bool findCategoryInDefaultBrushes();
};

// The icon id a brush older than version 200 means by its old id; 1000003
// for an id the table does not know.
int32_t newIconIdOfOld(int32_t oldId);

// The path under "Brush/Textures/" of a 2.00 texture number, empty when the
// table has none. One number names different textures for files and for
// brush references.
std::wstring textureOfOldNumber(int32_t number, bool forFiles);
