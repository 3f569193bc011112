// The brushes of the library: one folder per category under
// "Brush/Settings/", four files per brush-list item. Loading builds the
// categories and `brushf`, saving writes the changed items back, a reload
// rebuilds every library list from disk.
#pragma once

void loadBrushes();
// Writes item i's files when it is changed (only its ".dat" for folders,
// separators and settings-only saves).
void saveSingleBrush(int i);
// Writes every changed item, the category files and the separator file.
void saveBrushes();
// Rebuilds every resource list and the brush list from disk, keeping the
// current brush, category and paper texture where they still exist.
void reloadAllbr();
// What the interface keeps of brush-list indices across a reload: `before`
// runs while the old list still stands, `after` once the new one is built.
struct _brushreloadhooks {
  void (*before)() = nullptr;
  void (*after)() = nullptr;
};
extern _brushreloadhooks brushReloadHooks;
void createNewBrushCategory();
// Restores the current category from the installed default package.
void resetBrushesCategory();

// The number of default items the brush list holds before loading.
constexpr int kDefaultBrushItems = 10;
// A library with fewer items gets the default brushes extracted into it.
constexpr int kMinLibraryItems = 3;
