// Brush packages: reading and writing ".cvnbrushes".
//
// Contents
//   1. The bounds-checked reader and the path rules
//   2. Writing elements and packages
//   3. Placing elements of category and library packages
//   4. Placing elements of single-brush packages
//   5. importBrushes
#include "library/brush_packages.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/form_packs.h"
#include "brush/picture_file.h"
#include "foundation/strings.h"
#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/file_choosers.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

// Packs brushes and the library files they use into one stream of elements, and unpacks such a
// stream into the user's library. Writing saves the in-memory lists to disk first and then copies
// library files; the brush's .dat goes ahead of its companion files, because import picks a new
// name at the .dat and reuses it. Import reads the package into memory, walks it with a
// bounds-checked cursor, tests the stored path and hands the element to the single-brush or the
// category placement. Placement works on disk while the in-memory lists stay as they were, so
// collisions are judged against the library as it stood before the import. Outside mode 3,
// reloadAllbr then brings the placed files into the lists.
void (*releaseImportedChord)(const _definekeybase& chord) = nullptr;

// =============================================================================
// 1. The bounds-checked reader and the path rules
// =============================================================================

bool _packagereader::i32(int32_t& v) {
  // The min keeps the unsigned subtraction from wrapping round to a huge remainder should the
  // cursor ever stand past the end.
  if (b.size() - std::min(at, b.size()) < 4) return false;
  // memcpy because a value can start at an odd offset: nothing in the format pads elements to four
  // bytes.
  std::memcpy(&v, &b[at], 4);
  at += 4;
  return true;
}

bool _packagereader::wstring(std::wstring& s) {
  int32_t n = 0;
  // The remaining bytes are halved instead of doubling n, so a huge count cannot overflow the
  // test. With 7 bytes left, a count of 3 passes and 4 fails. After a failure the cursor stays
  // behind the count, so reading cannot be resumed.
  if (!i32(n) || n < 0 || size_t(n) > (b.size() - at) / 2) return false;
  s.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    int16_t u;
    std::memcpy(&u, &b[at + 2 * size_t(i)], 2);
    s[size_t(i)] = wchar_t(u);
  }
  at += 2 * size_t(n);
  return true;
}

bool _packagereader::blob(std::vector<uint8_t>& out) {
  int32_t m = 0;
  // A count of 0 is valid and gives an empty vector, which is how an empty library file comes
  // back.
  if (!i32(m) || m < 0 || size_t(m) > b.size() - at) return false;
  out.assign(b.begin() + long(at), b.begin() + long(at + size_t(m)));
  at += size_t(m);
  return true;
}

bool _packagereader::skip(size_t n) {
  if (b.size() - std::min(at, b.size()) < n) return false;
  at += n;
  return true;
}

int readPackageElement(_packagereader& r, _packageelement& e) {
  // The end counts as clean only between two elements. One to three stray bytes after the last
  // element make the kind read fail and give -1.
  if (r.atEnd()) return 0;
  if (!r.i32(e.kind)) return -1;
  // On -1 the element may hold a new kind or path beside old bytes, so callers use it only after a
  // result of 1.
  if (!r.wstring(e.path) || !r.blob(e.bytes)) return -1;
  return 1;
}

const wchar_t* packageKindFolder(int32_t kind) {
  switch (kind) {
    case kElemForm: return L"Brush/Brforms/";
    case kElemTexture: return L"Brush/Textures/";
    case kElemBrushIcon: return L"Brush/Brprevs/";
    case kElemCategoryIcon: return L"Brush/Groupicons/";
    case kElemPack: return L"Brush/Packs/";
    case kElemDat: case kElemCdat: case kElemIdat: case kElemPdat: case kElemCategory:
    case kElemDblDat: case kElemDblCdat: case kElemDblIdat: case kElemDblPdat:
      return L"Brush/Settings/";
    // isSafePackagePath uses nullptr to reject unknown kinds, which must happen before placeFile
    // builds a string from this result.
    default: return nullptr;
  }
}

namespace {

bool isDoubleKind(int32_t k) { return k >= kElemDblDat && k <= kElemDblPdat; }
// Brush files are kinds 21 to 25 and 31 to 34, so the category record counts as one and is renamed
// along with its brushes.
bool isBrushFileKind(int32_t k) { return (k >= kElemDat && k <= kElemCategory) || isDoubleKind(k); }

const wchar_t* kindExtension(int32_t k) {
  switch (k) {
    case kElemDat: case kElemDblDat: return L".dat";
    case kElemCdat: case kElemDblCdat: return L".cdat";
    case kElemIdat: case kElemDblIdat: return L".idat";
    case kElemPdat: case kElemDblPdat: return L".pdat";
    // The category record needs no extension here, since its path is built with the fixed name
    // ico.dtt.
    default: return L"";
  }
}

std::vector<std::wstring> splitPath(const std::wstring& path) {
  // Starts with one empty part and keeps empty ones: "a//b" gives "a", "", "b" and "/a" gives "",
  // "a". isSafePackagePath depends on that to refuse leading, trailing and doubled slashes.
  std::vector<std::wstring> parts(1);
  for (wchar_t c : path)
    if (c == L'/') parts.emplace_back();
    else parts.back() += c;
  return parts;
}

// The result is copied out of strPath at once. An empty string means appPath failed, which
// addElementToMainFile and placeFile test for.
std::wstring userPath(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

bool writeI32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

bool readFileBytes(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  // Byte counts are stored as int32_t, so larger files are refused here before their size is
  // narrowed. A failed ftell gives -1 and is refused too.
  bool ok = size >= 0 && size < 0x7fffffffL;
  if (ok) {
    out.resize(size_t(size));
    ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

bool isSafePackagePath(int32_t kind, const std::wstring& path) {
  if (!packageKindFolder(kind) || path.empty()) return false;
  // splitPath cuts at forward slashes alone, so a backslash could hide a ".." inside one part. A
  // NUL would end the path early once it is passed on as a C string.
  for (wchar_t c : path)
    if (c == L'\\' || c == 0) return false;
  const std::vector<std::wstring> parts = splitPath(path);
  for (const std::wstring& p : parts)
    if (p.empty() || p == L"." || p == L"..") return false;
  // For example "3.png" fits a category icon, "Oil/Dbl/5.dat" a double-brush file and "Oil/5.dat"
  // a brush file; the same paths under another of these kinds are refused.
  if (kind == kElemCategoryIcon) return parts.size() == 1;
  if (isDoubleKind(kind)) return parts.size() == 3 && parts[1] == L"Dbl";
  return parts.size() == 2;
}

bool filterTakesKind(int filter, int32_t kind) {
  switch (filter) {
    case 0: return true;
    case 1: return kind == kElemForm;
    case 2: return kind == kElemTexture;
    case 3: return kind == kElemBrushIcon;
    case 4: return kind == kElemCategoryIcon;
    case 5: return kind == kElemPack;
    case 6: return isBrushFileKind(kind);
    default: return false;
  }
}

// =============================================================================
// 2. Writing elements and packages
// =============================================================================

bool addFileToMainFile(const wchar_t* path, FILE* f) {
  // Reads the whole file before writing, then stores the byte count and the bytes with neither
  // kind nor path. Read failures are shown to the user, write failures are just returned.
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes)) {
    MessageBoxW(0, path, L"Error read file", 0);
    return false;
  }
  return writeI32(f, int32_t(bytes.size())) &&
         (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
}

namespace {

// The stored path of an element, empty when index names nothing.
std::wstring storedPath(int32_t kind, int index) {
  auto in = [index](size_t n) { return index >= 0 && size_t(index) < n; };
  switch (kind) {
    case kElemForm: return in(brformf.size()) ? brformf[size_t(index)].relPath : L"";
    case kElemTexture: return in(texturef.size()) ? texturef[size_t(index)].relPath : L"";
    case kElemBrushIcon: return in(brprev.icons.size()) ? brprev.icons[size_t(index)].path : L"";
    case kElemCategoryIcon: return in(groupiconf.size()) ? groupiconf[size_t(index)].fileName : L"";
    case kElemPack: return in(bfp.packs.size()) ? bfp.packs[size_t(index)].path : L"";
    case kElemCategory:
      return in(brgroups.groups.size()) ? brgroups.groups[size_t(index)].folder + L"/ico.dtt" : L"";
    // The remaining kinds are brush files, which share index as a position in brushf and differ in
    // folder and extension.
    default: break;
  }
  if (!in(brushf.size())) return L"";
  // relPath carries no extension, so one entry yields its .dat, .cdat, .idat and .pdat paths by
  // kind alone.
  const std::wstring& rel = brushf[size_t(index)].relPath;
  if (isDoubleKind(kind))
    return deleteFilenameFromPath(rel) + L"Dbl/" + getFilenameFromPath(rel) + kindExtension(kind);
  return rel + kindExtension(kind);
}

}  // namespace

bool addElementToMainFile(int32_t kind, int index, FILE* f) {
  // Kinds 22 to 24 are left out for folders and separators, while their .dat is still written: it
  // is the file that represents them in the list.
  if (kind >= kElemCdat && kind <= kElemPdat && index >= 0 && index < int(brushf.size()) &&
      (brushf[size_t(index)].isFolder || brushf[size_t(index)].isSeparator))
    return true;
  const std::wstring stored = storedPath(kind, index);
  // An index that names nothing, such as -1 for an unset icon, counts as success, so callers can
  // pass indices on without checking them.
  if (stored.empty()) return true;
  const std::wstring full = userPath(std::wstring(packageKindFolder(kind)) + stored);
  // The file is read before anything of the element is written, so an
  // unreadable file never leaves a half element behind.
  std::vector<uint8_t> bytes;
  if (full.empty() || !readFileBytes(full, bytes)) {
    MessageBoxW(0, full.c_str(), L"Error read file", 0);
    return false;
  }
  // The order kind, path, count, bytes is what readPackageElement expects. The path record takes 4
  // bytes of length plus 2 per character, so a 10-character path must report 24.
  return writeI32(f, kind) && fwriteWstringToFile(stored, f) == 4 + 2 * stored.size() &&
         writeI32(f, int32_t(bytes.size())) &&
         (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
}

namespace {

bool writeFormsOf(const _brush& b, FILE* f, std::set<int>* once) {
  auto put = [&](int k) {
    // A failed insert means the index was already written, so sharing one set over many brushes
    // stores a form once. A null set turns this off.
    if (once && !once->insert(k).second) return;
    addElementToMainFile(kElemForm, k, f);
  };
  if (b.tipKind == 1) return true;
  // With a set, the brush's own form goes in besides those of its pack. Without one, the pack's
  // forms replace it and formIndex is written only when there is no pack.
  if (once) put(b.formIndex);
  if (b.formPackRes != -1 && !b.formsPack.names.empty()) {
    _brformsselfpack pack = b.formsPack;
    for (int i = 0; i < int(pack.names.size()); ++i) put(pack.getId(i));
  } else if (!once) {
    put(b.formIndex);
  }
  return true;
}

void writeTexturesOf(const _brush& b, FILE* f, std::set<int>* once) {
  if (!b.textureOn) return;
  auto put = [&](int k) {
    if (once && !once->insert(k).second) return;
    addElementToMainFile(kElemTexture, k, f);
  };
  // The base texture is written even when a texture pack is on. If the pack contains it as well,
  // the set drops the repeat; without a set it is stored twice under the same path.
  put(b.textureIndex);
  if (b.texPack.on) {
    _texselfpack pack = b.texPack;
    for (int i = 0; i < int(pack.names.size()); ++i) put(pack.getTexId(i));
  }
}

bool listedCategory(const std::vector<int>& cats, int g) {
  return std::find(cats.begin(), cats.end(), g) != cats.end();
}

void writeCategoryPackage(FILE* f, int type) {
  // cats lists the categories to store: currentGroup alone for type 11, or 0 to count - 1 for type
  // 12.
  std::vector<int> cats;
  if (type == kPackageCategory) cats.push_back(currentGroup);
  if (type == kPackageAll)
    for (int g = 0; g < brgroups.count; ++g) cats.push_back(g);
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  auto chosen = [&](int i) {
    const _brush& b = brushf[size_t(i)];
    if (b.mainBrush == -1) return listedCategory(cats, b.group);
    // A brush attached to a main brush also counts when that main brush's category is stored. Its
    // own group may be unlisted, yet its forms and textures are needed for the main brush to look
    // the same.
    return listedCategory(cats, b.group) ||
           (b.mainBrush >= 0 && b.mainBrush < n && listedCategory(cats, brushf[size_t(b.mainBrush)].group));
  };
  for (int i = 0; i < n; ++i) {
    const _brush& b = brushf[size_t(i)];
    if (!listedCategory(cats, b.group)) continue;
    // Kinds ascend from .dat, so a brush's files stay together with the .dat first.
    // placeCategoryElement draws the new file name there and gives it to the files that follow.
    for (int32_t k = kElemDat; k <= kElemPdat; ++k) addElementToMainFile(k, i, f);
    // Double-brush files are addressed through the main brush's index, because their path is
    // derived from its relPath.
    if (b.partner != -1)
      for (int32_t k = kElemDblDat; k <= kElemDblPdat; ++k) addElementToMainFile(k, i, f);
  }
  for (int g : cats) addElementToMainFile(kElemCategory, g, f);
  std::set<int> once;
  for (int i = 0; i < n; ++i)
    if (chosen(i)) writeFormsOf(brushf[size_t(i)], f, &once);
  // The set is emptied between kinds because the same number means different things in different
  // lists: form 5 and texture 5 are unrelated.
  once.clear();
  for (int i = 0; i < n; ++i)
    if (chosen(i)) writeTexturesOf(brushf[size_t(i)], f, &once);
  once.clear();
  // Uses the brush's own category, not chosen, so an attached brush outside the listed categories
  // adds no icon.
  for (int i = 0; i < n; ++i)
    if (listedCategory(cats, brushf[size_t(i)].group) && once.insert(brushf[size_t(i)].iconIndex).second)
      addElementToMainFile(kElemBrushIcon, brushf[size_t(i)].iconIndex, f);
  once.clear();
  for (int i = 0; i < n; ++i) {
    const int g = brushf[size_t(i)].group;
    if (!listedCategory(cats, g) || g >= int(brgroups.groups.size())) continue;
    const int icon = brgroups.groups[size_t(g)].icon;
    if (once.insert(icon).second) addElementToMainFile(kElemCategoryIcon, icon, f);
  }
  once.clear();
  for (int i = 0; i < n; ++i) {
    if (!chosen(i) || brushf[size_t(i)].formPackRes == -1) continue;
    _brformsselfpack own = brushf[size_t(i)].formsPack;
    // Looks for library packs, from index 1 on, that hold the same forms in the same order as the
    // brush's own pack. A brush with forms 4, 9 matches a pack of 4, 9 but not one of 9, 4.
    for (int p = 1; p < bfp.packCount && p < int(bfp.packs.size()); ++p) {
      const _pack& pack = bfp.packs[size_t(p)];
      if (pack.count != int(own.names.size())) continue;
      bool same = true;
      for (int k = 0; k < pack.count && k < kPackForms && same; ++k)
        same = pack.forms[k] == own.getId(k);
      if (same && once.insert(p).second) addElementToMainFile(kElemPack, p, f);
    }
  }
}

}  // namespace

void exportSingleBrush(FILE* f) {
  if (currentBrush < 0 || currentBrush >= int(brushf.size())) return;
  const _brush& b = brushf[size_t(currentBrush)];
  // Written ahead of the double-brush files, because placeSingleBrushElement names those after the
  // last .dat it placed.
  for (int32_t k = kElemDat; k <= kElemPdat; ++k) addElementToMainFile(k, currentBrush, f);
  // No set is passed, so repeats within the brush are stored again; on import the later copy lands
  // on the same path.
  writeFormsOf(b, f, nullptr);
  writeTexturesOf(b, f, nullptr);
  addElementToMainFile(kElemBrushIcon, b.iconIndex, f);
  dblb.exportSingleBrush_Double(currentBrush, f);
}

bool writeBrushPackage(const std::wstring& path, int type) {
  return saveThroughTemporary(path, [type](FILE* f) {
    if (!writeI32(f, kPackageVersion) || !writeI32(f, type)) return false;
    if (type == kPackageSingle) exportSingleBrush(f);
    else writeCategoryPackage(f, type);
    // The element writers' results are not collected, so ferror is what turns a failed write into
    // a failed save. A library file that cannot be read is reported and left out, and the package
    // is still saved.
    return std::ferror(f) == 0;
  });
}

void exportBrushes(int type) {
  std::wstring path = mySaveDialog(L"cvnbrushes", 0);
  if (path.empty()) return;
  const std::wstring ext = L".cvnbrushes";
  // The extension is 11 characters long, so its dot is looked for 11 places from the end: index 2
  // in "my.cvnbrushes". A shorter name gets the extension added.
  if (path.size() < ext.size() || path[path.size() - ext.size()] != L'.') path += ext;
  // Elements are copied from files on disk, so edits held in memory must be saved before the
  // package is written.
  saveBrushes();
  texarr.saveList();
  brformsarr.saveList();
  reloadAllbr();
  if (!writeBrushPackage(path, type)) MessageBoxW(0, L"Error save preset file", L"Error", 0);
}

// =============================================================================
// 3. Placing elements of category and library packages
// =============================================================================

namespace {

// The renaming state of one package read in add mode.
struct _addrename {
  // Parallel lists: folderbefore[i] is a stored category folder that clashes with the library,
  // folderafter[i] the random name used instead. They must grow together.
  std::vector<std::wstring> folderbefore, folderafter;
  // Set by a .dat and reused by the files after it, up to the next .dat.
  std::wstring newrandname;
};

bool categoryFolderExists(const std::wstring& folder) {
  // The list is not reloaded during an import, so a folder created by an earlier element does not
  // count as existing. A category is therefore renamed for all its files or for none.
  return std::any_of(brgroups.groups.begin(), brgroups.groups.end(),
                     [&](const _brushgroup& g) { return g.folder == folder; });
}

// Creates the folders an element needs and writes it; reported and skipped
// when the file cannot be written.
void placeFile(int32_t kind, const std::wstring& rel, const std::vector<uint8_t>& bytes) {
  const std::wstring root = userPath(packageKindFolder(kind));
  if (root.empty()) return;
  // A category icon's path is a bare file name, so it has no folder to create. For the other kinds
  // the category folder must exist before the Dbl folder inside it.
  if (kind != kElemCategoryIcon) myCreateFolder(root + getFolderFromPathstring(rel));
  if (rel.find(L"/Dbl/") != std::wstring::npos)
    myCreateFolder(root + deleteFilenameFromPath_withSlash(rel));
  const std::wstring target = root + rel;
  if (!writeFileThroughTemporary(target, bytes)) MessageBoxW(0, target.c_str(), L"Error save file", 0);
}

void placeCategoryElement(int mode, const _packageelement& e, _addrename& ren) {
  std::wstring rel = e.path;
  // Renaming applies to brush files in add mode; forms, textures, icons and packs keep their
  // stored paths.
  if (mode == 0 && isBrushFileKind(e.kind)) {
    if (e.kind == kElemDat) ren.newrandname = createRandomName(L"");
    const std::wstring folder = getFolderFromPathstring(e.path);
    // A folder unknown to the library keeps its stored path, names included, as nothing there can
    // clash.
    if (categoryFolderExists(folder)) {
      auto it = std::find(ren.folderbefore.begin(), ren.folderbefore.end(), folder);
      if (it == ren.folderbefore.end()) {
        ren.folderbefore.push_back(folder);
        ren.folderafter.push_back(createRandomName(L""));
        it = ren.folderbefore.end() - 1;
      }
      // Say Oil exists and maps to k1, and the last .dat drew n1: "Oil/5.cdat" becomes
      // "k1/n1.cdat", "Oil/Dbl/5.dat" becomes "k1/Dbl/n1.dat", and the category record
      // "k1/ico.dtt".
      const std::wstring mapped = ren.folderafter[size_t(it - ren.folderbefore.begin())];
      if (e.kind == kElemCategory) rel = mapped + L"/ico.dtt";
      else if (isDoubleKind(e.kind)) rel = mapped + L"/Dbl/" + ren.newrandname + kindExtension(e.kind);
      else rel = mapped + L"/" + ren.newrandname + kindExtension(e.kind);
    }
  }
  placeFile(e.kind, rel, e.bytes);
}

// =============================================================================
// 4. Placing elements of single-brush packages
// =============================================================================

void placeSingleBrushElement(const _packageelement& e, std::wstring& newrandname) {
  if (e.kind == kElemForm || e.kind == kElemTexture || e.kind == kElemBrushIcon) {
    placeFile(e.kind, e.path, e.bytes);
    return;
  }
  const bool brushFile = e.kind >= kElemDat && e.kind <= kElemPdat;
  if (!brushFile && !isDoubleKind(e.kind)) return;  // single packages carry nothing else
  // The brush joins the current category, not the folder stored in the package, so a valid
  // currentGroup is required.
  if (currentGroup < 0 || currentGroup >= int(brgroups.groups.size())) return;
  const std::wstring& category = brgroups.groups[size_t(currentGroup)].folder;
  std::wstring rel;
  if (brushFile) {
    const std::wstring stem = deleteExtensionFromPath(getFilenameFromPath(e.path));
    const int32_t number = _wtoi(stem);
    // _wtoi gives 0 for a name that is not a number, and 0 is treated as taken, so such a file
    // gets a random name.
    bool taken = number == 0;
    for (int i = 0; i < numberOfBrushes && i < int(brushf.size()) && !taken; ++i)
      taken = brushf[size_t(i)].uniqueId == number;
    std::wstring use = stem;
    if (taken) {
      // The .dat draws a new name and the companions reuse it. The empty test covers a companion
      // that arrives before any .dat.
      if (e.kind == kElemDat || newrandname.empty()) newrandname = createRandomName(L"");
      use = newrandname;
    } else if (e.kind == kElemDat) {
      // Even an unchanged name is remembered, because the double-brush files below take their name
      // from here and ignore their own stem.
      newrandname = stem;
    }
    rel = category + L"/" + use + kindExtension(e.kind);
  } else {
    if (newrandname.empty()) newrandname = createRandomName(L"");
    rel = category + L"/Dbl/" + newrandname + kindExtension(e.kind);
  }
  placeFile(e.kind, rel, e.bytes);
  // Has to follow placeFile, since it patches the .dat just written.
  if (e.kind == kElemDat) resaveBrushArrange(userPath(L"Brush/Settings/" + rel), currentGroup);
}

// Whether every element of the package reads whole.
bool packageReadsWhole(const std::vector<uint8_t>& bytes) {
  _packagereader r(bytes);
  int32_t version = 0, type = 0;
  if (!r.i32(version) || !r.i32(type)) return false;
  _packageelement e;
  int got;
  while ((got = readPackageElement(r, e)) == 1) {
  }
  // True when the last element ends exactly on the last byte. importBrushesFrom asks this before
  // it deletes the user's library.
  return got == 0;
}

}  // namespace

void resaveBrushArrange(const std::wstring& path, int category) {
  // Loading the file into a scratch brush supplies the name length and curve point count needed to
  // find the field to patch.
  _brush probe;
  probe.init();
  if (!probe.loadBrush(path.c_str())) return;
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes) || bytes.size() < 4) return;
  int32_t version = 0;
  std::memcpy(&version, bytes.data(), 4);
  // The offset computed below fits the layout of this version alone, so files of other versions
  // keep their stored position.
  if (version != 250) return;
  // The offset counts the name as stored. A stored name holding a NUL is
  // read shorter than it is, which would put the offset inside another
  // field: such a file is left alone.
  constexpr size_t kNameAt = 74;
  int32_t storedName = -1;
  if (bytes.size() < kNameAt + 4) return;
  std::memcpy(&storedName, &bytes[kNameAt], 4);
  if (storedName < 0 || size_t(storedName) != probe.name.size()) return;
  // 247 bytes of fixed fields, 2 per name character and 56 per curve point lie ahead of the field.
  // A 5-character name and 2 points give 247 + 10 + 112 = 369.
  const size_t at = 247 + 2 * probe.name.size() + 56 * probe.hardnessCurve.points.size();
  if (at + 4 > bytes.size()) return;
  // Positions count from 0 and the new brush is not in the list yet, so the present count is the
  // next free position: with 3 brushes it gets 3.
  const int32_t last = howMuchBrushesInGroup(category);
  std::memcpy(&bytes[at], &last, 4);
  writeFileThroughTemporary(path, bytes);
}

// =============================================================================
// 5. importBrushes
// =============================================================================

void importBrushesFrom(const std::wstring& path, int mode, int filter) {
  if (mode != 3) {
    saveBrushes();
    texarr.saveList();
    brformsarr.saveList();
    createCorvendaleFolders(0);
  }
  std::vector<uint8_t> bytes;
  int32_t version = 0, type = 0;
  // head refers to bytes, which is still empty here. The condition below must fill the vector
  // before it reads through head, and the left-to-right order of || ensures that.
  _packagereader head(bytes);
  if (!readFileBytes(path, bytes) || !head.i32(version) || !head.i32(type)) {
    MessageBoxW(0, L"Error read preset file", L"Error", 0);
    return;
  }
  _packagereader r(bytes);
  // Steps over version and type, 4 bytes each, to the first element.
  r.skip(8);
  _packageelement e;
  bool single = false;
  if (type == kPackageSingle) {
    if (mode == 1) {
      MessageBoxW(0,
                  L"This file is a SINGLE brush. You can not replace all brushes by one-single. "
                  L"Please use ADD.",
                  L"Warning", 0);
      return;
    }
    single = true;
    std::wstring newrandname;
    // Stops at the end and at damage alike, so elements ahead of a damaged one stay placed. The
    // filter is not consulted for single-brush packages.
    while (readPackageElement(r, e) == 1)
      if (isSafePackagePath(e.kind, e.path)) placeSingleBrushElement(e, newrandname);
  } else {
    if (mode == 1 || mode == 2) {
      if (MessageBoxW(0, L"All current brushes, forms, textures, icons will be lost! Are you sure?",
                      L"Warning", 4) != 1)
        return;
      // The user's library goes only for a package that reads whole.
      if (!packageReadsWhole(bytes)) {
        MessageBoxW(0, L"Error read preset file", L"Error", 0);
        return;
      }
      if (!DeleteFolderFULL(userPath(L"Brush")))
        MessageBoxW(0,
                    L"Can not delete all files from Brush directory - some files corrupted or busy",
                    L"Warning", 0);
      // The deletion took the folder tree with it, so it is built again before anything is placed.
      createCorvendaleFolders(0);
    }
    _addrename ren;
    while (readPackageElement(r, e) == 1)
      if (filterTakesKind(filter, e.kind) && isSafePackagePath(e.kind, e.path))
        placeCategoryElement(mode, e, ren);
  }
  if (mode != 3) {
    reloadAllbr();
    // The other filters bring in no brush files, so there are no new hot keys to check.
    if (filter == 0 || filter == 6) {
      // Imported hot keys may clash with the user's bindings: each is
      // checked as if its brush had just been given it.
      const int kept = currentBrush;
      for (int i = 0; i < numberOfBrushes; ++i) {
        // releaseImportedChord acts for currentBrush, so that is moved along the list and put back
        // afterwards.
        currentBrush = i;
        if (releaseImportedChord) releaseImportedChord(brushf[size_t(i)].hotkey);
      }
      currentBrush = kept;
      if (numberOfBrushes > 0) saveBrushes();
    }
  }
  if (single && mode != 3) {
    // Selects the imported brush. resaveBrushArrange gave it the old count as position: 3 brushes
    // before, 4 after the reload, so last is 3.
    const int last = howMuchBrushesInGroup(currentGroup) - 1;
    const int n = findBrushByArrange(last, currentGroup);
    if (n != kNoBrush) selectCurrentBrush(n);
  }
  if (mode == 1 || mode == 2) {
    // The separators described the replaced library's categories, so the emptied list is saved
    // too.
    brgroups.seps.clear();
    brgroups.saveBrushGroupsSeparators();
  }
}

void importBrushes(int mode, int filter) {
  std::wstring path;
  // Modes 0 and 1 let the user choose, and cancelling changes nothing. The others read the package
  // installed beside the program.
  if (mode == 0 || mode == 1) {
    path = myOpenDialog(L"cvnbrushes", -1);
    if (path.empty()) return;
  } else {
    path = getExePath(L"/Defaults/brushes.cvnbrushes");
  }
  importBrushesFrom(path, mode, filter);
}

void importBrushes(int filter) { importBrushes(3, filter); }
