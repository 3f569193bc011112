// The recent files: the ten documents most recently opened or saved, each
// with a small picture of its content, newest first, kept in
// "Data/recfiles.dat" of the user data folder after every change.
//
// The list holds pixels only; the recent-files window makes each entry's
// texture when it first draws it and hands `_recfile::releaseTexture` the
// deleter, so this file needs no graphics.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRecentFilesMax = 10;
constexpr int kRecentIconSize = 64;     // the long side of every new icon
constexpr int32_t kRecentFilesVersion = 232;
constexpr int32_t kRecentEntryTag = 10232;

class _recfile {
 public:
  std::wstring path;
  uint32_t texture = 0;          // made by the recent-files window, 0 none
  std::vector<uint8_t> pixels;   // iconWidth x iconHeight x 4 (RGBA, alpha 255), rows top first
  int32_t iconSize = kRecentIconSize;
  int32_t iconWidth = 0, iconHeight = 0;

  // Deletes a texture made from an entry; empty: textures are never made.
  static inline void (*releaseTexture)(uint32_t texture) = nullptr;

  // The current document's composite, scaled into the icon.
  void makeIcon();
  // Frees the pixels and the texture (texture 0 afterwards).
  void destroy();
};

// The icon's size for a W x H document and long side S: S wide and
// int(S / (W / H)) high when wider than high, else int(W / H x S) wide and
// S high; never below 1 x 1. False (0 x 0) for an empty document.
bool recentIconSize(int W, int H, int S, int& iconWidth, int& iconHeight);
// Box-filters a W x H RGBA picture into an iw x ih RGBA icon with alpha 255.
void scaleIntoIcon(const uint8_t* rgba, int W, int H, int iw, int ih, uint8_t* out);

class _recentfilesN {
 public:
  std::vector<_recfile> list;

  // Empties the list, then loads it.
  void init();
  // Reads "Data/recfiles.dat". A missing file leaves the list empty; a
  // damaged one is refused whole with a message naming it, the list empty.
  // Entries whose files are gone are dropped.
  bool load();
  // Writes the list through a temporary file; false when it was not written.
  bool save() const;
  // Puts the current document at the front with a new icon and saves.
  void addNewFromDcd(bool afterOpen);
  // Moves entry n to the front as a new entry for the current document.
  void refreshIcon(int n);
  // Entry i freed and removed, the later ones moving up; the list is saved.
  void remove(int i);
  // Frees every entry and empties the list.
  void clearMemoryOnExit();

  static std::wstring filePath();
  // The file's bytes for the list as it is.
  std::vector<uint8_t> serialize() const;
  // Parses bytes; false (out emptied, why set) when they are refused.
  static bool parse(const std::vector<uint8_t>& bytes, std::vector<_recfile>& out, std::string& why);
};

// The open the recent-files window asks for: the chosen entry's path.
class _startfileopen {
 public:
  std::wstring path;
  // Opens `path` as a new document (in the first free slot).
  bool openFile();
};

extern _recentfilesN recentN;
extern _startfileopen startfileopen;
