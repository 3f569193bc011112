// Gradient packages: checking a package whole, writing one, and the export
// and import commands.
#include "library/gradient_packages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "brush/brush_globals.h"
#include "brush/picture_file.h"
#include "foundation/strings.h"
#include "library/brush_packages.h"
#include "library/gradient_library.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

// Packs the gradient files of the user's folder into one file and unpacks such a file again.
// Export writes a version, then each file's name, length and bytes, read from disk rather than
// from `grmini`. Import parses and checks the complete package in memory before place touches the
// folder, so a damaged package changes no gradient file. Mode 0 adds to the gradients there, 1 to
// 3 replace them; after placing, the modes other than 3 reload `grmini`. The hooks, when set, run
// before the package is read or written.
_gradientpackagehooks gradientPackageHooks;

namespace {

constexpr int32_t kGradientPackageVersion = 142;
// Far above any real set (a gradient file is at most 572 bytes).
constexpr uintmax_t kLargestPackage = 64u << 20;

bool endsWithDat(const std::wstring& name) {
  // The size test refuses a bare ".dat"; the comparison is case-sensitive.
  return name.size() > 4 && name.compare(name.size() - 4, 4, L".dat") == 0;
}

// A gradient file image: i32 version (any), i32 stop count, the stops and,
// when present, the i32 number.
bool parseGradientFile(const std::vector<uint8_t>& b, _gradientmini& g) {
  if (b.size() < 8) return false;
  int32_t n = 0;
  std::memcpy(&n, b.data() + 4, 4);
  if (n < 2 || n > _gradientmini::kMaxStops) return false;
  const size_t stops = size_t(n) * sizeof(_gradstop);
  if (b.size() - 8 < stops) return false;
  g.count = n;
  std::memcpy(g.stops, b.data() + 8, stops);
  for (int i = 0; i < n; ++i) {
    _gradstop& s = g.stops[i];
    // A NaN or infinity becomes 0 and other values are clamped to 0..1, so 1.7 is stored as 1.
    for (float* v : {&s.r, &s.g, &s.b, &s.a, &s.pos})
      *v = std::isfinite(*v) ? std::clamp(*v, 0.0f, 1.0f) : 0.0f;
  }
  // -1 means no number; it is what the gradient starts with when the optional last four bytes are
  // absent.
  g.flag = -1;
  if (b.size() - 8 - stops >= 4) std::memcpy(&g.flag, b.data() + 8 + stops, 4);
  g.flag = _gradientmini::soundNumber(g.flag);
  return true;
}

bool writeI32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

bool writeName(FILE* f, const std::wstring& s) {
  if (!writeI32(f, int32_t(s.size()))) return false;
  for (wchar_t c : s) {
    const uint16_t u = uint16_t(c);
    if (std::fwrite(&u, 2, 1, f) != 1) return false;
  }
  return true;
}

std::wstring gradientsFolder() { return appPath(L"Gradients") ? std::wstring(strPath) : std::wstring(); }

// The name with the package extension when the character before where it
// would start is not a full stop.
std::wstring withExtension(std::wstring path) {
  const std::wstring ext = L".cvngrad";
  // The extension has 8 characters: "a.cvngrad" has its full stop 8 from the end and is kept,
  // "set" is shorter and becomes "set.cvngrad".
  if (path.size() < ext.size() || path[path.size() - ext.size()] != L'.') path += ext;
  return path;
}

bool readPackageFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), ec);
  // Fewer than 4 bytes cannot hold the version, and the upper limit is tested before anything is
  // read into memory.
  if (ec || size < 4 || size > kLargestPackage) return false;
  return readWholeFile(path, bytes);
}

// A file name in folder no file holds yet.
std::wstring freshName(const std::wstring& folder) {
  // writeAll asks for one name at a time, after the previous file is written, so names given
  // earlier in the same import are seen on disk too.
  std::wstring name = createRandomName(L".dat");
  for (int k = 0; k < 100 && std::filesystem::exists(std::filesystem::path(folder + L"/" + name)); ++k)
    name = createRandomName(L".dat");
  return name;
}

// The package's gradients in the order the list shows them once loaded: by
// number, one without a number at its place, equal numbers in package order.
std::vector<const _gradientpackageentry*> inListOrder(const std::vector<_gradientpackageentry>& entries) {
  std::vector<std::pair<int32_t, const _gradientpackageentry*>> keyed;
  for (size_t k = 0; k < entries.size(); ++k) {
    const int32_t n = entries[k].gradient.flag;
    // Numbers 5, none, 1 give the keys 5, 2, 1, so the third gradient comes first. The result
    // points into `entries`, which must outlive it and stay unchanged.
    keyed.emplace_back(n == -1 ? int32_t(std::min<size_t>(k + 1, _gradientmini::kLargestNumber)) : n, &entries[k]);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const _gradientpackageentry*> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// Replacing writes the package's files as they are; adding (next > 0)
// numbers its gradients from next on in the order the package's list shows
// them, after every loaded gradient.
bool writeAll(const std::vector<_gradientpackageentry>& entries, const std::wstring& folder, int32_t next,
              bool freshNames) {
  int64_t number = next;
  for (const _gradientpackageentry* e : inListOrder(entries)) {
    _gradientmini g = e->gradient;
    // With next 8, three gradients get 8, 9 and 10. The counter has 64 bits so that counting past
    // the largest number cannot overflow before min limits it.
    if (next > 0) g.flag = int32_t(std::min<int64_t>(number++, _gradientmini::kLargestNumber));
    const std::wstring target = folder + L"/" + (freshNames ? freshName(folder) : e->name);
    if (!_gradientmini::writeFile(target.c_str(), g)) {
      MessageBoxW(0, target.c_str(), L"Error save file", 0);
      return false;
    }
  }
  return true;
}

// Adding writes beside the gradients there; replacing fills a new folder
// first and puts it in place of the old one only when every file is written.
bool place(const std::vector<_gradientpackageentry>& entries, int mode) {
  const std::wstring folder = gradientsFolder();
  auto cannotCreate = [] {
    MessageBoxW(0, L"Error create gradients folder", L"Error", 0);
    return false;
  };
  if (folder.empty()) return cannotCreate();
  if (mode == 0) {
    int32_t top = 0;
    // Starts at 0, so next is at least 1 even with nothing loaded; writeAll takes 0 to mean that
    // the package's own numbers are kept.
    for (const _gradientmini& g : grmini) top = std::max(top, g.flag);
    if (!myCreateFolder(folder) && !isDirectoryExists(folder)) return cannotCreate();
    return writeAll(entries, folder, top + 1, true);
  }
  const std::wstring fresh = folder + L".new";
  // A folder left by an interrupted replacement would mix its files with the new ones.
  if (isDirectoryExists(fresh)) DeleteFolderFULL(fresh);
  if (!myCreateFolder(fresh) && !isDirectoryExists(fresh)) return cannotCreate();
  if (!writeAll(entries, fresh, 0, false)) {
    DeleteFolderFULL(fresh);
    return false;
  }
  // Only now, with all new files written, is the old folder removed; it has to go before the
  // rename, which cannot replace a folder that holds files.
  if (isDirectoryExists(folder)) DeleteFolderFULL(folder);
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(fresh), std::filesystem::path(folder), ec);
  if (ec) {
    DeleteFolderFULL(fresh);
    myCreateFolder(folder);
    return cannotCreate();
  }
  return true;
}

}  // namespace

// The name is joined to a folder path: separators and dot names would lead out of the folder, and
// a zero would end the path early where it is passed as a C string.
bool isSafeGradientName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name)
    if (c == L'/' || c == L'\\' || c == 0) return false;
  return true;
}

bool readGradientPackage(const std::vector<uint8_t>& bytes, std::vector<_gradientpackageentry>& out,
                         std::wstring* why) {
  auto fail = [why](const std::wstring& reason) {
    if (why) *why = reason;
    return false;
  };
  _packagereader r(bytes);
  // The version is passed over without being compared.
  if (!r.skip(4)) return fail(L"The gradient package is too short.");
  std::vector<_gradientpackageentry> read;
  for (int index = 1; !r.atEnd(); ++index) {
    const std::wstring at = L" (gradient " + std::to_wstring(index) + L")";
    _gradientpackageentry e;
    if (!r.wstring(e.name)) return fail(L"A gradient name runs past the end of the package" + at + L".");
    // An empty name ends the package; the gradients read so far count and anything after it is
    // ignored.
    if (e.name.empty()) break;
    if (!isSafeGradientName(e.name) || !endsWithDat(e.name))
      return fail(L"The gradient package names a file outside its folder" + at + L".");
    std::vector<uint8_t> body;
    if (!r.blob(body)) return fail(L"A gradient runs past the end of the package" + at + L".");
    if (!parseGradientFile(body, e.gradient)) return fail(L"A gradient of the package is damaged" + at + L".");
    e.gradient.name = e.name;
    read.push_back(std::move(e));
  }
  out = std::move(read);
  return true;
}

bool writeGradientPackage(const std::wstring& path) {
  const std::wstring folder = gradientsFolder();
  if (folder.empty()) return false;
  const std::wstring root = folder + L"/";
  const int32_t files = countupFilesInFolder(root + L"*.dat");
  std::vector<std::wstring> names(size_t(std::max(files, 0)));
  if (files > 0) {
    _filelist list{names.data()};
    names.resize(size_t(std::max(createFileList(root + L"*.dat", &list, files), 0)));
  }
  return saveThroughTemporary(path, [&](FILE* f) {
    if (!writeI32(f, kGradientPackageVersion)) return false;
    for (const std::wstring& name : names) {
      // The bytes first, so no name goes out without them.
      std::vector<uint8_t> bytes;
      if (!readWholeFile(root + name, bytes)) {
        MessageBoxW(0, (root + name).c_str(), L"Error read file", 0);
        // A file that cannot be read is reported and left out; the export goes on without it and
        // can still succeed.
        continue;
      }
      if (!writeName(f, name) || !writeI32(f, int32_t(bytes.size())) ||
          std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        return false;
    }
    return true;
  });
}

void exportGradients() {
  std::wstring path = mySaveDialog(L"cvngrad", 0);
  if (path.empty()) return;
  path = withExtension(path);
  // Run after the path is chosen, so cancelling the dialog triggers neither hook.
  if (gradientPackageHooks.saveLayout) gradientPackageHooks.saveLayout();
  if (gradientPackageHooks.savePresets) gradientPackageHooks.savePresets();
  if (!writeGradientPackage(path)) MessageBoxW(0, L"Error file name", L"Error", 0);
}

bool importGradientsFrom(const std::wstring& path, int mode) {
  if (mode < 0 || mode > 3) return false;
  if (mode != 3 && gradientPackageHooks.saveLayout) gradientPackageHooks.saveLayout();
  std::vector<uint8_t> bytes;
  if (!readPackageFile(path, bytes)) {
    MessageBoxW(0, L"Error read gradients file", L"Error", 0);
    return false;
  }
  std::vector<_gradientpackageentry> entries;
  std::wstring why;
  if (!readGradientPackage(bytes, entries, &why)) {
    MessageBoxW(0, (why + L"\n" + path).c_str(), L"Error read gradients file", 0);
    return false;
  }
  const bool ok = place(entries, mode);
  // Reloaded even when place failed, since files may have changed by then and the list has to
  // match the folder.
  if (mode != 3) reloadGradients();
  return ok;
}

void importGradients(int mode) {
  // These two ask for a file; 2 and 3 take the package in the program's Defaults folder, and other
  // modes do nothing.
  if (mode == 0 || mode == 1) {
    const std::wstring path = myOpenDialog(L"cvngrad", 0);
    if (!path.empty()) importGradientsFrom(path, mode);
    return;
  }
  if (mode == 2 || mode == 3) importGradientsFrom(getExePath(L"/Defaults/gradients.cvngrad"), mode);
}
