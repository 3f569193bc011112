// The colour library: the artist's named colours in nested folders, shown
// by the colour library panel (window 62), saved with the workspace as
// "Data/collib.cvncollib", loaded from and saved to ".cvncollib" files and
// filled from swatch exchange files.
//
// The tree lives in the display order: a folder's contents lie directly
// below it (lower positions), down to the first entry outside it. Every
// operation keeps index = array place, positions 0..n-1 and that shape.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "library/colour_library_file.h"

struct _aseswatch;

class _collib {
 public:
  std::vector<_colorlib_color> items;
  int32_t selected = 0;   // array index of the selected entry, -3 none
  int32_t itemSize = 25;  // the row height, the grid's cell size
  uint8_t gridView = 0;   // the panel shows colours as a grid

  // Three colours "Color 0" to "Color 2", entry 0 selected.
  _collib();

  int getSize() const { return int(items.size()); }
  bool valid(int i) const { return i >= 0 && i < getSize(); }
  // The entry at a display position, -3 when none.
  int findId(int position) const;
  // Nesting depth: start plus the parent links followed, at most start + 100.
  int layerInNumFolder(int index, int start = 0) const;
  bool layerInFolder(int index, int folder) const;
  int numLayersInFolder(int folder) const;
  // Some folder around the entry is closed.
  bool inClosedFolder(int index) const;

  void reinitSheet();
  void newColor(int kind);  // 0 a colour, 1 a folder
  void deleteColor();
  void deleteFolder();
  void deleteCLC();
  void ungroup();
  void moveLayerAbove();
  void moveLayerBelow();
  void swapLayersArrange(int from, int to);
  void swapFoldersArrange(int from, int to);
  void pickColorFromCol(int index);
  bool sheetGetMessage(unsigned msg);

  // ask false: "Data/collib.cvncollib", silently; ask true: a file chosen
  // by the user, failures shown. True when the file was written.
  bool save(bool ask);
  // 0 start-up, 1 the default library, 2 append a chosen file, 3 replace by
  // a chosen file. True when the library changed.
  bool load(int mode);
  // 0 into a new folder, 1 replacing the library.
  bool importAse(int mode);

  // The file steps without dialogs: what load and importAse do once the
  // bytes are read. They change nothing and answer false for bad input.
  bool replaceFromBytes(const std::vector<uint8_t>& bytes, std::wstring* why = nullptr);
  bool appendFromBytes(const std::vector<uint8_t>& bytes, const std::wstring& folderName,
                       std::wstring* why = nullptr);
  bool addSwatches(const std::vector<_aseswatch>& colours, int mode, const std::wstring& folderName);

  static uint16_t swap2b(uint16_t v) { return uint16_t(v << 8 | v >> 8); }
  static uint32_t swap4b(uint32_t v) {
    return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
  }

 private:
  // Moves the block of count entries whose top is at display position from
  // so that its top lands at to; the parent of the top entry follows the
  // entries around its new place.
  void moveBlock(int from, int to, int count, bool downPastClosed);
  // Removes the entries marked in gone, keeping the tree and selecting the
  // entry just below the lowest removed one.
  void removeEntries(const std::vector<uint8_t>& gone);
  void changed();
  void addFolderOnTop(const std::wstring& name);
};

// The bytes a library entry gives the main colour in a document of the
// given colour mode.
void collibPickBytes(const _colorlib_color& e, int docColorMode, uint8_t out[3]);
// "warm" of "/some/where/warm.cvncollib".
std::wstring collibFileStem(const std::wstring& path);
