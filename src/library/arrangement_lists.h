// The user's order of the texture and tip-form libraries: folder positions
// and, inside each folder, file positions, independent of the names on
// disk. Kept in "Data/texarr.dat" and "Data/brformsarr.dat"; reconciled
// with the scanned library whenever it is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _farrange {
  int32_t arrange = 0;   // position inside its folder
  int32_t index = 0;     // into the resource list
  std::wstring name;     // the resource's relative path: the matching key
};

struct _foldarrange {
  int32_t arrange = 0;   // position among the folders
  std::wstring name;     // the folder name
  std::vector<_farrange> files;
};

// The texture list `texarr`; `_arrlist_brforms` is the same for forms.
class _arrlist {
 public:
  std::vector<_foldarrange> folders;

  // Scan order: one entry per folder name, the files in resource order.
  void init();
  // Reads the list file and reconciles it with the scanned library; a
  // missing or damaged file gives scan order.
  void loadList();
  // Writes the list file through a temporary file; nothing on failure.
  void saveList() const;
  // Rebuilds the list when it no longer matches the library.
  void proverka();
  int findFoldIdByArrange(int arrange) const;
  int findFiles_i_ByArrange(int folder, int arrange) const;
  int findFiles_id_ByArrange(int folder, int arrange) const;
  int getTextureArrange(int index) const;
  void changePathstring(int index);
  // Folder entry from takes the display place of folder entry to; the ones
  // between move one step towards from's old place. Saves the list.
  void swapTexturesFolder(int from, int to);
  // Moves resource src before resource dst (after it when `after`, for a
  // drop into another folder), or into the empty folder entry dst when
  // `intoFolder`. A move into another folder moves the file on disk and
  // the brushes' packs with it; a failed copy changes nothing. Saves the
  // list; false when nothing moved.
  bool swapTextures(int src, int dst, bool intoFolder, bool after);
  // Gives resource index the file name name + ".png" in its folder: the
  // name must be a plain file name, and one its folder already holds
  // changes nothing. The old file goes only after the copy succeeded; the
  // brushes using it are saved. False when nothing changed.
  bool renameTexture(int index, const std::wstring& name);

 protected:
  bool forms = false;
  const std::vector<std::wstring>& folderNames() const;
  int resourceCount() const;
  const std::wstring& resourcePath(int i) const;
  int resourceFolder(int i) const;
  const wchar_t* fileName() const;
  bool moveAcross(int src, int from, int entry, int to, int position);
};

class _arrlist_brforms : public _arrlist {
 public:
  _arrlist_brforms() { forms = true; }
  int getBrformArrange(int index) const { return getTextureArrange(index); }
  void swapBrformsFolder(int from, int to) { swapTexturesFolder(from, to); }
  bool swapBrforms(int src, int dst, bool intoFolder, bool after) { return swapTextures(src, dst, intoFolder, after); }
  bool renameBrform(int index, const std::wstring& name) { return renameTexture(index, name); }
};

constexpr int32_t kArrangeListVersion = 230;
constexpr int kArrangeFolderLimit = 100;
constexpr int kArrangeFileLimit = 1000;
