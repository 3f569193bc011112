// Brush packages ".cvnbrushes": brushes with their brush files, category
// records, tip forms, textures, brush icons, category icons and form packs,
// each element a library file stored byte for byte. Little-endian: i32
// version (142), i32 type (10 one brush, 11 one category, 12 all), then
// elements of i32 kind, a wide-string path relative to the kind's folder,
// i32 byte count and the bytes.
//
// Reading checks every count against what the package holds and every
// stored path against the shape its kind allows before anything is written,
// so a package never places a file outside "Brush/".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct _definekeybase;

constexpr int32_t kPackageVersion = 142;
constexpr int32_t kPackageSingle = 10, kPackageCategory = 11, kPackageAll = 12;

enum : int32_t {
  kElemForm = 10, kElemTexture = 11, kElemBrushIcon = 12, kElemCategoryIcon = 13,
  kElemPack = 14, kElemDat = 21, kElemCdat = 22, kElemIdat = 23, kElemPdat = 24,
  kElemCategory = 25, kElemDblDat = 31, kElemDblCdat = 32, kElemDblIdat = 33, kElemDblPdat = 34
};

// A bounds-checked cursor over a package held in memory.
class _packagereader {
 public:
  explicit _packagereader(const std::vector<uint8_t>& bytes) : b(bytes) {}
  bool i32(int32_t& v);
  // The wide-string record; a count below 0 or past the end fails.
  bool wstring(std::wstring& s);
  // i32 byte count and the bytes; a count below 0 or past the end fails.
  bool blob(std::vector<uint8_t>& out);
  bool skip(size_t n);
  bool atEnd() const { return at >= b.size(); }

 private:
  const std::vector<uint8_t>& b;
  size_t at = 0;
};

struct _packageelement {
  int32_t kind = 0;
  std::wstring path;
  std::vector<uint8_t> bytes;
};

// The next element: 1 read, 0 the end of the package, -1 damaged (a path or
// byte count that runs past the end, a truncated element).
int readPackageElement(_packagereader& r, _packageelement& e);
// The folder under the user data folder that kind's files go to ("Brush/..."
// with a trailing "/"), nullptr for a kind no table row names.
const wchar_t* packageKindFolder(int32_t kind);
// Whether a stored path has the shape its kind allows: relative, only
// forward slashes, no empty, "." or ".." component, no NUL, and exactly the
// components of the kind (1 for category icons, 3 with "Dbl" in the middle
// for double-brush files, 2 for the rest).
bool isSafePackagePath(int32_t kind, const std::wstring& path);
// Whether an element filter of importBrushes takes kind.
bool filterTakesKind(int filter, int32_t kind);

// ---- Writing -----------------------------------------------------------------
// Asks for the target and writes the package of the current brush (10), the
// current category (11) or every category (12).
void exportBrushes(int type);
// Writes the package to path without asking; false (target untouched) when
// it cannot be written.
bool writeBrushPackage(const std::wstring& path, int type);
void exportSingleBrush(FILE* f);
// One element for entry index of kind's list; nothing (true) for the
// ".cdat", ".idat" and ".pdat" of folders and separators. False when the
// library file cannot be read; then nothing is written.
bool addElementToMainFile(int32_t kind, int index, FILE* f);
bool addFileToMainFile(const wchar_t* path, FILE* f);

// ---- Reading -----------------------------------------------------------------
// Modes: 0 add a chosen package, 1 replace the library by a chosen package,
// 2 replace it by the installed default package, 3 extract from the default
// package with nothing around it. filter: 0 all, 1 forms, 2 textures, 3
// brush icons, 4 category icons, 5 packs, 6 brush files and categories.
void importBrushes(int mode, int filter);
// The mode-3 variant start-up calls.
void importBrushes(int filter);
// Reading one package file, for the dialog-free callers and tests: the
// same as importBrushes with the chosen path.
void importBrushesFrom(const std::wstring& path, int mode, int filter);
// After brush files were imported, the keyboard takes each imported chord
// away from the other owners it clashes with, as if `currentBrush` had just
// been given it, without asking. Connected at start-up; empty: nothing.
extern void (*releaseImportedChord)(const _definekeybase& chord);
void resaveBrushArrange(const std::wstring& path, int category);
