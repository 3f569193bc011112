// The remembered open or closed state of the forms panel's and the textures
// panel's folder rows, kept across runs in "Data/folders.dat" of the user
// data folder (little-endian):
//   int32 version 230 (written, not checked);
//   int32 count of form folders, then per folder its name (int32 character
//   count, 2 bytes a character) and one byte open (1) or closed (0);
//   the texture folders the same way.
// A state belongs to a folder by its name, separately for forms and textures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class _sheet;

class _saveFolderNames {
 public:
  struct _saveFolderNamesfolder {
    std::wstring name;
    uint8_t open = 1;
  };
  std::vector<_saveFolderNamesfolder> forms;     // list 0 of window 12
  std::vector<_saveFolderNamesfolder> textures;  // list 0 of window 14

  // Copy the current folder rows; a list without folder rows leaves its vector.
  void rememberBrformsFolds();
  void rememberTexturesFolds();
  // Apply the vectors to the rows: the first row of each saved name takes
  // its state; other rows keep theirs.
  void restoreBrformsFolds();
  void restoreTexturesFolds();
  // Remembers both lists and writes the file through a temporary file.
  // False when it could not be written (the old file stays).
  bool save();
  // Reads the file whole and then applies it. A missing file changes
  // nothing, silently; a damaged one is refused with a message naming it
  // and changes nothing. False unless a file was read.
  bool load();

  // The file's bytes for the two vectors.
  static std::vector<uint8_t> serialise(const std::vector<_saveFolderNamesfolder>& forms,
                                        const std::vector<_saveFolderNamesfolder>& textures);
  // Parses a whole file; false (outputs untouched) when a count or a length
  // does not fit the bytes left or the data ends early.
  static bool parse(const uint8_t* data, size_t size, std::vector<_saveFolderNamesfolder>& forms,
                    std::vector<_saveFolderNamesfolder>& textures);
  static void apply(const std::vector<_saveFolderNamesfolder>& from, _sheet* list);
};

extern _saveFolderNames saveFolderNames;
